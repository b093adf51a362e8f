// Samsung and Alcatel: phones whose composers pick a note's length (and, on
// the Samsungs, its octave) by pressing one key a counted number of times,
// written as the key followed by the count: "8(2)" is key 8 pressed twice.
// None of them remembers anything from note to note; octave keys are counted
// from the melody's base octave.

#include "phones/Conversion.h"
#include "phones/Converters.h"

#include <array>

namespace qv::phones {
namespace {

// The note values these phones tell apart, one row of every table below.
enum ValueRow : std::size_t {
    kQuarter,          // class 1, count 1
    kHalf,             // class 1, count 2 or 3
    kWhole,            // class 1, count 4
    kDottedQuarter,    // class 0, count 1
    kDottedHalf,       // class 0, count 2 or 3
    kDottedWhole,      // class 0, count 4
    kEighth,           // class 2
    kDottedEighth,     // class 3
    kSixteenth,        // class 4
    kDottedSixteenth,  // class 6
    kThirtySecond,     // class 8
    kDottedThirtySecond, // class 9
    kValueRows
};

ValueRow RowOf(const ShownNote& n) {
    const std::size_t counted = n.count == 1 ? 0 : n.count == 4 ? 2 : 1;
    switch (n.cls) {
    case 1: return ValueRow(kQuarter + counted);
    case 0: return ValueRow(kDottedQuarter + counted);
    case 2: return kEighth;
    case 3: return kDottedEighth;
    case 4: return kSixteenth;
    case 6: return kDottedSixteenth;
    case 8: return kThirtySecond;
    default: return kDottedThirtySecond;
    }
}

// One entry of a note: its keys and, where the value needs one, a length
// key between them. A group without a length key has no cell for it at all.
struct Group {
    std::string_view length;
    bool hasLength = true;
};
constexpr Group kBare{{}, false};

// The groups a note value is entered as; size 0 means the phone cannot
// enter it and the note is left out.
struct Groups {
    std::size_t size;
    std::array<Group, 4> groups;
};
using GroupTable = std::array<Groups, kValueRows>;

// --- Samsung SGH-2488 ---------------------------------------------------

constexpr GroupTable kSgh2488Groups = {{
    {1, {kBare}},
    {1, {Group{"*(4)"}}},
    {4, {Group{"*(4)"}, Group{"*(4)"}, Group{"*(4)"}, Group{"*(4)"}}},
    {1, {Group{"*(1)"}}},
    {1, {Group{"*(4)"}}},
    {2, {Group{"*(4)"}, Group{"*(4)"}}},
    {1, {Group{"*(3)"}}},
    {2, {Group{"*(3)"}, Group{"*(2)"}}},
    {1, {Group{"*(2)"}}},
    {1, {Group{"*(2)"}}},
    {0, {}},
    {0, {}},
}};

// Octave key by the note's side of the base octave (below, equal, above) and
// whether its degree is one of the phone's low keys C, D, E (or a rest).
constexpr std::array<std::array<std::string_view, 2>, 3> kSgh2488Octave = {{
    {"8(2)", ""},     // below: other degrees, low degrees
    {"", "8(1)"},     // base octave
    {"8(1)", "8(2)"}, // above
}};

// --- Samsung N105 and A400 ----------------------------------------------

// The two models differ only in their keys: N105 lengthens with "*", A400
// with "<", and a rest on the A400 is ">" followed by the count of its
// length key, all in one cell.
struct CountedLengthPhone {
    std::string_view sharp;
    bool restInOneCell;
    std::array<std::string_view, kValueRows> length;
};

constexpr CountedLengthPhone kN105 = {
    " #", false,
    {"", "*", "*(2)", "", "*", "*(2)", "*(4)", "*(4)", "*(3)", "*(3)", "*(3)", "*(3)"}};
constexpr CountedLengthPhone kA400 = {
    " +", true,
    {"", "<(3)", "<(3)", "", "<(3)", "<(3)", "<(1)", "<(1)", "<(2)", "<(2)", "<(2)", "<(2)"}};

// Octave keys by the note's side of the base octave: below, equal, above.
constexpr std::array<std::string_view, 3> kCountedLengthOctave = {"88", "", "8"};

KeyPresses ConvertCountedLength(const MfcMidiFile& melody, const CountedLengthPhone& phone) {
    KeyPresses cells;
    ForEachShownNote(melody, [&](const ShownNote& shown) {
        ShownNote n = shown;
        n.cls = LimitClass(n.cls, 6);
        const std::string_view length = phone.length[RowOf(n)];
        if (n.isRest()) {
            if (phone.restInOneCell) {
                std::string keys(">");
                if (!length.empty()) keys += length.substr(1);
                Append(cells, std::move(keys));
            } else {
                Append(cells, Digit(n.degree));
                Append(cells, length);
            }
            return;
        }
        Append(cells, Digit(n.degree));
        Append(cells, n.sharp ? phone.sharp : "");
        Append(cells, kCountedLengthOctave[std::size_t(OctaveSide(melody, n.octave) + 1)]);
        Append(cells, length);
    });
    return cells;
}

// --- Alcatel T300 and T501 ----------------------------------------------

constexpr GroupTable kT300Groups = {{
    {1, {kBare}},
    {1, {Group{"8(1)"}}},
    {2, {Group{"8(1)"}, Group{"8(1)"}}},
    {2, {kBare, Group{"8(2)"}}},
    {2, {Group{"8(1)"}, kBare}},
    {2, {Group{"8(1)"}, Group{"8(1)"}}},
    {1, {Group{"8(2)"}}},
    {1, {Group{"8(2)"}}},
    {0, {}},
    {0, {}},
    {0, {}},
    {0, {}},
}};

// A dotted value is entered as its undotted value; halves, dotted or not,
// take one "*" group and wholes two.
constexpr GroupTable kT501Groups = {{
    {1, {kBare}},
    {1, {Group{"*"}}},
    {2, {Group{"*"}, Group{"*"}}},
    {1, {kBare}},
    {1, {Group{"*"}}},
    {2, {Group{"*"}, Group{"*"}}},
    {1, {Group{"*(3)"}}},
    {1, {Group{"*(3)"}}},
    {1, {Group{"*(2)"}}},
    {1, {Group{"*(2)"}}},
    {0, {}},
    {0, {}},
}};

// Every group is digit, octave mark, length key (if any), sharp; rests too.
// The mark raises the note out of the phone's lower octave: with the melody
// leaning down the base octave is the upper one, leaning up it is the lower.
KeyPresses ConvertAlcatel(const MfcMidiFile& melody, std::string_view raiseMark, const GroupTable& table) {
    KeyPresses cells;
    ForEachShownNote(melody, [&](const ShownNote& n) {
        const bool raised = (melody.octaveLean == -1 && n.octave >= melody.baseOctave) ||
                            (melody.octaveLean == 1 && n.octave > melody.baseOctave);
        const std::string_view mark = raised ? raiseMark : "";
        const std::string_view sharp = n.sharp ? " #" : "";
        const Groups& groups = table[RowOf(n)];
        for (std::size_t i = 0; i < groups.size; ++i) {
            Append(cells, Digit(n.degree));
            Append(cells, mark);
            if (groups.groups[i].hasLength) Append(cells, groups.groups[i].length);
            Append(cells, sharp);
        }
    });
    return cells;
}

} // namespace

// SGH-2488: the digit enters the note; key 8 pressed once or twice picks its
// octave, the count depending on the side of the base octave and on whether
// the note is C, D or E; "*" pressed a counted number of times sets the
// length; "#" raises it. Some values are entered as several groups.
KeyPresses convertSamsungSGH2488(const MfcMidiFile& melody) {
    KeyPresses cells;
    ForEachShownNote(melody, [&](const ShownNote& n) {
        const Groups& groups = kSgh2488Groups[RowOf(n)];
        const bool low = n.degree < 4;
        const std::string_view octave = kSgh2488Octave[std::size_t(OctaveSide(melody, n.octave) + 1)][low ? 1 : 0];
        for (std::size_t i = 0; i < groups.size; ++i) {
            Append(cells, Digit(n.degree));
            if (!n.isRest()) Append(cells, octave);
            if (groups.groups[i].hasLength) Append(cells, groups.groups[i].length);
            if (n.sharp) Append(cells, "#");
        }
    });
    return cells;
}

// N105/400, A200/288: the digit enters the note, " #" raises it, "8" moves it
// an octave up and "88" down, "*" pressed a counted number of times sets its
// length. Thirty-seconds are entered as sixteenths.
KeyPresses convertSamsungN105(const MfcMidiFile& melody) { return ConvertCountedLength(melody, kN105); }

// A400/408, A300/308: as the N105, with " +" raising the note, "<" counted
// for the length and ">" counted for a rest.
KeyPresses convertSamsungA400(const MfcMidiFile& melody) { return ConvertCountedLength(melody, kA400); }

// T300/311/511: the digit enters the note, " * " puts it in the upper octave,
// key 8 pressed once or twice sets a longer length, " #" raises it. Long
// values are entered as two groups; the shortest value is an eighth, so
// shorter notes are left out.
KeyPresses convertAlcatelT300(const MfcMidiFile& melody) { return ConvertAlcatel(melody, " * ", kT300Groups); }

// T501/T700: the digit enters the note, " + " puts it in the upper octave,
// "*" pressed a counted number of times sets its length, " #" raises it. The
// shortest value is a sixteenth: thirty-seconds are left out.
KeyPresses convertAlcatelT501(const MfcMidiFile& melody) { return ConvertAlcatel(melody, " + ", kT501Groups); }

} // namespace qv::phones
