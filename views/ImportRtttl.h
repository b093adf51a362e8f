#pragma once
// The Import RTTTL dialog: the user pastes a ring tone as RTTTL text; OK reads
// it into the melody and closes only when the text could be read.

#include <QDialog>

class QPlainTextEdit;

namespace qv {

class MfcMidiFile;

class ImportRtttl : public QDialog {
    Q_OBJECT
public:
    ImportRtttl(MfcMidiFile& melody, QWidget* parent = nullptr);

    // Starts with an empty text each time.
    int exec() override;
    void accept() override;

    QPlainTextEdit* textEdit() const { return text_; }

private:
    MfcMidiFile& melody_;
    QPlainTextEdit* text_;
};

} // namespace qv
