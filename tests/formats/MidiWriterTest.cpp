// Writing the melody as a MIDI file, and reading it back.

#include "MidiFileBuilder.h"
#include "formats/MidiImport.h"
#include "formats/MidiWriter.h"
#include "model/MfcMidiFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace qv {
namespace {

// Builds a melody from (key, ticks) pairs stored as records 0, 1, 2 and so on; a negative key
// makes a rest with zero note-on and note-off words, and any other key makes a note with the words
// made from that key.
std::unique_ptr<MfcMidiFile> MelodyWith(std::initializer_list<std::pair<int, int>> keysAndTicks) {
    auto m = std::make_unique<MfcMidiFile>();
    int i = 0;
    for (const auto& [key, ticks] : keysAndTicks)
        m->events[std::size_t(i++)] = key < 0 ? NoteEvent{0, 0, 0, std::uint32_t(ticks), 0, 0}
                                              : NoteEvent{0, 0, NoteOnWord(key), std::uint32_t(ticks), 0, NoteOffWord(key)};
    // An empty list leaves lastIndex at -1.
    m->lastIndex = i - 1;
    return m;
}

// Renders bytes as upper-case two-digit hex separated by single spaces, so "MT" gives "4D 54"; the
// four-char buffer holds two digits, the space and the terminator, and the last space is dropped.
std::string Hex(const std::string& bytes) {
    std::string out;
    char two[4];
    for (const char c : bytes) {
        // Going through unsigned char stops bytes from 0x80 up from sign-extending into eight
        // digits.
        std::snprintf(two, sizeof two, "%02X ", unsigned(static_cast<unsigned char>(c)));
        out += two;
    }
    if (!out.empty()) out.pop_back();
    return out;
}

// Header bytes up to the track tag, for 120 ticks per quarter; the division sits at byte offsets
// 12 and 13 (00 78 here), which the clamping test reads.
constexpr const char* kHeader120 = "4D 54 68 64 00 00 00 06 00 00 00 01 00 78 4D 54 72 6B";

TEST(MidiWriter, WritesFormatZeroByteForByte) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> records;
        std::string bytes; // after the header and "MTrk"
    };
    // In each case the first four bytes are the track length, and 0x16 is the 22 bytes that
    // follow; delta 78 is 120 ticks, while 240 needs the two variable-length bytes 81 70 (1 × 128
    // + 0x70), which is why that track is 0x17 long.
    const Case cases[] = {
        {"one quarter C", {{72, 120}},
         "00 00 00 16 00 FF 51 03 07 A1 20 00 C0 10 00 90 48 64 78 80 48 64 00 FF 2F 00"},
        {"a rest before it goes into its delta", {{-1, 120}, {72, 120}},
         "00 00 00 16 00 FF 51 03 07 A1 20 00 C0 10 78 90 48 64 78 80 48 64 00 FF 2F 00"},
        {"a long rest takes two bytes", {{-1, 240}, {72, 120}},
         "00 00 00 17 00 FF 51 03 07 A1 20 00 C0 10 81 70 90 48 64 78 80 48 64 00 FF 2F 00"},
        {"rests only", {{-1, 120}, {-1, 60}}, "00 00 00 0E 00 FF 51 03 07 A1 20 00 C0 10 00 FF 2F 00"},
        {"rests after the last note are dropped", {{72, 120}, {-1, 480}},
         "00 00 00 16 00 FF 51 03 07 A1 20 00 C0 10 00 90 48 64 78 80 48 64 00 FF 2F 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto m = MelodyWith(c.records);
        formats::MidiWriteNotes notes;
        EXPECT_EQ(Hex(formats::MidiFileBytes(*m, &notes)), std::string(kHeader120) + " " + c.bytes);
        // Nothing in these melodies is out of range, so the writer must report nothing.
        EXPECT_TRUE(notes.empty());
    }
}

TEST(MidiWriter, ValuesThatDoNotFitAreClampedAndSaid) {
    auto m = MelodyWith({{72, 120}});
    // 20000000 µs is above 0xFFFFFF, the largest three-byte tempo, and 40000 is above 0x7FFF, so
    // both must be clamped to those maxima.
    m->SetTempo(20000000.0f);
    m->ticksPerQuarter = 40000;
    formats::MidiWriteNotes notes;
    const std::string bytes = formats::MidiFileBytes(*m, &notes);
    EXPECT_EQ(Hex(bytes.substr(12, 2)), "7F FF");
    // Offset 26 is the tempo value: 18 bytes of header and track tag, 4 length bytes, a zero delta
    // and FF 51 03 come before it.
    EXPECT_EQ(Hex(bytes.substr(26, 3)), "FF FF FF");
    // The notes come in this order: ticks per quarter first, then tempo.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("40000 ticks per quarter note"), std::string::npos) << notes[0];
    EXPECT_NE(notes[1].find("20000000 microseconds"), std::string::npos) << notes[1];

    // Zero tempo and zero ticks per quarter are raised to 1 rather than written as zero, and each
    // is reported.
    auto zero = MelodyWith({{72, 120}});
    zero->SetTempo(0.0f);
    zero->ticksPerQuarter = 0;
    notes.clear();
    const std::string clamped = formats::MidiFileBytes(*zero, &notes);
    EXPECT_EQ(Hex(clamped.substr(12, 2)), "00 01");
    EXPECT_EQ(Hex(clamped.substr(26, 3)), "00 00 01");
    EXPECT_EQ(notes.size(), 2u);
}

// The folder does not exist, so the file cannot be opened; the non-empty return must name the
// path, and no file may be left behind.
TEST(MidiWriter, AFileThatCannotBeCreatedIsAnError) {
    auto m = MelodyWith({{72, 120}});
    const std::string path = ::testing::TempDir() + "/no-such-folder/tune.mid";
    const std::string problem = formats::WriteMidiFile(*m, path);
    EXPECT_NE(problem.find("no-such-folder/tune.mid"), std::string::npos) << problem;
    EXPECT_FALSE(std::filesystem::exists(path));
}

// What the writer writes, the importer reads back as the same melody.
TEST(MidiWriter, ImportReadsBackWhatWasWritten) {
    std::vector<std::pair<int, int>> tune;
    // Thirty records with rests where i % 7 == 3 (i = 3, 10, 17, 24) and 240 ticks on every third
    // record, 120 otherwise; keys run over 60 to 83 in steps of 5 modulo 24.
    for (int i = 0; i < 30; ++i) tune.push_back({i % 7 == 3 ? -1 : 60 + (i * 5) % 24, i % 3 == 0 ? 240 : 120});
    tune.push_back({72, 120});
    auto m = std::make_unique<MfcMidiFile>();
    for (std::size_t i = 0; i < tune.size(); ++i) {
        const auto [key, ticks] = tune[i];
        m->events[i] = key < 0 ? NoteEvent{0, 0, 0, std::uint32_t(ticks), 0, 0}
                               : NoteEvent{0, 0, NoteOnWord(key), std::uint32_t(ticks), 0, NoteOffWord(key)};
    }
    m->lastIndex = int(tune.size()) - 1;
    // A tempo that is not a round bpm, which must come back exactly through the file's tempo
    // bytes.
    m->SetTempo(428571.0f);
    const std::string path = ::testing::TempDir() + "/roundtrip.mid";
    ASSERT_EQ(formats::WriteMidiFile(*m, path), "");

    auto back = std::make_unique<MfcMidiFile>();
    ASSERT_EQ(formats::ImportMidiFile(*back, path), 0);
    EXPECT_EQ(back->currentChannel, 1);
    EXPECT_EQ(back->Tempo(), 428571.0f);
    EXPECT_EQ(back->ticksPerQuarter, 120);
    // Notes last until the next note-on, so a note followed by a rest absorbs
    // it; the rest comes back as its own record after that note.
    std::vector<std::pair<int, int>> expected;
    // For example record 2 (key 70, 120 ticks) comes before the 240-tick rest at record 3, so it
    // is expected as (70, 360) followed by (-1, 240).
    for (std::size_t i = 0; i < tune.size(); ++i) {
        if (tune[i].first < 0) continue;
        int ticks = tune[i].second;
        if (i + 1 < tune.size() && tune[i + 1].first < 0) ticks += tune[i + 1].second;
        expected.push_back({tune[i].first, ticks});
        if (i + 1 < tune.size() && tune[i + 1].first < 0) expected.push_back({-1, tune[i + 1].second});
    }
    std::vector<std::pair<int, int>> got;
    for (int r = 0; r <= back->lastIndex; ++r) {
        const NoteEvent& e = back->events[std::size_t(r)];
        got.push_back({e.isRest() ? -1 : e.key(), int(e.duration)});
    }
    EXPECT_EQ(got, expected);
}

} // namespace
} // namespace qv
