/*
 * Implements every editing operation of the note editor on a melody held by reference, keeping
 * three pieces of state of its own: the cursor note number, the current note value in ticks and
 * the highlighted cursor cell. Each public operation opens with begin(), which records the cursor,
 * then changes the melody through its own methods and re-lays the notation, and closes with end(),
 * which records where the cursor landed. Composite operations such as typeDigit and pianoNote
 * chain the results of smaller operations with Then. positionGlyph is the shared query: note
 * numbers count from 1 into positions, while list and record indexes count from 0.
 */
#include "model/NoteEditor.h"

#include "model/MfcMidiFile.h"

#include <algorithm>

namespace qv {
namespace {

// Only '0'..'7' are digit glyphs; the blank placeholder and '9' are excluded.
bool IsDigitGlyph(char c) { return c >= '0' && c <= '7'; }

bool Hits(const AdvNote& g, int x, int y) {
    // The box starts kHitMargin before the glyph and spans kHitSize; a glyph at (100, 60) is hit
    // for x 95..124 and y 55..84.
    return x >= g.x - NoteEditor::kHitMargin && x < g.x - NoteEditor::kHitMargin + NoteEditor::kHitSize &&
           y >= g.y - NoteEditor::kHitMargin && y < g.y - NoteEditor::kHitMargin + NoteEditor::kHitSize;
}

// The octave of a piano key's group: 0 below the base, 1 the base, 2 above;
// other groups leave the octave.
constexpr int kNoOctave = 99;
// White keys come in groups of seven, so a key divided by 7 gives its group; key 9 is in group 1,
// the base octave.
int OctaveOfGroup(int group) {
    switch (group) {
    case 0: return -1;
    case 1: return 0;
    case 2: return +1;
    default: return kNoOctave;
    }
}

// What a, then b changed.
EditResult Then(EditResult a, const EditResult& b) {
    // The flags are ORed, notify counts add up, and layoutFrom keeps the smaller nonzero start
    // because 0 means unchanged: starts 5 and 1 give 1, while 0 and 3 give 3. cursorFrom stays a's
    // and cursorTo becomes b's.
    a.modified = a.modified || b.modified;
    a.notify += b.notify;
    if (b.layoutFrom != 0) a.layoutFrom = a.layoutFrom == 0 ? b.layoutFrom : std::min(a.layoutFrom, b.layoutFrom);
    a.cursorTo = b.cursorTo;
    a.beep = a.beep || b.beep;
    return a;
}

} // namespace

// The current value starts as the melody's quarter, read once at construction.
NoteEditor::NoteEditor(MfcMidiFile& melody) : melody_(melody), currentDuration_(melody.ticksPerQuarter) {}

EditResult NoteEditor::begin() const {
    EditResult result;
    // Both ends start at the cursor, so an operation that returns early reports no movement.
    result.cursorFrom = result.cursorTo = cursor_;
    return result;
}

EditResult& NoteEditor::end(EditResult& result) const {
    result.cursorTo = cursor_;
    return result;
}

char NoteEditor::positionGlyph(int number) const {
    // '9' covers both a number outside 1..positions size and a note whose position has no glyph.
    if (number < 1 || std::size_t(number) > melody_.positions.size()) return '9';
    return melody_.positions[std::size_t(number - 1)].glyph;
}

bool NoteEditor::canDeleteRow() const {
    // notationHeight is the last line's y: a second line lies 50 below the first.
    constexpr int kRowLimitBelowNotation = 13;
    constexpr int kTwoRowsLimit = 62;
    // With these constants this holds when notationHeight is at least 49.
    return melody_.notationHeight + kRowLimitBelowNotation >= kTwoRowsLimit;
}

bool NoteEditor::canGrow() const {
    // Both the record count and the note count must stay below kMaxRecords.
    return melody_.RecordCount() < MfcMidiFile::kMaxRecords && melody_.notes.GetCount() < MfcMidiFile::kMaxRecords;
}

// The blank placeholder at the end of the melody, a quarter long, with a
// record of its own (all zero until a digit is typed on it).
bool NoteEditor::appendPlaceholder() {
    if (!canGrow()) return false;
    MfcMidiFile& m = melody_;
    // A melody without a positive time base still gets a placeholder of the default quarter.
    const int ticks = m.ticksPerQuarter > 0 ? m.ticksPerQuarter : MfcMidiFile::kDefaultTicksPerQuarter;
    m.notes.AddTail(Note{ticks, kBlankDegree, MfcMidiFile::kDefaultBaseOctave, 0});
    m.LayoutNotation();
    // lastIndex advances to the new note's record slot, which is cleared so no earlier record is
    // reused.
    m.lastIndex += 1;
    m.events[std::size_t(m.lastIndex)] = NoteEvent{};
    return true;
}

void NoteEditor::highlight(char glyph, int x, int y) { cell_ = CursorCell{glyph, x, y, true}; }

bool NoteEditor::placeCursor() {
    const char glyph = positionGlyph(cursor_);
    if (glyph == '9') return false;
    // Only reached after the glyph check, so cursor_ - 1 is a valid index into positions.
    const MfcMidiFile::NPos& pos = melody_.positions[std::size_t(cursor_ - 1)];
    highlight(glyph, pos.x, pos.y);
    return true;
}

// --- Showing a melody -------------------------------------------------------------

EditResult NoteEditor::showNew() {
    EditResult result = begin();
    melody_.Reset();
    // The cell goes home unshown; layoutFrom 1 reports the whole melody as laid out again.
    cell_ = CursorCell{' ', kHomeX, kHomeY, false};
    cursor_ = 1;
    result.layoutFrom = 1;
    return end(result);
}

bool NoteEditor::showRebuilt() {
    if (melody_.glyphs.IsEmpty()) {
        cell_.shown = false;
        return false;
    }
    // When no glyph is a blank or a digit, a blank is highlighted; the cell always goes home, not
    // to the found glyph's position.
    char first = ' ';
    for (const AdvNote& g : melody_.glyphs) {
        if (g.glyph == ' ' || IsDigitGlyph(g.glyph)) {
            first = g.glyph;
            break;
        }
    }
    highlight(first, kHomeX, kHomeY);
    cursor_ = 1;
    return true;
}

bool NoteEditor::showRestored(int number) {
    const bool shown = showRebuilt();
    // A number of 1 or less, or a note without a glyph, leaves the cursor on note 1.
    if (number <= 1 || positionGlyph(number) == '9') return shown;
    cursor_ = number;
    placeCursor();
    return shown;
}

// --- Selection ----------------------------------------------------------------------

EditResult NoteEditor::clickNote(int x, int y) {
    EditResult result = begin();
    for (const AdvNote& g : melody_.glyphs) {
        // The first digit hit in glyph order wins; a miss leaves the cursor and the cell
        // untouched.
        if (!IsDigitGlyph(g.glyph) || !Hits(g, x, y)) continue;
        highlight(g.glyph, g.x, g.y);
        cursor_ = g.noteNumber;
        break;
    }
    return end(result);
}

EditResult NoteEditor::selectForMenu(int x, int y) {
    EditResult result = begin();
    cell_.shown = false;
    const AdvNote* found = nullptr;
    for (const AdvNote& g : melody_.glyphs) {
        const bool blank = g.glyph == ' ';
        // A blank glyph matches wherever the point is, so a blank met in the walk wins over every
        // digit after it.
        if ((blank || IsDigitGlyph(g.glyph)) && (blank || Hits(g, x, y))) {
            found = &g;
            break;
        }
    }

    AdvNote chosen;
    if (found) {
        chosen = *found;
    } else {
        const bool appended = appendPlaceholder();
        // Only the appended note's glyphs are new, so the layout is reported from the new last
        // note.
        if (appended) result.layoutFrom = melody_.notes.GetCount();
        if (!appended || melody_.glyphs.IsEmpty()) {
            // The melody is full: the cursor stays where it was.
            result.beep = true;
            // placeCursor brings back the highlight that was hidden above.
            placeCursor();
            return end(result);
        }
        chosen = melody_.glyphs.GetTail();
    }
    highlight(chosen.glyph, chosen.x, chosen.y);
    cursor_ = chosen.noteNumber;
    return end(result);
}

EditResult NoteEditor::pianoKeyDown() {
    // With add mode off, nothing changes and the result is empty.
    if (melody_.pianoAddMode == 0) return begin();
    // A point on no note: the placeholder is selected, or a new one made.
    return selectForMenu(-1, -1);
}

// --- Note commands ---------------------------------------------------------------------

EditResult NoteEditor::digit(int degree) { return noteCommand(NoteCommand::kDigit, degree); }
EditResult NoteEditor::sharp() { return noteCommand(NoteCommand::kSharp); }
EditResult NoteEditor::flat() { return noteCommand(NoteCommand::kFlat); }
EditResult NoteEditor::insertRest() { return noteCommand(NoteCommand::kInsert); }
EditResult NoteEditor::deleteNote() { return noteCommand(NoteCommand::kDelete); }

EditResult NoteEditor::typeDigit(int degree) {
    EditResult result = digit(degree);
    // Right follows only when the digit went through; a cursor outside the notes gives notify 0.
    if (autoAdvance_ && result.notify != 0) result = Then(result, right());
    return result;
}

EditResult NoteEditor::noteCommand(NoteCommand command, int degree) {
    MfcMidiFile& m = melody_;
    EditResult result = begin();
    result.modified = true;
    // modified is already true here, even when the cursor lies outside the notes.
    if (cursor_ < 1 || cursor_ > m.notes.GetCount()) return result;
    const int index = cursor_ - 1;
    {
        const Note& n = m.notes.GetAt(index);
        // The blank placeholder takes the current note value; any other note keeps its own.
        if (n.degree != kBlankDegree) currentDuration_ = n.duration;
    }
    // Compared after the command, so a change of base octave widens the layout to the whole
    // melody.
    const int baseOctaveBefore = m.baseOctave;
    // The glyphs of the cursor note change; a rebuild of the notes may change any.
    result.layoutFrom = cursor_;

    switch (command) {
    case NoteCommand::kDigit: {
        Note& n = m.notes.GetAt(index);
        // The duration is kept, while the octave goes back to the base and any sharp is cleared;
        // the cell keeps its position but takes the new digit.
        n = Note{n.duration, degree, m.baseOctave, 0};
        cell_.glyph = char('0' + degree);
        m.SetNoteDegree(cursor_, degree);
        break;
    }
    case NoteCommand::kSharp: {
        const Note& n = m.notes.GetAt(index);
        // Degrees 0, 3 and 7 and the blank are never raised, nor is a note that is already sharp.
        const bool raisable = n.degree != 0 && n.degree != 3 && n.degree != 7 && n.degree != kBlankDegree;
        if (raisable && n.sharp == 0) {
            m.ShiftNotePitch(cursor_, +1);
            result.layoutFrom = 1;
        }
        break;
    }
    case NoteCommand::kFlat: {
        Note& n = m.notes.GetAt(index);
        // Flat only undoes a sharp; any other note falls through unchanged to the common tail.
        if (n.sharp != 0) {
            n.sharp = 0;
            n.octave = m.baseOctave;
            m.ShiftNotePitch(cursor_, -1);
            result.layoutFrom = 1;
        }
        break;
    }
    case NoteCommand::kInsert:
        // Cleared first, so a refused insert reports no layout change.
        result.layoutFrom = 0;
        if (positionGlyph(cursor_) == ' ') return result;
        if (!canGrow() || !m.InsertRest(cursor_)) {
            result.beep = true;
            return result;
        }
        // The rest goes after the cursor note as a quarter, independent of the current value.
        m.notes.InsertAfter(index, Note{m.ticksPerQuarter, kRestDegree, m.baseOctave, 0});
        m.LayoutNotation();
        result.layoutFrom = cursor_ + 1;
        cursor_ += 1;
        while (positionGlyph(cursor_) == '9' && cursor_ < m.notes.GetCount()) ++cursor_;
        cell_.shown = false;
        placeCursor();
        result.notify = 1;
        return end(result);
    case NoteCommand::kDelete: {
        result.layoutFrom = 0;
        if (positionGlyph(cursor_) == ' ') return result;
        int lastShown = 0;
        // Finds the highest-numbered note that has a glyph; 0 when none does.
        for (int number = int(m.positions.size()); number >= 1; --number) {
            if (positionGlyph(number) != '9') {
                lastShown = number;
                break;
            }
        }
        if (lastShown < 2) {
            // The only note shown is never deleted.
            result.layoutFrom = cursor_;
            // A refused delete still runs the common tail below, so it re-applies the current
            // value and reports a change.
            break;
        }
        // Notes without a glyph that follow the deleted one go with it.
        int guard = m.notes.GetCount();
        // For example, with the cursor on 3 and note 4 without a glyph, deleting 3 moves old 4
        // into place 3; it shows '9', so it goes too. guard bounds the loop by the starting note
        // count.
        do {
            m.DeleteNote(cursor_);
            if (int(m.positions.size()) < cursor_) cursor_ -= 1;
        } while (positionGlyph(cursor_) == '9' && cursor_ >= 1 && --guard > 0);
        if (cursor_ < 1) cursor_ = 1;
        cell_.shown = false;
        placeCursor();
        result.layoutFrom = 1; // the notes were rebuilt from the records
        result.notify = 1;
        return end(result);
    }
    }

    // The note gets the current note value and is shown highlighted.
    m.SetNoteDuration(index, currentDuration_);
    m.LayoutNotation();
    if (m.baseOctave != baseOctaveBefore) result.layoutFrom = 1;
    highlight(cell_.glyph, cell_.x, cell_.y);
    result.notify = 1;
    return end(result);
}

// --- Note values and octaves --------------------------------------------------------------

EditResult NoteEditor::noteValue(NoteLength length) { return valueCommand(ValueCommand::kValue, int(length)); }
EditResult NoteEditor::dotted() { return valueCommand(ValueCommand::kDotted, 0); }
EditResult NoteEditor::octave(int relative) { return valueCommand(ValueCommand::kOctave, relative); }

EditResult NoteEditor::valueCommand(ValueCommand command, int argument) {
    MfcMidiFile& m = melody_;
    EditResult result = begin();
    const int quarter = m.ticksPerQuarter;
    // Without a positive quarter no value can be derived, so nothing happens.
    if (quarter <= 0) return result;
    if (cursor_ < 1 || cursor_ > m.notes.GetCount()) return result;
    const int index = cursor_ - 1;
    // The record is captured before the command; modified is later set only if it differs.
    const NoteEvent recordBefore = m.events[std::size_t(index)];
    const int degree = m.notes.GetAt(index).degree;

    switch (command) {
    case ValueCommand::kValue:
        switch (NoteLength(argument)) {
        // With a quarter of 480: whole 1920, half 960, eighth 240, sixteenth 120, thirty-second
        // 60; integer division truncates small quarters.
        case NoteLength::kWhole: currentDuration_ = 4 * quarter; break;
        case NoteLength::kHalf: currentDuration_ = 2 * quarter; break;
        case NoteLength::kQuarter: currentDuration_ = quarter; break;
        case NoteLength::kEighth: currentDuration_ = quarter / 2; break;
        case NoteLength::kSixteenth: currentDuration_ = quarter / 4; break;
        case NoteLength::kThirtySecond: currentDuration_ = quarter / 8; break;
        }
        m.SetNoteDuration(index, currentDuration_);
        m.LayoutNotation();
        break;
    case ValueCommand::kDotted: {
        // The current value stays, so dotting again gives the same value.
        const int dotted = currentDuration_ > quarter ? currentDuration_ + quarter / 2 : int(currentDuration_ * 1.5);
        m.SetNoteDuration(index, dotted);
        m.LayoutNotation();
        break;
    }
    case ValueCommand::kOctave:
        // A rest has no octave to leave, but may go back to the base octave.
        if (argument == 0 || degree != kRestDegree) m.SetNoteOctave(cursor_, argument, degree);
        break;
    }
    // layoutFrom is set even when the record did not change.
    result.layoutFrom = cursor_;
    highlight(cell_.glyph, cell_.x, cell_.y);
    // A changed note is an edit of the document like any other.
    result.modified = !(m.events[std::size_t(index)] == recordBefore);
    return end(result);
}

// --- Cursor keys ------------------------------------------------------------------------------

EditResult NoteEditor::left() {
    MfcMidiFile& m = melody_;
    EditResult result = begin();
    if (cursor_ != 1) {
        // At note 1 the cursor never moves back, yet the forward search below still runs.
        if (positionGlyph(cursor_) == ' ' && m.notes.GetCount() > 1) {
            // Leaving the placeholder takes it away again.
            m.notes.RemoveTail();
            // The removed placeholder's record is cleared and lastIndex steps back to the previous
            // record.
            if (m.lastIndex >= 0) m.events[std::size_t(m.lastIndex)] = NoteEvent{};
            m.lastIndex -= 1;
            m.LayoutNotation();
            // The reported layout starts at the removed note's old number.
            result.layoutFrom = m.notes.GetCount() + 1;
        }
        cell_.shown = false;
        cursor_ -= 1;
        while (cursor_ > 1 && positionGlyph(cursor_) == '9') cursor_ -= 1;
    }
    // A first note without a glyph: the cursor goes to the first one shown.
    while (positionGlyph(cursor_) == '9' && cursor_ < int(m.positions.size())) cursor_ += 1;
    placeCursor();
    return end(result);
}

EditResult NoteEditor::right() {
    MfcMidiFile& m = melody_;
    EditResult result = begin();
    // On the placeholder Right does not move; it only re-highlights.
    if (positionGlyph(cursor_) != ' ') {
        const int from = cursor_;
        cursor_ += 1;
        while (positionGlyph(cursor_) == '9' && cursor_ < int(m.positions.size())) cursor_ += 1;
        // Past the last note shown: one blank placeholder takes the next digit.
        if (positionGlyph(cursor_) == '9') {
            if (!appendPlaceholder()) {
                // When the melody is full, the cursor goes back to where it started.
                cursor_ = from;
                result.beep = true;
                return end(result);
            }
            cursor_ = m.notes.GetCount();
            result.layoutFrom = cursor_;
        }
        cell_.shown = false;
    }
    placeCursor();
    return end(result);
}

// --- Rows and the piano ----------------------------------------------------------------------------

EditResult NoteEditor::deleteRow(int row) {
    EditResult result = begin();
    if (!canDeleteRow()) return result;
    // selectedLine is set to row first, then DeleteLine runs.
    melody_.selectedLine = row;
    melody_.DeleteLine();
    cursor_ = 1;
    // The cursor cell goes home unshown; its glyph stays until one is shown.
    cell_ = CursorCell{cell_.glyph, kHomeX, kHomeY, false};
    result.modified = true;
    result.notify = 1;
    result.layoutFrom = 1;
    return end(result);
}

EditResult NoteEditor::pianoNote(int key, int valueCode) {
    EditResult result = begin();
    int octaveShift = kNoOctave;
    if (key < 50) {
        // A white key gives degree key mod 7 plus 1: key 9 gives degree 3.
        result = Then(result, digit(key % 7 + 1));
        octaveShift = OctaveOfGroup(key / 7);
    } else {
        // A black key indexes kBlackKeyDegrees and then sharpens: key 52 gives index 3, degree 4,
        // then sharp, in group (52 - 50) / 5 = 0, an octave below.
        result = Then(result, digit(kBlackKeyDegrees[(key - 49) % 5]));
        result = Then(result, sharp());
        octaveShift = OctaveOfGroup((key - 50) / 5);
    }
    // Each step is chained, so notify counts the digit and the sharp, and layoutFrom keeps the
    // earliest start.
    if (octaveShift != kNoOctave) result = Then(result, octave(octaveShift));
    // Codes outside 1..6 leave the current value.
    if (valueCode >= int(NoteLength::kThirtySecond) && valueCode <= int(NoteLength::kWhole))
        result = Then(result, noteValue(NoteLength(valueCode)));
    return result;
}

} // namespace qv
