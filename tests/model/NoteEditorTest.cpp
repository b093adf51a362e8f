// The note editor's logic without a window: what each operation does to the
// melody and the cursor, and what it says it changed.

#include "MelodyTestUtil.h"
#include "model/NoteEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

using test::NewMelody;
using test::Record;

// A new melody in an 800-pixel view with its editor, driven by a script as a
// user types: digits, '#' and 'b', R/L Right/Left, I/D Insert/Delete, H Half
// Note, Q Quarter Note, E Eighth Note, '.' Dotted Note, '+' '-' '=' octave
// up/down/default.
struct Editing {
    // Declared before the editor, so the melody is built first; the editor receives *melody during
    // its own initialization.
    std::unique_ptr<MfcMidiFile> melody = NewMelody();
    NoteEditor editor{*melody};

    // showNew puts the cursor on the new melody's single blank cell before any key runs.
    Editing() { editor.showNew(); }

    // Dispatches one script key; any character not listed goes to typeDigit as c - '0', so a digit
    // character types its own degree.
    EditResult run(char c) {
        switch (c) {
        case 'R': return editor.right();
        case 'L': return editor.left();
        case 'I': return editor.insertRest();
        case 'D': return editor.deleteNote();
        case '#': return editor.sharp();
        case 'b': return editor.flat();
        case 'H': return editor.noteValue(NoteLength::kHalf);
        case 'Q': return editor.noteValue(NoteLength::kQuarter);
        case 'E': return editor.noteValue(NoteLength::kEighth);
        case '.': return editor.dotted();
        case '+': return editor.octave(+1);
        case '-': return editor.octave(-1);
        case '=': return editor.octave(0);
        default: return editor.typeDigit(c - '0');
        }
    }
    // Runs the keys; the result of the last one.
    EditResult press(const std::string& keys) {
        // An empty script returns a default result.
        EditResult last;
        for (const char c : keys) last = run(c);
        return last;
    }

    // The notes' degrees, the blank placeholder as '_'.
    std::string degrees() const {
        std::string s;
        // A rest shows as '0' and the placeholder as '_'.
        for (const Note& n : melody->notes) s += n.degree == kBlankDegree ? '_' : char('0' + n.degree);
        return s;
    }
    // A melody of count quarter notes C, C#, D, ..., shown as rebuilt elsewhere.
    void loadQuarters(int count) {
        // Keys cycle from 60 through 71, each a 120-tick quarter; the records are written before
        // the rebuild and layout, and only then is the editor told.
        for (int i = 0; i < count; ++i) melody->events[std::size_t(i)] = Record(60 + i % 12, 120);
        melody->lastIndex = count - 1;
        melody->RebuildNotes();
        melody->LayoutNotation();
        // An ASSERT in a void helper leaves only this helper, so the calling test keeps running
        // after a failure here.
        ASSERT_TRUE(editor.showRebuilt());
    }
    // Maps a 1-based note number to its 0-based record.
    const NoteEvent& record(int number) const { return melody->events[std::size_t(number - 1)]; }
};

TEST(NoteEditor, ADigitOnTheNewMelodyMakesAQuarterNote) {
    Editing e;
    // Before any typing the cursor is on the blank cell at (40, 20), but the cell is not shown.
    EXPECT_EQ(e.editor.cell(), (CursorCell{' ', 40, 20, false}));
    const EditResult r = e.press("5");
    EXPECT_EQ(e.melody->notes.GetAt(0), (Note{120, 5, 7, 0}));
    // G in the base octave: key 12 * 6 + 8 - 1 = 79.
    EXPECT_EQ(e.record(1), (NoteEvent{0, 0, NoteOnWord(79), 120, 0, NoteOffWord(79)}));
    // The digit replaces the blank note and writes its record. notify and layoutFrom both name
    // note 1. With auto-advance off the cursor stays on note 1, now shown.
    EXPECT_TRUE(r.modified);
    EXPECT_EQ(r.notify, 1);
    EXPECT_EQ(r.layoutFrom, 1);
    EXPECT_EQ(e.editor.cursor(), 1);
    EXPECT_EQ(e.editor.cell(), (CursorCell{'5', 40, 20, true}));
}

TEST(NoteEditor, CursorAndEditKeys) {
    struct Case {
        const char* what;
        const char* typed;
        char key;
        const char* degrees;
        int cursor;
        int lastIndex;
        int notify;
        bool modified;
        bool beep;
    };
    const Case cases[] = {
        {"Insert puts a rest after the note", "5", 'I', "50", 2, 1, 1, true, false},
        {"Insert between two notes", "1R2L", 'I', "102", 2, 2, 1, true, false},
        {"Insert on the placeholder", "5R", 'I', "5_", 2, 1, 0, true, false},
        {"Delete the first of two", "1R2L", 'D', "2", 1, 0, 1, true, false},
        {"Delete the last steps back", "1R2R3", 'D', "12", 2, 1, 1, true, false},
        {"Delete the only note", "5", 'D', "5", 1, 0, 1, true, false},
        {"Delete on the placeholder", "5R", 'D', "5_", 2, 1, 0, true, false},
        {"Right past the end makes a placeholder", "5", 'R', "5_", 2, 1, 0, false, false},
        {"Right on the placeholder stays", "5R", 'R', "5_", 2, 1, 0, false, false},
        {"Left off the placeholder removes it", "5R", 'L', "5", 1, 0, 0, false, false},
        {"Left on the first note stays", "5", 'L', "5", 1, 0, 0, false, false},
        {"a digit on the placeholder", "5R", '3', "53", 2, 1, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editing e;
        e.press(c.typed);
        // Taken before the key so that cursorFrom can be checked.
        const int before = e.editor.cursor();
        const EditResult r = e.run(c.key);
        EXPECT_EQ(e.degrees(), c.degrees);
        EXPECT_EQ(e.editor.cursor(), c.cursor);
        EXPECT_EQ(e.melody->lastIndex, c.lastIndex);
        // After every key, the note list, placeholder included, holds exactly lastIndex + 1 notes.
        EXPECT_EQ(e.melody->notes.GetCount(), e.melody->lastIndex + 1);
        EXPECT_EQ(r.notify, c.notify);
        EXPECT_EQ(r.modified, c.modified);
        EXPECT_EQ(r.beep, c.beep);
        EXPECT_EQ(r.cursorFrom, before);
        EXPECT_EQ(r.cursorTo, c.cursor);
        // The cursor cell is the cursor note's, where the layout put it.
        const MfcMidiFile::NPos& pos = e.melody->positions[std::size_t(c.cursor - 1)];
        EXPECT_EQ(e.editor.cell(), (CursorCell{pos.glyph, pos.x, pos.y, true}));
    }
}

TEST(NoteEditor, InsertedRestRecord) {
    Editing e;
    e.press("5I");
    // The inserted rest is a 120-tick degree 0 in octave 7 whose record has a zero off word.
    EXPECT_EQ(e.melody->notes.GetAt(1), (Note{120, 0, 7, 0}));
    EXPECT_EQ(e.record(2), (NoteEvent{0, 0, 0x7F0000, 120, 0, 0}));
    // The cursor cell is the second slot's digit at (70, 20).
    EXPECT_EQ(e.editor.cell(), (CursorCell{'0', 70, 20, true}));
}

TEST(NoteEditor, DottedKeepsTheCurrentValue) {
    struct Case {
        char value;
        int dotted;
    };
    const Case cases[] = {{'H', 300}, {'Q', 180}, {'E', 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Editing e;
        e.press(std::string("5") + c.value);
        // currentDuration is the editor's chosen value, which '.' leaves unchanged. The dotted
        // length is computed from that value, not from the note, so a second '.' gives the same
        // 300, 180 or 90 rather than dotting again.
        const int current = e.editor.currentDuration();
        for (int time = 0; time < 2; ++time) {
            const EditResult r = e.press(".");
            EXPECT_EQ(e.melody->notes.GetAt(0).duration, c.dotted);
            EXPECT_EQ(e.record(1).duration, std::uint32_t(c.dotted));
            EXPECT_EQ(e.editor.currentDuration(), current);
            EXPECT_EQ(r.notify, 0);
        }
    }
}

TEST(NoteEditor, Accidentals) {
    struct Case {
        const char* what;
        const char* typed;
        char command;
        int sharp;
        int midiKey; // of the cursor note; 0 for a rest
        int duration;
    };
    // '#' changes only some degrees. Notes 3 and 7 and a rest keep sharp 0 and their key, while 4
    // becomes 4# (key 78) and stays there on a second '#'. 'b' takes 4# back to 77 and leaves a
    // plain 5 unchanged. On the placeholder, '#' writes a rest of the current half value. Every
    // case still reports a modification with notify 1.
    const Case cases[] = {
        {"# on 3", "3", '#', 0, 76, 120},
        {"# on 7", "7", '#', 0, 83, 120},
        {"# on a rest", "0", '#', 0, 0, 120},
        {"# on 4", "4", '#', 1, 78, 120},
        {"# on 4#", "4#", '#', 1, 78, 120},
        {"b on 4#", "4#", 'b', 0, 77, 120},
        {"b on 5", "5", 'b', 0, 79, 120},
        {"# on the placeholder takes the current value", "5HR", '#', 0, 0, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editing e;
        e.press(c.typed);
        const EditResult r = e.run(c.command);
        const int number = e.editor.cursor();
        EXPECT_EQ(e.melody->notes.GetAt(number - 1).sharp, c.sharp);
        // key() reads the MIDI key from the record; a rest reads 0.
        EXPECT_EQ(e.record(number).key(), c.midiKey);
        EXPECT_EQ(e.melody->notes.GetAt(number - 1).duration, c.duration);
        EXPECT_EQ(r.notify, 1);
        EXPECT_TRUE(r.modified);
    }
}

TEST(NoteEditor, ValueAndOctaveCommandsModifyOnlyAChangedRecord) {
    struct Case {
        const char* typed;
        char command;
        bool modified;
    };
    // Modified is true only when the record changes. Q on a quarter, and any octave key on a rest,
    // leave it unchanged. notify is 0 in every case.
    const Case cases[] = {
        {"5", 'H', true}, {"5", 'Q', false}, {"5", '+', true}, {"0", '+', false}, {"0", '=', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + c.command);
        Editing e;
        e.press(c.typed);
        const EditResult r = e.run(c.command);
        EXPECT_EQ(r.modified, c.modified);
        EXPECT_EQ(r.notify, 0);
    }
}

TEST(NoteEditor, ValueCommandsNeedATimeBase) {
    Editing e;
    e.press("5");
    // With ticksPerQuarter at 0 the half-note command does nothing: it returns layoutFrom 0 and
    // leaves the 120-tick record.
    e.melody->ticksPerQuarter = 0;
    const EditResult r = e.press("H");
    EXPECT_EQ(r.layoutFrom, 0);
    EXPECT_FALSE(r.modified);
    EXPECT_EQ(e.record(1).duration, 120u);
}

TEST(NoteEditor, PianoKeys) {
    struct Case {
        const char* what;
        int key;
        int code;
        Note note;
        int midiKey;
        int notify;
    };
    // pianoNote takes a key number and a value code. Here codes 1 to 6 give 15, 30, 60, 120, 240
    // and 480 ticks, and codes 0 and 7 leave the current 120. For instance, white key 9 with code
    // 5 yields a 240-tick degree 3 in octave 7, key 76. Black keys report notify 2 and white keys
    // 1.
    const Case cases[] = {
        {"black 52, eighth", 52, 3, {60, 4, 6, 1}, 66, 2},
        {"white 0, low, value kept", 0, 0, {120, 1, 6, 0}, 60, 1},
        {"white 9, base, half", 9, 5, {240, 3, 7, 0}, 76, 1},
        {"white 16, high, whole", 16, 6, {480, 3, 8, 0}, 88, 1},
        {"black 50, thirty-second", 50, 1, {15, 1, 6, 1}, 61, 2},
        {"black 54, quarter", 54, 4, {120, 6, 6, 1}, 70, 2},
        {"black 55, sixteenth", 55, 2, {30, 1, 7, 1}, 73, 2},
        {"white 21: no octave group", 21, 7, {120, 1, 7, 0}, 72, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editing e;
        const EditResult r = e.editor.pianoNote(c.key, c.code);
        EXPECT_EQ(e.melody->notes.GetAt(0), c.note);
        EXPECT_EQ(e.record(1), (NoteEvent{0, 0, NoteOnWord(c.midiKey), std::uint32_t(c.note.duration), 0,
                                          NoteOffWord(c.midiKey)}));
        EXPECT_EQ(r.notify, c.notify);
        EXPECT_TRUE(r.modified);
    }
}

TEST(NoteEditor, PianoKeyDownSelectsAFreshNoteInAddMode) {
    Editing e;
    e.press("5");
    // With add mode off, a key press leaves the notes as they were.
    e.melody->pianoAddMode = 0;
    e.editor.pianoKeyDown();
    EXPECT_EQ(e.degrees(), "5");

    e.melody->pianoAddMode = 1;
    // In add mode the press appends a placeholder after the cursor note and selects it, so layout
    // starts at note 2.
    EXPECT_EQ(e.editor.pianoKeyDown().layoutFrom, 2);
    EXPECT_EQ(e.degrees(), "5_");
    EXPECT_EQ(e.editor.cursor(), 2);
    // The placeholder is there: it is selected again.
    EXPECT_EQ(e.editor.pianoKeyDown().layoutFrom, 0);
    EXPECT_EQ(e.degrees(), "5_");
    // The next piano note fills the selected placeholder instead of adding another note.
    e.editor.pianoNote(2, 4);
    EXPECT_EQ(e.degrees(), "53");
}

TEST(NoteEditor, MouseSelections) {
    Editing e;
    e.press("1R2R3"); // digits at x = 40, 70, 100
    struct Case {
        const char* what;
        bool right; // the right button's selection, else the left's
        int x, y;
        int cursor;
        const char* degrees;
    };
    // The cases run in order on one editor, so each starts from the cursor and notes the previous
    // case left. For note 2's digit at (70, 20), the point (94, 44) still hits and (75, 45)
    // misses. A left click that hits nothing keeps the cursor. A right click there appends a
    // placeholder, or reselects one already present. A left click on the placeholder's slot at x =
    // 130 does not select it.
    const Case cases[] = {
        {"left on a digit", false, 75, 25, 2, "123"},
        {"left at the hit box's far corner", false, 94, 44, 2, "123"},
        {"left just below it: nothing", false, 75, 45, 2, "123"},
        {"left beside every note: nothing", false, 400, 300, 2, "123"},
        {"right on a digit", true, 40, 20, 1, "123"},
        {"right beside every note makes a placeholder", true, 400, 300, 4, "123_"},
        {"right beside again takes the placeholder", true, 400, 300, 4, "123_"},
        {"right on a digit with a placeholder there", true, 100, 20, 3, "123_"},
        {"left does not take the placeholder", false, 130, 20, 3, "123_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No click counts as a modification or notifies, even when a placeholder appears.
        const EditResult r = c.right ? e.editor.selectForMenu(c.x, c.y) : e.editor.clickNote(c.x, c.y);
        EXPECT_EQ(e.editor.cursor(), c.cursor);
        EXPECT_EQ(e.degrees(), c.degrees);
        EXPECT_FALSE(r.modified);
        EXPECT_EQ(r.notify, 0);
    }
}

TEST(NoteEditor, DeleteRow) {
    struct Case {
        const char* what;
        int noteCount;
        int row;
        int firstKept; // index of the first note that stays
        int keptCount;
    };
    // 23 notes fill a row of an 800-pixel view.
    const Case cases[] = {
        {"single row: nothing", 3, 0, 0, 3},
        {"two rows: the first", 30, 0, 23, 7},
        {"two rows: the second", 30, 1, 0, 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editing e;
        e.loadQuarters(c.noteCount);
        // Note 3's digit is at (100, 20), so this click selects it.
        e.editor.clickNote(100, 20);
        ASSERT_EQ(e.editor.cursor(), 3);
        const std::vector<Note> before(e.melody->notes.begin(), e.melody->notes.end());
        const EditResult r = e.editor.deleteRow(c.row);
        const std::vector<Note> after(e.melody->notes.begin(), e.melody->notes.end());
        // What remains is one contiguous slice of the original notes. Deleting row 0 of 30 keeps
        // indexes 23 to 29, and deleting row 1 keeps 0 to 22. The only row of a short melody is
        // not deleted at all.
        EXPECT_EQ(after, std::vector<Note>(before.begin() + c.firstKept, before.begin() + c.firstKept + c.keptCount));
        const bool deleted = c.keptCount != c.noteCount;
        EXPECT_EQ(r.modified, deleted);
        EXPECT_EQ(r.notify, deleted ? 1 : 0);
        // After a deletion the cursor falls back to note 1 with its cell hidden; otherwise note 3
        // stays selected and shown.
        EXPECT_EQ(e.editor.cursor(), deleted ? 1 : 3);
        EXPECT_EQ(e.editor.cell().shown, !deleted);
    }
}

TEST(NoteEditor, AFullMelodyRefusesToGrow) {
    Editing e;
    // kMaxRecords quarters fill the melody, and clicking the last note's position puts the cursor
    // on the final note.
    e.loadQuarters(MfcMidiFile::kMaxRecords);
    const MfcMidiFile::NPos last = e.melody->positions.back();
    e.editor.clickNote(last.x, last.y);
    ASSERT_EQ(e.editor.cursor(), MfcMidiFile::kMaxRecords);
    // auto deduces a value type here, so this is a copy, and the final check catches any write to
    // the records.
    const auto events = e.melody->events;

    // Unary + turns each captureless lambda into a plain function pointer, giving the initializer
    // list one element type. Each of the three calls would otherwise grow the melody: a move past
    // the end, an insert, or a right click outside every note.
    for (const auto& op : {+[](NoteEditor& ed) { return ed.right(); }, +[](NoteEditor& ed) { return ed.insertRest(); },
                           +[](NoteEditor& ed) { return ed.selectForMenu(-1, -1); }}) {
        const EditResult r = op(e.editor);
        EXPECT_TRUE(r.beep);
        EXPECT_EQ(r.notify, 0);
        EXPECT_EQ(e.melody->notes.GetCount(), MfcMidiFile::kMaxRecords);
        EXPECT_EQ(e.editor.cursor(), MfcMidiFile::kMaxRecords);
    }
    EXPECT_TRUE(e.melody->events == events);
}

TEST(NoteEditor, ShowingAMelody) {
    Editing e;
    e.loadQuarters(5);
    // After loading, the cursor is on note 1, key 60, drawn as '1'.
    EXPECT_EQ(e.editor.cursor(), 1);
    EXPECT_EQ(e.editor.cell(), (CursorCell{'1', 40, 20, true}));

    // Note 4 is shown: the cursor goes there; past the end it stays on note 1.
    EXPECT_TRUE(e.editor.showRestored(4));
    EXPECT_EQ(e.editor.cursor(), 4);
    // Note 4 (key 63) is drawn as '2' in the fourth slot, at x = 130.
    EXPECT_EQ(e.editor.cell(), (CursorCell{'2', 130, 20, true}));
    EXPECT_TRUE(e.editor.showRestored(9));
    EXPECT_EQ(e.editor.cursor(), 1);

    // Notes shorter than a thirty-second have no glyph: nothing to show, the
    // cursor stays.
    e.editor.right();
    test::SetRecords(*e.melody, {{60, 1}, {62, 2}});
    // showRebuilt reports false and leaves the cursor on note 2 from the earlier Right, with its
    // cell hidden.
    EXPECT_FALSE(e.editor.showRebuilt());
    EXPECT_EQ(e.editor.cursor(), 2);
    EXPECT_FALSE(e.editor.cell().shown);
}

TEST(NoteEditor, AutoAdvanceMovesOnAfterATypedDigit) {
    struct Case {
        const char* what;
        bool on;
        const char* before; // typed with auto-advance off
        const char* typed;
        const char* degrees;
        int cursor;
    };
    // With auto-advance on, a typed digit moves the cursor to the next note and appends a
    // placeholder at the end, so "531" becomes three notes plus '_' with cursor 4. With it off,
    // each digit overwrites note 1. Either way each digit notifies exactly once.
    const Case cases[] = {
        {"off: each digit replaces the last", false, "", "531", "1", 1},
        {"on: a run of digits is a tune", true, "", "531", "531_", 4},
        {"on: in the middle, onto the next note", true, "1R2R3LL", "7", "723", 2},
        {"on: a rest moves on too", true, "", "0", "0_", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Editing e;
        e.press(c.before);
        e.editor.setAutoAdvance(c.on);
        EditResult r;
        for (const char* k = c.typed; *k; ++k) {
            r = e.run(*k);
            EXPECT_EQ(r.notify, 1);
        }
        EXPECT_EQ(e.degrees(), c.degrees);
        EXPECT_EQ(e.editor.cursor(), c.cursor);
        EXPECT_EQ(r.cursorTo, c.cursor);
    }
}

TEST(NoteEditor, AutoAdvanceLeavesMenuDigitsAndThePianoAlone) {
    Editing e;
    // digit() and pianoNote both write note 1 without advancing, so the black key 52 replaces the
    // 5 with degree 4.
    e.editor.setAutoAdvance(true);
    e.editor.digit(5);
    e.editor.pianoNote(52, 3);
    EXPECT_EQ(e.degrees(), "4");
    EXPECT_EQ(e.editor.cursor(), 1);
}

TEST(NoteEditor, AutoAdvanceAtTheEndOfAFullMelodyBeepsAfterTheDigit) {
    Editing e;
    e.loadQuarters(MfcMidiFile::kMaxRecords);
    const MfcMidiFile::NPos last = e.melody->positions.back();
    e.editor.clickNote(last.x, last.y);
    e.editor.setAutoAdvance(true);
    // The digit is still written to the last note with notify 1. There is no room to advance, so
    // the result beeps and the cursor stays on the final note.
    const EditResult r = e.editor.typeDigit(5);
    EXPECT_EQ(e.melody->notes.GetAt(MfcMidiFile::kMaxRecords - 1).degree, 5);
    EXPECT_EQ(r.notify, 1);
    EXPECT_TRUE(r.beep);
    EXPECT_EQ(e.editor.cursor(), MfcMidiFile::kMaxRecords);
}

// The view redraws only from layoutFrom on: every operation must name a note
// at or before the first whose glyphs changed, and 0 only when none did.
TEST(NoteEditor, LayoutFromCoversEveryChangedGlyph) {
    // The scripts cover inserts, deletes, accidentals, value and octave changes, placeholder
    // moves, and a run long enough to wrap onto a second line.
    const char* const scripts[] = {
        "1R2R3R4R5R6R7R0", "5HR3ER4.R2+R1-R6=", "1R2R3LLI", "1R2R3LD", "1R2R3RLL", "4#R4#b", "1R2R3L#",
        "5R5R5LLH", "1R2R3R4R5R6R7R1R2R3R4R5R6R7R1R2R3R4R5R6R7R1HR2HR3", "1R2R3R4LLLLDDDD",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        Editing e;
        for (const char* k = script; *k; ++k) {
            SCOPED_TRACE(*k);
            const std::vector<AdvNote> before(e.melody->glyphs.begin(), e.melody->glyphs.end());
            const EditResult r = e.run(*k);
            const std::vector<AdvNote> after(e.melody->glyphs.begin(), e.melody->glyphs.end());
            // layoutFrom 0 claims that no glyph changed, so it is treated as beyond every note
            // number and the whole glyph list must match.
            const int from = r.layoutFrom == 0 ? INT32_MAX : r.layoutFrom;
            std::vector<AdvNote> keptBefore, keptAfter;
            // Only glyphs of notes before layoutFrom are compared; the view may redraw everything
            // from that note on.
            for (const AdvNote& g : before)
                if (g.noteNumber < from) keptBefore.push_back(g);
            for (const AdvNote& g : after)
                if (g.noteNumber < from) keptAfter.push_back(g);
            EXPECT_EQ(keptBefore, keptAfter);
        }
    }
}

} // namespace
} // namespace qv
