#pragma once
// Writing the melody as a standard MIDI file: format 0, one track, a tempo
// event, program 16 on channel 1, then one note-on/note-off pair per note.
// Rests write no events; their time goes into the next note's delta, and rests
// after the last note are dropped.

#include <iosfwd>
#include <string>
#include <vector>

namespace qv {
class MfcMidiFile;
}

namespace qv::formats {

// What WriteMidiFile had to change to fit the file format; empty when nothing.
// Each entry is one sentence for the user.
using MidiWriteNotes = std::vector<std::string>;

// The file's bytes for the melody's records 0..lastIndex.
std::string MidiFileBytes(const MfcMidiFile& melody, MidiWriteNotes* notes = nullptr);

// Writes the file, replacing path atomically. Returns an empty string, or
// what went wrong naming the file (the old file then stays as it was).
std::string WriteMidiFile(const MfcMidiFile& melody, const std::string& path, MidiWriteNotes* notes = nullptr);

} // namespace qv::formats
