#pragma once
// One converter per phone model. Each reads the melody (notes, baseOctave,
// octaveLean, ticksPerQuarter) and returns its key presses, one string per
// instruction-sheet cell; none changes the melody. KeyPressesFor picks one by
// the melody's phone style; StoreKeyPresses is the one place that writes the
// result into the melody.

#include <string>
#include <vector>

namespace qv {
class MfcMidiFile;
}

namespace qv::phones {

// Key groups in sheet order. Empty strings are legal and take no cell; blanks
// inside a string belong to it.
using KeyPresses = std::vector<std::string>;

// The key presses the melody stands for now: its phone style's converter run
// on its notes (a style outside 0..19 is Nokia). A melody without notes has
// nothing to convert and gives the key presses stored last (melody.keyTokens).
KeyPresses KeyPressesFor(const MfcMidiFile& melody);

// Stores KeyPressesFor in melody.keyTokens and, for the phone styles whose
// table row says so, empties melody.glyphs (the editor's next layout rebuilds
// them). A melody without notes keeps both as they are.
void StoreKeyPresses(MfcMidiFile& melody);

KeyPresses convertEricsson(const MfcMidiFile& melody);
KeyPresses convertNokia(const MfcMidiFile& melody);

KeyPresses convertMotorolaL2000i(const MfcMidiFile& melody);
KeyPresses convertMotorolaV8088(const MfcMidiFile& melody);
KeyPresses convertMotorolaT189(const MfcMidiFile& melody);
KeyPresses convertMotorolaV66(const MfcMidiFile& melody);
KeyPresses convertMotorolaT191(const MfcMidiFile& melody);
KeyPresses convertMotorolaV120t(const MfcMidiFile& melody);

KeyPresses convertSiemensS35i(const MfcMidiFile& melody);
KeyPresses convertSiemensC35i(const MfcMidiFile& melody);
KeyPresses convertSiemensS40(const MfcMidiFile& melody);
KeyPresses convertSiemensS45(const MfcMidiFile& melody);

KeyPresses convertSamsungSGH2488(const MfcMidiFile& melody);
KeyPresses convertSamsungN105(const MfcMidiFile& melody);
KeyPresses convertSamsungA400(const MfcMidiFile& melody);
KeyPresses convertAlcatelT300(const MfcMidiFile& melody);
KeyPresses convertAlcatelT501(const MfcMidiFile& melody);

KeyPresses convertSony(const MfcMidiFile& melody);
KeyPresses convertPanasonicGD92(const MfcMidiFile& melody);
KeyPresses convertSendo(const MfcMidiFile& melody);

} // namespace qv::phones
