// Motorola: six composers in three key languages. The L2000i, V8088 and T189
// enter a note with one key and set its octave, sharp and length with others;
// the V66 and V120t type note names on the multi-tap letter keys; the T191
// picks a note by how often key 1 is pressed.

#include "phones/Conversion.h"
#include "phones/Converters.h"

#include <array>

namespace qv::phones {
namespace {

// Is the note value a quarter or longer (classes 0 and 1, whose length also
// depends on the count of quarters)?
bool IsLong(const ShownNote& n) { return n.cls == 0 || n.cls == 1; }

// --- L2000i --------------------------------------------------------------

// Keys of degrees 0 (rest) .. 7: the key, then "*n" for its n-th letter.
constexpr std::array<std::string_view, 8> kL2000iNotes = {"7", "2", "2*2", "2*3", "3", "3*2", "3*3", "4"};

std::string_view L2000iLength(const ShownNote& n) {
    if (IsLong(n)) return n.count == 4 ? "8" : (n.count == 2 || n.count == 3) ? "6" : "4*2";
    switch (LimitClass(n.cls, 6)) {
    case 2: return "2*4";
    case 3: return "3*4";
    default: return "1"; // sixteenths and shorter
    }
}

// --- V8088 ---------------------------------------------------------------

struct V8088Key {
    std::string_view key;
    bool accidental; // the note needs the accidental key " 9"
};
// Keys of degrees 0 (rest) .. 7 without a sharp.
constexpr std::array<V8088Key, 8> kV8088Notes = {{
    {"0", false}, {"6", false}, {"7", false}, {"1", true},
    {"2", false}, {"3", false}, {"4", true}, {"5", true},
}};

// Volume-key presses from one octave to another, at most two octaves apart.
std::string_view V8088Octave(int steps) {
    switch (steps) {
    case 1: return "+";
    case 2: return "++";
    case -1: return "--";
    case -2: return "----";
    default: return {};
    }
}

std::string_view V8088Length(const ShownNote& n) {
    switch (n.cls) {
    case 0: return (n.count == 4 || n.count == 2) ? "6" : "4";
    case 1: return n.count == 4 ? "6" : n.count == 2 ? "5" : "4";
    case 2: case 3: return "3";
    case 4: case 6: return "2";
    default: return "1"; // thirty-seconds
    }
}

// --- T189 ----------------------------------------------------------------

constexpr std::array<std::string_view, 8> kT189Notes = {"R", "C", "D", "E", "F", "G", "A", "B"};

// The octave mark against the base octave; the phone counts A and B into the
// octave above, so they need "+" one octave earlier than the other letters.
std::string_view T189Octave(int steps, int degree) {
    const bool upperLetter = degree == 6 || degree == 7;
    if (steps > 0) return "+";
    if (steps == 0) return upperLetter ? "+" : "";
    return upperLetter ? "" : "-";
}

std::string_view T189Length(const ShownNote& n) {
    switch (n.cls) {
    case 0: return n.count == 2 ? "7" : "5";
    case 1: return n.count == 4 ? "8" : n.count == 2 ? "6" : "4";
    case 2: return "2";
    case 3: return "3";
    default: return "1"; // sixteenths and shorter
    }
}

// --- V66 -----------------------------------------------------------------

struct MultiTap {
    char key;
    int presses;
};
// Letter key and presses of degrees 0 (rest, "H") .. 7: C D E F G A B.
constexpr std::array<MultiTap, 8> kV66Notes = {{
    {'4', 2}, {'2', 3}, {'3', 1}, {'3', 2}, {'3', 3}, {'4', 1}, {'2', 1}, {'2', 2},
}};

// 1 short, 2 eighth or a single quarter, 3 longer.
int V66LengthLevel(const ShownNote& n) {
    if (IsLong(n)) return n.count == 1 ? 2 : 3;
    if (n.cls == 2 || n.cls == 3) return 2;
    return 1;
}

// --- T191 ----------------------------------------------------------------

// Presses of key 1 in the base octave for degrees 1..7 ([0] unused).
constexpr std::array<int, 8> kT191Presses = {0, 7, 6, 5, 4, 3, 2, 1};

// Length digit 1 (shortest) .. 9 (whole).
int T191Length(const ShownNote& n) {
    switch (n.cls) {
    case 0: return n.count == 4 ? 9 : n.count == 2 ? 8 : 6;
    case 1: return n.count == 4 ? 9 : n.count == 2 ? 7 : 5;
    case 2: return 3;
    case 3: return 4;
    case 4: case 6: return 2;
    default: return 1; // thirty-seconds
    }
}

constexpr int kT191LongestRest = 5;
constexpr std::string_view kT191Separator = "--";

// --- V120t ---------------------------------------------------------------

constexpr std::array<std::string_view, 8> kV120tNotes = {"777", "222", "3", "33", "333", "4", "2", "22"};

std::string_view V120tOctave(int side) { return side > 0 ? "00666" : side == 0 ? "00555" : "0044"; }

std::string_view V120tLength(const ShownNote& n) {
    if (!IsLong(n)) return "3";
    return (n.count == 2 || n.count == 3) ? "1" : n.count == 4 ? "0" : "2";
}

} // namespace

// L2000i: a letter key enters the note ("7" a rest), "0" steps the octave up,
// "0*2" down and "0*3" sharpens; a length key follows and the right arrow
// (">") moves on to the next note. Octaves count from the base octave.
KeyPresses convertMotorolaL2000i(const MfcMidiFile& melody) {
    KeyPresses cells;

    ForEachShownNote(melody, [&](const ShownNote& n) {
        Append(cells, kL2000iNotes[std::size_t(n.degree)]);
        if (!n.isRest()) {
            Append(cells, n.sharp ? "0*3" : "");
            const int side = OctaveSide(melody, n.octave);
            Append(cells, side > 0 ? "0" : side == 0 ? "" : "0*2");
        }
        Append(cells, L2000iLength(n));
        Append(cells, ">");
    });
    return cells;
}

// V8088: a digit enters the note ("0" a rest); the volume keys change the
// octave from the previous note's ("+" up, "--" down); after "*" come the
// octave, the accidental " 9" and the length digit. The user starts in the
// middle octave; a sixteenth needing neither octave change nor accidental
// takes no "*" group.
KeyPresses convertMotorolaV8088(const MfcMidiFile& melody) {
    KeyPresses cells;
    int previousOctave = melody.baseOctave;

    ForEachShownNote(melody, [&](const ShownNote& n) {
        std::string_view octaveKeys;
        if (!n.isRest()) {
            const int octave = ClampedOctave(melody, n.octave);
            octaveKeys = V8088Octave(octave - previousOctave);
            previousOctave = octave;
        }
        // A sharp is written only on degree 6, which has its own key for it.
        const V8088Key key = (n.degree == 6 && n.sharp) ? V8088Key{"5", false} : kV8088Notes[std::size_t(n.degree)];
        const std::string_view accidental = key.accidental ? " 9" : "";
        const std::string_view length = V8088Length(n);

        Append(cells, key.key);
        if (length == "2" && accidental.empty() && octaveKeys.empty()) return;
        Append(cells, "*");
        Append(cells, octaveKeys);
        if (!n.isRest()) Append(cells, accidental);
        Append(cells, length);
    });
    return cells;
}

// T189: the letter of the note ("R" a rest), " #" to sharpen, "+" or "-" for
// the octave above or below the base octave, then a length digit. The phone's
// octaves run from A to G, so A and B of the base octave already take "+".
KeyPresses convertMotorolaT189(const MfcMidiFile& melody) {
    KeyPresses cells;

    ForEachShownNote(melody, [&](const ShownNote& n) {
        Append(cells, kT189Notes[std::size_t(n.degree)]);
        std::string_view octaveKeys;
        if (!n.isRest()) {
            Append(cells, n.sharp ? " #" : "");
            octaveKeys = T189Octave(ClampedOctave(melody, n.octave) - melody.baseOctave, n.degree);
        }
        Append(cells, octaveKeys);
        Append(cells, T189Length(n));
    });
    return cells;
}

// V66: one cell per note. "1" pressed 1..3 times selects the low, middle or
// high octave, the note name is typed on the multi-tap letter keys, "7"
// sharpens, and "0" pressed 1..3 times selects the length. Octave and length
// keys are pressed only when they change; the phone starts in the middle
// octave with the shortest length.
KeyPresses convertMotorolaV66(const MfcMidiFile& melody) {
    KeyPresses cells;
    int previousOctaveLevel = 2;
    int previousLengthLevel = 1;

    ForEachShownNote(melody, [&](const ShownNote& n) {
        // Rests take part in the octave level too.
        const int octaveLevel = 2 + OctaveSide(melody, n.octave);
        const int lengthLevel = V66LengthLevel(n);
        const MultiTap tap = kV66Notes[std::size_t(n.degree)];

        std::string keys;
        if (octaveLevel != previousOctaveLevel) {
            keys.append(std::size_t(octaveLevel), '1');
            previousOctaveLevel = octaveLevel;
        }
        keys.append(std::size_t(tap.presses), tap.key);
        if (n.sharp) keys += '7';
        if (lengthLevel != previousLengthLevel) {
            keys.append(std::size_t(lengthLevel), '0');
            previousLengthLevel = lengthLevel;
        }
        Append(cells, std::move(keys));
    });
    return cells;
}

// T191: the length digit, then "(n)": key 1 pressed n times walks the note
// list to the note; " #" sharpens; a rest is "0(length)". The middle menu
// button ("--") moves between notes, so it stands between notes but not
// after the last.
KeyPresses convertMotorolaT191(const MfcMidiFile& melody) {
    KeyPresses cells;
    bool separatorPending = false;

    ForEachShownNote(melody, [&](const ShownNote& n) {
        const int length = T191Length(n);
        if (n.isRest()) {
            Append(cells, "0(" + std::to_string(std::min(length, kT191LongestRest)) + ")");
        } else {
            const int steps = ClampedOctave(melody, n.octave) - melody.baseOctave;
            const int presses = kT191Presses[std::size_t(n.degree)] + (steps < 0 ? 7 : steps > 0 ? 12 : 0);
            Append(cells, std::to_string(length) + "(" + std::to_string(presses) + ")");
            Append(cells, n.sharp ? " #" : "");
        }
        Append(cells, kT191Separator);
        separatorPending = true;
    });
    if (separatorPending) cells.pop_back();
    return cells;
}

// V120t: "0" then a key pressed n times selects the octave ("00555" the middle
// one), "#" sharpens, the note name is typed on the multi-tap letter keys
// ("777" a rest), then a length digit.
KeyPresses convertMotorolaV120t(const MfcMidiFile& melody) {
    KeyPresses cells;

    ForEachShownNote(melody, [&](const ShownNote& n) {
        if (!n.isRest()) {
            Append(cells, V120tOctave(OctaveSide(melody, n.octave)));
            Append(cells, n.sharp ? "#" : "");
        }
        Append(cells, kV120tNotes[std::size_t(n.degree)]);
        Append(cells, V120tLength(n));
    });
    return cells;
}

} // namespace qv::phones
