// Nokia: the digit enters a note ("0" a rest); "8" halves and "9" doubles the
// length of the note just entered, counted from the length the phone last
// used; "*" steps its octave up, cyclically over three octaves; "#" raises
// it; a "+" after the digit makes it dotted.

#include "phones/Conversion.h"
#include "phones/Converters.h"

#include <array>
#include <cmath>

namespace qv::phones {
namespace {

// Length in thirty-seconds of a quarter-or-longer value.
int LongCode(int count) { return count == 4 ? 32 : (count == 2 || count == 3) ? 16 : 8; }

// Thirty-seconds by duration class 0..9 (classes 0 and 1 depend on the count).
constexpr std::array<int, 10> kShortCode = {0, 0, 4, 4, 2, 0, 2, 0, 1, 1};

struct LengthChange {
    float ratio;
    std::string_view keys;
};
// previous length / this length -> the keys that get there from the previous.
constexpr std::array<LengthChange, 10> kLengthChanges = {{
    {2.0f, "8"}, {4.0f, "8*2"}, {8.0f, "8*3"}, {16.0f, "8*4"}, {32.0f, "8*5"},
    {0.5f, "9"}, {0.25f, "9*2"}, {0.125f, "9*3"}, {0.0625f, "9*4"}, {0.03125f, "9*5"},
}};
constexpr float kRatioTolerance = 0.001f;

std::string_view LengthChangeKeys(int previousCode, int code) {
    const float ratio = float(previousCode) / float(code);
    for (const LengthChange& change : kLengthChanges)
        if (std::fabs(ratio - change.ratio) < kRatioTolerance) return change.keys;
    return {};
}

// Steps of the octave key from the phone's octave to the note's: +1 and -2 are
// one press, +2 and -1 two (the key cycles over three octaves).
std::string_view OctaveKeys(int steps) {
    switch (steps) {
    case 1: case -2: return "*";
    case 2: case -1: return "*2";
    default: return {};
    }
}

} // namespace

KeyPresses convertNokia(const MfcMidiFile& melody) {
    KeyPresses cells;
    int phoneOctave = melody.baseOctave - 1;
    int previousCode = 8;

    ForEachShownNote(melody, [&](const ShownNote& n) {
        const int octave = ClampedOctave(melody, n.octave);
        const std::string_view octaveKeys = OctaveKeys(std::clamp(octave - phoneOctave, -2, 2));
        const bool longValue = n.cls == 0 || n.cls == 1;
        const int code = longValue ? LongCode(n.count) : kShortCode[std::size_t(n.cls)];

        if (n.isRest()) {
            // Long rests are written with a leading blank, short ones without.
            Append(cells, longValue ? " 0" : "0");
            Append(cells, LengthChangeKeys(previousCode, code));
            return;
        }
        std::string noteKeys = Digit(n.degree);
        if (n.isDotted()) noteKeys += '+';
        Append(cells, std::move(noteKeys));
        Append(cells, LengthChangeKeys(previousCode, code));
        Append(cells, octaveKeys);
        Append(cells, n.sharp ? " #" : "");
        phoneOctave = octave;
        previousCode = code;
    });
    return cells;
}

} // namespace qv::phones
