#pragma once
// What a MIDI file holds, part by part: a part is the notes of one track on
// one channel. For each part the table gives the track's name, the
// instrument, the note count, the most notes sounding at once, the pitch
// range and the times of the first and last note, and it marks the part that
// most likely carries the melody.
//
// The melody suggestion, in full:
//   1. Drums (channel 10) are never suggested. With no other part there is no
//      suggestion.
//   2. Notes starting less than kChordTicks after the first note of a group
//      start together: such a group is one onset, a chord when it holds two
//      notes or more (the import keeps one note of it).
//   3. A part whose onsets are chords more than two times in three is an
//      accompaniment; it is suggested only when every other part is one too.
//   4. Of the rest, the part with the most onsets whose highest note is middle
//      C (key 60) or above wins; a tie goes to the part with more onsets, then
//      to the earlier part (by track, then channel).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::formats {

constexpr int kDrumChannel = 10;
// Notes this close (ticks) after the first note of an onset belong to it; the
// import takes notes as near-simultaneous by the same distance.
constexpr std::uint32_t kChordTicks = 5;
// Onsets whose highest key is at least this count for the upper register.
constexpr int kUpperRegisterKey = 60;
// What a table keeps of a file, however many it holds (real files hold a few
// hundred at most): parts beyond the first kMaxParts are not listed, program
// and tempo changes beyond these counts are not heeded.
constexpr std::size_t kMaxParts = 4096;
constexpr std::size_t kMaxProgramChanges = 20000;
constexpr std::size_t kMaxTempoChanges = 20000;

struct TrackPart {
    int track = 0;         // 1.. for the first, second, ... track chunk of the file
    int channel = 0;       // 1..16
    std::string name;      // the track's first name event, UTF-8, trimmed; "" when it has none
    int program = -1;      // 0..127 (see ReadTrackTable), or -1 when no program change reaches the part
    int notes = 0;         // note-ons of a velocity above 0; never 0 in a table
    int polyphony = 0;     // the most notes sounding at once at the end of a tick, at least 1
    int low = 0;           // lowest and highest key, 0..127
    int high = 0;
    std::uint32_t first = 0; // ticks from the start of the track to the first and last note-on
    std::uint32_t last = 0;
    int onsets = 0;        // see the suggestion rule above
    int chordOnsets = 0;
    int upperOnsets = 0;
    bool suggested = false;

    bool IsDrums() const { return channel == kDrumChannel; }
};

struct TrackTable {
    std::vector<TrackPart> parts; // by track, then by channel; only parts with notes
    int suggested = -1;           // index of the suggested part in parts, or -1
    int format = 0;               // the header's format
    int trackCount = 0;           // track chunks read
    std::uint16_t division = 0;   // the header's raw division (SMPTE when bit 15 is set)
    // Set-tempo events of the whole file, (tick, microseconds per quarter),
    // in time order; the tempo before the first is 500000.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> tempos;

    // The part of this track (1..) and channel (1..16), or nullptr.
    const TrackPart* Find(int track, int channel) const;
    // The part of this track with the most notes (of equal ones the lowest
    // channel's), or nullptr when the track has none.
    const TrackPart* MainPartOf(int track) const;
    // A tick as seconds from the start, through the tempo changes.
    double Seconds(std::uint32_t tick) const;
};

// Reads the table from a MIDI file's bytes. The program of a part is its
// track's last program change on its channel at or before its first note,
// else the track's first one on the channel; else (formats 0 and 1, where the
// channels are shared) the program change on the channel in any track that
// is in force at the part's first note. A damaged file gives the parts read
// before the damage; error, when given, receives the reader's error number.
TrackTable ReadTrackTable(std::string_view bytes, int* error = nullptr);

// The index of the part the rule above suggests, or -1.
int SuggestMelody(std::span<const TrackPart> parts);

// The General MIDI name of a program 0..127 ("Acoustic Grand Piano" .. "Gunshot").
std::string_view GeneralMidiName(int program);
// What a part sounds as: "Drums" on channel 10, else its program's General
// MIDI name (a part without a program plays program 0, as General MIDI sets).
std::string_view InstrumentOf(const TrackPart& part);

} // namespace qv::formats
