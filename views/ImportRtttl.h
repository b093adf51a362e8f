#pragma once
// The Import RTTTL dialog: the user pastes a ring tone as RTTTL text; OK reads
// it into the melody and closes only when the text could be read.

#include <QDialog>

#include <functional>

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

    // Called once the text is known to read, before the melody is given up
    // for it; false keeps the melody and the dialog open (the user cancelled
    // the question whether to save changes, say). Unset: the text is read at
    // once.
    std::function<bool()> beforeReplace;

private:
    MfcMidiFile& melody_;
    QPlainTextEdit* text_;
};

} // namespace qv
