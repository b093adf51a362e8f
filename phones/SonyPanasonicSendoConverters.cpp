// Sony, Panasonica GD92/GD93 and Sendo: three phones whose note keys pick the
// octave (or the sharp) by being pressed again, each with its own length keys.

#include "phones/Conversion.h"
#include "phones/Converters.h"

#include <array>
#include <cmath>

namespace qv::phones {
namespace {

// Sony: the "*" key steps the length of the note just entered; "*(n)" is n
// presses. Quarter-or-longer values depend on the count of quarters.
std::string_view SonyLengthKeys(int cls, int count) {
    switch (cls) {
    case 0:
    case 1: return count == 4 ? "*(3)" : (count == 2 || count == 3) ? "*(2)" : "*";
    case 2:
    case 3: return "*(5)";
    default: return "*(4)"; // sixteenths (shorter values are written as sixteenths)
    }
}

// Sony rests come from the jog dial: "J" opens the rest menu, "0(n)" picks a
// rest length in it. Long rests are entered as two rests.
void AppendSonyRest(KeyPresses& cells, int cls) {
    switch (cls) {
    case 0:
    case 1:
        Append(cells, "J");
        Append(cells, "0(5)");
        Append(cells, "J");
        Append(cells, "0(5)");
        break;
    case 2:
    case 3:
        Append(cells, "J");
        Append(cells, "0(5)");
        break;
    default:
        Append(cells, "J");
        Append(cells, "0(4)");
        break;
    }
    Append(cells, "");
}

// GD92: each note key cycles through its note in the middle octave, its sharp,
// the octave below, its sharp there, the octave above and its sharp there, so
// the suffix is the number of presses. Keys 3 and 7 (E and B) have no sharp
// and cycle middle, below, above; a raised E or B is written as the plain one,
// except in the middle octave where it takes the second press.
std::string_view PanasonicPresses(int side, int degree, bool sharp) {
    const bool noSharpKey = degree == 3 || degree == 7;
    if (side > 0) return noSharpKey ? "(3)" : sharp ? "(6)" : "(5)";
    if (side < 0) return noSharpKey ? "(2)" : sharp ? "(4)" : "(3)";
    return sharp ? "(2)" : "";
}

// GD92: "#" lengthens and "*" shortens the note just entered.
std::string_view PanasonicLengthKeys(int cls, int count) {
    switch (cls) {
    case 0:
    case 1: return count == 4 ? "#(2)" : (count == 2 || count == 3) ? "#" : "";
    case 2:
    case 3: return "*";
    default: return "*(2)";
    }
}

// Sendo: note length as a fraction of a whole note; the dot is a separate key.
double SendoLength(int cls, int count) {
    switch (cls) {
    case 0:
    case 1: return count / 4.0;
    case 2:
    case 3: return 1.0 / 8;
    case 4:
    case 6: return 1.0 / 16;
    default: return 1.0 / 32;
    }
}

// Sendo: "9" moves a note one octave up, "999" one down (the key cycles over
// three octaves), "99" two either way.
std::string_view SendoOctaveKeys(int octave, int phoneOctave) {
    if (octave > phoneOctave + 1) return "99";
    if (octave > phoneOctave) return "9";
    if (octave < phoneOctave - 1) return "99 ";
    if (octave < phoneOctave) return "999";
    return {};
}

// Sendo: presses of "0" that step the length by 2^steps. "0" halves the length
// on a cycle of six lengths, so a longer value is reached by going round.
int SendoShortenPresses(double steps) {
    return steps > 0 ? 6 - int(std::trunc(steps + 0.5)) : -int(std::trunc(steps - 0.5));
}

} // namespace

// Sony: the digit enters a note in the middle octave; pressing it again moves
// it up an octave, a third time down one. "#" raises it, "*" presses set its
// length. Rests are picked from the jog dial ("J").
KeyPresses convertSony(const MfcMidiFile& melody) {
    KeyPresses cells;

    ForEachShownNote(melody, [&](const ShownNote& n) {
        const int cls = LimitClass(n.cls, 6);
        if (!n.isRest()) {
            const std::string digit = Digit(n.degree);
            const int side = OctaveSide(melody, n.octave);
            const int presses = side > 0 ? 2 : side < 0 ? 3 : 1;
            for (int i = 0; i < presses; ++i) Append(cells, digit);
        }
        if (n.sharp) Append(cells, "#");
        if (n.isRest())
            AppendSonyRest(cells, cls);
        else
            Append(cells, SonyLengthKeys(cls, n.count));
    });
    return cells;
}

// Panasonica GD92/GD93: a note key pressed n times ("1(2)") picks natural or
// sharp in one of three octaves; ">" moves the cursor on so the same key can
// start the next note; "#" lengthens and "*" shortens the note. Storing its
// key presses leaves the editor's glyphs alone (the phone table's clearsGlyphs).
KeyPresses convertPanasonicGD92(const MfcMidiFile& melody) {
    KeyPresses cells;
    int previousDegree = -1; // the key of the previous note or rest; none yet

    ForEachShownNote(melody, [&](const ShownNote& n) {
        if (n.degree == previousDegree) Append(cells, ">");
        std::string keys = Digit(n.degree);
        if (!n.isRest()) keys += PanasonicPresses(OctaveSide(melody, n.octave), n.degree, n.sharp);
        Append(cells, std::move(keys));
        Append(cells, PanasonicLengthKeys(LimitClass(n.cls, 6), n.count));
        previousDegree = n.degree;
    });
    return cells;
}

// Sendo: the digit enters a note ("8" a rest) in the length of the previous
// note (a rest's length keys count from a quarter); "*" dots it and each "0"
// halves it on a cycle of six lengths; "9" presses change its octave; "#"
// raises it.
KeyPresses convertSendo(const MfcMidiFile& melody) {
    KeyPresses cells;
    int phoneOctave = melody.baseOctave;
    int previousClass = 1;
    int previousCount = 1;
    double previousLength = 0.25; // of a whole note

    ForEachShownNote(melody, [&](const ShownNote& n) {
        std::string_view octaveKeys;
        if (!n.isRest()) {
            const int octave = ClampedOctave(melody, n.octave);
            octaveKeys = SendoOctaveKeys(octave, phoneOctave);
            phoneOctave = octave;
        }
        Append(cells, n.isRest() ? std::string("8") : Digit(n.degree));

        if (n.cls != previousClass || n.count != previousCount) {
            const double length = SendoLength(n.cls, n.count);
            double steps = 0;
            if (n.isRest()) {
                steps = std::log2(length * 4);
            } else {
                steps = std::log2(length / previousLength);
                previousLength = length;
            }
            if (n.isDotted()) Append(cells, "*");
            for (int k = SendoShortenPresses(steps); k > 0; --k) Append(cells, "0");
            if (!n.isRest()) {
                previousClass = n.cls;
                previousCount = n.count;
            }
        }

        if (!n.isRest()) {
            Append(cells, octaveKeys);
            Append(cells, n.sharp ? "#" : "");
        }
    });
    return cells;
}

} // namespace qv::phones
