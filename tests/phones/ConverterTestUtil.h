#pragma once
// Running a phone converter on a melody written note by note.

#include "model/MfcMidiFile.h"
#include "phones/PhoneStyles.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

// Note values in ticks at 120 ticks per quarter.
constexpr int kWhole = 480, kHalf = 240, kQuarter = 120, kEighth = 60, kSixteenth = 30, kThirtySecond = 15;
constexpr int kDottedHalf = 360, kDottedQuarter = 180, kDottedEighth = 90, kDottedSixteenth = 45,
              kDottedThirtySecond = 23;
constexpr int kTooShort = 7; // below a thirty-second: not shown

// One note: degree 0 is a rest, 8 the blank placeholder.
struct N {
    int degree;
    int octave;
    int ticks;
    int sharp = 0;
};

struct MelodySetup {
    int baseOctave = 5;
    int octaveLean = 1;
    int ticksPerQuarter = 120;
};

inline std::unique_ptr<MfcMidiFile> MelodyOf(const std::vector<N>& notes, MelodySetup setup = {}) {
    auto m = std::make_unique<MfcMidiFile>();
    m->viewWidth = 800;
    m->notes.RemoveAll();
    for (const N& n : notes) m->notes.AddTail(Note{n.ticks, n.degree, n.octave, n.sharp});
    m->baseOctave = setup.baseOctave;
    m->octaveLean = setup.octaveLean;
    m->ticksPerQuarter = setup.ticksPerQuarter;
    return m;
}

// The key presses the converter returns for these notes.
inline std::vector<std::string> Convert(phones::Converter convert, const std::vector<N>& notes,
                                        MelodySetup setup = {}) {
    return convert(*MelodyOf(notes, setup));
}

// Stores the converter's key presses in the melody as the sheet does: the
// melody takes the phone style whose converter it is, then
// phones::StoreKeyPresses (keyTokens, and the glyphs as the table says).
inline void Store(phones::Converter convert, MfcMidiFile& m) {
    for (const phones::PhoneStyle& style : phones::AllPhoneStyles())
        if (style.convert == convert) m.phoneStyle = style.index;
    phones::StoreKeyPresses(m);
}

using Tokens = std::vector<std::string>;

// One row of a converter's table of cases.
struct ConversionCase {
    const char* what;
    std::vector<N> notes;
    Tokens expected;
    MelodySetup setup = {};
};

inline void CheckConversions(phones::Converter convert, std::initializer_list<ConversionCase> cases) {
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Convert(convert, c.notes, c.setup), c.expected);
    }
}

} // namespace qv::test
