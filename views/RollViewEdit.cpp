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

bool IsDigitGlyph(char c) { return c >= '0' && c <= '7'; }

// Degrees of the black piano keys, by (key - 49) mod 5.
constexpr int kBlackKeyDegrees[5] = {6, 1, 2, 4, 5};

// The octave command of a piano key's octave group, or 0 for none.
int OctaveCommandOfGroup(int group) {
    switch (group) {
    case 0: return cmd::kOctaveDown;
    case 1: return cmd::kOctaveDefault;
    case 2: return cmd::kOctaveUp;
    default: return 0;
    }
}

// The note-value command of the piano's note-value code, or 0 for none.
int ValueCommandOfCode(int code) {
    switch (code) {
    case 1: return cmd::kThirtySecondNote;
    case 2: return cmd::kSixteenthNote;
    case 3: return cmd::kEighthNote;
    case 4: return cmd::kQuarterNote;
    case 5: return cmd::kHalfNote;
    case 6: return cmd::kWholeNote;
    default: return 0;
    }
}

} // namespace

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

char RollView::positionGlyph(int number) const {
    if (number < 1 || std::size_t(number) > melody_.positions.size()) return '9';
    return melody_.positions[std::size_t(number - 1)].glyph;
}

bool RollView::canGrow() const {
    return melody_.RecordCount() < MfcMidiFile::kMaxRecords && melody_.notes.GetCount() < MfcMidiFile::kMaxRecords;
}

// The blank placeholder at the end of the melody, with a record of its own
// (all zero until a digit is typed on it).
bool RollView::appendPlaceholder(int duration) {
    if (!canGrow()) return false;
    melody_.notes.AddTail(Note{duration, kBlankDegree, MfcMidiFile::kDefaultBaseOctave, 0});
    melody_.LayoutNotation();
    melody_.lastIndex += 1;
    melody_.events[std::size_t(melody_.lastIndex)] = NoteEvent{};
    return true;
}

// --- Mouse -----------------------------------------------------------------------

void RollView::leftClick(const QPoint& clientPoint) {
    const int top = scrollY();
    const int row = rowButtonAt(clientPoint);
    if (row >= 0) {
        if (melody_.notationHeight + kRowLimitBelowNotation >= kTwoRowsLimit) deleteRow(row);
        return;
    }
    for (const AdvNote& g : melody_.glyphs) {
        if (!IsDigitGlyph(g.glyph) || !HitBox(g.x, g.y - top).contains(clientPoint)) continue;
        drawNotation();
        invalidateCursorOrAll();
        cursorRect_ = HitBox(g.x, g.y);
        const int number = g.noteNumber;
        highlight(g.glyph, g.x, g.y);
        cursorNumber_ = number;
        break;
    }
    invalidateCursor();
}

void RollView::deleteRow(int row) {
    const EditStep step(*this);
    const int top = scrollY();
    melody_.selectedLine = row;
    melody_.DeleteLine();
    if (setModified_) setModified_();
    fillSurface(QRect(0, 0, surfaceSize().width(), std::max(kClearHeight, surfaceSize().height())));
    drawNotation();
    invalidateAll();
    scrollTo(top - kRowStep);
    notifyMainWindow();
    cursorNumber_ = 1;
    cursorRect_ = kHomeRect;
}

void RollView::selectForMenu(const QPoint& clientPoint) {
    drawNotation();
    invalidateCursorOrAll();

    const int top = scrollY();
    const AdvNote* found = nullptr;
    for (const AdvNote& g : melody_.glyphs) {
        const bool blank = g.glyph == ' ';
        if ((blank || IsDigitGlyph(g.glyph)) && (blank || HitBox(g.x, g.y - top).contains(clientPoint))) {
            found = &g;
            break;
        }
    }

    AdvNote chosen;
    if (found) {
        chosen = *found;
    } else {
        const int ticks = melody_.ticksPerQuarter > 0 ? melody_.ticksPerQuarter : MfcMidiFile::kDefaultTicksPerQuarter;
        if (!appendPlaceholder(ticks) || melody_.glyphs.IsEmpty()) {
            // The melody is full: the cursor stays where it was.
            QApplication::beep();
            placeCursor();
            return;
        }
        chosen = melody_.glyphs.GetTail();
    }
    cursorRect_ = HitBox(chosen.x, chosen.y);
    highlight(chosen.glyph, chosen.x, chosen.y);
    cursorNumber_ = chosen.noteNumber;

    scrollIntoView(chosen.y);
    if (found) invalidateCursor();
    else invalidateAll();
}

// --- Commands --------------------------------------------------------------------

bool RollView::onCommand(int id) {
    if (id >= cmd::kWholeNote && id <= cmd::kOctaveDefault) {
        const EditStep step(*this);
        try {
            valueCommand(id);
        } catch (const std::bad_alloc& e) {
            ShowMessage(e.what(), MessageIcon::Error);
        }
        return true;
    }
    if (id >= cmd::kDegree0 && id <= cmd::kDeleteNote) {
        runNoteCommand(id);
        return true;
    }
    return false;
}

void RollView::runNoteCommand(int id) {
    const EditStep step(*this);
    bool notify = true;
    try {
        notify = noteCommand(id);
    } catch (const std::bad_alloc& e) {
        ShowMessage(e.what(), MessageIcon::Error);
    }
    if (notify) notifyMainWindow();
}

bool RollView::noteCommand(int id) {
    MfcMidiFile& m = melody_;
    if (setModified_) setModified_();
    if (cursorNumber_ < 1 || cursorNumber_ > m.notes.GetCount()) return false;
    const int index = cursorNumber_ - 1;
    {
        const Note& n = m.notes.GetAt(index);
        // The blank placeholder takes the current note value; any other note keeps its own.
        if (n.degree != kBlankDegree) currentDuration_ = n.duration;
    }
    const int durationBefore = m.notes.GetAt(index).duration;
    bool layoutMoved = false;

    if (id >= cmd::kDegree0 && id <= cmd::kDegree7) {
        const int degree = id - cmd::kDegree0;
        Note& n = m.notes.GetAt(index);
        n = Note{n.duration, degree, m.baseOctave, 0};
        cursorGlyph_ = char('0' + degree);
        m.SetNoteDegree(cursorNumber_, degree);
    } else if (id == cmd::kSharp) {
        const Note& n = m.notes.GetAt(index);
        const bool raisable = n.degree != 0 && n.degree != 3 && n.degree != 7 && n.degree != kBlankDegree;
        if (raisable && n.sharp == 0) {
            m.ShiftNotePitch(cursorNumber_, +1);
            layoutMoved = true;
        }
    } else if (id == cmd::kFlat) {
        Note& n = m.notes.GetAt(index);
        if (n.sharp != 0) {
            n.sharp = 0;
            n.octave = m.baseOctave;
            m.ShiftNotePitch(cursorNumber_, -1);
            fillSurface(QRect(cursorRect_.left() + 10, cursorRect_.top() - 10, 20, 30));
            layoutMoved = true;
        }
    } else if (id == cmd::kInsertNote) {
        if (positionGlyph(cursorNumber_) == ' ') return false;
        if (!canGrow() || !m.InsertRest(cursorNumber_)) {
            QApplication::beep();
            return false;
        }
        m.notes.InsertAfter(index, Note{m.ticksPerQuarter, kRestDegree, m.baseOctave, 0});
        fillSurface(QRect(0, 0, surfaceSize().width(), m.notationHeight + 60));
        m.LayoutNotation();
        drawNotation();
        cursorNumber_ += 1;
        invalidateAll();
        while (positionGlyph(cursorNumber_) == '9' && cursorNumber_ < m.notes.GetCount()) ++cursorNumber_;
        placeCursor();
        return true;
    } else if (id == cmd::kDeleteNote) {
        if (positionGlyph(cursorNumber_) == ' ') return false;
        int lastShown = 0;
        for (int number = int(m.positions.size()); number >= 1; --number) {
            if (positionGlyph(number) != '9') {
                lastShown = number;
                break;
            }
        }
        if (lastShown >= 2) {
            // Notes without a glyph that follow the deleted one go with it.
            int guard = m.notes.GetCount();
            do {
                m.DeleteNote(cursorNumber_);
                if (int(m.positions.size()) < cursorNumber_) cursorNumber_ -= 1;
            } while (positionGlyph(cursorNumber_) == '9' && cursorNumber_ >= 1 && --guard > 0);
            if (cursorNumber_ < 1) cursorNumber_ = 1;
            fillSurface(QRect(0, 0, surfaceSize().width(), m.notationHeight + 120));
            drawNotation();
            invalidateAll();
            placeCursor();
            return true;
        }
        // The only note shown is never deleted.
    }

    // The note gets the current note value and is redrawn highlighted.
    m.SetNoteDuration(index, currentDuration_);
    m.LayoutNotation();
    fillSurface(QRect(cursorRect_.left() + 5, cursorRect_.top() - 5, 30, 40));
    drawNotation();
    const QPoint at = GlyphOf(cursorRect_);
    highlight(cursorGlyph_, at.x(), at.y());
    if (layoutMoved || durationBefore != currentDuration_) invalidateAll();
    else invalidateCursor();
    return true;
}

void RollView::valueCommand(int id) {
    MfcMidiFile& m = melody_;
    const int quarter = m.ticksPerQuarter;
    if (quarter <= 0) return;
    if (cursorNumber_ < 1 || cursorNumber_ > m.notes.GetCount()) return;
    const int index = cursorNumber_ - 1;
    const NoteEvent recordBefore = m.events[std::size_t(index)];
    const int degree = m.notes.GetAt(index).degree;

    bool setsValue = true;
    switch (id) {
    case cmd::kWholeNote: currentDuration_ = 4 * quarter; break;
    case cmd::kHalfNote: currentDuration_ = 2 * quarter; break;
    case cmd::kQuarterNote: currentDuration_ = quarter; break;
    case cmd::kEighthNote: currentDuration_ = quarter / 2; break;
    case cmd::kSixteenthNote: currentDuration_ = quarter / 4; break;
    case cmd::kThirtySecondNote: currentDuration_ = quarter / 8; break;
    default: setsValue = false; break;
    }
    if (setsValue) {
        m.SetNoteDuration(index, currentDuration_);
    } else if (id == cmd::kDottedNote) {
        // The current value stays, so dotting again gives the same value.
        const int dotted = currentDuration_ > quarter ? currentDuration_ + quarter / 2 : int(currentDuration_ * 1.5);
        m.SetNoteDuration(index, dotted);
        setsValue = true;
    } else if (id == cmd::kOctaveUp || id == cmd::kOctaveDown) {
        if (degree != kRestDegree) m.SetNoteOctave(cursorNumber_, id == cmd::kOctaveUp ? +1 : -1, degree);
    } else {
        m.SetNoteOctave(cursorNumber_, 0, degree);
    }

    fillSurface(QRect(0, scrollY(), surfaceSize().width(), surfaceSize().height()));
    if (setsValue) m.LayoutNotation();
    drawNotation();
    const QPoint at = GlyphOf(cursorRect_);
    highlight(cursorGlyph_, at.x(), at.y());
    invalidateAll();

    // A changed note is an edit of the document like any other.
    if (!(m.events[std::size_t(index)] == recordBefore) && setModified_) setModified_();
}

// Highlights the cursor note where the layout put it and scrolls it into view.
void RollView::placeCursor() {
    const char glyph = positionGlyph(cursorNumber_);
    if (glyph == '9') return;
    const MfcMidiFile::NPos& pos = melody_.positions[std::size_t(cursorNumber_ - 1)];
    highlight(glyph, pos.x, pos.y);
    scrollIntoView(pos.y);
    cursorRect_ = HitBox(pos.x, pos.y);
    invalidateCursor();
}

// --- Keys ------------------------------------------------------------------------

void RollView::keyPressEvent(QKeyEvent* event) {
    if (isPlaying()) {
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
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('7')) {
            runNoteCommand(cmd::kDegree0 + (text[0].unicode() - '0'));
            break;
        }
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    }
    event->accept();
}

void RollView::keyLeft() {
    MfcMidiFile& m = melody_;
    if (cursorNumber_ != 1) {
        if (positionGlyph(cursorNumber_) == ' ' && m.notes.GetCount() > 1) {
            // Leaving the placeholder takes it away again.
            m.notes.RemoveTail();
            if (m.lastIndex >= 0) m.events[std::size_t(m.lastIndex)] = NoteEvent{};
            m.lastIndex -= 1;
        }
        m.LayoutNotation();
        drawNotation();
        invalidateCursorOrAll();
        cursorNumber_ -= 1;
        while (cursorNumber_ > 1 && positionGlyph(cursorNumber_) == '9') cursorNumber_ -= 1;
    }
    // A first note without a glyph: the cursor goes to the first one shown.
    while (positionGlyph(cursorNumber_) == '9' && cursorNumber_ < int(m.positions.size())) cursorNumber_ += 1;
    const char glyph = positionGlyph(cursorNumber_);
    if (glyph == '9') return;

    const MfcMidiFile::NPos& pos = m.positions[std::size_t(cursorNumber_ - 1)];
    if (clientHeight() < m.notationHeight + kScrollBelowNotation) scrollTo(pos.y - kLeftScrollMargin);
    cursorRect_ = HitBox(pos.x, pos.y);
    highlight(glyph, pos.x, pos.y);
    invalidateCursor();
}

void RollView::keyRight() {
    MfcMidiFile& m = melody_;
    if (positionGlyph(cursorNumber_) != ' ') {
        const int from = cursorNumber_;
        cursorNumber_ += 1;
        while (positionGlyph(cursorNumber_) == '9' && cursorNumber_ < int(m.positions.size())) cursorNumber_ += 1;
        // Past the last note shown: one blank placeholder takes the next digit.
        if (positionGlyph(cursorNumber_) == '9') {
            const int ticks = m.ticksPerQuarter > 0 ? m.ticksPerQuarter : MfcMidiFile::kDefaultTicksPerQuarter;
            if (!appendPlaceholder(ticks)) {
                cursorNumber_ = from;
                QApplication::beep();
                return;
            }
            cursorNumber_ = m.notes.GetCount();
        }
        drawNotation();
        invalidateCursorOrAll();
    }
    const char glyph = positionGlyph(cursorNumber_);
    if (glyph == '9') return;
    const MfcMidiFile::NPos& pos = m.positions[std::size_t(cursorNumber_ - 1)];
    highlight(glyph, pos.x, pos.y);
    scrollIntoView(pos.y);
    cursorRect_ = HitBox(pos.x, pos.y);
    invalidateAll();
}

void RollView::keyUp() {
    if (keyScroll_ > 0) scrollTo(keyScroll_ - kRowStep);
}

void RollView::keyDown() {
    if (keyScroll_ < melody_.notationHeight) scrollTo(keyScroll_ + kRowStep);
}

// --- Piano keyboard --------------------------------------------------------------

void RollView::pianoSelect() {
    if (melody_.pianoAddMode == 0) return;
    // A point on no note: the placeholder is selected, or a new one made.
    selectForMenu(QPoint(-1, -1));
}

void RollView::setNoteFromPiano(int key, int valueCode) {
    const EditStep step(*this);
    int octave = 0;
    if (key < 50) {
        runNoteCommand(cmd::kDegree0 + key % 7 + 1);
        octave = OctaveCommandOfGroup(key / 7);
    } else {
        runNoteCommand(cmd::kDegree0 + kBlackKeyDegrees[(key - 49) % 5]);
        runNoteCommand(cmd::kSharp);
        octave = OctaveCommandOfGroup((key - 50) / 5);
    }
    if (octave != 0) onCommand(octave);
    if (const int value = ValueCommandOfCode(valueCode)) onCommand(value);
}

} // namespace qv
