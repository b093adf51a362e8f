// Siemens: four composers that enter a note with its digit and change octave,
// accidental and length with extra keys. What those keys do depends on what the
// phone already has set, so each converter follows the phone's state from note
// to note.

#include "phones/Conversion.h"
#include "phones/Converters.h"

#include <cmath>
#include <string>
#include <string_view>

namespace qv::phones {
namespace {

// Is the note value a quarter or longer (classes 0 and 1, whose length also
// depends on the count of quarters)?
bool IsLong(const ShownNote& n) { return n.cls == 0 || n.cls == 1; }

// --- S35i and S45 ---------------------------------------------------------

// The S35i and S45 share one editor; only the keys differ. The side keys step
// the octave, one key toggles the accidental, and two keys step the length up
// or down a scale of half steps (the dotted value lies between two plain ones).
struct HalfStepKeys {
    std::string_view octaveUpOne;
    std::string_view octaveUpTwo;
    std::string_view octaveDownOne;
    std::string_view octaveDownTwo;
    std::string_view accidentalOn;
    std::string_view accidentalOff;
    std::string_view lengthen; // one half step longer
    std::string_view shorten;  // one half step shorter
    std::string_view rest;
};

constexpr HalfStepKeys kS35iKeys = {"+", "++", "--", "---- ", "9", "#", "8", "0", "*"};
constexpr HalfStepKeys kS45Keys = {"+", "++", "-", "- - ", "+", "--", "8", "0", "*"};

// Length of a note value in whole notes as the phone counts it (the dot is a
// separate half step, so a dotted value has its plain value's length).
double HalfStepLength(const ShownNote& n) {
    switch (n.cls) {
    case 0: case 1: return n.count / 4.0;
    case 2: case 3: return 0.125;
    case 4: case 6: return 0.0625;
    default: return 0.03125; // thirty-seconds
    }
}

// Doublings from a quarter to a rest's length: log2 of its length in quarters.
double RestDoublings(const ShownNote& n) {
    switch (n.cls) {
    case 0: case 1: return std::log2(double(n.count));
    case 2: case 3: return -1.0;
    case 4: case 6: return -2.0;
    default: return -3.0; // thirty-seconds
    }
}

KeyPresses ConvertHalfStep(const MfcMidiFile& melody, const HalfStepKeys& keys) {
    KeyPresses cells;

    enum class Accidental { NoneYet, Clear, Set };
    int phoneOctave = melody.baseOctave - 1;
    Accidental accidental = Accidental::NoneYet;
    int previousClass = 1;
    int previousCount = 1;
    double previousLength = 0.25; // of a whole note

    ForEachShownNote(melody, [&](const ShownNote& n) {
        std::string noteKeys = n.isRest() ? std::string(keys.rest) : Digit(n.degree);

        std::string_view octaveKeys;
        if (!n.isRest()) {
            const int octave = ClampedOctave(melody, n.octave);
            if (octave > phoneOctave + 1) octaveKeys = keys.octaveUpTwo;
            else if (octave > phoneOctave) octaveKeys = keys.octaveUpOne;
            else if (octave < phoneOctave - 1) octaveKeys = keys.octaveDownTwo;
            else if (octave < phoneOctave) octaveKeys = keys.octaveDownOne;
            phoneOctave = octave;
        }

        // E and B have no sharp of their own on this phone: they never carry an
        // accidental key, though the phone's accidental state still follows them.
        std::string_view accidentalKeys;
        if (n.sharp && accidental != Accidental::Set) accidentalKeys = keys.accidentalOn;
        else if (!n.sharp && accidental == Accidental::Set) accidentalKeys = keys.accidentalOff;
        if (n.degree == 3 || n.degree == 7) accidentalKeys = {};
        accidental = n.sharp ? Accidental::Set : Accidental::Clear;

        Append(cells, std::move(noteKeys));

        if (n.cls != previousClass || n.count != previousCount) {
            // r: doublings (log2) from the phone's length to this one; each is
            // two half steps, a change between plain and dotted one more or less.
            // Rests are measured against a quarter and leave the length alone.
            double r;
            if (n.isRest()) {
                r = RestDoublings(n);
            } else {
                const double length = HalfStepLength(n);
                r = std::log2(length / previousLength);
                previousLength = length;
            }
            const bool dotted = n.isDotted();
            const bool previousDotted = previousClass % 3 == 0;
            const int dotChange = dotted == previousDotted ? 0 : dotted ? 1 : -1;
            int presses;
            std::string_view step;
            if (r > 0) {
                presses = dotChange + 2 * int(std::trunc(r + 0.5));
                step = keys.lengthen;
            } else {
                presses = -dotChange - 2 * int(std::trunc(r - 0.5));
                step = keys.shorten;
            }
            for (int i = 0; i < presses; ++i) Append(cells, step);
            if (!n.isRest()) {
                previousClass = n.cls;
                previousCount = n.count;
            }
        }

        if (!n.isRest()) {
            Append(cells, octaveKeys);
            Append(cells, accidentalKeys);
        }
    });
    return cells;
}

// --- C35i -----------------------------------------------------------------

// Presses of "*" from the phone's octave to the note's; the key cycles over
// four octaves, so one down is three up and two down is two up.
std::string_view C35iOctave(int steps) {
    switch (std::clamp(steps, -2, 3)) {
    case 1: return "*";
    case 2: case -2: return "*2";
    case 3: case -1: return "*3";
    default: return {};
    }
}

std::string_view C35iLength(const ShownNote& n) {
    if (IsLong(n)) return n.count == 4 ? ">1" : (n.count == 2 || n.count == 3) ? ">1/2" : ">1/4";
    if (n.cls == 2 || n.cls == 3) return ">1/8";
    return ">1/16"; // sixteenths and thirty-seconds
}

// --- S40 ------------------------------------------------------------------

std::string_view S40Octave(int octave, int phoneOctave) {
    if (octave > phoneOctave + 1) return "(+)(+)";
    if (octave > phoneOctave) return "(+)";
    if (octave == phoneOctave) return {};
    if (octave < phoneOctave - 1) return "(--)(--) ";
    return "(--)";
}

std::string_view S40Length(const ShownNote& n) {
    if (IsLong(n)) return n.count == 4 ? "9999" : (n.count == 2 || n.count == 3) ? "999" : "99";
    if (n.cls == 2 || n.cls == 3) return "9";
    return {}; // sixteenths and thirty-seconds: the phone's shortest value
}

} // namespace

// S35i / SL45: digit enters a note, "*" a rest; "+"/"--" step the octave,
// "9"/"#" set/clear the accidental, "8"/"0" lengthen/shorten by half steps.
KeyPresses convertSiemensS35i(const MfcMidiFile& melody) { return ConvertHalfStep(melody, kS35iKeys); }

// S45 / ME45: as the S35i, with "+"/"-" for the octave and "+"/"--" for the
// accidental.
KeyPresses convertSiemensS45(const MfcMidiFile& melody) { return ConvertHalfStep(melody, kS45Keys); }

// C35i / M35i: "*" steps the octave up, cyclically over four octaves; the
// digit ("0" a rest) is followed by its length picked from a list (">1/4");
// " #" toggles the sharp the phone keeps from the previous note.
KeyPresses convertSiemensC35i(const MfcMidiFile& melody) {
    KeyPresses cells;
    int phoneOctave = melody.baseOctave - 1; // raw, not clamped
    bool phoneSharp = false;

    ForEachShownNote(melody, [&](const ShownNote& n) {
        std::string noteKeys = Digit(n.degree);
        noteKeys += C35iLength(n);
        if (n.isRest()) {
            Append(cells, std::move(noteKeys));
            return;
        }
        const std::string_view octaveKeys = C35iOctave(n.octave - phoneOctave);
        const std::string_view sharpKeys = n.sharp != phoneSharp ? " #" : "";
        phoneOctave = n.octave;
        phoneSharp = n.sharp;
        Append(cells, octaveKeys);
        Append(cells, std::move(noteKeys));
        Append(cells, sharpKeys);
    });
    return cells;
}

// S40: digit enters a note, "#" a rest; "(+)"/"(--)" step the octave over
// three octaves; each "9" lengthens by one step from the sixteenth; "+" raises.
KeyPresses convertSiemensS40(const MfcMidiFile& melody) {
    KeyPresses cells;
    int phoneOctave = melody.baseOctave;

    ForEachShownNote(melody, [&](const ShownNote& n) {
        if (n.isRest()) {
            Append(cells, "#");
        } else {
            const int octave = ClampedOctave(melody, n.octave);
            Append(cells, Digit(n.degree));
            Append(cells, S40Octave(octave, phoneOctave));
            phoneOctave = octave;
        }
        Append(cells, S40Length(n));
        if (!n.isRest()) Append(cells, n.sharp ? "+" : "");
    });
    return cells;
}

} // namespace qv::phones
