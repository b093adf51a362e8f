#pragma once
// Moving a melody up or down, and working copies for trying changes out.

namespace qv {
class MfcMidiFile;
}

namespace qv::targets {

// Moves every note of the melody (rests stay rests) by semitones, then
// rebuilds its notes and notation: one whole edit, for the caller to make one
// undo step of. Returns false and changes nothing when a key would leave the
// MIDI keys 0..127.
bool Transpose(MfcMidiFile& melody, int semitones);

// Makes `to` the first `records` records of `from` (every record when
// records is negative), its notes moved by semitones, with its time base,
// tempo, key and origin, and rebuilds its notes; its notation is not laid
// out. For trials on a copy: `from` is only read, and the caller sees to it
// that the keys stay within 0..127.
void CopyMelody(const MfcMidiFile& from, MfcMidiFile& to, int records = -1, int semitones = 0);

} // namespace qv::targets
