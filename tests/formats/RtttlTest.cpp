// RTTTL texts: writing the melody as one, the export's tempo choice, and
// reading one into the melody.

#include "formats/Rtttl.h"
#include "model/MelodyTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::formats {
namespace {

using test::NewMelody;
using test::Record;
using test::SetRecords;

// ---------------------------------------------------------------------------
// Export

// A melody of these notes at 120 ticks per quarter, base octave 7.
std::unique_ptr<MfcMidiFile> MelodyOfNotes(std::initializer_list<Note> notes) {
    auto m = NewMelody();
    m->notes.RemoveAll();
    for (const Note& n : notes) m->notes.AddTail(n);
    m->baseOctave = 7;
    return m;
}

TEST(RtttlExport, WritesOneTokenPerNote) {
    struct Case {
        Note note; // duration, degree, octave, sharp
        const char* token;
    };
    const Case cases[] = {
        {{120, 1, 7, 0}, "C,"},      // a quarter in the base octave: the letter alone
        {{90, 4, 8, 1}, "8F#.7,"},   // a dotted eighth F sharp an octave up
        {{240, 0, 0, 0}, "2p,"},     // a half rest
        {{180, 0, 0, 0}, "p.,"},     // a dotted quarter rest
        {{480, 2, 7, 0}, "1D,"},
        {{720, 2, 7, 0}, "1D.,"},    // a dotted whole, exactly
        {{600, 2, 7, 0}, "1D,"},     // between whole and dotted whole: the whole the notation shows
        {{360, 3, 7, 0}, "2E.,"},    // a dotted half keeps its dot
        {{180, 3, 7, 0}, "E.,"},
        {{60, 5, 7, 0}, "8G,"},
        {{30, 6, 7, 0}, "16A,"},
        {{45, 6, 7, 1}, "16A#.,"},
        {{15, 7, 7, 0}, "32B,"},
        {{23, 7, 7, 0}, "32B.,"},
        {{120, 1, 6, 0}, "C5,"},
        {{120, 1, 9, 0}, "C8,"},     // two octaves up: the octave itself is written
        {{120, 1, 5, 0}, "C4,"},
        {{14, 1, 7, 0}, ""},         // shorter than a thirty-second: left out
        {{120, 8, 7, 0}, ""},        // the blank placeholder of an empty melody: left out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        auto m = MelodyOfNotes({c.note});
        EXPECT_EQ(BuildRtttlText(*m, "ring").text, std::string("ring:d=4,o=6,b=125:") + c.token);
    }
}

TEST(RtttlExport, WritesTheNotesInOrderAfterTheNameUnaltered) {
    auto m = MelodyOfNotes({{240, 0, 0, 0}, {120, 1, 7, 0}, {60, 2, 8, 1}, {14, 3, 7, 0}, {30, 7, 6, 0}});
    EXPECT_EQ(BuildRtttlText(*m, "My tune 2").text, "My tune 2:d=4,o=6,b=125:2p,C,8D#7,16B5,");
}

// The bpm of the tempo, 60000000 / tempo truncated, is written as the nearest
// table tempo, the slower one of two as near; outside the table's span as it
// is, with the combo at the nearest end.
TEST(RtttlExport, WritesTheNearestTableTempo) {
    struct Case {
        float tempo; // microseconds per quarter
        const char* bpm;
        int tempoIndex;
    };
    const Case cases[] = {
        {500000.0f, "125", 14}, // 120 bpm, 5 from 125 and 8 from 112
        {508474.0f, "112", 13}, // 118
        {504201.0f, "125", 14}, // 119
        {566037.0f, "100", 12}, // 106, halfway between 100 and 112: the slower
        {1818181.0f, "31", 2},  // 33, halfway between 31 and 35
        {70588.0f, "800", 30},  // 850, halfway between 800 and 900
        {700000.0f, "80", 10},  // 85 (85.7 truncated), halfway between 80 and 90
        {70000.0f, "900", 31},  // 857
        {85000.0f, "715", 29},  // 705
        {75000.0f, "800", 30},  // table tempos stay
        {66666.0f, "900", 31},
        {2400000.0f, "25", 0},
        {480000.0f, "125", 14},
        {600000.0f, "100", 12},
        // Outside the table's span: written as computed, the nearest end preselected.
        {60000.0f, "1000", 31},
        {2500000.0f, "24", 0},
        // A quarter longer than a minute still writes a tempo that reads back.
        {90000000.0f, "1", 0},
        // No time at all per quarter: the default tempo, 120 bpm.
        {0.0f, "125", 14},
        {-1.0f, "125", 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tempo);
        auto m = MelodyOfNotes({{120, 1, 7, 0}});
        m->SetTempo(c.tempo);
        const RtttlText rtttl = BuildRtttlText(*m, "r");
        EXPECT_EQ(rtttl.text, std::string("r:d=4,o=6,b=") + c.bpm + ":C,");
        EXPECT_EQ(rtttl.tempoIndex, c.tempoIndex);
        EXPECT_EQ(m->Tempo(), c.tempo) << "the export reads the tempo only";
    }
}

TEST(RtttlExport, LeavesTheMelodyAsItWas) {
    auto placeholder = NewMelody(); // the blank placeholder note only
    auto notes = MelodyOfNotes({{120, 1, 7, 0}, {60, 2, 8, 1}});
    notes->LayoutNotation();
    for (MfcMidiFile* m : {placeholder.get(), notes.get()}) {
        m->keyTokens = {"1", "2"};
        ASSERT_FALSE(m->glyphs.IsEmpty());
        const AdvNoteList glyphs = m->glyphs;
        const int tempoIndex = m->tempoIndex;
        BuildRtttlText(*m, "ring");
        EXPECT_EQ(m->keyTokens, (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(m->glyphs, glyphs);
        EXPECT_EQ(m->tempoIndex, tempoIndex);
    }
}

TEST(RtttlChange, SetsTheTempoOnlyFromAPositiveWholeNumber) {
    struct Case {
        const char* text;
        bool changed;
        float tempo; // after the change (500000 when unchanged)
    };
    const Case cases[] = {
        {"125", true, 480000.0f},
        {" 125 ", true, 480000.0f},
        {"7", true, 8571428.0f}, // integer division
        {"60000000", true, 1.0f},
        {"abc", false, 500000.0f},
        {"0", false, 500000.0f},
        {"-5", false, 500000.0f},
        {"+5", false, 500000.0f},
        {"", false, 500000.0f},
        {"12x", false, 500000.0f},
        {"1 2", false, 500000.0f},
        {"60000001", false, 500000.0f},
        {"99999999999999999999", false, 500000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto m = MelodyOfNotes({{120, 1, 7, 0}});
        EXPECT_EQ(ChangeRtttlTempo(*m, c.text), c.changed);
        EXPECT_EQ(m->Tempo(), c.tempo);
    }
}

TEST(RtttlChange, TheNextTextCarriesTheChosenTempo) {
    auto m = MelodyOfNotes({{120, 1, 7, 0}});
    ASSERT_TRUE(ChangeRtttlTempo(*m, "125"));
    const RtttlText rtttl = BuildRtttlText(*m, "ring");
    EXPECT_EQ(rtttl.text, "ring:d=4,o=6,b=125:C,");
    EXPECT_EQ(rtttl.tempoIndex, 14);
}

// A text read in with a tempo of the table is written with it again, and
// the export dialog starts at that tempo.
TEST(RtttlTempos, AnImportedTableTempoIsExportedAndPreselected) {
    for (std::size_t i = 0; i < kRtttlTempos.size(); ++i) {
        const std::string b = std::to_string(kRtttlTempos[i]);
        SCOPED_TRACE(b);
        auto m = NewMelody();
        ASSERT_EQ(ParseRtttl(*m, "x:d=4,o=6,b=" + b + ":8c.6"), RtttlResult::Ok);
        const RtttlText rtttl = BuildRtttlText(*m, "x");
        EXPECT_EQ(rtttl.text, "x:d=4,o=6,b=" + b + ":8C.,");
        EXPECT_EQ(rtttl.tempoIndex, int(i));
    }
}

TEST(RtttlTempos, TheTableRisesStrictly) {
    for (std::size_t i = 1; i < kRtttlTempos.size(); ++i) EXPECT_LT(kRtttlTempos[i - 1], kRtttlTempos[i]);
}

// ---------------------------------------------------------------------------
// Import

constexpr int kRest = -1;

struct KeyTicks {
    int key; // kRest for a rest
    int ticks;
};

// The melody's records 0..lastIndex as (key, ticks), checking each record's
// words on the way.
std::vector<KeyTicks> RecordsOf(const MfcMidiFile& m) {
    std::vector<KeyTicks> out;
    for (int i = 0; i <= m.lastIndex; ++i) {
        const NoteEvent& r = m.events[std::size_t(i)];
        if (r.isRest()) {
            EXPECT_EQ(r.noteOn, 0u) << "record " << i;
            out.push_back({kRest, int(r.duration)});
        } else {
            EXPECT_EQ(r.noteOn, NoteOnWord(r.key())) << "record " << i;
            EXPECT_EQ(r.noteOff, NoteOffWord(r.key())) << "record " << i;
            out.push_back({r.key(), int(r.duration)});
        }
        EXPECT_EQ(r.onDelta | r.onStreamId | r.offStreamId, 0u) << "record " << i;
    }
    return out;
}

void ExpectRecords(const MfcMidiFile& m, const std::vector<KeyTicks>& expected) {
    const std::vector<KeyTicks> got = RecordsOf(m);
    ASSERT_EQ(got.size(), expected.size());
    std::size_t i = 0;
    for (const KeyTicks& e : expected) {
        EXPECT_EQ(got[i].key, e.key) << "record " << i;
        EXPECT_EQ(got[i].ticks, e.ticks) << "record " << i;
        ++i;
    }
}

TEST(RtttlImport, ReadsTheExampleAndItsSpellings) {
    const char* texts[] = {
        "Test:d=4,o=6,b=112:8C,D7,4p,16E#.",
        "Test:d=4,o=6,b=112:8C,D7,4p,16E#.,",   // a trailing comma changes nothing
        "test:d=4,o=6,b=112:8c,d7,4P,16e#.",    // nor does case
        "Test:d=4,o=6,\r\nb=112:8C,\nD7,4\r\np,16E#.\n", // nor line breaks
        "Test:d=4, o=6, b=112: 8C , D7,4p ,16E#.   ",
        "Test:b=112,o=6,d=4:8C,D7,4p,16E#.",   // header values in any order
        "Test:O=6,B=112,D=4:8C,D7,4p,16E#.",
        "Test:b = 112 , d=4, o=6, l=3:8C,D7,4p,16E#.", // other entries are ignored
        "Test:d=4,o=6,b=112Bpm:8C,D7,4p,16E#.",
        ":d=4,o=6,b=112:8C,D7,4p,16E#.",
        // More tunes after it: the first is read.
        "Test:d=4,o=6,b=112:8C,D7,4p,16E#.\r\n\r\nNext:d=8,o=5,b=63:c,d\nLast:d=4,o=5,b=63:e",
        "\n  Test:d=4,o=6,b=112:\n8C,D7,\n4p,16E#.\nNext:d=8,o=5,b=63:\nc,d",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        auto m = NewMelody();
        std::string problem = "stale";
        ASSERT_EQ(ParseRtttl(*m, text, &problem), RtttlResult::Ok) << problem;
        EXPECT_EQ(problem, "");
        ExpectRecords(*m, {{72, 240}, {86, 480}, {kRest, 480}, {77, 180}});
        EXPECT_EQ(m->ticksPerQuarter, kRtttlTicksPerQuarter);
        EXPECT_EQ(m->Tempo(), 535714.0f);
        EXPECT_EQ(m->lastIndex, 3);
        ASSERT_EQ(m->notes.GetCount(), 4);
        EXPECT_EQ(m->notes.GetAt(0), (Note{240, 1, 7, 0}));
        EXPECT_EQ(m->notes.GetAt(3), (Note{180, 4, 7, 0})); // E sharp is spelled F
        EXPECT_EQ(m->positions.size(), 4u) << "the notation is laid out again";
    }
}

TEST(RtttlImport, ReadsEachPartOfAToken) {
    struct Case {
        const char* token;
        int key; // kRest for a rest
        int ticks;
    };
    // Header d=4, o=6, b=120: a quarter is 480 ticks, the octave digit is absolute.
    const Case cases[] = {
        {"C", 72, 480},
        {"C6", 72, 480},
        {"C7", 84, 480},
        {"C8", 96, 480},   // two octaves up is two octaves
        {"C5", 60, 480},
        {"C4", 48, 480},
        {"C1", 12, 480},
        {"C6.", 72, 720},  // the dot after the octave
        {"C7.", 84, 720},
        {"C.7", 84, 720},  // or before it
        {"1C", 72, 1920},
        {"1C.", 72, 2880},
        {"0C", 72, 1920},  // 0 is a whole note too
        {"2C", 72, 960},
        {"3C", 72, 640},   // 4 x 480 / 3
        {"8C", 72, 240},
        {"16C", 72, 120},
        {"32C", 72, 60},
        {"64C", 72, 30},
        {"128C", 72, 160}, // only the first two digits are a duration: 12
        {"8C.", 72, 360},
        {"16C.", 72, 180},
        {"32C.", 72, 90},
        {"2C.", 72, 1440},
        {"C#", 73, 480},
        {"D#", 75, 480},
        {"E#", 77, 480},
        {"B#", 84, 480},
        {"#C", 72, 480},   // "#" and "." count only after the first character
        {".C", 72, 480},
        {"P", kRest, 480},
        {"8P.", kRest, 360},
        {"P7", kRest, 480},
        {"8C!", 72, 240},  // unknown characters are ignored
        {"8 C~7", 84, 240},
        {"  4G  ", 79, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        auto m = NewMelody();
        ASSERT_EQ(ParseRtttl(*m, std::string("t:d=4,o=6,b=120:") + c.token), RtttlResult::Ok);
        ExpectRecords(*m, {{c.key, c.ticks}});
    }
}

TEST(RtttlImport, ReadsHeaderValuesByTheirLetters) {
    struct Case {
        const char* header;
        int beats;
        int firstTicks;           // of the first token, "C"
        int keys[3];              // of "C", "C5", "C7"
    };
    const Case cases[] = {
        {"d=4,o=6,b=112", 112, 480, {72, 60, 84}},
        {"o=5,b=112,d=8", 112, 240, {60, 60, 84}},
        {"", 63, 480, {72, 60, 84}},                 // d=4, o=6, b=63 by default
        {"b=100", 100, 480, {72, 60, 84}},
        {"d=16", 63, 120, {72, 60, 84}},
        {"o=7", 63, 480, {84, 60, 84}},
        {"o=4,d=2", 63, 960, {48, 60, 84}},
        {"s=n,1=15,d=8,o=5,b=200", 200, 240, {60, 60, 84}},
        {"d=4,o=6", 63, 480, {72, 60, 84}},          // fewer than three values
        {"d=x,o=6,b=120", 120, 1920, {72, 60, 84}},  // a duration without digits reads 0: whole notes
        {"d=4,d=8,b=120", 120, 240, {72, 60, 84}},   // the later of two values
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        auto m = NewMelody();
        std::string problem;
        ASSERT_EQ(ParseRtttl(*m, std::string("x:") + c.header + ":C,C5,C7", &problem), RtttlResult::Ok) << problem;
        EXPECT_EQ(m->ticksPerQuarter, kRtttlTicksPerQuarter);
        EXPECT_EQ(m->Tempo(), float(60000000 / c.beats));
        const std::vector<KeyTicks> got = RecordsOf(*m);
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].ticks, c.firstTicks);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(got[i].key, c.keys[i]) << "note " << i;
    }
}

TEST(RtttlImport, ATokenWithoutALetterRepeatsThePreviousLetter) {
    auto m = NewMelody();
    ASSERT_EQ(ParseRtttl(*m, "t:d=4,o=6,b=120:8D#,,2,  ,8P,16"), RtttlResult::Ok);
    // "2" is a duration only: the note sounds in the default octave.
    ExpectRecords(*m, {{75, 240}, {74, 480}, {74, 960}, {74, 480}, {kRest, 240}, {kRest, 120}});
}

// Whatever was loaded before (a MIDI import in G major, a low base octave,
// records beyond the text's notes), the same text gives the same melody.
TEST(RtttlImport, ReadsTheSameTextTheSameWayWhateverCameBefore) {
    const char* text = "t:d=4,o=5,b=120:C,D,F,F#,B,C7,C4";
    auto fresh = NewMelody();
    ASSERT_EQ(ParseRtttl(*fresh, text), RtttlResult::Ok);
    ExpectRecords(*fresh, {{60, 480}, {62, 480}, {65, 480}, {66, 480}, {71, 480}, {84, 480}, {48, 480}});

    auto m = NewMelody();
    m->SetKeyName(" GMajor");
    m->fromMidi = 1;
    SetRecords(*m, {{67, 120}, {69, 120}, {64, 120}, {65, 120}, {67, 120}, {69, 120}, {71, 120}, {72, 120}});
    ASSERT_EQ(m->scaleTable[1], 8);
    m->baseOctave = 0;
    m->voice = 3;
    ASSERT_EQ(ParseRtttl(*m, text), RtttlResult::Ok);
    ExpectRecords(*m, {{60, 480}, {62, 480}, {65, 480}, {66, 480}, {71, 480}, {84, 480}, {48, 480}});
    EXPECT_EQ(m->events[7], NoteEvent{}) << "records beyond the new melody are cleared";
    EXPECT_EQ(m->notes, fresh->notes);
    EXPECT_EQ(m->baseOctave, fresh->baseOctave);
    EXPECT_EQ(m->scaleTable, fresh->scaleTable);
    EXPECT_EQ(m->keyName, "");
    EXPECT_EQ(m->voice, 3);
}

TEST(RtttlImport, KeepsKeysInTheMidiRange) {
    auto m = NewMelody();
    ASSERT_EQ(ParseRtttl(*m, "t:d=4,o=6,b=120:C0,C11,G#10,A12"), RtttlResult::Ok);
    ExpectRecords(*m, {{0, 480}, {120, 480}, {116, 480}, {117, 480}});
}

// A melody the failed parses must leave exactly as it is.
class RtttlImportFailure : public ::testing::Test {
protected:
    void SetUp() override {
        m->SetKeyName("DMajor");
        SetRecords(*m, {{74, 120}, {-1, 60}, {78, 240}});
        m->ticksPerQuarter = 96;
        m->SetTempo(612345.0f);
        m->tempoIndex = 7;
    }

    void ExpectUnchanged(const MfcMidiFile& before) const {
        EXPECT_TRUE(m->events == before.events);
        EXPECT_EQ(m->lastIndex, before.lastIndex);
        EXPECT_EQ(m->ticksPerQuarter, before.ticksPerQuarter);
        EXPECT_EQ(m->Tempo(), before.Tempo());
        EXPECT_EQ(m->notes, before.notes);
        EXPECT_EQ(m->glyphs, before.glyphs);
        EXPECT_EQ(m->positions, before.positions);
        EXPECT_EQ(m->scaleTable, before.scaleTable);
        EXPECT_EQ(m->baseOctave, before.baseOctave);
    }

    std::unique_ptr<MfcMidiFile> Copy() const {
        auto c = NewMelody();
        c->events = m->events;
        c->lastIndex = m->lastIndex;
        c->ticksPerQuarter = m->ticksPerQuarter;
        c->SetTempo(m->Tempo());
        c->notes = m->notes;
        c->glyphs = m->glyphs;
        c->positions = m->positions;
        c->scaleTable = m->scaleTable;
        c->baseOctave = m->baseOctave;
        return c;
    }

    std::unique_ptr<MfcMidiFile> m = NewMelody();
};

TEST_F(RtttlImportFailure, RefusesTheTextAndSaysWhy) {
    struct Case {
        const char* text;
        RtttlResult result;
        const char* problem; // part of the message
    };
    const Case cases[] = {
        {"", RtttlResult::BadHeader, "no ':'"},
        {"8C,D,E", RtttlResult::BadHeader, "no ':'"},
        {"name:d=4,o=6,b=112", RtttlResult::BadHeader, "only one ':'"},
        {"name:d=4,o=6,b=112:", RtttlResult::BadHeader, "no notes"},
        {"name:d=4,o=6,b=112:   \r\n", RtttlResult::BadHeader, "no notes"},
        {"name:d=4,o=6,b=112:,", RtttlResult::BadHeader, "no notes"},
        {"name:d=4,o=6,b=0:C", RtttlResult::BadHeader, "b=0 must be from 1 to 60000000"},
        {"name:d=4,o=6,b=Slow:C", RtttlResult::BadHeader, "b=0 must"},
        {"name:d=4,o=6,b=:C", RtttlResult::BadHeader, "b=0 must"},
        {"name:d=4,o=6,b=-5:C", RtttlResult::BadHeader, "b=0 must"},
        {"name:d=4,o=6,b=60000001:C", RtttlResult::BadHeader, "b=60000001 must"},
        {"name:d=4,o=x,b=112:C", RtttlResult::BadHeader, "default octave \"O=X\" is not a digit"},
        {"name:d=4,o=,b=112:C", RtttlResult::BadHeader, "default octave"},
        {"name:d=4,o=6,b=112:8C,H", RtttlResult::BadLetter, "note 2 \"H\" has the letter H"},
        {"name:d=4,o=6,b=112:8C,D,16x#6", RtttlResult::BadLetter, "note 3 \"16X#6\" has the letter X"},
        {"name:d=4,o=6,b=112:8C,4Q", RtttlResult::BadLetter, "letter Q; notes are A to G, and P is a rest (line 1, column 23)"},
        {"name:d=4,o=6,b=112:8C,\r\n D,16x#6", RtttlResult::BadLetter, "note 3 \"16X#6\" has the letter X; notes are A to G, and P is a rest (line 2, column 4)"},
        {"name:d=4,o=6,b=112:\n8,C", RtttlResult::BadLetter, "no earlier note to repeat (line 2, column 1)"},
        {"name:d=4,o=6,b=112:8,C", RtttlResult::BadLetter, "first note \"8\" has no letter"},
        {"name:d=4,o=6,b=112:#", RtttlResult::BadLetter, "no earlier note"},
    };
    const auto before = Copy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        EXPECT_EQ(ParseRtttl(*m, c.text, &problem), c.result);
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        ExpectUnchanged(*before);
    }
}

std::string RepeatedTokens(int count) {
    std::string text = "long:d=8,o=6,b=125:";
    for (int i = 0; i < count; ++i) text += i % 3 == 0 ? "C#7," : "p,";
    return text;
}

TEST_F(RtttlImportFailure, RefusesMoreNotesThanAMelodyHolds) {
    const auto before = Copy();
    std::string problem;
    EXPECT_EQ(ParseRtttl(*m, RepeatedTokens(MfcMidiFile::kMaxRecords + 1), &problem), RtttlResult::TooLong);
    EXPECT_EQ(problem, "the text has 5001 notes; a melody holds at most 5000");
    ExpectUnchanged(*before);
}

TEST(RtttlImport, ReadsAFullMelody) {
    auto m = NewMelody();
    ASSERT_EQ(ParseRtttl(*m, RepeatedTokens(MfcMidiFile::kMaxRecords)), RtttlResult::Ok);
    EXPECT_EQ(m->lastIndex, MfcMidiFile::kMaxRecords - 1);
    EXPECT_EQ(m->notes.GetCount(), MfcMidiFile::kMaxRecords);
    EXPECT_EQ(m->events.back(), Record(-1, 240)); // an eighth
}

// ---------------------------------------------------------------------------
// Several tunes in one text

TEST(RtttlTunes, FindsOneTunePerLineAndTunesWrappedOverLines) {
    struct Case {
        const char* text;
        std::vector<std::string> tunes;
    };
    const Case cases[] = {
        {"", {}},
        {" \n\r\n\t", {}},
        {"A:d=4,o=5,b=100:c,d", {"A:d=4,o=5,b=100:c,d"}},
        {"A:d=4,o=5,b=100:c,d\nB:d=8,o=6,b=125:e\nC::f", {"A:d=4,o=5,b=100:c,d\n", "B:d=8,o=6,b=125:e\n", "C::f"}},
        // Blank lines before, between and after; Windows line ends.
        {"\r\n  \r\nA:d=4,o=5,b=100:c\r\n\r\n\r\nB:d=8,o=6,b=125:e\r\n",
         {"A:d=4,o=5,b=100:c\r\n\r\n\r\n", "B:d=8,o=6,b=125:e\r\n"}},
        // Notes wrapped: lines without ':' go on the tune.
        {"A:d=4,o=5,b=100:\nc,d,\n\ne\nB:d=4,o=5,b=100:f", {"A:d=4,o=5,b=100:\nc,d,\n\ne\n", "B:d=4,o=5,b=100:f"}},
        // A header wrapped, and a name alone on its line: the tune's second
        // ':' is still to come.
        {"A:d=4,\no=5,b=100:c\nB:\nd=4,o=5,b=100:e", {"A:d=4,\no=5,b=100:c\n", "B:\nd=4,o=5,b=100:e"}},
        {"Mission\nImpossible:d=4,o=5,b=100:c", {"Mission\nImpossible:d=4,o=5,b=100:c"}},
        // A name that holds a ':' keeps its line together.
        {"Star Wars: Theme:d=4:c\nB:d=4:e", {"Star Wars: Theme:d=4:c\n", "B:d=4:e"}},
        // A tune that lacks its second ':' takes the next line in.
        {"A:d=4,o=5,b=100,c\nB:d=4,o=5,b=100:e", {"A:d=4,o=5,b=100,c\nB:d=4,o=5,b=100:e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string_view text(c.text);
        std::vector<std::string> found;
        for (const RtttlSpan& tune : FindRtttlTunes(text)) found.emplace_back(text.substr(tune.offset, tune.length));
        EXPECT_EQ(found, c.tunes);
    }
}

constexpr const char* kThreeTunes = "one:d=4,o=5,b=100:c\n\ntwo:d=4,o=5,b=125:\n8d,\ne\nthree:d=4,o=6,b=140:f,h\n";

TEST(RtttlTunes, ReadsTheTuneAskedFor) {
    struct Case {
        int tune;
        std::vector<KeyTicks> records;
        float tempo;
        const char* said; // the first assumption
    };
    const Case cases[] = {
        {1, {{60, 480}}, 600000.0f, "3 tunes in the text: the first was read"},
        {2, {{62, 240}, {64, 480}}, 480000.0f, "3 tunes in the text: tune 2 was read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tune);
        auto m = NewMelody();
        RtttlReading reading;
        ASSERT_EQ(ParseRtttl(*m, kThreeTunes, c.tune, reading), RtttlResult::Ok) << reading.problem;
        EXPECT_EQ(reading.tuneCount, 3);
        ExpectRecords(*m, c.records);
        EXPECT_EQ(m->Tempo(), c.tempo);
        ASSERT_FALSE(reading.assumptions.empty());
        EXPECT_EQ(reading.assumptions.front(), c.said);
    }
}

TEST_F(RtttlImportFailure, RefusesATuneThatIsNotThereOrWrong) {
    struct Case {
        const char* text;
        int tune;
        RtttlResult result;
        const char* problem; // the whole message
        std::size_t offset;  // of the wrong note in the text
        std::size_t length;
    };
    const std::string_view three(kThreeTunes);
    const Case cases[] = {
        {kThreeTunes, 4, RtttlResult::NoSuchTune, "there is no tune 4: the text holds 3 tunes", 0, 0},
        {kThreeTunes, 0, RtttlResult::NoSuchTune, "there is no tune 0: the text holds 3 tunes", 0, 0},
        {"a:d=4:c", 2, RtttlResult::NoSuchTune, "there is no tune 2: the text holds 1 tune", 0, 0},
        {"\n", 2, RtttlResult::NoSuchTune, "there is no tune 2: the text holds no tune", 0, 0},
        {"\n", 1, RtttlResult::BadHeader, "there is no ':'; a ring tone reads name:settings:notes", 0, 0},
        // The note is found in the whole text, and the message names the tune.
        {kThreeTunes, 3, RtttlResult::BadLetter,
         "tune 3: note 2 \"H\" has the letter H; notes are A to G, and P is a rest (line 6, column 23)",
         three.find(",h") + 1, 1},
        {"a:d=4:c\nb:d=4:", 2, RtttlResult::BadHeader, "tune 2: there are no notes after the second ':'", 0, 0},
    };
    const auto before = Copy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.tune);
        RtttlReading reading;
        EXPECT_EQ(ParseRtttl(*m, c.text, c.tune, reading), c.result);
        EXPECT_EQ(reading.problem, c.problem);
        EXPECT_EQ(reading.place.offset, c.offset);
        EXPECT_EQ(reading.place.length, c.length);
        EXPECT_TRUE(reading.assumptions.empty());
        ExpectUnchanged(*before);
    }
}

// ---------------------------------------------------------------------------
// What the reader assumed

TEST(RtttlImport, SaysWhatItAssumed) {
    struct Case {
        const char* text;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        // The common form leaves nothing to assume.
        {"t:d=8,o=5,b=125:c6.,d#,4p,32g#7,2b4.", {}},
        {"T:D=4,O=6,B=63:\nC6, D", {}},
        // The header.
        {"t:o=6:c", {"no d= in the header: 4 assumed", "no b= in the header: 63 assumed"}},
        {"t::c", {"no d= in the header: 4 assumed", "no o= in the header: 6 assumed", "no b= in the header: 63 assumed"}},
        {"t:d=4,o=6,b=63,l=15,s=n,x:c",
         {"header entry \"L=15\" ignored", "header entry \"S=N\" ignored", "header entry \"X\" ignored"}},
        {"t:d=4,d=8,o=6,b=63,d=16:c", {"d= given twice: the last one read"}},
        {"t:d=4,o=65,b=63 x:c",
         {"characters ignored in header entry \"O=65\"", "characters ignored in header entry \"B=63 X\""}},
        {"t:d=3,o=6,b=63:c", {"d=3 is no RTTTL duration: read as 1/3 of a whole note"}},
        {"t:d=,o=6,b=63:c", {"d=0 is no RTTTL duration: read as a whole note"}},
        // The notes: each kind once, with its first note and how many more.
        {"t:d=4,o=6,b=63:8c.6,8d.6,e.,8f.5", {"dot before the octave read as dotted: note 1 \"8C.6\" and 2 other notes"}},
        {"t:d=4,o=6,b=63:c.6.", {"dot before the octave read as dotted: note 1 \"C.6.\"", "characters ignored: note 1 \"C.6.\""}},
        {"t:d=4,o=6,b=63:c,,8,d", {"letter missing, the one before repeated: note 2 \"\" and 1 other note"}},
        {"t:d=4,o=6,b=63:c$,d,#e, f b", {"characters ignored: note 1 \"C$\" and 2 other notes"}},
        {"t:d=4,o=6,b=63:0c,12d,e,64f",
         {"duration 0 read as a whole note: note 1 \"0C\"",
          "unusual duration read as that part of a whole note: note 2 \"12D\" and 1 other note"}},
        {"t:d=4,o=6,b=63:128c",
         {"unusual duration read as that part of a whole note: note 1 \"128C\"", "characters ignored: note 1 \"128C\""}},
        {"t:d=4,o=6,b=63:c11,d,c0", {"pitch beyond the MIDI range moved by octaves into it: note 1 \"C11\""}},
        {"t:d=4,o=6,b=63:c,d,", {}}, // the same tune without the comma: nothing to say
        // In the order met: tunes, header, notes.
        {"t:d=4,b=63:8c.6,d,c11,\nu:d=4,o=6,b=63:c",
         {"2 tunes in the text: the first was read", "no o= in the header: 6 assumed",
          "dot before the octave read as dotted: note 1 \"8C.6\"",
          "pitch beyond the MIDI range moved by octaves into it: note 3 \"C11\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto m = NewMelody();
        RtttlReading reading;
        ASSERT_EQ(ParseRtttl(*m, c.text, 1, reading), RtttlResult::Ok) << reading.problem;
        EXPECT_EQ(reading.assumptions, c.said);
        RtttlReading checked;
        ASSERT_EQ(CheckRtttl(c.text, 1, checked), RtttlResult::Ok);
        EXPECT_EQ(checked.assumptions, c.said);
    }
}

// ---------------------------------------------------------------------------
// Export, then import

// Melodies built only of what a text can hold: C major, keys in octaves 4 to
// 7, the note values RTTTL writes (plain and dotted), on the time base a text
// is read with; both dialects.
TEST(RtttlRoundTrip, AnExportedMelodyReadsBackTheSame) {
    const int ticks[] = {1920, 2880, 960, 1440, 480, 720, 240, 360, 120, 180, 60, 90};
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int melody = 0; melody < 20; ++melody) {
        SCOPED_TRACE(melody);
        auto original = NewMelody();
        original->ticksPerQuarter = kRtttlTicksPerQuarter;
        original->SetTempo(535714.0f);
        const int count = 1 + int(next(300));
        for (int i = 0; i < count; ++i) {
            const int key = next(8) == 0 ? -1 : 48 + int(next(48));
            original->events[std::size_t(i)] = Record(key, ticks[next(12)]);
        }
        original->lastIndex = count - 1;
        original->RebuildNotes();
        original->LayoutNotation();

        for (const RtttlDialect dialect : {RtttlDialect::Quavolo, RtttlDialect::Standard}) {
            const std::string text = BuildRtttlText(*original, "round", dialect).text;
            auto copy = NewMelody();
            RtttlReading reading;
            ASSERT_EQ(ParseRtttl(*copy, text, 1, reading), RtttlResult::Ok) << reading.problem << "\n" << text;
            if (dialect == RtttlDialect::Standard) {
                EXPECT_EQ(reading.assumptions, std::vector<std::string>{}) << "standard text reads as it stands";
            }
            EXPECT_EQ(copy->lastIndex, original->lastIndex);
            for (int i = 0; i <= original->lastIndex; ++i)
                ASSERT_EQ(copy->events[std::size_t(i)], original->events[std::size_t(i)]) << "record " << i << "\n" << text;
            EXPECT_EQ(copy->notes, original->notes);
            EXPECT_EQ(copy->ticksPerQuarter, kRtttlTicksPerQuarter);
            EXPECT_EQ(copy->Tempo(), 535714.0f);
            EXPECT_EQ(BuildRtttlText(*copy, "round", dialect).text, text);
        }
    }
}

} // namespace
} // namespace qv::formats
