// The note editor's edits: clicks on notes and row buttons, the note
// commands, the note-value and octave commands, the cursor keys and the piano
// keyboard.

#include "views/RollView.h"

#include "views/CommandIds.h"
#include "model/MfcMidiFile.h"
#include "platform/messages/MessageBox.h"
#include "views/RollViewGeometry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <new>

namespace qv {

using namespace roll;

namespace {

// The note value of a note-value command.
NoteLength LengthOfCommand(int id) {
    // Any id other than the five listed gives the thirty-second note. valueCommand sends here
    // every id in its range that is not the dotted or an octave command.
    switch (id) {
    case cmd::kWholeNote: return NoteLength::kWhole;
    case cmd::kHalfNote: return NoteLength::kHalf;
    case cmd::kQuarterNote: return NoteLength::kQuarter;
    case cmd::kEighthNote: return NoteLength::kEighth;
    case cmd::kSixteenthNote: return NoteLength::kSixteenth;
    default: return NoteLength::kThirtySecond;
    }
}

} // namespace

// Brackets an edit: beginEdit_ runs when the step is built and endEdit_ when it is destroyed, each
// only if set. A thrown exception still ends the edit. Copying is deleted so each call runs once
// per step.
class RollView::EditStep {
public:
    explicit EditStep(RollView& view) : view_(view) {
        if (view_.beginEdit_) view_.beginEdit_();
    }
    ~EditStep() {
        if (view_.endEdit_) view_.endEdit_();
    }
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

private:
    RollView& view_;
};

// Calls notifyMainWindow notify times: notify 2 gives two calls, and zero gives none.
void RollView::report(const EditResult& result) {
    if (result.modified && setModified_) setModified_();
    for (int i = 0; i < result.notify; ++i) notifyMainWindow();
}

void RollView::forgetScroll() {
    // Acts only while a full repaint is pending. Clearing the flag first makes repeated calls
    // invalidate the view once.
    if (!repaintAll_) return;
    repaintAll_ = false;
    invalidateAll();
}

void RollView::placeCursor() {
    const CursorCell& cell = editor_.cell();
    // A hidden cell leaves both the scroll position and cursorRect_ as they were.
    if (!cell.shown) return;
    scrollIntoView(cell.y);
    cursorRect_ = HitBox(cell.x, cell.y);
}

// --- Mouse -----------------------------------------------------------------------

void RollView::leftClick(const QPoint& clientPoint) {
    const int row = rowButtonAt(clientPoint);
    // Row buttons are tested first, so a click on one never reaches the notes. When the editor
    // refuses to delete the row, the click is dropped.
    if (row >= 0) {
        if (editor_.canDeleteRow()) deleteRow(row);
        return;
    }
    // To document coordinates: a click at client y 30 with the view scrolled to 100 lands at
    // document y 130.
    const QPoint point = clientPoint + QPoint(0, scrollY());
    const EditResult result = editor_.clickNote(point.x(), point.y());
    const CursorCell& cell = editor_.cell();
    // cursorRect_ follows only when the click landed inside the cursor's new hit box.
    if (cell.shown && HitBox(cell.x, cell.y).contains(point)) {
        forgetScroll();
        cursorRect_ = HitBox(cell.x, cell.y);
    }
    showChanges(result.layoutFrom);
}

void RollView::deleteRow(int row) {
    const EditStep step(*this);
    // The top is read before the deletion so that the view can then move up one row step: a top of
    // 300 becomes 250. The cursor rectangle goes back to the cell of note 1.
    const int top = scrollY();
    const EditResult result = editor_.deleteRow(row);
    scrollTo(top - kRowStep);
    cursorRect_ = kHomeRect;
    showChanges(result.layoutFrom);
    report(result);
}

void RollView::selectForMenu(const QPoint& clientPoint) {
    // The y is converted to document coordinates here. A selection modifies nothing, so there is
    // no edit step and no report.
    showSelection(editor_.selectForMenu(clientPoint.x(), clientPoint.y() + scrollY()));
}

void RollView::showSelection(const EditResult& result) {
    forgetScroll();
    // Full: the cursor stays where it was.
    if (result.beep) QApplication::beep();
    placeCursor();
    showChanges(result.layoutFrom);
}

// --- Commands --------------------------------------------------------------------

bool RollView::onCommand(int id) {
    // Relies on the value commands being numbered contiguously from kWholeNote to kOctaveDefault.
    // A failed allocation is shown as a message while the step still ends the edit.
    if (id >= cmd::kWholeNote && id <= cmd::kOctaveDefault) {
        const EditStep step(*this);
        try {
            valueCommand(id);
        } catch (const std::bad_alloc& e) {
            ShowMessage(e.what(), MessageIcon::Error);
        }
        return true;
    }
    // The note commands run from kDegree0 to kDeleteNote. Returning false leaves every other id to
    // the caller.
    if (id >= cmd::kDegree0 && id <= cmd::kDeleteNote) {
        runNoteCommand(id);
        return true;
    }
    return false;
}

void RollView::runNoteCommand(int id, bool typed) {
    const EditStep step(*this);
    EditResult result;
    try {
        result = noteCommand(id, typed);
    } catch (const std::bad_alloc& e) {
        // After a failed allocation the melody's state is unknown, so it is reported as modified
        // with at least one notification.
        ShowMessage(e.what(), MessageIcon::Error);
        result.modified = true;
        result.notify = std::max(result.notify, 1);
    }
    report(result);
}

EditResult RollView::noteCommand(int id, bool typed) {
    // Compared after the edit to tell whether a note was inserted or deleted.
    const int notesBefore = melody_.notes.GetCount();
    EditResult result;
    if (id >= cmd::kDegree0 && id <= cmd::kDegree7) {
        // For example, kDegree0 + 5 gives degree 5. A typed digit goes to typeDigit, and a menu
        // digit goes to digit.
        const int degree = id - cmd::kDegree0;
        result = typed ? editor_.typeDigit(degree) : editor_.digit(degree);
    } else if (id == cmd::kSharp) {
        result = editor_.sharp();
    } else if (id == cmd::kFlat) {
        result = editor_.flat();
    } else if (id == cmd::kInsertNote) {
        result = editor_.insertRest();
    } else {
        // Every other id in the note range ends here as a deletion.
        result = editor_.deleteNote();
    }
    if (result.beep) QApplication::beep();
    // A note inserted or deleted, or the cursor moved on: the cursor is
    // scrolled into view where it now stands.
    if (result.notify != 0 && (melody_.notes.GetCount() != notesBefore || result.cursorTo != result.cursorFrom))
        placeCursor();
    showChanges(result.layoutFrom);
    return result;
}

void RollView::valueCommand(int id) {
    EditResult result;
    // The octave argument: +1 raises, -1 lowers and 0 restores the default octave.
    if (id == cmd::kDottedNote) result = editor_.dotted();
    else if (id == cmd::kOctaveUp) result = editor_.octave(+1);
    else if (id == cmd::kOctaveDown) result = editor_.octave(-1);
    else if (id == cmd::kOctaveDefault) result = editor_.octave(0);
    else result = editor_.noteValue(LengthOfCommand(id));
    showChanges(result.layoutFrom);
    report(result);
}

// --- Keys ------------------------------------------------------------------------

void RollView::keyPressEvent(QKeyEvent* event) {
    if (isPlaying()) {
        // While playing, keys are accepted and dropped, so nothing edits or scrolls.
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Left: keyLeft(); break;
    case Qt::Key_Right: keyRight(); break;
    case Qt::Key_Up: keyUp(); break;
    case Qt::Key_Down: keyDown(); break;
    case Qt::Key_Insert: runNoteCommand(cmd::kInsertNote); break;
    case Qt::Key_Delete: runNoteCommand(cmd::kDeleteNote); break;
    default: {
        const QString text = event->text();
        // Shift is still allowed. The key '5', for example, runs kDegree0 + 5 as a typed digit.
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('7')) {
            runNoteCommand(cmd::kDegree0 + (text[0].unicode() - '0'), true);
            break;
        }
        // Every other key goes to the scroll area and returns before the accept below.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    }
    event->accept();
}

void RollView::keyLeft() {
    const EditResult result = editor_.left();
    // forgetScroll is skipped when the move started at cursor position 1.
    if (result.cursorFrom != 1) forgetScroll();
    // At a position whose glyph is '9', the scroll position and cursorRect_ stay as they were.
    if (editor_.positionGlyph(editor_.cursor()) != '9') {
        const CursorCell& cell = editor_.cell();
        // Scrolls only when the view is shorter than the notation plus 40. A cell at y 520 puts
        // the top at 500.
        if (clientHeight() < melody_.notationHeight + kScrollBelowNotation) scrollTo(cell.y - kLeftScrollMargin);
        cursorRect_ = HitBox(cell.x, cell.y);
    }
    showChanges(result.layoutFrom);
}

void RollView::keyRight() {
    // Read before right() moves the cursor, because it is the glyph being left that decides
    // whether forgetScroll runs.
    const bool onPlaceholder = editor_.positionGlyph(editor_.cursor()) == ' ';
    const EditResult result = editor_.right();
    // A beep means the cursor did not move, so it is not placed again.
    if (result.beep) {
        QApplication::beep();
    } else {
        if (!onPlaceholder) forgetScroll();
        placeCursor();
    }
    showChanges(result.layoutFrom);
}

void RollView::keyUp() {
    // keyScroll_ moves by one row step, upward only from above 0 and downward only while below the
    // notation's height: 100 becomes 50 going up.
    if (keyScroll_ > 0) scrollTo(keyScroll_ - kRowStep);
}

void RollView::keyDown() {
    if (keyScroll_ < melody_.notationHeight) scrollTo(keyScroll_ + kRowStep);
}

// --- Piano keyboard --------------------------------------------------------------

void RollView::pianoEntry(int key, int valueCode) {
    const EditStep step(*this);
    EditResult result;
    try {
        // valueCode is handed to the editor unchanged. Failure handling matches runNoteCommand,
        // but the changes are drawn here before being reported.
        result = editor_.pianoNote(key, valueCode);
    } catch (const std::bad_alloc& e) {
        ShowMessage(e.what(), MessageIcon::Error);
        result.modified = true;
        result.notify = std::max(result.notify, 1);
    }
    showChanges(result.layoutFrom);
    report(result);
}

} // namespace qv
