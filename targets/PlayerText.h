#pragma once
// The RTTTL text each player reads as written: the standard form (lowercase
// letters, header d, o, b in this order), with the dot where the player
// looks for it, a default octave the player accepts and a name it keeps.
// Flipper Zero also takes the tune as a Flipper Music Format file.

#include "targets/Check.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv {
class MfcMidiFile;
}

namespace qv::targets {

// The name as the player's text carries it: without ':' (which ends a name)
// and cut to the player's longest name.
std::string PlayerName(std::string_view name, const Target& player);

// The melody as the player's text, whatever problems it has.
std::string PlayerText(const MfcMidiFile& melody, const Target& player, std::string_view name);

struct PlayerFile {
    std::string text;              // empty when the player cannot play the tune
    std::vector<Problem> problems; // every problem Check finds, warnings and name changes included
};

// Whether the problem keeps the player from playing the tune at all: a pitch
// out of its reach, a tempo it misreads, more notes or text than it holds.
// Other problems it plays through (a note value RTTTL lacks, a dot played
// short), and the name the text mends.
bool StopsPlayer(const Problem& problem);

// The player's text, or (text empty) nothing when a problem stops the player.
PlayerFile WriteForPlayer(const MfcMidiFile& melody, const Target& player, std::string_view name);

// A Flipper Zero player text as a Flipper Music Format file: "Filetype:
// Flipper Music Format", "Version: 0", then BPM, Duration, Octave and the
// Notes, one line each, each line ended by "\n".
std::string FlipperMusicFile(std::string_view playerText);

} // namespace qv::targets
