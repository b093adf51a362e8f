/*
 * Turns a stream buffer into absolute-tick events and decodes short message words into wire bytes.
 * Each record has at least three little-endian 32-bit words: the tick delta, a word this code
 * skips, then flags, type and value. A long event's payload follows, padded to four bytes. Deltas
 * are summed into absolute ticks as records are read.
 */
#include "platform/midi/StreamEvents.h"

#include "platform/midi/MidiErrors.h"
#include "platform/midi/MidiStream.h"

namespace qv::midi {
namespace {

// Little-endian. The caller makes sure four bytes remain at at.
std::uint32_t WordAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

} // namespace

// On an error, out keeps the events and data read before the bad record.
int ParseStreamBuffer(std::span<const std::uint8_t> buffer, ParsedStream& out) {
    out.events.clear();
    out.data.clear();
    if (buffer.size() % 4 != 0) return kMidiInvalidParam;
    std::uint64_t tick = 0;
    std::size_t at = 0;
    while (at < buffer.size()) {
        // Fewer than 12 bytes left means the record header is cut short.
        if (buffer.size() - at < 12) return kMidiInvalidParam;
        const std::uint32_t word = WordAt(buffer, at + 8);
        StreamEvent e;
        tick += WordAt(buffer, at);
        e.tick = tick;
        e.offset = std::uint32_t(at);
        e.callback = (word & kEventCallback) != 0;
        e.value = word & 0xFFFFFF;
        // The callback flag is masked off before the type byte is taken, so it never makes a type
        // look unknown.
        const std::uint8_t type = std::uint8_t((word & ~kEventCallback) >> 24);
        std::size_t size = 12;
        if (type & kEventLong) {
            e.type = kEventLong;
            // Example: a 5-byte long message pads to 8, making a 20-byte record.
            const std::size_t padded = (std::size_t(e.value) + 3) / 4 * 4;
            if (buffer.size() - at - 12 < padded) return kMidiInvalidParam;
            e.dataOffset = std::uint32_t(out.data.size());
            out.data.insert(out.data.end(), buffer.begin() + std::ptrdiff_t(at + 12),
                            buffer.begin() + std::ptrdiff_t(at + 12 + e.value));
            size += padded;
        } else if (type == kEventShort || type == kEventTempo || type == kEventNop) {
            e.type = type;
            // A zero tempo would make the scheduler's frames per tick 0, and TickAt divides by
            // that.
            if (type == kEventTempo && e.value == 0) return kMidiInvalidParam;
        } else {
            return kMidiInvalidParam;
        }
        out.events.push_back(e);
        at += size;
    }
    return kMidiOk;
}

int ShortMessageBytes(std::uint32_t word, std::uint8_t (&bytes)[3]) {
    const std::uint8_t status = std::uint8_t(word);
    if (status < 0x80) return 0;
    bytes[0] = status;
    bytes[1] = std::uint8_t(word >> 8) & 0x7F;
    bytes[2] = std::uint8_t(word >> 16) & 0x7F;
    // For channel statuses, high nibbles 0xC and 0xD take one data byte and the others take two.
    // Below, system statuses other than the three listed are sent alone.
    if (status < 0xF0) return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 2 : 3;
    switch (status) {
    case 0xF1:
    case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;
    }
}

} // namespace qv::midi
