#pragma once
// Small standard MIDI files built in the tests, byte by byte.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace qv::test {

inline void PutVlq(std::string& out, std::uint32_t value) {
    std::string groups(1, char(value & 0x7F));
    while (value >>= 7) groups.insert(groups.begin(), char((value & 0x7F) | 0x80));
    out += groups;
}

inline void PutU32(std::string& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(char((v >> s) & 0xFF));
}

// One event: its delta in ticks and its bytes (status included).
struct Ev {
    std::uint32_t delta;
    std::vector<int> bytes;
};

// A track-name meta event at delta 0.
inline Ev TrackName(const std::string& name) {
    std::vector<int> bytes = {0xFF, 0x03, int(name.size())};
    for (const char c : name) bytes.push_back(static_cast<unsigned char>(c));
    return {0, bytes};
}

// A track chunk holding the events, closed by an end-of-track event.
inline std::string Track(const std::vector<Ev>& events) {
    std::string body;
    for (const Ev& e : events) {
        PutVlq(body, e.delta);
        for (const int b : e.bytes) body.push_back(char(b));
    }
    body += std::string("\x00\xFF\x2F\x00", 4);
    std::string chunk = "MTrk";
    PutU32(chunk, std::uint32_t(body.size()));
    return chunk + body;
}

inline std::string MidiFile(int format, int division, const std::vector<std::string>& tracks) {
    std::string file = "MThd";
    PutU32(file, 6);
    file += {char(0), char(format), char(tracks.size() >> 8), char(tracks.size() & 0xFF), char(division >> 8),
             char(division & 0xFF)};
    for (const std::string& t : tracks) file += t;
    return file;
}

// count notes of `ticks` each on channel (1..16), keys rising from firstKey,
// as note-on/note-off pairs.
inline std::vector<Ev> Notes(int channel, int count, int ticks, int firstKey = 60) {
    std::vector<Ev> events;
    for (int i = 0; i < count; ++i) {
        const int key = firstKey + i % 12;
        events.push_back({0, {0x90 + channel - 1, key, 100}});
        events.push_back({std::uint32_t(ticks), {0x80 + channel - 1, key, 0}});
    }
    return events;
}

inline std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

} // namespace qv::test
