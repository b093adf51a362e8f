#include "platform/midifile/MidiTrackReader.h"

#include <cstddef>

namespace qv::midifile::detail {
namespace {

constexpr std::uint8_t kSysExStatus = 0xF0;
constexpr std::uint8_t kSysExEscape = 0xF7;
constexpr std::uint8_t kMetaStatus = 0xFF;

// Meta event types that have a meaning of their own (0x01..0x0F are texts).
enum MetaType : std::uint8_t {
    kSequenceNumber = 0x00,
    kFirstText = 0x01,
    kLastText = 0x0F,
    kChannelPrefix = 0x20,
    kEndOfTrack = 0x2F,
    kSetTempo = 0x51,
    kSmpteOffset = 0x54,
    kTimeSignature = 0x58,
    kKeySignature = 0x59,
};

// Data bytes after a channel status, by its high nibble 0x8..0xE: program
// change (0xC) and channel pressure (0xD) carry one, the others two.
constexpr std::uint8_t kDataBytes[8] = {2, 2, 2, 2, 1, 1, 2, 0};

constexpr std::uint32_t kLastTick = 0xFFFFFFFFu;

// Reads a variable-length number at p (7 bits a byte, most significant first,
// the high bit set on every byte but the last; four bytes at most) and moves
// p past it.
inline int ReadNumber(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& value) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        if (p == end) return kMidiTruncatedEvent;
        const std::uint8_t byte = *p++;
        v = (v << 7) | (byte & 0x7Fu);
        if (byte < 0x80) {
            value = v;
            return kMidiOk;
        }
    }
    return kMidiBadLength;
}

// Fills the record's fields for a meta event of this type whose bytes are
// data[0, length) and returns the callback it goes to. A meta event too short
// for its type goes to onOtherMeta instead of being half read.
MidiCallback MetaCallback(MidiReader& r, std::uint8_t type, const std::uint8_t* data, std::uint32_t length) {
    switch (type) {
    case kSequenceNumber:
        // No bytes means "the track's own number"; one byte is no number at all.
        return length == 1 ? r.onOtherMeta : r.onSequenceNumber;
    case kChannelPrefix:
        if (length < 1 || data[0] > 15) return r.onOtherMeta;
        r.channelPrefix = data[0];
        return r.onChannelPrefix;
    case kSetTempo:
        if (length < 3) return r.onOtherMeta;
        r.tempo = std::uint32_t(data[0]) << 16 | std::uint32_t(data[1]) << 8 | data[2];
        return r.onTempo;
    case kSmpteOffset:
        return length < 5 ? r.onOtherMeta : r.onSmpteOffset;
    case kTimeSignature:
        return length < 4 ? r.onOtherMeta : r.onTimeSignature;
    case kKeySignature: {
        if (length < 2) return r.onOtherMeta;
        const int sharps = std::int8_t(data[0]);
        r.keySharps = std::int8_t(sharps < -7 ? -7 : sharps > 7 ? 7 : sharps);
        r.keyMinor = data[1];
        return r.onKeySignature;
    }
    default:
        return type >= kFirstText && type <= kLastText ? r.onText : r.onOtherMeta;
    }
}

// Closes the track: onTrackEnd at `time`, then the track's result. A damaged
// track keeps its error even if the callback would stop.
int EndTrack(MidiReader& r, std::uint32_t time, int result) {
    r.time = time;
    r.channelNumber = 0;
    const bool stop = r.onTrackEnd != nullptr && r.onTrackEnd(&r) != 0;
    if (result != kMidiOk) return result;
    return stop ? kMidiStopped : kMidiOk;
}

} // namespace

int ReadTrackEvents(MidiReader& r, const std::uint8_t* p, const std::uint8_t* const end) {
    std::uint32_t time = 0;      // ticks since the start of the track
    std::uint32_t lastTime = 0;  // time of the last event delivered whole
    std::uint8_t running = 0;    // running status, 0 when none
    int error = kMidiOk;

    while (p != end) {
        std::uint32_t delta;
        if (*p < 0x80) {
            delta = *p++;
        } else if ((error = ReadNumber(p, end, delta)) != kMidiOk) {
            break;
        }
        time = delta > kLastTick - time ? kLastTick : time + delta;
        if (p == end) {
            error = kMidiTruncatedEvent;
            break;
        }

        std::uint8_t status = *p;
        if (status < 0x80) {
            if (running == 0) {
                error = kMidiNoRunningStatus;
                break;
            }
            status = running;
        } else {
            ++p;
        }

        if (status < 0xF0) {
            running = status;
            const std::size_t count = kDataBytes[(status >> 4) & 7];
            if (std::size_t(end - p) < count) {
                error = kMidiTruncatedEvent;
                break;
            }
            const std::uint8_t data1 = p[0];
            const std::uint8_t data2 = count == 2 ? p[1] : 0;
            if ((data1 | data2) & 0x80) {
                error = kMidiBadDataByte;
                break;
            }
            p += count;
            lastTime = time;
            r.time = time;
            r.status = status;
            r.channelNumber = std::uint8_t((status & 0x0F) + 1);
            r.data1 = data1;
            r.data2 = data2;
            if (r.onChannelEvent != nullptr && r.onChannelEvent(&r) != 0) return kMidiStopped;
            continue;
        }

        // Meta and sysex events cancel running status.
        running = 0;
        if (status != kMetaStatus && status != kSysExStatus && status != kSysExEscape) {
            error = kMidiBadStatus;
            break;
        }
        std::uint8_t type = 0;
        if (status == kMetaStatus) {
            if (p == end) {
                error = kMidiTruncatedEvent;
                break;
            }
            type = *p++;
        }
        std::uint32_t length;
        if ((error = ReadNumber(p, end, length)) != kMidiOk) break;
        if (std::size_t(end - p) < length) {
            error = kMidiTruncatedEvent;
            break;
        }
        const std::uint8_t* const data = p;
        p += length;
        lastTime = time;
        r.time = time;
        r.status = status;
        r.channelNumber = 0;
        r.metaType = type;
        r.metaData = data;
        r.metaLength = length;

        MidiCallback callback;
        if (status != kMetaStatus) {
            callback = r.onSysEx;
        } else if (type == kEndOfTrack) {
            return EndTrack(r, time, kMidiOk); // anything after it in the chunk is ignored
        } else {
            callback = MetaCallback(r, type, data, length);
        }
        if (callback != nullptr && callback(&r) != 0) return kMidiStopped;
    }

    // The chunk ended without an end-of-track event, or with damage.
    r.status = 0;
    r.metaType = 0;
    r.metaData = nullptr;
    r.metaLength = 0;
    return EndTrack(r, lastTime, error);
}

} // namespace qv::midifile::detail
