#pragma once
// Melodies whose instruction sheet has an exact number of cells, for the sheet
// view's and the printing tests.

#include "model/MelodyTestUtil.h"
#include "model/MfcMidiFile.h"
#include "phones/Converters.h"

#include <algorithm>
#include <string>

namespace qv::test {

// The non-empty key groups of the melody's last conversion: the sheet's cells.
inline int SheetCells(const MfcMidiFile& melody) {
    return int(std::count_if(melody.keyTokens.begin(), melody.keyTokens.end(),
                             [](const std::string& keys) { return !keys.empty(); }));
}

// Makes the melody a run of equal quarter notes for the Nokia whose sheet has
// exactly `cells` cells (0: no notes). False when no run gives that many.
inline bool MakeSheetMelody(MfcMidiFile& melody, int cells) {
    melody.Reset();
    melody.phoneStyle = 1;
    melody.keyTokens.clear();
    if (cells == 0) return true;
    const auto tryNotes = [&](int notes) {
        for (int i = 0; i < notes; ++i) melody.events[std::size_t(i)] = Record(72, 120);
        melody.lastIndex = notes - 1;
        melody.RebuildNotes();
        melody.LayoutNotation();
        phones::StoreKeyPresses(melody);
        return SheetCells(melody);
    };
    // The first note sets the note value as well: one cell more than notes.
    if (cells > 1 && tryNotes(cells - 1) == cells) return true;
    for (int notes = 1; notes <= cells; ++notes) {
        const int got = tryNotes(notes);
        if (got == cells) return true;
        if (got > cells) return false;
    }
    return false;
}

} // namespace qv::test
