// From event records to numbered notation: the key, the scale table, and the
// degree, octave and sharp of every record.

#include "model/MfcMidiFile.h"

#include <algorithm>
#include <string_view>

namespace qv {
namespace {

// Major keys by key index; a key name is searched for these in this order.
constexpr std::array<std::string_view, 12> kMajorKeyNames = {
    "CMajor", "C#Major", "DMajor", "EbMajor", "EMajor", "FMajor",
    "F#Major", "GMajor", "AbMajor", "AMajor", "BbMajor", "BMajor",
};

// Semitone steps of the major scale from its tonic, for degrees 1..7.
constexpr std::array<int, 7> kMajorSteps = {0, 2, 4, 5, 7, 9, 11};

constexpr int kOctaveSlots = 11; // octaves 0..10 are counted

// Degree and sharp of semitone s (1 = C .. 12 = B) in the scale table t.
// Tried degree by degree, so the lowest degree that can spell s wins.
Note SpellSemitone(int s, const std::array<std::int32_t, 8>& t) {
    for (int j = 0; j <= 7; ++j) {
        const bool inner = j >= 1 && j <= 6;
        if (s == t[j]) return Note{0, j, 0, 0};
        if (inner && t[j] < s && s < t[j + 1]) return Note{0, j, 0, 1};
        // A semitone between a degree near the top of the octave and the next
        // degree after the wrap to C.
        if (inner && t[j] >= 11 && t[j] < s && s < t[j + 1] + 12) return Note{0, j, 0, 1};
        // C written as the raised B degree; never as a raised fourth.
        if (s == 1 && t[j] == 12 && j != 3) return Note{0, j, 0, 1};
    }
    // Every semitone is spelled in every major key; this is not reached.
    return Note{0, 1, 0, 0};
}

} // namespace

int MfcMidiFile::BuildScaleTable() {
    std::string name = keyName;
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    int keyIndex = 12;
    for (std::size_t i = 0; i < kMajorKeyNames.size(); ++i) {
        if (name.find(kMajorKeyNames[i]) != std::string::npos) {
            keyIndex = int(i);
            break;
        }
    }
    scaleTable[0] = 0;
    for (int d = 1; d <= 7; ++d) scaleTable[std::size_t(d)] = (keyIndex + kMajorSteps[std::size_t(d - 1)]) % 12 + 1;
    return keyIndex;
}

void MfcMidiFile::RebuildNotes() {
    notes.RemoveAll();
    const int tonic = BuildScaleTable() % 12;
    std::array<int, kOctaveSlots> histogram{};

    for (int r = 0; r <= lastIndex; ++r) {
        const NoteEvent& record = events[std::size_t(r)];
        const auto duration = std::int32_t(record.duration);
        if (record.isRest()) {
            notes.AddTail(Note{duration, kRestDegree, 0, 0});
            continue;
        }
        const int key = int(record.noteOff >> 8);
        // Octaves are counted from the key's tonic, not from C. Keys below the
        // tonic of the lowest octave truncate towards zero into octave 1, so
        // they still show an octave dot below.
        const int octave = (key - tonic) / 12 + 1;
        Note note = SpellSemitone(key % 12 + 1, scaleTable);
        note.duration = duration;
        note.octave = octave;
        notes.AddTail(note);
        if (octave >= 0 && octave < kOctaveSlots) ++histogram[std::size_t(octave)];
    }

    const auto used = std::count_if(histogram.begin(), histogram.end(), [](int n) { return n != 0; });
    if (used == 3) {
        // Three octaves: the middle one is the base, whoever wrote the melody.
        int seen = 0;
        for (int o = 0; o < kOctaveSlots; ++o) {
            if (histogram[std::size_t(o)] != 0 && ++seen == 2) baseOctave = o;
        }
        octaveLean = 1;
        return;
    }

    // The most used octave among 0..9, the lowest of equals.
    int most = 0;
    for (int o = 1; o <= 9; ++o)
        if (histogram[std::size_t(o)] > histogram[std::size_t(most)]) most = o;
    baseOctave = most;
    const int below = most > 0 ? histogram[std::size_t(most - 1)] : 0;
    octaveLean = below <= histogram[std::size_t(most + 1)] ? 1 : -1;

    // A melody typed in keeps the default base octave.
    if (!fromDocument && !fromMidi) baseOctave = kDefaultBaseOctave;
}

} // namespace qv
