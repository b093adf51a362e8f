// The parts of a MIDI file (a track's notes on one channel) and the melody
// suggestion.

#include "MidiFileBuilder.h"
#include "formats/MidiTracks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <tuple>

namespace qv {
namespace {

using formats::TrackPart;
using formats::TrackTable;
using test::Ev;
using test::MidiFile;
using test::Notes;
using test::Track;
using test::TrackName;
using namespace std::string_literals;

// Events at absolute times (stable for equal times), as a track's deltas.
std::vector<Ev> At(std::vector<std::pair<std::uint32_t, std::vector<int>>> events) {
    // A stable sort keeps events listed at equal times in the order written. That lets a test put
    // a note-off after a note-on at the same tick. Times 0, 96, 96 become deltas 0, 96, 0.
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Ev> track;
    std::uint32_t now = 0;
    for (const auto& [time, bytes] : events) {
        track.push_back({time - now, bytes});
        now = time;
    }
    return track;
}

std::vector<Ev> Join(std::vector<Ev> a, const std::vector<Ev>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What a table row says, in the order of the tracks subcommand's columns.
struct Row {
    // One column each of the tracks table. The defaulted == compares every field, and operator<<
    // lets gtest print a mismatched row.
    int track, channel;
    std::string name;
    int program;
    std::string instrument;
    int notes, polyphony, low, high;
    double first, last; // seconds
    bool suggested;
    friend bool operator==(const Row&, const Row&) = default;
};

std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << '{' << r.track << ", " << r.channel << ", \"" << r.name << "\", " << r.program << ", \""
               << r.instrument << "\", " << r.notes << ", " << r.polyphony << ", " << r.low << ", " << r.high << ", "
               << r.first << ", " << r.last << ", " << r.suggested << '}';
}

// Turns each part's first and last tick into seconds through the table's own tempo map and
// division, so tempo changes from any track count.
std::vector<Row> RowsOf(const TrackTable& table) {
    std::vector<Row> rows;
    for (const TrackPart& p : table.parts)
        rows.push_back({p.track, p.channel, p.name, p.program, std::string(formats::InstrumentOf(p)), p.notes,
                        p.polyphony, p.low, p.high, table.Seconds(p.first), table.Seconds(p.last), p.suggested});
    return rows;
}

TEST(MidiTracks, FormatZeroSplitsTheTrackByChannel) {
    // Division 96 at the default tempo: a quarter is half a second.
    const std::vector<Ev> track = Join({TrackName("Tune\0  "s)}, At({
        // Channel 1: a melody without a program; 69 ends in the tick 71
        // starts (after it), 71 still sounds when 72 starts.
        {0, {0x90, 67, 100}}, {96, {0x80, 67, 0}}, {96, {0x90, 69, 100}}, {192, {0x90, 71, 100}},
        {192, {0x80, 69, 0}}, {288, {0x90, 72, 100}}, {300, {0x80, 71, 0}}, {384, {0x80, 72, 0}},
        // Channel 2: a piano striking two low chords.
        {0, {0xC1, 0}}, {0, {0x91, 48, 80}}, {0, {0x91, 52, 80}}, {0, {0x91, 55, 80}},
        {192, {0x81, 48, 0}}, {192, {0x81, 52, 0}}, {192, {0x81, 55, 0}},
        {192, {0x91, 48, 80}}, {192, {0x91, 52, 80}}, {192, {0x91, 55, 80}},
        {384, {0x81, 48, 0}}, {384, {0x81, 52, 0}}, {384, {0x81, 55, 0}},
        // Channel 10: a hi-hat, ended by note-ons of velocity 0.
        {0, {0x99, 42, 90}}, {48, {0x99, 42, 0}}, {96, {0x99, 42, 90}}, {144, {0x99, 42, 0}},
        {192, {0x99, 42, 90}}, {240, {0x99, 42, 0}}, {288, {0x99, 42, 90}}, {336, {0x99, 42, 0}},
    }));
    // Starting at -1 shows that ReadTrackTable writes 0 on success, not that the value was left
    // alone.
    int error = -1;
    const TrackTable table = formats::ReadTrackTable(MidiFile(0, 96, {Track(track)}), &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(table.format, 0);
    EXPECT_EQ(table.trackCount, 1);
    // A quarter of 96 ticks is 0.5 s, so a part's last onset, not its last release, sets last.
    // Channel 1's 72 at tick 288 gives 1.5 s, and channel 2's second chord at 192 gives 1.0 s. A
    // part with no program change shows program -1, yet the instrument name matches program 0's.
    // The name cuts at the NUL and is shared by all three parts of the track.
    EXPECT_EQ(RowsOf(table), (std::vector<Row>{
                                 {1, 1, "Tune", -1, "Acoustic Grand Piano", 4, 2, 67, 72, 0.0, 1.5, true},
                                 {1, 2, "Tune", 0, "Acoustic Grand Piano", 6, 3, 48, 55, 0.0, 1.0, false},
                                 {1, 10, "Tune", -1, "Drums", 4, 1, 42, 42, 0.0, 1.5, false},
                             }));
    EXPECT_EQ(table.suggested, 0);
    const TrackPart& chords = table.parts[1];
    // The piano part has two onset times, both chords, and none of its keys (48 to 55) count as
    // upper.
    EXPECT_EQ(std::tie(chords.onsets, chords.chordOnsets, chords.upperOnsets), std::tuple(2, 2, 0));
}

TEST(MidiTracks, FormatOneNamesProgramsDrumsAndChords) {
    // Division 120; the conductor track halves the quarter's time at tick 480.
    const std::vector<Ev> conductor = {TrackName("Song"), {0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}},
                                       {480, {0xFF, 0x51, 3, 0x03, 0xD0, 0x90}}};
    std::vector<Ev> chords = {TrackName("Chords"), {0, {0xC1, 48}}};
    for (int i = 0; i < 4; ++i) {
        for (const int key : {60, 64, 67}) chords.push_back({0, {0x91, key, 80}});
        chords.push_back({240, {0x81, 60, 0}});
        for (const int key : {64, 67}) chords.push_back({0, {0x81, key, 0}});
    }
    std::vector<Ev> drums = {TrackName("Drums")};
    for (int i = 0; i < 4; ++i) drums = Join(drums, {{0, {0x99, 36, 100}}, {60, {0x89, 36, 0}}, {0, {0x99, 38, 100}}, {60, {0x89, 38, 0}}});
    const std::string file = MidiFile(1, 120, {
        Track(conductor),
        Track(Join({TrackName("Melody"), {0, {0xC0, 73}}}, Notes(1, 8, 120, 72))),
        Track(chords),
        Track(drums),
        Track(Join({TrackName("Bass"), {0, {0xC2, 33}}}, Notes(3, 4, 240, 36))),
    });
    // The conductor's second tempo, 0x03D090 (250000), halves each quarter from tick 480 on. The
    // melody's last onset, at 840, gives 480 ticks × 0.5/120 + 360 × 0.25/120 = 2.0 + 0.75 = 2.75
    // s. Onsets at 720 give 2.5 s. The drums' last, at 420, is before the change and gives 1.75 s.
    const TrackTable table = formats::ReadTrackTable(file);
    EXPECT_EQ(table.format, 1);
    EXPECT_EQ(table.trackCount, 5);
    EXPECT_EQ(RowsOf(table), (std::vector<Row>{
                                 {2, 1, "Melody", 73, "Flute", 8, 1, 72, 79, 0.0, 2.75, true},
                                 {3, 2, "Chords", 48, "String Ensemble 1", 12, 3, 60, 67, 0.0, 2.5, false},
                                 {4, 10, "Drums", -1, "Drums", 8, 1, 36, 38, 0.0, 1.75, false},
                                 {5, 3, "Bass", 33, "Electric Bass (finger)", 4, 1, 36, 39, 0.0, 2.5, false},
                             }));
    ASSERT_NE(table.Find(3, 2), nullptr);
    EXPECT_EQ(table.Find(3, 2)->name, "Chords");
    EXPECT_EQ(table.Find(3, 1), nullptr);
    // Track numbers count from 1 and include the conductor track, so track 5 is the bass, the
    // fourth part listed.
    EXPECT_EQ(table.MainPartOf(5), &table.parts[3]);
    EXPECT_EQ(table.MainPartOf(1), nullptr) << "the conductor track has no notes";
}

TEST(MidiTracks, AProgramComesFromTheTrackFirstThenFromTheSharedChannel) {
    struct Case {
        const char* what;
        int format;
        std::vector<std::vector<Ev>> tracks;
        int program; // of the part of the last track, on channel 1
    };
    const auto melody = Notes(1, 4, 120);
    // Four quarter notes end at 480, so a change at tick 1000 on another track comes too late. In
    // the first case 40 and 41 both come before the first note and 42 after it, so 41 is the one
    // in force. In format 1 a channel's program carries across tracks, with the later track
    // winning at equal times. Format 2 shares nothing.
    const Case cases[] = {
        {"the track's own, in force at its first note", 1,
         {Join({{0, {0xC0, 40}}, {0, {0xC0, 41}}}, Join(melody, {{0, {0xC0, 42}}}))}, 41},
        {"the track's own, set after its first note", 1, {Join(melody, {{0, {0xC0, 42}}})}, 42},
        {"another track's, on the shared channel", 1, {{{0, {0xC0, 56}}}, melody}, 56},
        {"another track's, not yet in force", 1, {{{1000, {0xC0, 56}}}, melody}, -1},
        {"another track's is the later one at equal times", 1, {{{0, {0xC0, 56}}}, {{0, {0xC0, 57}}}, melody}, 57},
        {"another channel's", 1, {{{0, {0xC1, 56}}}, melody}, -1},
        {"format 2 shares no channel", 2, {{{0, {0xC0, 56}}}, melody}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> tracks;
        for (const auto& t : c.tracks) tracks.push_back(Track(t));
        const TrackTable table = formats::ReadTrackTable(MidiFile(c.format, 120, tracks));
        ASSERT_EQ(table.parts.size(), 1u);
        EXPECT_EQ(table.parts[0].program, c.program);
    }
}

TEST(MidiTracks, NamesAreReadAsUtf8OrElseLatin1) {
    struct Case {
        std::string raw;
        std::string name;
    };
    // Valid UTF-8 is kept. A byte that is not valid UTF-8 is read as Latin-1 and re-encoded as two
    // UTF-8 bytes. Spaces are trimmed and a tab becomes a space. Anything after a NUL is dropped,
    // so a leading NUL leaves an empty name.
    const Case cases[] = {
        {"B\xE2\x99\xAD Clarinet\0"s, "B\xE2\x99\xAD Clarinet"},
        {"Kr\xFCger", "Kr\xC3\xBCger"},
        {"  two\tparts  ", "two parts"},
        {"\0hidden"s, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrackTable table =
            formats::ReadTrackTable(MidiFile(1, 120, {Track(Join({TrackName(c.raw)}, Notes(1, 1, 120)))}));
        ASSERT_EQ(table.parts.size(), 1u);
        EXPECT_EQ(table.parts[0].name, c.name);
    }
}

TEST(MidiTracks, ADamagedFileGivesThePartsBeforeTheDamage) {
    std::string file = MidiFile(1, 120, {Track(Notes(1, 4, 120)), Track(Notes(2, 4, 120))});
    // Cutting 6 bytes truncates the second track. The read returns error 5 along with the part
    // completed before the damage.
    file.resize(file.size() - 6); // the second track runs past the end
    int error = 0;
    const TrackTable table = formats::ReadTrackTable(file, &error);
    EXPECT_EQ(error, 5);
    ASSERT_EQ(table.parts.size(), 1u);
    EXPECT_EQ(table.parts[0].channel, 1);
}

TEST(MidiTracks, AFileOfEndlessPartsListsTheFirstOnes) {
    const std::string oneNote = Track(Notes(1, 1, 10));
    // trackCount counts every track. Parts stop at kMaxParts, so the last part kept belongs to
    // track kMaxParts and the last three tracks are left out.
    std::vector<std::string> tracks(formats::kMaxParts + 3, oneNote);
    const TrackTable table = formats::ReadTrackTable(MidiFile(1, 120, tracks));
    EXPECT_EQ(table.trackCount, int(formats::kMaxParts) + 3);
    ASSERT_EQ(table.parts.size(), formats::kMaxParts);
    EXPECT_EQ(table.parts.back().track, int(formats::kMaxParts));
}

TEST(MidiTracks, SmpteTimeCountsFramesAndTicks) {
    // 25 frames a second, 40 ticks a frame: 1000 ticks a second, whatever the tempo.
    TrackTable table;
    // A negative high byte in the division selects frame time, so the 250000 tempo is ignored:
    // 2500 ticks at 1000 a second is 2.5 s.
    table.division = 0xE728;
    table.tempos = {{0, 250000}};
    EXPECT_DOUBLE_EQ(table.Seconds(2500), 2.5);
}

TEST(MidiTracks, GeneralMidiNames) {
    // Program numbers 0 to 127 have names. Anything outside that range gives an empty string.
    EXPECT_EQ(formats::GeneralMidiName(0), "Acoustic Grand Piano");
    EXPECT_EQ(formats::GeneralMidiName(73), "Flute");
    EXPECT_EQ(formats::GeneralMidiName(127), "Gunshot");
    EXPECT_EQ(formats::GeneralMidiName(128), "");
    EXPECT_EQ(formats::GeneralMidiName(-1), "");
}

// The rule on parts described by what it looks at: channel, onsets, chord
// onsets and onsets in the upper register.
TEST(MelodySuggestion, PicksTheBusiestUpperPartThatIsNoDrumsAndNoAccompaniment) {
    struct Made {
        int channel, onsets, chords, upper;
    };
    struct Case {
        const char* what;
        std::vector<Made> parts;
        int suggested;
    };
    // SuggestMelody returns a part index, or -1. Channel 10 is never chosen. A part with more than
    // two thirds chord onsets (201 of 300) counts as accompaniment and loses to any melody, while
    // 200 of 300 does not. Ties go first to more upper onsets, then to more onsets, then to the
    // earlier part.
    const Case cases[] = {
        {"the most upper onsets wins", {{1, 100, 0, 40}, {2, 100, 0, 90}, {3, 100, 0, 60}}, 1},
        {"drums never, however busy", {{10, 500, 0, 500}, {1, 50, 0, 20}}, 1},
        {"only drums: no suggestion", {{10, 500, 0, 500}}, -1},
        {"no parts: no suggestion", {}, -1},
        {"an accompaniment loses to a melody", {{1, 300, 201, 300}, {2, 100, 0, 10}}, 1},
        {"two chords in three is still a melody", {{1, 300, 200, 300}, {2, 100, 0, 10}}, 0},
        {"all accompaniments: the busiest upper one", {{1, 100, 90, 30}, {2, 100, 90, 50}, {10, 100, 0, 99}}, 1},
        {"equal upper onsets: more onsets", {{1, 100, 0, 50}, {2, 120, 0, 50}}, 1},
        {"all equal: the earlier", {{3, 100, 0, 50}, {1, 100, 0, 50}}, 0},
        {"all low: the part with more onsets", {{1, 80, 0, 0}, {2, 90, 0, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TrackPart> parts;
        for (const Made& m : c.parts) {
            TrackPart p;
            p.channel = m.channel;
            // Each Made chord onset counts as one extra note on top of the plain onsets, and notes
            // is set to that sum.
            p.notes = m.onsets + m.chords;
            p.onsets = m.onsets;
            p.chordOnsets = m.chords;
            p.upperOnsets = m.upper;
            parts.push_back(p);
        }
        EXPECT_EQ(formats::SuggestMelody(parts), c.suggested);
    }
}

std::string CorpusFile(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(QUAVOLO_CORPUS_DIR) / "midi" / "tonejs" / name;
    // A missing file leaves the stream failed, so the returned string is empty. The corpus tests
    // below skip on that.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(MidiTracksCorpus, AnOrchestraListsItsFluteAndSuggestsTheFirstViolins) {
    const std::string bytes = CorpusFile("beethoven/symphony_7_2.mid");
    if (bytes.empty()) GTEST_SKIP() << "the MIDI corpus is not beside the project";
    int error = -1;
    const TrackTable table = formats::ReadTrackTable(bytes, &error);
    EXPECT_EQ(error, 0);
    // This checks the count of parts in the file read.
    EXPECT_EQ(table.parts.size(), 12u) << "twelve instruments, each on a channel of its own";
    const TrackPart* flutes = table.Find(2, 1);
    ASSERT_NE(flutes, nullptr);
    EXPECT_EQ(std::tie(flutes->name, flutes->program, flutes->notes, flutes->low, flutes->high),
              std::tuple("2 Flutes", 73, 404, 72, 93));
    EXPECT_EQ(formats::InstrumentOf(*flutes), "Flute");
    ASSERT_GE(table.suggested, 0);
    const TrackPart& suggested = table.parts[std::size_t(table.suggested)];
    EXPECT_EQ(std::tie(suggested.track, suggested.channel, suggested.name), std::tuple(9, 8, "Violins 1"));
}

TEST(MidiTracksCorpus, ABandSongListsItsDrumsAndSuggestsTheLead) {
    const std::string bytes = CorpusFile("230_bpm_multitrack.mid");
    if (bytes.empty()) GTEST_SKIP() << "the MIDI corpus is not beside the project";
    const TrackTable table = formats::ReadTrackTable(bytes);
    ASSERT_EQ(table.parts.size(), 3u);
    EXPECT_EQ(std::tie(table.parts[0].track, table.parts[0].channel, table.parts[0].notes), std::tuple(3, 10, 1234));
    EXPECT_EQ(formats::InstrumentOf(table.parts[0]), "Drums");
    EXPECT_EQ(std::tie(table.parts[1].track, table.parts[1].low, table.parts[1].high), std::tuple(4, 58, 86));
    // The drums part comes first in the table but is not suggested. The suggestion is the part at
    // index 1, on track 4.
    EXPECT_EQ(table.suggested, 1);
}

} // namespace
} // namespace qv
