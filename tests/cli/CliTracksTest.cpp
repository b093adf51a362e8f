// quavolo-cli tracks, and MIDI inputs read one track at a time (--track,
// --chord), end to end.

#include "CliRunner.h"
#include "formats/MidiFileBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace qv {
namespace {

using test::Ev;
using test::RunCli;
using test::TempPath;
using test::WriteAll;

// Putting the name first places the track-name event ahead of every event at tick 0.
std::vector<Ev> Named(const std::string& name, std::vector<Ev> events) {
    events.insert(events.begin(), test::TrackName(name));
    return events;
}

// Division 120 at the default tempo: a quarter is half a second.
//   track 1 "Lead", channel 1, square lead: 5 notes of 100 ticks, one every 120;
//   track 2 "Keys", channel 2, piano: 5 chords struck 60, 67, 64, one every 120;
//   track 3 "Trommé", channel 10: 4 bass drums.
std::string SongFile() {
    // 0xC0 80 sets channel 1 to program 80. Onsets fall at ticks 0, 120, 240, 360 and 480, so the
    // last starts at 480 ticks = 2.000 s.
    std::vector<Ev> lead = {{0, {0xC0, 80}}};
    for (int i = 0; i < 5; ++i) {
        lead.push_back({i == 0 ? 0u : 20u, {0x90, 72 + i, 100}});
        lead.push_back({100, {0x80, 72 + i, 0}});
    }
    std::vector<Ev> keys = {{0, {0xC1, 0}}};
    // Each chord's keys are struck together and released 120 ticks later. The release of 60
    // carries the delta, so the next chord starts exactly 120 ticks on.
    for (int i = 0; i < 5; ++i) {
        for (const int key : {60, 67, 64}) keys.push_back({0, {0x91, key, 90}});
        keys.push_back({120, {0x81, 60, 0}});
        for (const int key : {67, 64}) keys.push_back({0, {0x81, key, 0}});
    }
    std::vector<Ev> drums;
    // Key 36 on channel 10 (status 0x99) starts every 120 ticks for 60 ticks. The last onset is at
    // 360 ticks = 1.500 s.
    for (int i = 0; i < 4; ++i) drums.insert(drums.end(), {{i == 0 ? 0u : 60u, {0x99, 36, 100}}, {60, {0x89, 36, 0}}});
    return test::MidiFile(1, 120, {test::Track(Named("Lead", lead)), test::Track(Named("Keys", keys)),
                                   test::Track(Named("Tromm\xC3\xA9", drums))});
}

class CliTracks : public ::testing::Test {
protected:
    void SetUp() override { WriteAll(song, SongFile()); }
    const std::string song = TempPath("song.mid");
};

TEST_F(CliTracks, ListsThePartsAsATableAndAsJson) {
    const auto table = RunCli("tracks " + song);
    ASSERT_EQ(table.status, 0) << table.err;
    // "first" and "last" are the first and last note onsets in seconds. The drum channel has no
    // program ("-" in the table, null in JSON). Only the lead is suggested.
    EXPECT_EQ(table.out,
              "track\tchannel\tname\tprogram\tinstrument\tnotes\tpolyphony\tlow\thigh\tfirst\tlast\tsuggested\n"
              "1\t1\tLead\t80\tLead 1 (square)\t5\t1\t72\t76\t0.000\t2.000\tyes\n"
              "2\t2\tKeys\t0\tAcoustic Grand Piano\t15\t3\t60\t67\t0.000\t2.000\t\n"
              "3\t10\tTromm\xC3\xA9\t-\tDrums\t4\t1\t36\t36\t0.000\t1.500\t\n");

    const auto json = RunCli("tracks --json " + song);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out,
              "[{\"track\":1,\"channel\":1,\"name\":\"Lead\",\"program\":80,\"instrument\":\"Lead 1 (square)\","
              "\"notes\":5,\"polyphony\":1,\"low\":72,\"high\":76,\"first\":0.000,\"last\":2.000,\"suggested\":true},"
              "{\"track\":2,\"channel\":2,\"name\":\"Keys\",\"program\":0,\"instrument\":\"Acoustic Grand Piano\","
              "\"notes\":15,\"polyphony\":3,\"low\":60,\"high\":67,\"first\":0.000,\"last\":2.000,\"suggested\":false},"
              "{\"track\":3,\"channel\":10,\"name\":\"Tromm\\u00e9\",\"program\":null,\"instrument\":\"Drums\","
              "\"notes\":4,\"polyphony\":1,\"low\":36,\"high\":36,\"first\":0.000,\"last\":1.500,\"suggested\":false}]\n");
}

// The records of dump: [note-on word, ticks, note-off word] each.
std::string Records(const std::vector<std::pair<int, int>>& records) {
    std::ostringstream out;
    out << "\"records\":[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto [key, ticks] = records[i];
        if (i) out << ',';
        // A rest is [0, ticks, 0]. For a note, key*256 + 0x7F0090 packs status 0x90, the key and
        // velocity 0x7F. Key 72 gives 8341648 on and 18576 off (velocity 0).
        if (key < 0) out << "[0," << ticks << ",0]";
        else out << '[' << key * 256 + 0x7F0090 << ',' << ticks << ',' << key * 256 + 0x90 << ']';
    }
    out << ']';
    return out.str();
}

std::string RecordsOfDump(const std::string& dump) {
    const auto start = dump.find("\"records\":");
    const auto end = dump.find(",\"notes\":");
    // If either marker is missing the whole dump is returned, so a failed comparison shows all of
    // it.
    return start == std::string::npos || end == std::string::npos ? dump : dump.substr(start, end - start);
}

TEST_F(CliTracks, ATrackImportsAloneWithItsChordRuleAndRests) {
    struct Case {
        std::string options;
        std::vector<std::pair<int, int>> records;
    };
    // Gaps of 20 ticks become rests of a thirty-second (15 ticks), the note
    // before sounding until the rest: a beat each. Of the five chords the last
    // goes, as the import's closing rule has it.
    const Case cases[] = {
        {"--track 1", {{72, 105}, {-1, 15}, {73, 105}, {-1, 15}, {74, 105}, {-1, 15}, {75, 120}, {76, 100}}},
        {"--track 1 --channel 1 --chord lowest",
         {{72, 105}, {-1, 15}, {73, 105}, {-1, 15}, {74, 105}, {-1, 15}, {75, 120}, {76, 100}}},
        {"--track 2", {{67, 120}, {67, 120}, {67, 120}, {67, 120}}},
        {"--track 2 --chord highest", {{67, 120}, {67, 120}, {67, 120}, {67, 120}}},
        {"--track 2 --chord lowest", {{60, 120}, {60, 120}, {60, 120}, {60, 120}}},
        {"--track 2 --chord latest", {{64, 120}, {64, 120}, {64, 120}, {64, 120}}},
        {"--track 2 --speed 0.5", {{67, 120}, {67, 120}, {67, 120}, {67, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const auto r = RunCli("dump " + song + " " + c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(RecordsOfDump(r.out), Records(c.records));
        const bool half = c.options.find("--speed") != std::string::npos;
        // --speed 0.5 halves the division from 120 to 60 while the records keep their ticks.
        EXPECT_NE(r.out.find(half ? "{\"ticksPerQuarter\":60," : "{\"ticksPerQuarter\":120,"), std::string::npos);
    }
}

TEST_F(CliTracks, Errors) {
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const std::string rtttl = TempPath("tune.rtttl");
    WriteAll(rtttl, "x:d=4,o=5,b=100:c,d,e");
    // Option mistakes end with status 2. A track without notes, or a file that is not MIDI, ends
    // with 1. Every case leaves stdout empty.
    const Case cases[] = {
        {"dump " + song + " --chord loud --track 1", 2, "--chord wants highest, lowest or latest, not 'loud'"},
        {"dump " + song + " --chord lowest", 2, "--chord applies with --track only"},
        {"dump " + rtttl + " --track 1", 2, "--track and --chord apply to MIDI files only"},
        {"dump " + song + " --track 0", 2, "--track wants a whole number from 1 to 65536"},
        {"dump " + song + " --track 4", 1, "song.mid: track 4 has no notes"},
        {"dump " + song + " --track 2 --channel 1", 1, "song.mid: track 2 has no notes on channel 1"},
        {"tracks", 2, "missing FILE.mid"},
        {"tracks " + rtttl, 1, "tune.rtttl: not a MIDI file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto r = RunCli(c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(CliTracksCorpus, TheOrchestraListsItsFluteAndSuggestsAMelody) {
    const std::string file = std::string(QUAVOLO_CORPUS_DIR) + "/midi/tonejs/beethoven/symphony_7_2.mid";
    // The test is skipped, not failed, when the corpus is absent.
    if (!std::filesystem::exists(file)) GTEST_SKIP() << "the MIDI corpus is not beside the project";
    const auto r = RunCli("tracks " + file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n2\t1\t2 Flutes\t73\tFlute\t404\t4\t72\t93\t"), std::string::npos) << r.out;
    std::istringstream lines(r.out);
    std::vector<std::string> suggested;
    for (std::string line; std::getline(lines, line);)
        if (line.ends_with("\tyes")) suggested.push_back(line);
    ASSERT_EQ(suggested.size(), 1u) << r.out;
    EXPECT_TRUE(suggested[0].starts_with("9\t8\tViolins 1\t")) << suggested[0];

    const auto melody = RunCli("dump " + file + " --track 9");
    ASSERT_EQ(melody.status, 0) << melody.err;
    // "[[" shows that at least one record follows.
    EXPECT_NE(melody.out.find("\"records\":[["), std::string::npos);
}

} // namespace
} // namespace qv
