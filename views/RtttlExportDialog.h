#pragma once
// The Export RTTTL dialog: the melody as RTTTL text to copy, with the ring
// tone's name and a tempo from the fixed tempo table that "Change" applies.
// "For" chooses the player the text is for: any player (the text in the
// chosen dialect), or one RTTTL player, whose own text it then is, with that
// player's problems listed beneath; when a problem keeps the player from
// playing the tune, there is no text.
// The dialog changes only the melody's tempo ("Change") and tempoIndex.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class MfcMidiFile;

namespace targets {
struct Target;
}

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
    // Only for any player: a player's text has the player's spelling.
    QComboBox* dialectCombo() const { return dialect_; }
    // Item 0 "Any player" (the default), then the RTTTL players by name.
    QComboBox* forCombo() const { return for_; }
    // The chosen player's problems, and what they come to; hidden for any player.
    QLabel* playerSummary() const { return playerSummary_; }
    QListWidget* playerProblems() const { return playerProblems_; }
    QPushButton* changeButton() const { return change_; }
    QPushButton* copyButton() const { return copy_; }

private:
    void showText();
    // The player chosen in "For", or nullptr for any player.
    const targets::Target* player() const;

    MfcMidiFile& melody_;
    QPlainTextEdit* text_;
    QLineEdit* name_;
    QComboBox* bpm_;
    QComboBox* dialect_;
    QComboBox* for_;
    QLabel* playerSummary_;
    QListWidget* playerProblems_;
    QPushButton* change_;
    QPushButton* copy_;
};

} // namespace qv
