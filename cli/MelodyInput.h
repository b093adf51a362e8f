#pragma once
// Reading the melody a subcommand works on.

#include <string>

namespace qv {
class MfcMidiFile;
}

namespace qv::cli {

// Loads the melody named by input onto a fresh melody (as after New, with the
// given view width), the way the editor's Open does. Throws Failure naming the
// file and the problem; the melody is then as after New.
void LoadMelodyInput(const std::string& input, MfcMidiFile& melody, int viewWidth);

// Writes bytes to path, replacing it atomically. Throws Failure.
void WriteOutputFile(const std::string& path, const std::string& bytes);

} // namespace qv::cli
