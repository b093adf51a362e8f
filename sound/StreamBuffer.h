#pragma once
// The stream buffer playback hands to the MIDI stream: one block of 120000
// bytes holding, from its start,
//   bytes 0..19   the master-volume system-exclusive message (F0 7F 7F 04 01 7F 7F F7),
//   bytes 20..31  a tempo event of 500000 microseconds per quarter,
//   bytes 32..43  a program change on channel 1 for the voice,
//   bytes 44..    the melody's records 0..lastIndex word for word (six words
//                 each), the first event of every record flagged for a position callback;
// at most kMaxStreamRecords records (later ones are not played). Voices that
// strike equal notes apart (Buzzer, Phone) move kRestrikeGapMicroseconds of
// a note's end to the start of an equal note right after it, so the two are
// heard as two; every other voice's records go in untouched.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qv {
class MfcMidiFile;
}

namespace qv::sound {

constexpr std::size_t kStreamBufferBytes = 120000;
constexpr std::size_t kStreamHeaderBytes = 44;
constexpr int kMaxStreamRecords = 4998;

// The voice combo's choices and the programs they play (0-based, as sent).
struct VoiceProgram {
    int voice;
    std::string_view name;
    int program;
    bool restrike; // equal notes in a row are struck apart (see above)
};
inline constexpr VoiceProgram kVoicePrograms[] = {
    {0, "Ring", 24, false},
    {1, "Piano", 0, false},
    {2, "Guitar", 16, false},
    {3, "String", 40, false},
    {4, "Buzzer", 80, true}, // square lead: a piezo buzzer or an old phone's speaker
    {5, "Phone", 81, true},  // sawtooth lead: bright and thin, as keypad composers sounded
};
// The silence between two equal notes of a restriking voice, at the melody's
// tempo when playback starts: at most a quarter of the first note's length.
constexpr std::uint32_t kRestrikeGapMicroseconds = 40000;
// Any other voice plays this program.
constexpr int kFallbackProgram = 16;

int ProgramForVoice(int voice);
// The voice named (case does not matter: "ring", "Piano", ...) or given as its
// number "0".."5"; nullopt for anything else.
std::optional<int> ParseVoice(std::string_view text);

struct StreamBuffer {
    std::vector<std::uint8_t> bytes; // kStreamBufferBytes, zero past `length`
    std::size_t length = 0;          // the part to queue: 44 + 24 * records
    int records = 0;
};

// Builds the buffer for the melody's records and its voice.
StreamBuffer BuildStreamBuffer(const MfcMidiFile& melody);

// The stream tempo property playback sets for a melody tempo (µs per quarter,
// a float): its integer part, or 0 when that is no tempo at all (not above 0,
// or beyond 32 bits), which the stream refuses.
std::uint32_t StreamTempo(float tempo);

} // namespace qv::sound
