// The main window's undo and redo: the melody's history of changes.

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "model/MfcMidiFile.h"
#include "views/RollView.h"

namespace qv {

CMainFrame::HistoryStep::HistoryStep(CMainFrame& f) : frame(f) { frame.beginStep(); }

CMainFrame::HistoryStep::~HistoryStep() { frame.endStep(); }

MelodySnapshot CMainFrame::snapshot() const {
    const RollView* editor = editorView();
    return MelodySnapshot::Capture(melody_, editor ? editor->cursorNumber() : 1);
}

void CMainFrame::beginStep() { history_.Begin(snapshot()); }

void CMainFrame::endStep() {
    if (history_.End(snapshot())) updateCommandUi();
}

void CMainFrame::onUndo() {
    if (!history_.CanUndo() || melody_.isPlaying) return;
    restore(history_.Undo(snapshot()));
}

void CMainFrame::onRedo() {
    if (!history_.CanRedo() || melody_.isPlaying) return;
    restore(history_.Redo(snapshot()));
}

void CMainFrame::restore(const MelodySnapshot& state) {
    state.Restore(melody_);
    setActiveView(editorView(), false);
    if (RollView* editor = editorView()) editor->showRestored(state.cursorNumber);
    showNoteCount(melody_.shownNoteCount);
    document_.setModifiedFlag(!history_.AtSaved());
    updateCommandUi();
}

} // namespace qv
