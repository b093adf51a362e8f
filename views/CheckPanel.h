#pragma once
// The Check panel: a dock that checks the melody against one target (a
// phone's composer or an RTTTL player) and lists what would go wrong there,
// note by note. The target is the phone model chosen in the Style menu until
// the user picks another one here. The melody is checked again shortly after
// each change (melodyChanged), once per burst of changes. Clicking a problem
// of a note asks for that note (noteChosen); the main window moves the
// editor's cursor. User-interface thread only.

#include "targets/Check.h"

#include <QDockWidget>
#include <QTimer>

#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace qv {

class MfcMidiFile;

class CheckPanel : public QDockWidget {
    Q_OBJECT
public:
    // The melody must outlive the panel; it is only read, with its notes as
    // the editor keeps them.
    explicit CheckPanel(const MfcMidiFile& melody, QWidget* parent = nullptr);

    // The target the melody is checked against.
    const targets::Target& target() const;
    // The Style menu's phone model (an index into the phone table; any other
    // number is Nokia): the target, unless the user chose another here.
    void followPhoneStyle(int style);

    // The melody changed: checked again once the event loop runs, or, while
    // the panel is hidden, when it is shown again.
    void melodyChanged();
    // Checks the melody now.
    void check();

    // What the last check found, in note order.
    const std::vector<targets::Problem>& problems() const { return problems_; }
    // The notes (1-based) with at least one problem or warning, ascending.
    std::vector<int> problemNotes() const;

    QComboBox* targetCombo() const { return targetCombo_; }
    QLabel* summaryLabel() const { return summary_; }
    QListWidget* problemList() const { return list_; }

signals:
    // The user clicked (or pressed Enter on) a problem of note number (1-based).
    void noteChosen(int number);
    // A check has just been made: problems() is new.
    void checked();

private:
    void fillTargets();
    void selectTarget(const targets::Target& target);
    void onTargetChosen();
    void onItem(const QListWidgetItem* item);

    const MfcMidiFile& melody_;
    QComboBox* targetCombo_;
    QLabel* summary_;
    QListWidget* list_;
    QTimer pending_;
    int phoneStyle_ = 0;
    // The target follows the Style menu until the user chooses another.
    bool followsStyle_ = true;
    bool stale_ = false; // changed while hidden: not checked since
    std::vector<targets::Problem> problems_;
};

} // namespace qv
