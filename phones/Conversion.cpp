/*
 * Readies a melody for conversion by clearing its stored key presses, and optionally its glyphs; a
 * melody without notes is refused.
 */
#include "phones/Conversion.h"

namespace qv::phones {

bool BeginConversion(MfcMidiFile& melody, bool clearGlyphs) {
    if (melody.notes.IsEmpty()) return false;
    melody.keyTokens.clear();
    if (clearGlyphs) melody.glyphs.RemoveAll();
    return true;
}

} // namespace qv::phones
