#pragma once
// Standard MIDI files built byte by byte in the tests, damage included: a
// track's bytes are given exactly as they stand in the chunk (no end-of-track
// event is added), so a test can leave it out or cut an event short.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qv::test {

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& out, std::initializer_list<int> bytes) {
    for (const int b : bytes) out.push_back(std::uint8_t(b));
}

inline void AppendU32(Bytes& out, std::uint32_t v) {
    Append(out, {int(v >> 24), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)});
}

// A variable-length number: 7 bits a byte, most significant first.
inline Bytes Vlq(std::uint32_t value) {
    Bytes groups{std::uint8_t(value & 0x7F)};
    while (value >>= 7) groups.insert(groups.begin(), std::uint8_t((value & 0x7F) | 0x80));
    return groups;
}

inline Bytes Chunk(const char (&id)[5], const Bytes& body) {
    Bytes out(id, id + 4);
    AppendU32(out, std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes Header(int format, int tracks, int division) {
    return Chunk("MThd", Bytes{0, std::uint8_t(format), std::uint8_t(tracks >> 8), std::uint8_t(tracks),
                               std::uint8_t(division >> 8), std::uint8_t(division)});
}

inline Bytes Track(const Bytes& events) {
    return Chunk("MTrk", events);
}

// The end-of-track event with a delta of 0.
inline const Bytes kEndOfTrack{0x00, 0xFF, 0x2F, 0x00};

inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Smf(int format, int division, std::initializer_list<Bytes> tracks) {
    Bytes out = Header(format, int(tracks.size()), division);
    for (const Bytes& t : tracks) {
        const Bytes chunk = Track(t);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

} // namespace qv::test
