#pragma once
// Will the melody play on a target? Check lists every problem, note by note;
// FitTransposition finds the transposition that brings every pitch within
// the target's reach; RecordsThatFit says where a note budget cuts the tune.
//
// The melody is only read, and its notes must be current (RebuildNotes after
// the last change to the records). User-interface thread, or any thread that
// owns the melody.

#include "targets/Targets.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {
class MfcMidiFile;
}

namespace qv::targets {

enum class ProblemKind { Octave, PitchRange, Duration, Dotted, Sharp, Count, Tempo, Name, Length };

// "octave", "pitch-range", "duration", "dotted", "sharp", "count", "tempo",
// "name", "length".
std::string_view KindName(ProblemKind kind);

struct Problem {
    // The note, counted from 1 as the editor numbers the melody's notes (the
    // record index + 1, rests included); 0 for the whole tune.
    int note = 0;
    ProblemKind kind = ProblemKind::Duration;
    // One sentence, "note 17: C3 is below ESPHome's lowest octave 4".
    std::string text;
    // The limit is only reported by users: the tune may well play.
    bool warning = false;

    friend bool operator==(const Problem&, const Problem&) = default;
};

// The name an RTTTL text carries unless the user gives one.
constexpr std::string_view kDefaultTuneName = "ring";

// Every problem of the melody on the target, in note order (the whole
// tune's first). name is the RTTTL name a player's text would carry.
std::vector<Problem> Check(const MfcMidiFile& melody, const Target& target,
                           std::string_view name = kDefaultTuneName);

// Whether problems leave the tune playable: nothing but warnings.
bool Fits(std::span<const Problem> problems);

// The transposition in semitones that leaves no octave or pitch-range
// problem: 0 when there is none to mend; else whole octaves first, then
// single semitones, the smallest first, upwards before downwards at equal
// size. Empty when no transposition within the MIDI keys 0..127 does it.
std::optional<int> FitTransposition(const MfcMidiFile& melody, const Target& target);

// How many records (from the first) stay within the target's note budget and
// text length; empty when the whole melody does.
std::optional<int> RecordsThatFit(const MfcMidiFile& melody, const Target& target,
                                  std::string_view name = kDefaultTuneName);

} // namespace qv::targets
