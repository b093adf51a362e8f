#pragma once
// Reading the melody a subcommand works on: a melody document (.qvo), a MIDI
// file (.mid, .midi: imported as the editor's Import MIDI does) or RTTTL text
// (.rtttl, .rtx, .txt, or "-" for standard input: read as the import dialog
// does, on a fresh melody; what the reading assumed goes to standard error).

#include "formats/MidiImport.h"

#include <optional>
#include <string>

namespace qv {
class MfcMidiFile;
}

namespace qv::cli {

class Args;

struct MelodyInput {
    std::string path;
    std::optional<int> channel;  // MIDI only: read this channel (1..16) instead of the first usable one
    bool halfSpeed = false;      // MIDI only: the "x0.5" speed choice
    std::optional<int> index;    // RTTTL only: read this tune of the text (from 1) instead of the first
    std::optional<int> track;    // MIDI only: import this track (1..) alone, on channel (else its main channel)
    std::optional<formats::ChordRule> chord; // with track: which of near-simultaneous notes is kept
};

// Takes --channel N, --speed S, --track N, --chord RULE, --index N and the
// positional INPUT. Call it after the subcommand has taken its own options.
MelodyInput TakeMelodyInput(Args& args);

// Loads the input onto a fresh melody (as after New, with the given view
// width). Throws Failure naming the file and the problem.
void LoadMelodyInput(const MelodyInput& input, MfcMidiFile& melody, int viewWidth);
// The same on the program's one melody, which it returns.
MfcMidiFile& LoadTheMelody(const MelodyInput& input, int viewWidth);

// The MIDI file at path, read once. Throws Failure naming the file when it
// cannot be imported at all (cannot be read, too large, no MIDI file).
formats::MidiImport OpenMidiInput(const std::string& path);

// The file name's extension in lower case (".mid"), or "" for none.
std::string LowerExtension(const std::string& path);

// Writes bytes to path, replacing it atomically. Throws Failure.
void WriteOutputFile(const std::string& path, const std::string& bytes);

} // namespace qv::cli
