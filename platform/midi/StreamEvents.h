#pragma once
// The events of a stream buffer (format in MidiStream.h), read once at Queue
// time into absolute ticks, so the backends never touch the caller's bytes.

#include <cstdint>
#include <span>
#include <vector>

namespace qv::midi {

struct StreamEvent {
    std::uint64_t tick = 0;       // ticks from the start of the buffer
    std::uint32_t offset = 0;     // byte offset of the event's delta word in the buffer
    std::uint8_t type = 0;        // kEventShort, kEventTempo, kEventNop or kEventLong
    bool callback = false;        // report the position when it sounds
    std::uint32_t value = 0;      // short: the message word; tempo: µs per quarter; long: byte count
    std::uint32_t dataOffset = 0; // long: where its bytes start in ParsedStream::data
};

struct ParsedStream {
    std::vector<StreamEvent> events;
    std::vector<std::uint8_t> data; // the long messages' bytes, one after another
};

// Reads buffer into out. Returns kMidiOk, or kMidiInvalidParam when the length
// is not a multiple of four, an event is cut short or its type is unknown.
int ParseStreamBuffer(std::span<const std::uint8_t> buffer, ParsedStream& out);

// The bytes of a short message word as they go on the wire. Returns their
// count (1..3), or 0 when the low byte is not a status byte.
int ShortMessageBytes(std::uint32_t word, std::uint8_t (&bytes)[3]);

} // namespace qv::midi
