#pragma once
// The Import RTTTL dialog: the user pastes a ring tone as RTTTL text; OK reads
// it (the first tune, when the text holds several) into the melody and closes
// only when the text could be read.

#include <QDialog>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPlainTextEdit;

namespace qv {

class MfcMidiFile;

class RtttlImportDialog : public QDialog {
    Q_OBJECT
public:
    RtttlImportDialog(MfcMidiFile& melody, QWidget* parent = nullptr);

    // Starts with an empty text each time.
    int exec() override;
    void accept() override;

    QPlainTextEdit* textEdit() const { return text_; }
    // What reading the accepted text assumed (formats::RtttlReading); empty
    // until a text is accepted.
    const std::vector<std::string>& assumptions() const { return assumptions_; }

    // Said when OK is pressed on an empty box.
    static constexpr std::string_view kNoTextYet =
        "The box is empty. Paste or type a ring tone in RTTTL, such as\n"
        "Tune:d=4,o=5,b=120:c,e,g,8c6";

    // Called once the text is known to read, before the melody is given up
    // for it; false keeps the melody and the dialog open (the user cancelled
    // the question whether to save changes, say). Unset: the text is read at
    // once.
    std::function<bool()> beforeReplace;

private:
    MfcMidiFile& melody_;
    QPlainTextEdit* text_;
    std::vector<std::string> assumptions_;
};

} // namespace qv
