#pragma once
// The steps every phone converter shares. A converter reads the melody and
// returns the key presses one phone's built-in composer needs, one string per
// instruction-sheet cell; it changes nothing in the melody. Empty strings are
// legal and are skipped by every reader; blanks inside strings belong to them.
//
// A converter starts its phone state afresh and walks the notes in order,
// skipping those too short to show (duration class -1) and the blank
// placeholder of an empty melody: neither writes anything nor changes the
// phone's state. A melody without notes gives no key presses.

#include "model/MfcMidiFile.h"
#include "phones/Converters.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace qv::phones {

// A note as the converters read it, with its note value already classified.
struct ShownNote {
    int degree = 0;   // 0 rest, 1..7
    int octave = 0;   // as stored ("raw")
    bool sharp = false;
    int cls = 1;      // the duration class: 0/1 quarter or longer, 2/3 eighth, 4/6 sixteenth, 8/9 thirty-second
    int count = 1;    // whole quarters, 1..4 (1 for classes 2..9)

    bool isRest() const { return degree == kRestDegree; }
    // Dotted classes are the ones divisible by 3: 0, 3, 6, 9.
    bool isDotted() const { return cls % 3 == 0; }
};

// Calls visit(const ShownNote&) for every note that has a note value.
template <typename Visit>
void ForEachShownNote(const MfcMidiFile& melody, Visit visit) {
    for (const Note& note : melody.notes) {
        if (note.degree == kBlankDegree) continue;
        const MfcMidiFile::NoteValue value = melody.ValueOf(note.duration);
        if (value.cls == -1) continue;
        visit(ShownNote{note.degree, note.octave, note.sharp == 1, value.cls, value.beats});
    }
}

// The note's octave within the three octaves around the base octave.
inline int ClampedOctave(const MfcMidiFile& melody, int octave) {
    return std::clamp(octave, melody.baseOctave - 1, melody.baseOctave + 1);
}

// Phones without the shortest values write them as the shortest they have:
// LimitClass(9, 6) is 6.
inline int LimitClass(int cls, int shortest) { return cls > shortest ? shortest : cls; }

// The degree as the digit key that enters it ("0" for a rest).
inline std::string Digit(int degree) { return std::string(1, char('0' + degree)); }

// Sign of the raw octave against the base octave: +1 above, 0 equal, -1 below.
inline int OctaveSide(const MfcMidiFile& melody, int octave) {
    return octave > melody.baseOctave ? 1 : octave < melody.baseOctave ? -1 : 0;
}

inline void Append(KeyPresses& cells, std::string_view keys) { cells.emplace_back(keys); }
inline void Append(KeyPresses& cells, const char* keys) { cells.emplace_back(keys); }
inline void Append(KeyPresses& cells, std::string&& keys) { cells.push_back(std::move(keys)); }

} // namespace qv::phones
