// The stream buffer playback queues: its 44 header bytes, the records with
// their callback flags, the voice's program, and its limits.

#include "sound/StreamBuffer.h"

#include "model/MelodyTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::sound {
namespace {

// Spells each 32-bit word as four bytes, low byte first, so 0x80000008 becomes 08 00 00 80. Every
// expected buffer below is assembled from these bytes.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> bytes;
    for (const std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(w >> (8 * i)));
    return bytes;
}

TEST(StreamBuffer, HeaderAndRecordsForEachVoice) {
    struct Case {
        int voice;
        std::uint32_t programChange;
    };
    // Every voice gets the same header and records except one word, the program change. Voices
    // outside 0 to 5, such as 7 and -1, get the same word as Guitar.
    const Case cases[] = {
        {0, 0x18C0}, // Ring: program 24
        {1, 0x00C0}, // Piano: program 0
        {2, 0x10C0}, // Guitar: program 16
        {3, 0x28C0}, // String: program 40
        {4, 0x50C0}, // Buzzer: program 80, square lead
        {5, 0x51C0}, // Phone: program 81, sawtooth lead
        {7, 0x10C0}, // anything else: program 16
        {-1, 0x10C0},
    };
    auto melody = test::NewMelody();
    // Three (key, ticks) records: two notes with a rest between them, where key -1 stands for the
    // rest.
    test::SetRecords(*melody, {{72, 120}, {-1, 60}, {74, 240}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voice);
        melody->voice = c.voice;
        const StreamBuffer b = BuildStreamBuffer(*melody);

        // The 44-byte header is a 12-byte block, then eight loose bytes, then two more 12-byte
        // blocks, the second of which holds the voice's program.
        std::vector<std::uint8_t> expected = Words({0, 0, 0x80000008});
        for (const std::uint8_t byte : {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7}) expected.push_back(byte);
        // Each record is six words, 24 bytes. For key 72 the first event word is 72 * 256 +
        // 0x7F0090 = 0x7F4890, with 0x40000000 set on top. The rest record keeps only that flag
        // and its 60 ticks.
        for (const auto& words : {Words({0, 0, 0x0107A120}), Words({0, 0, c.programChange}),
                                  // The first event word of each record carries the callback flag.
                                  Words({0, 0, 0x407F4890, 120, 0, 0x4890}), Words({0, 0, 0x40000000, 60, 0, 0}),
                                  Words({0, 0, 0x407F4A90, 240, 0, 0x4A90})})
            expected.insert(expected.end(), words.begin(), words.end());

        // The buffer has a fixed size however few records it holds. Only the first length bytes
        // carry data, and the tail must stay zero.
        ASSERT_EQ(b.bytes.size(), 120000u);
        EXPECT_EQ(b.length, 44u + 3 * 24);
        EXPECT_EQ(b.records, 3);
        EXPECT_EQ(std::vector<std::uint8_t>(b.bytes.begin(), b.bytes.begin() + std::ptrdiff_t(b.length)), expected);
        EXPECT_TRUE(std::all_of(b.bytes.begin() + std::ptrdiff_t(b.length), b.bytes.end(), [](auto x) { return x == 0; }));
    }
}

// The words of the records in the buffer, callback flags left out.
std::vector<std::uint32_t> RecordWords(const StreamBuffer& b) {
    // Reading starts at kStreamHeaderBytes, so the header never enters the comparison.
    std::vector<std::uint32_t> words;
    // Reading stops at b.length, not at the buffer's end, so the zero tail is left out. The top
    // byte is widened to 32 bits before the shift by 24, because a byte promoted to int and
    // shifted that far can pass the int's range.
    for (std::size_t at = kStreamHeaderBytes; at + 4 <= b.length; at += 4)
        words.push_back((b.bytes[at] | b.bytes[at + 1] << 8 | b.bytes[at + 2] << 16 | std::uint32_t(b.bytes[at + 3]) << 24) &
                        ~0x40000000u);
    return words;
}

TEST(StreamBuffer, BuzzerAndPhoneStrikeEqualNotesApart) {
    auto melody = test::NewMelody();
    // At 120 ticks per quarter, the tick counts in the cases below follow from the tempo.
    melody->ticksPerQuarter = 120;
    // Two equal notes, a rest, the same note again after the rest, a short
    // note and its equal, and a note too short to give anything up.
    test::SetRecords(*melody, {{72, 120}, {72, 120}, {-1, 60}, {72, 120}, {74, 8}, {74, 3}, {74, 120}});
    // Builds the six flag-free words of one record as the builder writes them; a negative key
    // gives zero in both note words. For example, key 74 gives 0x7F4A90 and 0x4A90.
    const auto record = [](std::uint32_t delta, int key, std::uint32_t ticks) {
        return std::vector<std::uint32_t>{delta, 0, key < 0 ? 0u : std::uint32_t(key) * 256 + 0x7F0090, ticks, 0,
                                          key < 0 ? 0u : std::uint32_t(key) * 256 + 0x90};
    };
    const auto words = [](std::initializer_list<std::vector<std::uint32_t>> records) {
        std::vector<std::uint32_t> all;
        for (const auto& r : records) all.insert(all.end(), r.begin(), r.end());
        return all;
    };
    // Voices 0 to 3, and any voice outside 0 to 5, keep every record as written.
    const auto untouched = words({record(0, 72, 120), record(0, 72, 120), record(0, -1, 60), record(0, 72, 120),
                                  record(0, 74, 8), record(0, 74, 3), record(0, 74, 120)});
    struct Case {
        int voice;
        float tempo; // µs per quarter
        std::vector<std::uint32_t> records;
    };
    // For Buzzer and Phone, a note followed by the same key gives up the smaller of the 40 ms gap
    // and a quarter of its length, and the next record's delta receives it. At 500000 the first 72
    // loses 10 ticks, and at 250000 it loses 19. The 3-tick note, whose quarter is below one tick,
    // loses nothing. Notes before a rest or a different key stay whole.
    const Case cases[] = {
        {0, 500000, untouched}, {1, 500000, untouched}, {2, 500000, untouched}, {3, 500000, untouched},
        {9, 500000, untouched},
        // 40 ms at 500000 µs a quarter: 9.6 ticks; a quarter of 8 ticks: 2.
        {4, 500000,
         words({record(0, 72, 110), record(10, 72, 120), record(0, -1, 60), record(0, 72, 120), record(0, 74, 6),
                record(2, 74, 3), record(0, 74, 120)})},
        {5, 500000,
         words({record(0, 72, 110), record(10, 72, 120), record(0, -1, 60), record(0, 72, 120), record(0, 74, 6),
                record(2, 74, 3), record(0, 74, 120)})},
        // Twice as fast: 19.2 ticks.
        {4, 250000,
         words({record(0, 72, 101), record(19, 72, 120), record(0, -1, 60), record(0, 72, 120), record(0, 74, 6),
                record(2, 74, 3), record(0, 74, 120)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voice);
        SCOPED_TRACE(c.tempo);
        melody->voice = c.voice;
        // The tempo is set per case so that the 40 ms gap comes out as a different number of
        // ticks.
        melody->SetTempo(c.tempo);
        EXPECT_EQ(RecordWords(BuildStreamBuffer(*melody)), c.records);
    }
}

TEST(StreamBuffer, HoldsAtMost4998Records) {
    struct Case {
        int lastIndex;
        int records;
    };
    auto melody = test::NewMelody();
    // Every slot up to kMaxRecords is filled, with keys cycling 60 to 71, so lastIndex alone
    // decides how many records are offered.
    for (int i = 0; i < MfcMidiFile::kMaxRecords; ++i) melody->events[std::size_t(i)] = test::Record(60 + i % 12, 10);
    // lastIndex -1 means no records at all. Both 4997 and 4999 give 4998, so the builder cuts at
    // 4998 however many more records follow.
    for (const Case c : {Case{-1, 0}, Case{0, 1}, Case{4996, 4997}, Case{4997, 4998}, Case{4999, 4998}}) {
        SCOPED_TRACE(c.lastIndex);
        melody->lastIndex = c.lastIndex;
        const StreamBuffer b = BuildStreamBuffer(*melody);
        EXPECT_EQ(b.records, c.records);
        // At 4998 records the length is 44 + 24 * 4998 = 119996 bytes, which still lies within the
        // 120000-byte buffer.
        EXPECT_EQ(b.length, 44u + 24u * std::size_t(c.records));
        EXPECT_LE(b.length, b.bytes.size());
    }
}

TEST(StreamBuffer, VoiceNamesAndTempo) {
    // Names match in any letter case, and the digits 0 to 5 name the voices directly. "6", "-1",
    // an empty text and a near name like "strings" give no voice.
    for (const auto& [text, voice] : std::vector<std::pair<std::string, std::optional<int>>>{
             {"ring", 0}, {"Piano", 1}, {"GUITAR", 2}, {"string", 3}, {"3", 3}, {"0", 0}, {"buzzer", 4},
             {"Phone", 5}, {"5", 5}, {"6", std::nullopt}, {"", std::nullopt}, {"strings", std::nullopt},
             {"-1", std::nullopt}})
        EXPECT_EQ(ParseVoice(text), voice) << text;

    // StreamTempo drops the fraction, so 333333.7 becomes 333333. It gives 0 for a zero, negative
    // or oversized tempo such as 1e12.
    EXPECT_EQ(StreamTempo(500000.0f), 500000u);
    EXPECT_EQ(StreamTempo(333333.7f), 333333u);
    EXPECT_EQ(StreamTempo(0.0f), 0u);
    EXPECT_EQ(StreamTempo(-5.0f), 0u);
    EXPECT_EQ(StreamTempo(1e12f), 0u);
}

} // namespace
} // namespace qv::sound
