// The stream buffer playback queues: its 44 header bytes, the records with
// their callback flags, the voice's program, and its limits.

#include "sound/StreamBuffer.h"

#include "model/MelodyTestUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::sound {
namespace {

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
    const Case cases[] = {
        {0, 0x18C0}, // Ring: program 24
        {1, 0x00C0}, // Piano: program 0
        {2, 0x10C0}, // Guitar: program 16
        {3, 0x28C0}, // String: program 40
        {7, 0x10C0}, // anything else: program 16
        {-1, 0x10C0},
    };
    auto melody = test::NewMelody();
    test::SetRecords(*melody, {{72, 120}, {-1, 60}, {74, 240}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.voice);
        melody->voice = c.voice;
        const StreamBuffer b = BuildStreamBuffer(*melody);

        std::vector<std::uint8_t> expected = Words({0, 0, 0x80000008});
        for (const std::uint8_t byte : {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7}) expected.push_back(byte);
        for (const auto& words : {Words({0, 0, 0x0107A120}), Words({0, 0, c.programChange}),
                                  // The first event word of each record carries the callback flag.
                                  Words({0, 0, 0x407F4890, 120, 0, 0x4890}), Words({0, 0, 0x40000000, 60, 0, 0}),
                                  Words({0, 0, 0x407F4A90, 240, 0, 0x4A90})})
            expected.insert(expected.end(), words.begin(), words.end());

        ASSERT_EQ(b.bytes.size(), 120000u);
        EXPECT_EQ(b.length, 44u + 3 * 24);
        EXPECT_EQ(b.records, 3);
        EXPECT_EQ(std::vector<std::uint8_t>(b.bytes.begin(), b.bytes.begin() + std::ptrdiff_t(b.length)), expected);
        EXPECT_TRUE(std::all_of(b.bytes.begin() + std::ptrdiff_t(b.length), b.bytes.end(), [](auto x) { return x == 0; }));
    }
}

TEST(StreamBuffer, HoldsAtMost4998Records) {
    struct Case {
        int lastIndex;
        int records;
    };
    auto melody = test::NewMelody();
    for (int i = 0; i < MfcMidiFile::kMaxRecords; ++i) melody->events[std::size_t(i)] = test::Record(60 + i % 12, 10);
    for (const Case c : {Case{-1, 0}, Case{0, 1}, Case{4996, 4997}, Case{4997, 4998}, Case{4999, 4998}}) {
        SCOPED_TRACE(c.lastIndex);
        melody->lastIndex = c.lastIndex;
        const StreamBuffer b = BuildStreamBuffer(*melody);
        EXPECT_EQ(b.records, c.records);
        EXPECT_EQ(b.length, 44u + 24u * std::size_t(c.records));
        EXPECT_LE(b.length, b.bytes.size());
    }
}

TEST(StreamBuffer, VoiceNamesAndTempo) {
    for (const auto& [text, voice] : std::vector<std::pair<std::string, std::optional<int>>>{
             {"ring", 0}, {"Piano", 1}, {"GUITAR", 2}, {"string", 3}, {"3", 3}, {"0", 0},
             {"4", std::nullopt}, {"", std::nullopt}, {"strings", std::nullopt}, {"-1", std::nullopt}})
        EXPECT_EQ(ParseVoice(text), voice) << text;

    EXPECT_EQ(StreamTempo(500000.0f), 500000u);
    EXPECT_EQ(StreamTempo(333333.7f), 333333u);
    EXPECT_EQ(StreamTempo(0.0f), 0u);
    EXPECT_EQ(StreamTempo(-5.0f), 0u);
    EXPECT_EQ(StreamTempo(1e12f), 0u);
}

} // namespace
} // namespace qv::sound
