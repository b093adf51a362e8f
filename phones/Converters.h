#pragma once
// One converter per phone model. Each reads the melody (notes, baseOctave,
// octaveLean, ticksPerQuarter) and replaces melody.keyTokens. They are called
// through convertForStyle, which picks one by the melody's phone style.

namespace qv {
class MfcMidiFile;
}

namespace qv::phones {

// Runs the converter of melody.phoneStyle; a style outside 0..19 is Nokia.
void convertForStyle(MfcMidiFile& melody);

void convertEricsson(MfcMidiFile& melody);
void convertNokia(MfcMidiFile& melody);

void convertMotorolaL2000i(MfcMidiFile& melody);
void convertMotorolaV8088(MfcMidiFile& melody);
void convertMotorolaT189(MfcMidiFile& melody);
void convertMotorolaV66(MfcMidiFile& melody);
void convertMotorolaT191(MfcMidiFile& melody);
void convertMotorolaV120t(MfcMidiFile& melody);

void convertSiemensS35i(MfcMidiFile& melody);
void convertSiemensC35i(MfcMidiFile& melody);
void convertSiemensS40(MfcMidiFile& melody);
void convertSiemensS45(MfcMidiFile& melody);

void convertSamsungSGH2488(MfcMidiFile& melody);
void convertSamsungN105(MfcMidiFile& melody);
void convertSamsungA400(MfcMidiFile& melody);
void convertAlcatelT300(MfcMidiFile& melody);
void convertAlcatelT501(MfcMidiFile& melody);

void convertSony(MfcMidiFile& melody);
void convertPanasonicGD92(MfcMidiFile& melody);
void convertSendo(MfcMidiFile& melody);

} // namespace qv::phones
