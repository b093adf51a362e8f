#pragma once
// Small standard MIDI files for the editor's tests, built in memory.

#include <QByteArray>

#include <initializer_list>

namespace qv::test {

inline void PutBigEndian(QByteArray& out, quint32 value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out.append(char((value >> shift) & 0xFF));
}

// A track of `count` quarter notes (120 ticks) on channel (1..16), keys
// rising by two from firstKey (starting again from it past key 127). Delta
// times stay below 128: one byte each.
inline QByteArray Track(int channel, int firstKey, int count) {
    QByteArray events;
    const char status = char(channel - 1);
    for (int k = 0; k < count; ++k) {
        const char key = char(firstKey + (2 * k) % (128 - firstKey)); // rising, and always a key
        events.append(QByteArray::fromRawData("\x00", 1)).append(char(0x90 | status)).append(key).append(char(100));
        events.append(char(120)).append(char(0x80 | status)).append(key).append(char(64));
    }
    events.append(QByteArray("\x00\xFF\x2F\x00", 4));
    QByteArray track("MTrk");
    PutBigEndian(track, quint32(events.size()), 4);
    return track + events;
}

struct TrackSpec {
    int channel;
    int firstKey;
    int notes; // two events each
};

// A format-1 file at 120 ticks per quarter with one track per entry of the list.
inline QByteArray MidiFile(std::initializer_list<TrackSpec> tracks) {
    QByteArray file("MThd");
    PutBigEndian(file, 6, 4);
    PutBigEndian(file, 1, 2);
    PutBigEndian(file, quint32(tracks.size()), 2);
    PutBigEndian(file, 120, 2);
    for (const TrackSpec& t : tracks) file += Track(t.channel, t.firstKey, t.notes);
    return file;
}

// Channel 2: 12 notes from key 60 (24 events, the first usable channel);
// channel 3: 15 notes from key 72; channel 5: 5 notes, too few to be offered.
inline QByteArray ThreeChannelFile() { return MidiFile({{2, 60, 12}, {3, 72, 15}, {5, 48, 5}}); }

} // namespace qv::test
