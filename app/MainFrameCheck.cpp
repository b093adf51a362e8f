// The main window's checks: the Check panel and its marks in the editor,
// Edit › Transpose… and Edit › Fit to target.

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "model/MfcMidiFile.h"
#include "targets/Check.h"
#include "targets/Transpose.h"
#include "views/CheckPanel.h"
#include "views/RollView.h"
#include "views/TransposeDialog.h"

#include <QAction>
#include <QSettings>
#include <QStatusBar>

#include <algorithm>
#include <optional>
#include <utility>

namespace qv {
namespace {

constexpr int kHighestKey = 127;

// Whether the panel is shown, in the framework profile beside the recent files.
const QString kPanelShownKey = QStringLiteral("Check Panel/Shown");

QString Title(const targets::Target& target) {
    return QString::fromUtf8(target.title.data(), qsizetype(target.title.size()));
}

// The lowest and highest key of the melody's notes; empty when it has none.
std::optional<std::pair<int, int>> KeyRange(const MfcMidiFile& melody) {
    std::optional<std::pair<int, int>> range;
    for (int r = 0; r <= melody.lastIndex; ++r) {
        const NoteEvent& record = melody.events[std::size_t(r)];
        if (record.isRest()) continue;
        if (!range) range.emplace(record.key(), record.key());
        range->first = std::min(range->first, record.key());
        range->second = std::max(range->second, record.key());
    }
    return range;
}

// The note the cursor can stand on for number: the note itself when its digit
// is shown, else the next one shown, else the last one before it; 0 when no
// note is shown at all.
int ShownNoteNear(const MfcMidiFile& melody, int number) {
    const auto shown = [&melody](int n) {
        const char glyph = melody.positions[std::size_t(n - 1)].glyph;
        return glyph >= '0' && glyph <= '7';
    };
    const int count = int(melody.positions.size());
    for (int n = std::min(number, count); n >= 1 && n <= count; ++n)
        if (shown(n)) return n;
    for (int n = std::min(number, count); n >= 1; --n)
        if (shown(n)) return n;
    return 0;
}

// "+12", "-5".
QString Signed(int semitones) { return (semitones > 0 ? QStringLiteral("+") : QString()) + QString::number(semitones); }

} // namespace

void CMainFrame::createCheckPanel() {
    checkPanel_ = new CheckPanel(melody_, this);
    addDockWidget(Qt::RightDockWidgetArea, checkPanel_);
    checkPanel_->setVisible(QSettings().value(kPanelShownKey, false).toBool());

    QAction* toggle = checkPanel_->toggleViewAction();
    toggle->setText(QStringLiteral("&Check panel"));
    toggle->setStatusTip(QStringLiteral("Show or hide the check of the melody against a phone or RTTTL player"));
    connect(toggle, &QAction::toggled, this, [](bool shown) { QSettings().setValue(kPanelShownKey, shown); });
    connect(checkPanel_, &QDockWidget::visibilityChanged, this, &CMainFrame::showProblemMarks);
    connect(checkPanel_, &CheckPanel::checked, this, &CMainFrame::showProblemMarks);
    connect(checkPanel_, &CheckPanel::noteChosen, this, &CMainFrame::onProblemChosen);
    if (RollView* editor = editorView())
        connect(editor, &RollView::reloaded, checkPanel_, &CheckPanel::melodyChanged);
}

void CMainFrame::showProblemMarks() {
    RollView* editor = editorView();
    if (!editor || !checkPanel_) return;
    editor->setMarkedNotes(checkPanel_->isHidden() ? std::vector<int>() : checkPanel_->problemNotes());
}

// The editor is hidden in sheet mode and busy while a melody plays.
void CMainFrame::onProblemChosen(int number) {
    RollView* editor = editorView();
    const int shown = ShownNoteNear(melody_, number);
    if (!editor || sheetMode_ || melody_.isPlaying || shown == 0) return;
    setActiveView(editor, true);
    editor->showRestored(shown);
}

void CMainFrame::onTranspose() {
    const auto range = KeyRange(melody_);
    if (!range) {
        statusBar()->showMessage(QStringLiteral("Transpose: the melody has no notes to move."));
        return;
    }
    TransposeDialog dialog(-range->first, kHighestKey - range->second, this);
    if (dialog.exec() != QDialog::Accepted || dialog.semitones() == 0) return;
    transposeMelody(dialog.semitones());
}

bool CMainFrame::transposeMelody(int semitones) {
    const HistoryStep step(*this);
    if (!targets::Transpose(melody_, semitones)) return false;
    document_.setModifiedFlag(true);
    setActiveView(editorView(), false);
    if (RollView* editor = editorView()) editor->showRestored(editor->cursorNumber());
    showNoteCount(melody_.shownNoteCount);
    return true;
}

// A note budget is only reported: which notes to give up is the user's choice
// (quavolo-cli fit keeps the first ones).
void CMainFrame::onFitToTarget() {
    const targets::Target& target = checkPanel_->target();
    const QString title = Title(target);
    const std::optional<int> shift = targets::FitTransposition(melody_, target);
    QString said;
    if (!shift)
        said = QStringLiteral("No transposition brings every note within reach of %1.").arg(title);
    else if (*shift == 0)
        said = QStringLiteral("Every note is within reach of %1 already.").arg(title);
    else if (transposeMelody(*shift))
        said = QStringLiteral("Transposed by %1 semitones for %2.").arg(Signed(*shift), title);
    if (const std::optional<int> kept = targets::RecordsThatFit(melody_, target))
        said += QStringLiteral(" Only the first %1 notes fit %2: from note %3 on the tune would be cut.")
                    .arg(*kept)
                    .arg(title)
                    .arg(*kept + 1);
    statusBar()->showMessage(said.trimmed());
}

} // namespace qv
