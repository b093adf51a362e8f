// The numbered-notation layout: where every glyph goes.

#include "MelodyTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

using test::NewMelody;
using test::SetRecords;

// Collects, in layout order, every glyph drawn for the note with this 1-based number; a note too
// short to show yields an empty vector.
std::vector<AdvNote> GlyphsOf(const MfcMidiFile& m, int number) {
    std::vector<AdvNote> found;
    for (const AdvNote& g : m.glyphs)
        if (g.noteNumber == number) found.push_back(g);
    return found;
}

// A reset melody holds one 120-tick blank note in octave 7 and a default first record; its blank
// glyph sits ten pixels right of the first slot, and the notation is one 20-pixel line.
TEST(Layout, AFreshMelodyIsOneBlankCell) {
    auto m = NewMelody();
    ASSERT_EQ(m->notes.GetCount(), 1);
    EXPECT_EQ(m->notes.GetAt(0), (Note{120, kBlankDegree, 7, 0}));
    EXPECT_EQ(m->lastIndex, 0);
    EXPECT_EQ(m->events[0], NoteEvent{});
    ASSERT_EQ(m->glyphs.GetCount(), 1);
    EXPECT_EQ(m->glyphs.GetAt(0), AdvNote(' ', 40, 20, 1));
    ASSERT_EQ(m->positions.size(), 1u);
    EXPECT_EQ(m->positions[0], (MfcMidiFile::NPos{' ', 40, 20}));
    EXPECT_EQ(m->notationHeight, 20);
    EXPECT_EQ(m->shownNoteCount, 1);
}

TEST(Layout, DigitGroupsByNoteValue) {
    struct Case {
        const char* what;
        int key;
        int ticks;
        std::vector<AdvNote> glyphs; // of note 1, laid out at x = 30, y = 20
    };
    // Each expected list follows the order the layout emits: marks above or below the digit come
    // before it, while '#' and dashes come after. Underlines step 2 pixels down per halving below
    // a quarter (y = 23, 25, 27). Dashes sit 30 apart from x = 60. An octave dot lands at y = 5
    // above or y = 35 below.
    const Case cases[] = {
        {"quarter", 72, 120, {{'1', 40, 20, 1}}},
        {"half: one dash", 72, 240, {{'1', 40, 20, 1}, {'-', 60, 20, 1}}},
        {"whole or longer: three dashes", 72, 600,
         {{'1', 40, 20, 1}, {'-', 60, 20, 1}, {'-', 90, 20, 1}, {'-', 120, 20, 1}}},
        {"dotted quarter", 72, 180, {{'.', 50, 15, 1}, {'1', 40, 20, 1}}},
        {"eighth", 72, 60, {{'_', 40, 23, 1}, {'1', 40, 20, 1}}},
        {"dotted sixteenth", 72, 45, {{'.', 50, 15, 1}, {'_', 40, 25, 1}, {'_', 40, 23, 1}, {'1', 40, 20, 1}}},
        {"thirty-second an octave down",
         60, 15,
         {{'.', 41, 35, 1}, {'_', 40, 27, 1}, {'_', 40, 25, 1}, {'_', 40, 23, 1}, {'1', 40, 20, 1}}},
        {"eighth an octave up", 84, 60, {{'.', 41, 5, 1}, {'_', 40, 23, 1}, {'1', 40, 20, 1}}},
        {"sharp quarter", 73, 120, {{'1', 40, 20, 1}, {'#', 48, 15, 1}}},
        {"quarter rest: no octave dot", -1, 120, {{'0', 40, 20, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh melody per case keeps an earlier case's glyphs out of the comparison.
        auto m = NewMelody();
        SetRecords(*m, {{c.key, c.ticks}});
        EXPECT_EQ(GlyphsOf(*m, 1), c.glyphs);
    }
}

TEST(Layout, OctaveDotsFollowTheBaseOctaveAndSkipBlanks) {
    auto m = NewMelody();
    // The note list is built by hand rather than from records, so the blank note can carry octave
    // 5 and the second note octave 9.
    m->notes.RemoveAll();
    m->notes.AddTail(Note{120, kBlankDegree, 5, 0});
    m->notes.AddTail(Note{120, 3, 9, 0}); // two octaves up still draws one dot
    m->LayoutNotation();
    EXPECT_EQ(GlyphsOf(*m, 1), (std::vector<AdvNote>{{' ', 40, 20, 1}}));
    // Note 2's slot starts at x = 60, so its digit is at 70 with the dot one pixel right; the
    // blank note 1 gets no dot despite its octave 5.
    EXPECT_EQ(GlyphsOf(*m, 2), (std::vector<AdvNote>{{'.', 71, 5, 2}, {'3', 70, 20, 2}}));
}

TEST(Layout, SharpDottedEighthMakesRoomForItsMarks) {
    struct Case {
        int sharpTicks;
        int nextDigitX;
    };
    // The following note starts 18 pixels further right only after a sharp dotted eighth.
    const Case cases[] = {{90, 88}, {45, 70}, {23, 70}, {60, 70}};
    // Normally note 2's digit is at 70. Only the 90-tick sharp note pushes it to 88, and the third
    // digit still follows 30 later, so the extra 18 pixels widen just that one gap.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sharpTicks);
        auto m = NewMelody();
        SetRecords(*m, {{73, c.sharpTicks}, {72, 120}, {72, 120}});
        EXPECT_EQ(m->positions[1].x, c.nextDigitX);
        EXPECT_EQ(m->positions[2].x, c.nextDigitX + 30);
    }
}

TEST(Layout, NotesTooShortToShowTakeNoRoom) {
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}, {74, 14}, {76, 120}});
    EXPECT_TRUE(GlyphsOf(*m, 2).empty());
    // The hidden note keeps a position entry with -1 coordinates. Note 3 takes the slot note 2
    // would have used, and shownNoteCount counts only the two visible notes.
    EXPECT_EQ(m->positions[1], (MfcMidiFile::NPos{'9', -1, -1}));
    EXPECT_EQ(m->positions[2], (MfcMidiFile::NPos{'3', 70, 20}));
    EXPECT_EQ(m->shownNoteCount, 2);
}

TEST(Layout, WrapsAtTheRightLimit) {
    // At width 800 the limit is 680: a line holds notes at x = 30 .. 690, 23 notes.
    auto m = NewMelody(800);
    // Records are written first and rebuilt into notes before LayoutNotation, which lays out the
    // note list.
    for (int i = 0; i < 50; ++i) m->events[std::size_t(i)] = test::Record(72, 120);
    m->lastIndex = 49;
    m->RebuildNotes();
    m->LayoutNotation();
    // Each entry is a line's first note index, and the note count closes the list; lines are 50
    // pixels apart, so three lines give 20 + 2 * 50 = 120.
    EXPECT_EQ(m->lineStarts, (std::vector<std::int32_t>{0, 23, 46, 50}));
    // Slot 22 starts at 30 + 22 * 30 = 690, the last on its line, so its digit is at 700; note 23
    // opens line two at y = 70.
    EXPECT_EQ(m->positions[22], (MfcMidiFile::NPos{'1', 700, 20}));
    EXPECT_EQ(m->positions[23], (MfcMidiFile::NPos{'1', 40, 70}));
    EXPECT_EQ(m->notationHeight, 120);

    // A last note that fills its line leaves no empty line behind.
    m->lastIndex = 45;
    m->RebuildNotes();
    m->LayoutNotation();
    // 46 notes fill exactly two lines, so the closing count repeats the last start and the height
    // covers two lines.
    EXPECT_EQ(m->lineStarts, (std::vector<std::int32_t>{0, 23, 46, 46}));
    EXPECT_EQ(m->notationHeight, 70);
}

TEST(Layout, DashesWrapOntoTheNextLine) {
    auto m = NewMelody(800);
    for (int i = 0; i < 22; ++i) m->events[std::size_t(i)] = test::Record(72, 120);
    m->events[22] = test::Record(72, 480); // a whole note at x = 690
    m->lastIndex = 22;
    m->RebuildNotes();
    m->LayoutNotation();
    // The digit stays at 700 while the three dashes restart from x = 30 on the next line.
    EXPECT_EQ(GlyphsOf(*m, 23), (std::vector<AdvNote>{
                                     {'1', 700, 20, 23}, {'-', 30, 70, 23}, {'-', 60, 70, 23}, {'-', 90, 70, 23}}));
    // No note starts on the second line, so it adds nothing before the closing count, yet the
    // height still includes it.
    EXPECT_EQ(m->lineStarts, (std::vector<std::int32_t>{0, 23, 23}));
    EXPECT_EQ(m->notationHeight, 70) << "the line holding the dashes is part of the notation";
}

TEST(Layout, NarrowViewsPutOneNoteOnEachLine) {
    // At each of these widths the layout wraps after every note, putting note 3 on line three at y
    // = 120.
    for (const int width : {0, 100, 120}) {
        SCOPED_TRACE(width);
        auto m = NewMelody(width);
        SetRecords(*m, {{72, 120}, {74, 120}, {76, 120}});
        EXPECT_EQ(m->lineStarts, (std::vector<std::int32_t>{0, 1, 2, 3, 3}));
        EXPECT_EQ(m->positions[2], (MfcMidiFile::NPos{'3', 40, 120}));
        EXPECT_EQ(m->notationHeight, 120);
    }
}

TEST(Layout, AnEmptyNoteListHasNoLines) {
    auto m = NewMelody();
    m->notes.RemoveAll();
    m->LayoutNotation();
    EXPECT_TRUE(m->glyphs.IsEmpty());
    EXPECT_TRUE(m->lineStarts.empty());
    EXPECT_TRUE(m->positions.empty());
    // With no lines the height stays 20, as for a single line.
    EXPECT_EQ(m->notationHeight, 20);
    EXPECT_EQ(m->shownNoteCount, 0);
}

} // namespace
} // namespace qv
