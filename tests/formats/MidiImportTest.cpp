// Importing one channel of a MIDI file as a melody.

#include "MidiFileBuilder.h"
#include "formats/MidiImport.h"
#include "model/MfcMidiFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace qv {
namespace {

using test::Ev;
using test::MidiFile;
using test::Notes;
using test::Track;

using Records = std::vector<std::pair<int, int>>; // (key or -1 for a rest, ticks)

// Reads records 0 through lastIndex inclusive, so lastIndex is the index of the last record and
// not a count. A rest slot becomes the key -1. The tick count comes from each event's duration.
Records RecordsOf(const MfcMidiFile& m) {
    Records r;
    for (int i = 0; i <= m.lastIndex; ++i) {
        const NoteEvent& e = m.events[std::size_t(i)];
        r.push_back({e.isRest() ? -1 : e.key(), int(e.duration)});
    }
    return r;
}

// Builds records from collected events (time, key, velocity, kind).
Records Build(std::vector<ImportEvent> events, bool sawNoteOff, int ticksPerQuarter = 120,
              formats::BuildRules rules = {}) {
    // Fills only what the builder reads: the division, whether any 0x80 note-off was seen, the
    // collected events and their count. BuildRecordsFromImport then writes events and lastIndex,
    // which RecordsOf reads back.
    auto m = std::make_unique<MfcMidiFile>();
    m->ticksPerQuarter = ticksPerQuarter;
    m->sawNoteOff = sawNoteOff;
    // Events go into the fixed importEvents slots. importCount marks how many are valid, so
    // nothing past them is read.
    for (std::size_t i = 0; i < events.size(); ++i) m->importEvents[i] = events[i];
    m->importCount = int(events.size());
    formats::BuildRecordsFromImport(*m, rules);
    return RecordsOf(*m);
}

// In an ImportEvent the last member tells a note-on (1) from a note-off (0). On strikes at
// velocity 100, and Off releases with velocity 0.
ImportEvent On(int time, int key) { return {time, key, 100, 1}; }
ImportEvent Off(int time, int key) { return {time, key, 0, 0}; }
// A note-on of velocity 0, the usual note-off of files without 0x80 events.
ImportEvent Quiet(int time, int key) { return {time, key, 0, 1}; }

// Three closing notes so the ones under test are inside the building loop.
void Close(std::vector<ImportEvent>& e, int from) {
    // Three back-to-back quarters of 120 ticks on keys 70, 71 and 72. For from = 240, the notes
    // start at 240, 360 and 480, and each shows up as a {key, 120} record.
    for (int k = 0; k < 3; ++k) {
        e.push_back(On(from + 120 * k, 70 + k));
        e.push_back(Off(from + 120 * k + 120, 70 + k));
    }
}

// 60 is released at 100, but its record runs to 62's onset at 120. The 20-tick gap is not a whole
// number of thirty-seconds (15 ticks at a quarter of 120), so it is folded into the note and no
// rest is made.
TEST(MidiImportBuild, NotesLastUntilTheNextNoteOn) {
    std::vector<ImportEvent> e = {On(0, 60), Off(100, 60), On(120, 62), Off(240, 62)};
    Close(e, 240);
    EXPECT_EQ(Build(e, true), (Records{{60, 120}, {62, 120}, {70, 120}, {71, 120}, {72, 120}}));
}

// Each case strikes two notes 3 ticks apart. The chord rule is left at its default, and that keeps
// the higher key. The same-key case marks its releases as velocity-0 note-ons and passes
// sawNoteOff = false, as a file without 0x80 events would.
TEST(MidiImportBuild, OfNearSimultaneousNotesTheHighestSurvives) {
    struct Case {
        const char* what;
        std::vector<ImportEvent> events;
        bool sawNoteOff;
        int firstKey;
    };
    const Case cases[] = {
        {"a higher note 3 ticks later", {On(0, 60), On(3, 64), Off(120, 60), Off(120, 64)}, true, 64},
        {"a lower note 3 ticks later", {On(0, 64), On(3, 60), Off(120, 60), Off(120, 64)}, true, 64},
        {"the same key, by velocity", {On(0, 64), On(3, 64), Quiet(120, 64), Quiet(120, 64)}, false, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ImportEvent> e = c.events;
        Close(e, 120);
        const Records r = Build(e, c.sawNoteOff);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r[0].first, c.firstKey);
        // If the two onsets had not been merged, the second record would be the other struck note
        // and not the first closing note.
        EXPECT_EQ(r[1].first, 70) << "one note, not two";
    }
}

TEST(MidiImportBuild, GapsOfWholeThirtySecondsAreRests) {
    struct Case {
        int gap;
        Records firstTwo;
    };
    // With the default rules the note's record spans onset to next onset, and the rest repeats the
    // gap. Gap 60: span 180, rest 60. Gap 15: 135 and 15. Gap 50 is not a whole multiple of 15, so
    // the note takes 170 and no rest is made. Gap 960 caps both at 480. Gap 1000 caps the note at
    // 480 and makes no rest.
    const Case cases[] = {{60, {{60, 180}, {-1, 60}}}, {50, {{60, 170}, {70, 120}}}, {15, {{60, 135}, {-1, 15}}},
                          {960, {{60, 480}, {-1, 480}}}, {1000, {{60, 480}, {70, 120}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        std::vector<ImportEvent> e = {On(0, 60), Off(120, 60)};
        Close(e, 120 + c.gap);
        const Records r = Build(e, true);
        EXPECT_EQ(Records(r.begin(), r.begin() + 2), c.firstTwo);
    }
}

TEST(MidiImportBuild, TheChordRuleChoosesTheNoteKept) {
    using formats::ChordRule;
    struct Case {
        ChordRule rule;
        std::pair<int, int> first;
    };
    // 67, 60 and 64 struck within 4 ticks.
    const Case cases[] = {
        {ChordRule::kHighest, {67, 120}},
        {ChordRule::kLowest, {60, 118}}, // 60 keeps its own start
        {ChordRule::kLatest, {64, 116}},
    };
    // Only the chord rule changes between cases. Each kept note lasts from its own onset to 120.
    // For kHighest, 67 struck at 0 gives 120. For kLowest, 60 struck at 2 gives 118. For kLatest,
    // 64 struck at 4 gives 116.
    for (const Case& c : cases) {
        SCOPED_TRACE(formats::ChordRuleName(c.rule));
        std::vector<ImportEvent> e = {On(0, 67), On(2, 60), On(4, 64), Off(120, 60), Off(120, 64), Off(120, 67)};
        Close(e, 120);
        const Records r = Build(e, true, 120, {c.rule, false});
        ASSERT_GE(r.size(), 2u);
        EXPECT_EQ(r[0], c.first);
        EXPECT_EQ(r[1].first, 70) << "one note of the three";
    }
}

TEST(MidiImportBuild, RoundedGapsAreRestsOfTheNearestThirtySecond) {
    struct Case {
        int quarter;
        int gap;
        Records firstTwo; // the note sounds until the rest: together they last until the next note
    };
    // With rounding on, the gap rounds to the nearest thirty-second (a quarter / 8), and the note
    // keeps the rest of the span. Quarter 120, gap 53: 53/15 = 3.53 rounds to 4, so the rest is 60
    // and the note 173 - 60 = 113. Gap 1000 rounds to 67 × 15 = 1005, leaving 1120 - 1005 = 115
    // for the note, and the rest is then capped at 480. At quarter 100 a gap of 13 gives a rest of
    // 12 and a note of 101.
    const Case cases[] = {
        {120, 60, {{60, 120}, {-1, 60}}},    // whole thirty-seconds stay as they are
        {120, 50, {{60, 125}, {-1, 45}}},    // 3.33 thirty-seconds
        {120, 53, {{60, 113}, {-1, 60}}},    // 3.53
        {120, 7, {{60, 127}, {70, 120}}},    // 0.47: no rest
        {120, 8, {{60, 113}, {-1, 15}}},     // 0.53
        {120, 1000, {{60, 115}, {-1, 480}}}, // the rest at most four quarters
        {480, 30, {{60, 450}, {-1, 60}}},    // half a thirty-second goes up
        {480, 29, {{60, 509}, {70, 120}}},
        {100, 13, {{60, 101}, {-1, 12}}},    // a thirty-second of 12.5 ticks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.quarter) + " " + std::to_string(c.gap));
        std::vector<ImportEvent> e = {On(0, 60), Off(c.quarter, 60)};
        Close(e, c.quarter + c.gap);
        const Records r = Build(e, true, c.quarter, {formats::ChordRule::kHighest, true});
        EXPECT_EQ(Records(r.begin(), r.begin() + 2), c.firstTwo);
    }
}

// 600 ticks is five quarters of 120. The record is cut to four quarters, 480 ticks.
TEST(MidiImportBuild, LongNotesStopAtFourQuarters) {
    std::vector<ImportEvent> e = {On(0, 60), Off(600, 60)};
    Close(e, 600);
    EXPECT_EQ(Build(e, true)[0], (std::pair{60, 480}));
}

TEST(MidiImportBuild, TheScanGoesOnFromADroppedNote) {
    // 60 is too short (10 < 120 / 8) and dropped; its scan stopped at 62, two
    // entries on. The next note, 62, starts its scan two entries on as well,
    // so it runs past 64 to 70.
    std::vector<ImportEvent> e = {On(0, 60), Off(5, 60), On(10, 62), On(130, 64), Off(200, 64)};
    Close(e, 250);
    // 62 has no note-off of its own and lasts from 10 to 250, the onset of 70: 240 ticks.
    EXPECT_EQ(Build(e, true), (Records{{62, 240}, {64, 120}, {70, 120}, {71, 120}, {72, 120}}));
}

TEST(MidiImportBuild, TimesRunningBackwardsEndTheTrack) {
    // Onsets run 0, 120, 120, then back to 100 for 64. Building stops there, so only 60 is
    // recorded, and the next slot stays a zero-length rest.
    std::vector<ImportEvent> e = {On(0, 60), Off(120, 60), On(120, 62), Off(240, 62), On(100, 64), Off(200, 64)};
    Close(e, 300);
    EXPECT_EQ(Build(e, true), (Records{{60, 120}, {-1, 0}})) << "the slot of the note that went back stays empty";
}

TEST(MidiImportBuild, ATrackEndingEarlyGetsNoStrayNote) {
    // Fewer events than the building loop needs: nothing past the collected
    // events is read.
    EXPECT_EQ(Build({On(0, 60), Off(120, 60), On(120, 62)}, true), (Records{{-1, 0}}));
}

TEST(MidiImportBuild, StopsWhenTheRecordsAreFull) {
    std::vector<ImportEvent> e;
    // Uses every import slot on back-to-back quarter notes, with keys cycling through 60 to 71.
    // The expected size shows that building stops once kMaxRecords records are written, with
    // import events still left.
    for (int i = 0; i < MfcMidiFile::kMaxImportEvents / 2; ++i) {
        e.push_back(On(120 * i, 60 + i % 12));
        e.push_back(Off(120 * i + 120, 60 + i % 12));
    }
    const Records r = Build(e, true);
    EXPECT_EQ(r.size(), std::size_t(MfcMidiFile::kMaxRecords));
}

// Each test gets a fresh MfcMidiFile. Within a test, the loops reuse m across cases, so every
// import must reset what the one before left behind.
class MidiImportFile : public ::testing::Test {
protected:
    std::unique_ptr<MfcMidiFile> m = std::make_unique<MfcMidiFile>();
    // Writes into the test temporary directory. Cases that reuse a name overwrite the earlier
    // file.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = ::testing::TempDir() + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(MidiImportFile, ChoosesTheFirstChannelThatIsNotThin) {
    struct Case {
        const char* what;
        std::vector<std::vector<Ev>> tracks;
        int channel;
        bool hasNotes;
    };
    const auto join = [](std::vector<Ev> a, const std::vector<Ev>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // An event count here is two per note plus any program change. Notes(2, 9, ...) with one
    // program change gives 19, and Notes(3, 20, ...) gives 40.
    const Case cases[] = {
        {"channel 2 with 19 events is thin, channel 3 with 40 is not",
         {join(Notes(2, 9, 120), {{0, {0xC1, 5}}}), Notes(3, 20, 120)}, 3, true},
        {"channel 1 needs only 10 events, but a track of 15 builds nothing", {join(Notes(1, 7, 120), {{0, {0xC0, 5}}})}, 1, false},
        {"no channel is thick enough", {Notes(1, 4, 120), Notes(2, 9, 120)}, formats::kNoChannel, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> tracks;
        for (const auto& t : c.tracks) tracks.push_back(Track(t));
        const std::string path = Write("channels.mid", MidiFile(1, 120, tracks));
        // Every case imports without error, including the one where no channel is chosen. fromMidi
        // is set each time.
        EXPECT_EQ(formats::ImportMidiFile(*m, path), 0);
        EXPECT_EQ(m->currentChannel, c.channel);
        EXPECT_EQ(m->notes.IsEmpty(), !c.hasNotes);
        EXPECT_EQ(m->glyphs.IsEmpty(), !c.hasNotes) << "the notation shows what was read";
        EXPECT_EQ(m->fromMidi, 1);
    }
}

TEST_F(MidiImportFile, KeySignatureAndTempo) {
    struct Case {
        std::vector<Ev> meta;
        const char* keyName;
        float tempo;
    };
    // A 0xFF 0x59 key signature gives sharps or flats and major or minor. 2 sharps major reads as
    // D major, and 0xFD (three flats) minor as Eb minor. A 0xFF 0x51 tempo gives microseconds per
    // quarter: 0x07A120 is 500000 and 0x061A80 is 400000. With no tempo event the tempo is 500000.
    const Case cases[] = {
        {{}, "", 500000.0f},
        {{{0, {0xFF, 0x59, 2, 2, 0}}}, " DMajor", 500000.0f},
        {{{0, {0xFF, 0x59, 2, 0xFD, 1}}, {0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}}}, "EbMinor", 500000.0f},
        {{{0, {0xFF, 0x51, 3, 0x06, 0x1A, 0x80}}}, "", 400000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyName);
        std::vector<Ev> events = c.meta;
        const auto notes = Notes(1, 15, 120);
        events.insert(events.end(), notes.begin(), notes.end());
        const std::string path = Write("key.mid", MidiFile(0, 96, {Track(events)}));
        ASSERT_EQ(formats::ImportMidiFile(*m, path), 0);
        EXPECT_EQ(m->keyName, c.keyName);
        EXPECT_EQ(m->Tempo(), c.tempo);
        EXPECT_EQ(m->ticksPerQuarter, 96);
        EXPECT_FALSE(m->notes.IsEmpty());
    }
}

TEST_F(MidiImportFile, SpeedHalvesAndDoublesOnce) {
    const std::string path = Write("speed.mid", MidiFile(0, 120, {Track(Notes(1, 15, 120))}));
    ASSERT_EQ(formats::ImportMidiFile(*m, path), 0);
    int applied = 1;
    // applied carries the state between calls. A 0 halves ticksPerQuarter from 120 to 60.
    applied = formats::ApplyImportSpeed(*m, applied, 0);
    EXPECT_EQ(m->ticksPerQuarter, 60);
    // A second 0 in a row changes nothing, so the halving happens once. Durations stay in ticks,
    // so a 120-tick quarter now spans two 60-tick quarters.
    applied = formats::ApplyImportSpeed(*m, applied, 0);
    EXPECT_EQ(m->ticksPerQuarter, 60);
    EXPECT_EQ(m->notes.GetAt(0).duration, 120) << "a quarter now reads as a half";
    // A 1 brings the division back to 120 and returns 1.
    applied = formats::ApplyImportSpeed(*m, applied, 1);
    EXPECT_EQ(m->ticksPerQuarter, 120);
    EXPECT_EQ(applied, 1);
}

TEST_F(MidiImportFile, ALaterTrackReplacesTheMelodyOnlyWithNotes) {
    std::vector<Ev> offsOnly;
    // 36 channel-1 note-offs 10 ticks apart, with no note-on. That is enough events to matter, but
    // they hold no note to build.
    for (int i = 0; i < 36; ++i) offsOnly.push_back({10, {0x80, 60 + i % 12, 0}});
    struct Case {
        const char* what;
        std::vector<Ev> later;
        int firstKey; // of the melody built
    };
    const Case cases[] = {
        {"a stray track of 36 note-offs builds nothing and keeps the flute", offsOnly, 72},
        {"a later track with notes gives the melody", Notes(1, 25, 120, 48), 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first track always holds 40 notes rising from 72 on channel 1. Only the second track
        // changes between cases.
        const std::string path = Write("tracks.mid", MidiFile(1, 120, {Track(Notes(1, 40, 120, 72)), Track(c.later)}));
        ASSERT_EQ(formats::ImportMidiFile(*m, path), 0);
        ASSERT_EQ(m->currentChannel, 1);
        ASSERT_GT(m->lastIndex, 20);
        EXPECT_EQ(m->events[0].key(), c.firstKey);
        EXPECT_FALSE(m->glyphs.IsEmpty());
    }
}

TEST_F(MidiImportFile, AMelodyCutAtTheRecordLimitSaysSo) {
    for (const int notes : {100, 5200}) {
        SCOPED_TRACE(notes);
        const std::string path = Write("long.mid", MidiFile(0, 120, {Track(Notes(1, notes, 120))}));
        ASSERT_EQ(formats::ImportMidiFile(*m, path), 0);
        // m is reused, so importCut must drop back to 0 for the short melody after the long one.
        // When cut, the records fill every slot up to kMaxRecords - 1.
        EXPECT_EQ(m->importCut, notes > MfcMidiFile::kMaxRecords ? 1 : 0);
        if (m->importCut) EXPECT_EQ(m->lastIndex, MfcMidiFile::kMaxRecords - 1);
    }
}

TEST_F(MidiImportFile, DamageBeforeAnyNoteIsCalledDamage) {
    // The track chunk claims far more bytes than the file holds.
    std::string file = MidiFile(0, 120, {Track(Notes(1, 30, 120))});
    // The header chunk takes bytes 0 to 13 and the track's MTrk tag 14 to 17. Byte 18 is the top
    // byte of the track's big-endian length, so 0x7F makes that length far larger than the file.
    file[18] = char(0x7F);
    const std::string path = Write("damaged.mid", file);
    const int error = formats::ImportMidiFile(*m, path);
    EXPECT_TRUE(formats::IsDamage(error));
    EXPECT_TRUE(m->glyphs.IsEmpty());
    EXPECT_EQ(formats::DamageText(error), "This MIDI file is damaged: a chunk runs past the end of the file");
}

TEST(MidiImportErrors, OnlyDamageIsDamage) {
    for (int error = 0; error <= 12; ++error) {
        SCOPED_TRACE(error);
        // Codes 0 to 3, 10 and 11 are not damage. Every other code up to 12 is damage and gets
        // text with the common prefix.
        const bool damage = error >= 4 && error != 10 && error != 11; // not: ok, open, size, not MIDI, stopped, no file
        EXPECT_EQ(formats::IsDamage(error), damage);
        if (damage) {
            EXPECT_TRUE(formats::DamageText(error).starts_with("This MIDI file is damaged: "));
        }
    }
}

TEST_F(MidiImportFile, AFileThatCannotBeImportedIsNamedAndHeldNot) {
    struct Case {
        const char* what;
        std::string path;
        int error;
        const char* text;
    };
    const Case cases[] = {
        {"no MIDI file", Write("text.mid", "hello, this is not a MIDI file"), 3,
         "not a MIDI file (it does not start with an MThd header)"},
        {"no file", ::testing::TempDir() + "/missing.mid", 1,
         "cannot open or read the MIDI file: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        formats::MidiImport import;
        // A failed Open leaves the import closed, with text for the error. ImportMidiFile reports
        // the same code as Open.
        EXPECT_EQ(import.Open(c.path), c.error);
        EXPECT_FALSE(import.IsOpen());
        EXPECT_EQ(import.ErrorText(), c.text);
        EXPECT_EQ(formats::ImportMidiFile(*m, c.path), c.error);
    }
}

// The file is read once, when it is opened: the first import, another channel
// and another range are built from memory, even when the file is gone.
TEST_F(MidiImportFile, BuildsFromMemoryAfterTheFileIsGone) {
    const std::string path =
        Write("two.mid", MidiFile(1, 120, {Track(Notes(1, 30, 120, 60)), Track(Notes(2, 30, 120, 72))}));
    formats::MidiImport import;
    ASSERT_EQ(import.Open(path), 0);
    ASSERT_TRUE(std::filesystem::remove(path));
    // Both tracks have 30 notes. Channel 1's raw count of 60 counts each note's on and off events.
    EXPECT_EQ(import.RawChannelCounts()[1], 60);

    EXPECT_EQ(import.Import(*m), 0);
    EXPECT_EQ(m->currentChannel, 1);
    EXPECT_EQ(m->events[0].key(), 60);
    const int wholeLast = m->lastIndex;

    // Setting currentChannel by hand and calling Build rebuilds from the events read at Open. Both
    // channels have 30 notes, so the record count stays the same.
    m->currentChannel = 2;
    EXPECT_EQ(import.Build(*m), 0);
    EXPECT_EQ(m->events[0].key(), 72);
    EXPECT_EQ(m->lastIndex, wholeLast);

    import.SetRange(263, formats::kRangeSteps);
    EXPECT_EQ(import.Build(*m), 0);
    // Notes' keys rise one per note from the first key and wrap every 12. The sixteenth note,
    // index 15, is therefore 72 + 3 = 75.
    EXPECT_EQ(m->events[0].key(), 72 + 15 % 12) << "the second half starts at the 16th note";
    EXPECT_LT(m->lastIndex, wholeLast);
}

// count notes of length ticks on channel 1, one every step ticks, keys rising from firstKey.
std::vector<Ev> Spaced(int count, int firstKey, std::uint32_t length, std::uint32_t step) {
    std::vector<Ev> events;
    for (int i = 0; i < count; ++i) {
        // The first note-on is at delta 0. Each later one waits step - length after the previous
        // release, so onsets are exactly step ticks apart. With length 100 and step 120, the
        // onsets are 0, 120, 240 and so on, with 20-tick gaps.
        events.push_back({i == 0 ? 0 : step - length, {0x90, firstKey + i, 100}});
        events.push_back({length, {0x80, firstKey + i, 0}});
    }
    return events;
}

// A chosen part is its own track alone, however short, and rounds its gaps
// into rests; the channel import of the same file keeps its own rule.
TEST_F(MidiImportFile, AChosenPartRoundsRestsWhileTheChannelImportKeepsItsRule) {
    // Notes of 100 ticks, one every 120: gaps of 20 ticks, 1.33 thirty-seconds.
    const std::string path =
        Write("parts.mid", MidiFile(1, 120, {Track(Spaced(5, 72, 100, 120)), Track(Spaced(11, 48, 100, 120))}));
    formats::MidiImport import;
    ASSERT_EQ(import.Open(path), 0);

    // The channel import takes the 11-note track on channel 1. Its 20-tick gaps are folded into
    // 120-tick notes, and the last note ends with its own 100 ticks.
    ASSERT_EQ(import.Import(*m), 0);
    EXPECT_EQ(RecordsOf(*m), (Records{{48, 120}, {49, 120}, {50, 120}, {51, 120}, {52, 120}, {53, 120}, {54, 120},
                                      {55, 120}, {56, 120}, {57, 120}, {58, 100}}))
        << "the last track with more than 20 events, no rests";

    // The part is given as track 2, channel 1, with a chord rule. Rounding turns each 20-tick gap
    // into one thirty-second of 15. The first nine steps of 120 become 105 sounding plus a 15-tick
    // rest, and the last two records match the channel import.
    ASSERT_EQ(import.ImportPart(*m, {2, 1, formats::ChordRule::kHighest}), 0);
    Records rested;
    for (int key = 48; key < 57; ++key) rested.insert(rested.end(), {{key, 105}, {-1, 15}}); // a beat each
    rested.insert(rested.end(), {{57, 120}, {58, 100}});
    EXPECT_EQ(RecordsOf(*m), rested);
    EXPECT_EQ(m->currentChannel, 1);

    // Track 1 has only 10 events. That would be too few for the channel choice, but a chosen part
    // is built anyway.
    ASSERT_EQ(import.ImportPart(*m, {1, 1, formats::ChordRule::kHighest}), 0);
    const Records first = {{72, 105}, {-1, 15}, {73, 105}, {-1, 15}, {74, 105}, {-1, 15}, {75, 120}, {76, 100}};
    EXPECT_EQ(RecordsOf(*m), first) << "10 events are enough for a chosen part";
    EXPECT_FALSE(m->glyphs.IsEmpty());

    EXPECT_EQ(import.Build(*m), 0);
    EXPECT_EQ(RecordsOf(*m), first) << "a build keeps the part chosen";
    import.ChoosePart(std::nullopt);
    // With the choice cleared, Build goes back to the channel import, whose first record is the
    // 11-note track's 48 held for 120.
    EXPECT_EQ(import.Build(*m), 0);
    EXPECT_EQ(RecordsOf(*m)[0], (std::pair{48, 120})) << "and without it builds the channel again";
}

TEST_F(MidiImportFile, ListeningToAPartChoosesNothing) {
    const std::string path = Write("listen.mid", MidiFile(1, 120, {Track(Notes(1, 15, 120, 72)), Track(Notes(2, 15, 120, 48))}));
    formats::MidiImport import;
    ASSERT_EQ(import.Open(path), 0);
    EXPECT_EQ(import.Tracks().parts.size(), 2u);
    // Building a part into m sets currentChannel to the part's channel. The import's chosen part
    // stays empty, so a later Build will not follow it.
    EXPECT_EQ(import.BuildPartInto(*m, {2, 2, formats::ChordRule::kHighest}), 0);
    EXPECT_EQ(m->currentChannel, 2);
    EXPECT_EQ(m->events[0].key(), 48);
    EXPECT_FALSE(import.ChosenPart().has_value());
}

TEST(MidiImportChordRules, NamesReadBack) {
    for (const auto rule : {formats::ChordRule::kHighest, formats::ChordRule::kLowest, formats::ChordRule::kLatest})
        EXPECT_EQ(formats::ParseChordRule(formats::ChordRuleName(rule)), rule);
    // Parsing must match ChordRuleName's spelling exactly, so a capitalised name is rejected.
    EXPECT_EQ(formats::ParseChordRule("Highest"), std::nullopt);
}

} // namespace
} // namespace qv
