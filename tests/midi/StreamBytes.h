/*
 * Builds stream buffers byte by byte for the MIDI tests: each event is three little-endian 32-bit
 * words (delta ticks, a stream id of zero, the event word), a long event's bytes follow it padded
 * to a word boundary, and the constants below pack the short-message, tempo and callback words
 * those events carry.
 */
#pragma once
// Writing stream buffers (delta, stream id, event word triples) in tests.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace qv::test {

class StreamBytes {
public:
    StreamBytes& Event(std::uint32_t delta, std::uint32_t word) {
        // The stream id word is always written as 0.
        for (const std::uint32_t w : {delta, 0u, word}) Word(w);
        return *this;
    }
    StreamBytes& Long(std::uint32_t delta, std::initializer_list<std::uint8_t> data) {
        // The high bit marks a long event and the low bits hold its byte count, so three data
        // bytes become 0x80000003 followed by one padding byte.
        Event(delta, 0x80000000u | std::uint32_t(data.size()));
        for (const std::uint8_t b : data) bytes.push_back(b);
        while (bytes.size() % 4) bytes.push_back(0);
        return *this;
    }
    StreamBytes& Word(std::uint32_t w) {
        // Least significant byte first: 0x3E80 is written as 0x80, 0x3E, 0, 0.
        for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(w >> (8 * i)));
        return *this;
    }
    std::vector<std::uint8_t> bytes;
};

// Status 0x90 (channel 0) in the low byte, key next, velocity above it: NoteOn(60) is 0x7F3C90,
// and OR-ing in 0x02 moves it to channel 2.
constexpr std::uint32_t NoteOn(int key, int velocity = 127) { return 0x90u | std::uint32_t(key) << 8 | std::uint32_t(velocity) << 16; }
// Type byte 0x01 in the top byte and the microseconds a quarter in the low 24 bits.
constexpr std::uint32_t Tempo(std::uint32_t microseconds) { return 0x01000000u | microseconds; }
// Bit 30 asks for a position callback when the event plays; ParseStreamBuffer reports it as the
// event's callback field.
constexpr std::uint32_t kFlag = 0x40000000u;

} // namespace qv::test
