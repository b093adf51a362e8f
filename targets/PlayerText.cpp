/*
 * Turns a melody into the text a given RTTTL player reads. PlayerName drops every ':' and cuts the
 * name to the player's longest name. PlayerText passes the player's dot placement and
 * header-octave range to the RTTTL builder. WriteForPlayer runs Check first and writes text only
 * when no problem stops the player, so the problems come back either way. FlipperMusicFile splits
 * the header of such a text into Flipper Music Format lines.
 */
#include "targets/PlayerText.h"

#include "formats/Rtttl.h"

#include <algorithm>

namespace qv::targets {

std::string PlayerName(std::string_view name, const Target& player) {
    std::string written(name);
    written.erase(std::remove(written.begin(), written.end(), ':'), written.end());
    const int longest = player.player.longestName;
    // With ESPHome's longestName of 15, a 20-character name keeps its first 15 characters;
    // kUnknown leaves any length.
    if (longest != kUnknown && written.size() > std::size_t(longest)) written.resize(std::size_t(longest));
    return written;
}

std::string PlayerText(const MfcMidiFile& melody, const Target& player, std::string_view name) {
    const PlayerSpelling& wanted = player.player.spelling;
    formats::RtttlSpelling spelling;
    spelling.dotBeforeOctave = wanted.dotBeforeOctave;
    spelling.lowestHeaderOctave = wanted.lowestHeaderOctave;
    spelling.highestHeaderOctave = wanted.highestHeaderOctave;
    return formats::BuildRtttlText(melody, PlayerName(name, player), spelling).text;
}

bool StopsPlayer(const Problem& problem) {
    switch (problem.kind) {
    case ProblemKind::Octave:
    case ProblemKind::PitchRange:
    case ProblemKind::Tempo:
    case ProblemKind::Count:
    // A limit only users report comes as a warning and does not stop the player.
    case ProblemKind::Length: return !problem.warning;
    default: return false;
    }
}

PlayerFile WriteForPlayer(const MfcMidiFile& melody, const Target& player, std::string_view name) {
    PlayerFile file;
    file.problems = Check(melody, player, name);
    // One stopping problem leaves file.text empty.
    if (std::none_of(file.problems.begin(), file.problems.end(), StopsPlayer))
        file.text = PlayerText(melody, player, name);
    return file;
}

std::string FlipperMusicFile(std::string_view playerText) {
    // The text is ours: name, ":d=D,o=O,b=B:", then the notes.
    const auto header = playerText.find(':');
    const auto notes = playerText.find(':', header + 1);
    // For "ring:d=4,o=5,b=63:c5" this is "d=4,o=5,b=63".
    const std::string_view values = playerText.substr(header + 1, notes - header - 1);
    const auto value = [values](char letter) {
        const auto at = values.find(std::string{letter, '='});
        const auto end = values.find(',', at);
        // The value runs from after "x=" to the next comma. value('b') on "d=4,o=5,b=63" finds no
        // comma, so npos takes the rest, "63".
        return std::string(values.substr(at + 2, end == std::string_view::npos ? end : end - at - 2));
    };
    std::string file = "Filetype: Flipper Music Format\nVersion: 0\n";
    file += "BPM: " + value('b') + "\n";
    file += "Duration: " + value('d') + "\n";
    file += "Octave: " + value('o') + "\n";
    file += "Notes: ";
    file += playerText.substr(notes + 1);
    file += "\n";
    return file;
}

} // namespace qv::targets
