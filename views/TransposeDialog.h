#pragma once
// Edit › Transpose…: how many semitones to move every note of the melody,
// with buttons that step an octave. The dialog only asks; the caller moves
// the notes.

#include <QDialog>

class QPushButton;
class QSpinBox;

namespace qv {

class TransposeDialog : public QDialog {
    Q_OBJECT
public:
    // The semitones the user may choose, lowest..highest (lowest <= 0 <=
    // highest): as far as the melody's notes stay within the MIDI keys.
    TransposeDialog(int lowest, int highest, QWidget* parent = nullptr);

    // The semitones chosen: up when positive, down when negative.
    int semitones() const;

    QSpinBox* semitonesBox() const { return semitones_; }
    QPushButton* octaveDownButton() const { return octaveDown_; }
    QPushButton* octaveUpButton() const { return octaveUp_; }

private:
    QSpinBox* semitones_;
    QPushButton* octaveDown_;
    QPushButton* octaveUp_;
};

} // namespace qv
