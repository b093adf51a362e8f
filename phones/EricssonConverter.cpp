// Ericsson: no length keys. A short press of a digit is a short note and a
// held press ("+") an eighth, so longer notes are runs of held presses; "*"
// is a rest. Two octaves: notes of the upper one carry an extra "0" press.

#include "phones/Conversion.h"
#include "phones/Converters.h"

namespace qv::phones {

KeyPresses convertEricsson(const MfcMidiFile& melody) {
    KeyPresses cells;

    ForEachShownNote(melody, [&](const ShownNote& n) {
        // Which octave counts as the upper one follows where most notes lie.
        const bool upper = (melody.octaveLean == -1 && n.octave >= melody.baseOctave) ||
                           (melody.octaveLean == 1 && n.octave > melody.baseOctave);
        const std::string_view sharp = n.sharp ? " #" : "";
        const std::string_view mark = upper ? " 0 " : "";
        const std::string digit = Digit(n.degree);
        const auto press = [&](std::string_view keys) {
            Append(cells, keys);
            Append(cells, sharp);
            Append(cells, mark);
        };

        switch (LimitClass(n.cls, 4)) {
        case 1:
        case 0: {
            // One held press per eighth: two a quarter, one more for the dot.
            const int presses = 2 * n.count + (n.cls == 0 ? 1 : 0);
            const std::string held = n.isRest() ? " **" : " " + digit + "+";
            for (int i = 0; i < presses; ++i) press(held);
            break;
        }
        case 2:
            press(n.isRest() ? std::string(" **") : " " + digit + " +");
            break;
        case 3:
            press(n.isRest() ? std::string(" **") : " " + digit + "+");
            press(n.isRest() ? std::string(" * ") : digit);
            break;
        default: // sixteenths and shorter
            press(n.isRest() ? std::string(" *") : " " + digit);
            break;
        }
    });
    return cells;
}

} // namespace qv::phones
