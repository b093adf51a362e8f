#pragma once
// The piano control's keys: three octaves, 21 white keys (index 0..20, left to
// right) and 15 black keys (index 0..14), and what each one sounds and reports.
// Standard C++ only.

#include "clavora/ClavoraIds.h"

namespace qv::clavora {

enum class KeyKind { kWhite, kBlack };

inline constexpr int kWhiteKeyCount = 21;
inline constexpr int kBlackKeyCount = 15;
inline constexpr int kWhitePerOctave = 7;
inline constexpr int kBlackPerOctave = 5;

// MIDI key of the lowest C (octave 7 of the pitch numbering).
inline constexpr int kLowestKey = 72;

// Semitone number within the octave, 1 = C .. 12 = B, of each white key
// (C D E F G A B) and each black key (C# D# F# G# A#).
inline constexpr int kWhiteSemitone[kWhitePerOctave] = {1, 3, 5, 6, 8, 10, 12};
inline constexpr int kBlackSemitone[kBlackPerOctave] = {2, 4, 7, 9, 11};

// The white key (within the octave) after which each black key lies: black
// key p sits over the gap between white keys kBlackAfterWhite[p] and the next.
inline constexpr int kBlackAfterWhite[kBlackPerOctave] = {0, 1, 3, 4, 5};

inline constexpr const char* kWhiteCaption[kWhitePerOctave] = {"C", "D", "E", "F", "G", "A", "B"};

constexpr int KeyCount(KeyKind kind) { return kind == KeyKind::kWhite ? kWhiteKeyCount : kBlackKeyCount; }

// MIDI key number the key sounds: 72 (lowest C) .. 107 (highest B). index
// must be below KeyCount(kind).
constexpr int SoundingKey(KeyKind kind, int index) {
    if (kind == KeyKind::kWhite)
        return kLowestKey + 12 * (index / kWhitePerOctave) + kWhiteSemitone[index % kWhitePerOctave] - 1;
    return kLowestKey + 12 * (index / kBlackPerOctave) + kBlackSemitone[index % kBlackPerOctave] - 1;
}

// The code reported to the host: a white key's index, or 50 + a black key's.
constexpr int KeyCode(KeyKind kind, int index) {
    return kind == KeyKind::kWhite ? index : kBlackKeyCodeBase + index;
}

static_assert(SoundingKey(KeyKind::kWhite, 0) == 72 && SoundingKey(KeyKind::kWhite, 20) == 107);
static_assert(SoundingKey(KeyKind::kBlack, 0) == 73 && SoundingKey(KeyKind::kBlack, 14) == 106);

} // namespace qv::clavora
