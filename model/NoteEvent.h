#pragma once
// The event record: one note or rest of the melody, stored as two consecutive
// MIDI stream short events (delta, stream id, message). It is at once the form
// the stream player copies and the form the document file stores.

#include <cstdint>

namespace qv {

struct NoteEvent {
    std::uint32_t onDelta = 0;    // ticks before the note-on; always 0
    std::uint32_t onStreamId = 0; // always 0
    std::uint32_t noteOn = 0;     // key * 256 + 0x7F0090 (status, key, velocity 127, short-event type 0)
    std::uint32_t duration = 0;   // ticks from note-on to note-off
    std::uint32_t offStreamId = 0;
    std::uint32_t noteOff = 0;    // key * 256 + 0x90 (a note-on of velocity 0); 0 marks a rest

    static constexpr int kWords = 6;

    // A record whose note-off word is 0 is a rest, whatever its note-on word.
    bool isRest() const { return noteOff == 0; }
    // The key byte of the note-off message (the second byte of the word).
    int key() const { return int((noteOff >> 8) & 0xFF); }

    std::uint32_t word(int i) const;
    void setWord(int i, std::uint32_t value);

    friend bool operator==(const NoteEvent&, const NoteEvent&) = default;
};
static_assert(sizeof(NoteEvent) == 24, "a record is six 32-bit words");

constexpr std::uint32_t kNoteOnBits = 0x7F0090;
constexpr std::uint32_t kNoteOffBits = 0x90;
// The note-on word of a freshly inserted rest.
constexpr std::uint32_t kInsertedRestOn = 0x7F0000;

constexpr std::uint32_t NoteOnWord(int key) { return std::uint32_t(key) * 256 + kNoteOnBits; }
constexpr std::uint32_t NoteOffWord(int key) { return std::uint32_t(key) * 256 + kNoteOffBits; }

inline std::uint32_t NoteEvent::word(int i) const {
    const std::uint32_t all[kWords] = {onDelta, onStreamId, noteOn, duration, offStreamId, noteOff};
    return all[i];
}

inline void NoteEvent::setWord(int i, std::uint32_t value) {
    std::uint32_t* all[kWords] = {&onDelta, &onStreamId, &noteOn, &duration, &offStreamId, &noteOff};
    *all[i] = value;
}

} // namespace qv
