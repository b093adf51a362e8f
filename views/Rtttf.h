#pragma once
// The Export RTTTL dialog: the melody as RTTTL text to copy, with the ring
// tone's name and a tempo from the fixed tempo table that "Change" applies.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace qv {

class MfcMidiFile;

class Rtttf : public QDialog {
    Q_OBJECT
public:
    Rtttf(MfcMidiFile& melody, QWidget* parent = nullptr);

    // Rebuilds the text with the name and the chosen tempo.
    void change();

    QPlainTextEdit* textEdit() const { return text_; }
    QLineEdit* nameEdit() const { return name_; }
    QComboBox* bpmCombo() const { return bpm_; }

private:
    void showText();

    MfcMidiFile& melody_;
    QPlainTextEdit* text_;
    QLineEdit* name_;
    QComboBox* bpm_;
};

} // namespace qv
