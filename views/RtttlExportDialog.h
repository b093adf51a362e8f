#pragma once
// The Export RTTTL dialog: the melody as RTTTL text to copy, with the ring
// tone's name and a tempo from the fixed tempo table that "Change" applies.
// The dialog changes only the melody's tempo ("Change") and tempoIndex.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class MfcMidiFile;

class RtttlExportDialog : public QDialog {
    Q_OBJECT
public:
    // The ring tone's name until the user gives another.
    static constexpr const char* kDefaultName = "ring";

    RtttlExportDialog(MfcMidiFile& melody, QWidget* parent = nullptr);

    // "Change": the Bpm text as a whole number of beats per minute sets the
    // melody's tempo, and the text is built again with the name. Any other
    // Bpm text changes nothing and says so.
    void change();
    // "Copy": the whole text to the clipboard.
    void copyText();

    QPlainTextEdit* textEdit() const { return text_; }
    QLineEdit* nameEdit() const { return name_; }
    QComboBox* bpmCombo() const { return bpm_; }
    // The spelling of the text: item 0 Quavolo (the default), 1 Standard.
    QComboBox* dialectCombo() const { return dialect_; }
    QPushButton* changeButton() const { return change_; }
    QPushButton* copyButton() const { return copy_; }

private:
    void showText();

    MfcMidiFile& melody_;
    QPlainTextEdit* text_;
    QLineEdit* name_;
    QComboBox* bpm_;
    QComboBox* dialect_;
    QPushButton* change_;
    QPushButton* copy_;
};

} // namespace qv
