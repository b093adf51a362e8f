// The note editor's operations on records and notes.

#include "MelodyTestUtil.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::NewMelody;
using test::Record;
using test::SetRecords;

TEST(Edits, SetNoteDegreeTakesThePitchFromTheOctaveBand) {
    struct Case {
        const char* what;
        int noteOctave;
        int degree;
        int key; // -1: a rest
    };
    // In octave 8, degree 5 gives 72 + 12 + 7 = 91; octave 10 gives the same 91, so a note never
    // goes more than one octave above the base; degree 0 makes a rest.
    const Case cases[] = {
        {"base octave", 7, 1, 72},
        {"one above", 8, 5, 91},
        {"far above still one octave", 10, 5, 91},
        {"one below", 6, 7, 71},
        {"rest", 7, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = NewMelody();
        SetRecords(*m, {{72, 120}});
        m->notes.GetAt(0).octave = c.noteOctave;
        // Note numbers here count from 1, so note 1 is record 0.
        m->SetNoteDegree(1, c.degree);
        EXPECT_EQ(m->events[0], Record(c.key, 120));
    }
}

TEST(Edits, SetNoteDegreeOfATypedMelodyUsesOctaveSeven) {
    auto m = NewMelody();
    m->baseOctave = 4;
    // With no records set, a base octave of 4 is replaced by 7, and degree 3 in C gives 72 + 4 =
    // 76.
    m->SetNoteDegree(1, 3);
    EXPECT_EQ(m->baseOctave, 7);
    EXPECT_EQ(m->events[0].noteOff, NoteOffWord(76));
}

TEST(Edits, SetNoteDurationChangesRecordAndNote) {
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}, {74, 120}});
    // Unlike SetNoteDegree, this index is the record's own: 1 changes record 1, the second note.
    m->SetNoteDuration(1, 60);
    EXPECT_EQ(m->events[1].duration, 60u);
    EXPECT_EQ(m->notes.GetAt(1).duration, 60);
}

TEST(Edits, SetNoteOctaveMovesTheNoteToTheBandAroundTheBase) {
    auto m = NewMelody();
    SetRecords(*m, {{74, 120}, {60, 120}});
    // Note 1 (key 74, octave 7) moves one octave above the base, to 86; note 2 (key 60, octave 6)
    // with a relative of 0 moves into the base octave, key 72.
    m->SetNoteOctave(1, +1, 2);
    EXPECT_EQ(m->notes.GetAt(0).octave, 8);
    EXPECT_EQ(m->events[0], Record(86, 120));
    m->SetNoteOctave(2, 0, 1);
    EXPECT_EQ(m->notes.GetAt(1).octave, 7);
    EXPECT_EQ(m->events[1], Record(72, 120));
    EXPECT_EQ(m->glyphs.GetAt(0).glyph, '.') << "the layout shows the new octave dot";
}

TEST(Edits, SetNoteOctaveKeepsARestARest) {
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}});
    m->SetNoteDegree(1, 0);
    m->notes.GetAt(0) = Note{120, 0, 7, 0};
    for (const int relative : {+1, -1}) {
        // Each relative is taken from the base octave 7, not from the last move, so the note goes
        // to 8 and then to 6 while its record stays a rest.
        m->SetNoteOctave(1, relative, 0);
        EXPECT_TRUE(m->events[0].isRest());
        EXPECT_EQ(m->notes.GetAt(0).octave, 7 + relative);
    }
    m->RebuildNotes();
    EXPECT_EQ(m->notes.GetAt(0).degree, 0);
}

TEST(Edits, ShiftNotePitchMovesBothMessages) {
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}, {-1, 120}, {127, 120}});
    // Note numbers count from 1; each shift moves the key in the note-on and note-off words
    // together.
    m->ShiftNotePitch(1, 1);
    m->ShiftNotePitch(2, 1);
    m->ShiftNotePitch(3, 1);
    EXPECT_EQ(m->events[0], Record(73, 120));
    EXPECT_EQ(m->notes.GetAt(0), (Note{120, 1, 7, 1}));
    EXPECT_TRUE(m->events[1].isRest()) << "a rest has no pitch to raise";
    EXPECT_EQ(m->events[2], Record(127, 120)) << "no key above 127";
}

TEST(Edits, InsertRestMovesLaterRecordsUp) {
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}, {74, 60}});
    // The rest goes in at record 1, ahead of the old record 1, with the words of an inserted rest
    // and a duration of 120; an index one past the last record appends.
    ASSERT_TRUE(m->InsertRest(1));
    EXPECT_EQ(m->lastIndex, 2);
    EXPECT_EQ(m->events[0], Record(72, 120));
    EXPECT_EQ(m->events[1], (NoteEvent{0, 0, kInsertedRestOn, 120, 0, 0}));
    EXPECT_EQ(m->events[2], Record(74, 60));

    ASSERT_TRUE(m->InsertRest(3)) << "after the last record: appended";
    EXPECT_EQ(m->lastIndex, 3);
    EXPECT_EQ(m->events[2], Record(74, 60));
    EXPECT_TRUE(m->events[3].isRest());
}

TEST(Edits, InsertRestIntoAFullMelodyChangesNothing) {
    auto m = NewMelody();
    for (int i = 0; i < MfcMidiFile::kMaxRecords; ++i) m->events[std::size_t(i)] = Record(60 + i % 24, 120);
    m->lastIndex = MfcMidiFile::kMaxRecords - 1;
    // A full copy, so the test can show that a refused insert changes no record.
    const auto before = m->events;
    EXPECT_FALSE(m->InsertRest(10));
    EXPECT_EQ(m->lastIndex, MfcMidiFile::kMaxRecords - 1);
    EXPECT_EQ(m->events, before);
}

TEST(Edits, DeleteNote) {
    auto m = NewMelody();
    SetRecords(*m, {{72, 120}, {74, 120}, {76, 120}});
    // Note 2 is record 1; the records above it move down by one.
    m->DeleteNote(2);
    EXPECT_EQ(m->lastIndex, 1);
    EXPECT_EQ(m->events[1], Record(76, 120));
    EXPECT_EQ(m->events[2], NoteEvent{}) << "the freed slot is cleared";
    EXPECT_EQ(m->notes.GetCount(), 2);
    EXPECT_EQ(m->positions.size(), 2u);

    auto single = NewMelody();
    SetRecords(*single, {{72, 120}});
    single->DeleteNote(1);
    EXPECT_EQ(single->lastIndex, 0) << "a melody of one record keeps it";
    EXPECT_EQ(single->events[0], Record(72, 120));
}

TEST(Edits, DeleteLineRemovesTheNotesOfThatLine) {
    auto m = NewMelody(800);
    for (int i = 0; i < 30; ++i) m->events[std::size_t(i)] = Record(i < 23 ? 72 : 74, 120);
    m->lastIndex = 29;
    m->RebuildNotes();
    m->LayoutNotation();
    ASSERT_EQ(m->lineStarts, (std::vector<std::int32_t>{0, 23, 30}));

    m->selectedLine = 0;
    m->DeleteLine();
    EXPECT_EQ(m->lastIndex, 6);
    EXPECT_EQ(m->events[0], Record(74, 120));
    EXPECT_EQ(m->events[7], NoteEvent{});
    EXPECT_EQ(m->notes.GetCount(), 7);
    // The lines are laid out again and the selection is cleared, so a second DeleteLine does
    // nothing.
    EXPECT_EQ(m->lineStarts, (std::vector<std::int32_t>{0, 7}));
    EXPECT_EQ(m->selectedLine, -1);

    m->DeleteLine(); // no line selected: nothing happens
    EXPECT_EQ(m->lastIndex, 6);
}

} // namespace
} // namespace qv
