// Note values from durations, and the spelling of pitches in a key.

#include "MelodyTestUtil.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using test::NewMelody;
using test::SetRecords;

TEST(ClassifyDuration, GivesTheNoteValueOfADuration) {
    struct Case {
        int ticks;
        int durationClass;
        int beats; // checked only when a class was found
    };
    // Ticks against a 120-tick quarter: 120 is class 1 with 1 beat, 180 (one and a half quarters)
    // class 0, and 720 still counts 4 beats; 22 ticks is still class 8, 23 is class 9, and 14 or 0
    // find no class.
    const Case cases[] = {
        {120, 1, 1}, {180, 0, 1}, {240, 1, 2}, {360, 1, 3}, {480, 1, 4}, {720, 1, 4},
        {60, 2, 0},  {90, 3, 0},  {30, 4, 0},  {45, 6, 0},  {15, 8, 0},  {22, 8, 0},
        {23, 9, 0},  {14, -1, 0}, {115, 1, 1},
        // 1.95 quarters is a dotted quarter, not rounded up to a half.
        {234, 0, 1},
        // 1.96 quarters rounds up to two.
        {235, 1, 2},
        {0, -1, 0},
    };
    auto m = NewMelody();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        const int found = m->ClassifyDuration(c.ticks);
        EXPECT_EQ(m->durationClass, c.durationClass);
        // The return is 1 when a class was found and 0 otherwise.
        EXPECT_EQ(found, c.durationClass == -1 ? 0 : 1);
        if (c.durationClass == 0 || c.durationClass == 1) {
            EXPECT_EQ(m->beats, c.beats);
        }
    }
}

TEST(ClassifyDuration, WithoutATimeBaseShowsNothing) {
    auto m = NewMelody();
    // A time base of 0 or below finds nothing and leaves beats untouched.
    for (const int ticksPerQuarter : {0, -120}) {
        m->ticksPerQuarter = ticksPerQuarter;
        m->beats = 3;
        EXPECT_EQ(m->ClassifyDuration(120), 0);
        EXPECT_EQ(m->durationClass, -1);
        EXPECT_EQ(m->beats, 3) << "beats are left as they were";
    }
}

TEST(BuildScaleTable, FindsMajorKeysAndFallsBackToC) {
    struct Case {
        const char* keyName;
        int keyIndex;
    };
    // Anything not taken as a major key, including minor keys and the flat spellings Db, Gb and
    // Cb, gives 12, which works as C since 12 % 12 is 0; a space before the name or before Major
    // is allowed.
    const Case cases[] = {
        {"", 12},        {"CMajor", 0},   {"G Major", 7},  {" GMajor", 7}, {"DMajor", 2},
        {"EbMajor", 3},  {"AbMajor", 8},  {"BbMajor", 10}, {"F#Major", 6}, {"C#Major", 1},
        {"AMinor", 12},  {" EMinor", 12}, {"DbMajor", 12}, {"GbMajor", 12}, {"CbMajor", 12},
    };
    auto m = NewMelody();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyName);
        m->keyName = c.keyName;
        EXPECT_EQ(m->BuildScaleTable(), c.keyIndex);
        // scaleTable holds semitones counted from 1, with slot 0 left at 0: in G Major (index 7),
        // degree 1 is 8 and degree 5 is (7 + 7) % 12 + 1 = 3.
        const int tonic = c.keyIndex % 12;
        EXPECT_EQ(m->scaleTable[0], 0);
        EXPECT_EQ(m->scaleTable[1], tonic + 1);
        EXPECT_EQ(m->scaleTable[5], (tonic + 7) % 12 + 1);
    }
}

TEST(RebuildNotes, SpellsKeysInTheMelodysKey) {
    struct Case {
        const char* keyName;
        int key;
        Note expected; // duration, degree, octave, sharp
    };
    // Octaves start at the key's tonic. In C, 72 is degree 1 of octave 7 and 71 is degree 7 of
    // octave 6; in G, 72 lies below the tonic 79 and is degree 4 of octave 6. A pitch off the
    // scale is spelled as the degree below with a sharp, so 72 in D Major is degree 6 sharp.
    const Case cases[] = {
        {"", 72, {120, 1, 7, 0}},
        {"", 73, {120, 1, 7, 1}},
        {"", 71, {120, 7, 6, 0}},
        {"", 78, {120, 4, 7, 1}},
        {"G Major", 72, {120, 4, 6, 0}},
        {"G Major", 79, {120, 1, 7, 0}},
        {"DMajor", 72, {120, 6, 6, 1}},
        {"DMajor", 73, {120, 7, 6, 0}},
        {"AMinor", 72, {120, 1, 7, 0}},
        {" EMajor", 75, {120, 7, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyName) + " key " + std::to_string(c.key));
        auto m = NewMelody();
        m->keyName = c.keyName;
        SetRecords(*m, {{c.key, 120}});
        ASSERT_EQ(m->notes.GetCount(), 1);
        EXPECT_EQ(m->notes.GetAt(0), c.expected);
    }
}

// Whatever the key, the spelled degree (plus its sharp) sounds the same
// semitone as the record it came from.
TEST(RebuildNotes, SpellingKeepsThePitchInEveryKey) {
    const char* names[] = {"CMajor", "C#Major", "DMajor", "EbMajor", "EMajor", "FMajor",
                           "F#Major", "GMajor", "AbMajor", "AMajor", "BbMajor", "BMajor"};
    for (const char* name : names) {
        auto m = NewMelody();
        m->keyName = name;
        for (int i = 0; i < 12; ++i) m->events[std::size_t(i)] = test::Record(60 + i, 120);
        m->lastIndex = 11;
        m->RebuildNotes();
        for (int i = 0; i < 12; ++i) {
            const Note& n = m->notes.GetAt(i);
            SCOPED_TRACE(std::string(name) + " key " + std::to_string(60 + i));
            ASSERT_GE(n.degree, 1);
            ASSERT_LE(n.degree, 7);
            // The degree's semitone from scaleTable, less its offset of 1, plus the sharp, must
            // give the key's pitch class.
            EXPECT_EQ((m->scaleTable[std::size_t(n.degree)] - 1 + n.sharp) % 12, (60 + i) % 12);
        }
    }
}

TEST(RebuildNotes, RestsAndTheirDurations) {
    auto m = NewMelody();
    // Record 0 has a note-on word but a note-off of 0, so it comes out as a rest with degree 0 and
    // octave 0.
    m->events[0] = NoteEvent{0, 0, kInsertedRestOn, 90, 0, 0};
    m->events[1] = test::Record(-1, 240);
    m->lastIndex = 1;
    m->RebuildNotes();
    ASSERT_EQ(m->notes.GetCount(), 2);
    EXPECT_EQ(m->notes.GetAt(0), (Note{90, 0, 0, 0})) << "note-off 0 is a rest even with a note-on word";
    EXPECT_EQ(m->notes.GetAt(1), (Note{240, 0, 0, 0}));
}

TEST(RebuildNotes, ChoosesTheBaseOctave) {
    struct Case {
        const char* what;
        int fromDocument;
        int fromMidi;
        std::initializer_list<std::pair<int, int>> records;
        int baseOctave;
        int octaveLean;
    };
    // Keys 50, 62 and 74 lie in octaves 5, 6 and 7; the 40 and 86 of the document case lie in 4
    // and 8, so the three octaves need not be next to each other.
    const Case cases[] = {
        {"three octaves: the middle one, even when typed in", 0, 0,
         {{50, 120}, {62, 120}, {74, 120}, {74, 120}}, 6, 1},
        {"three octaves from a document", 1, 0, {{40, 120}, {40, 120}, {62, 120}, {86, 120}}, 6, 1},
        {"typed in with two octaves keeps 7", 0, 0, {{50, 120}, {50, 120}, {62, 120}}, 7, 1},
        {"document: the most used octave, leaning down", 1, 0, {{50, 120}, {62, 120}, {62, 120}}, 6, -1},
        {"imported: the lowest of equally used octaves", 0, 1, {{50, 120}, {62, 120}}, 5, 1},
        {"document of rests only", 1, 0, {{-1, 120}}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = NewMelody();
        m->fromDocument = c.fromDocument;
        m->fromMidi = c.fromMidi;
        SetRecords(*m, c.records);
        EXPECT_EQ(m->baseOctave, c.baseOctave);
        EXPECT_EQ(m->octaveLean, c.octaveLean);
    }
}

TEST(RebuildNotes, KeysBelowTheTonicOfTheLowestOctaveStayInOctaveOne) {
    auto m = NewMelody();
    m->keyName = "GMajor";
    // Key 6 lies below the tonic 7 of the lowest octave band and key 7 is that tonic; both land in
    // octave 1, with 6 spelled as degree 7.
    SetRecords(*m, {{6, 120}, {7, 120}});
    EXPECT_EQ(m->notes.GetAt(0), (Note{120, 7, 1, 0}));
    EXPECT_EQ(m->notes.GetAt(1), (Note{120, 1, 1, 0}));
}

} // namespace
} // namespace qv
