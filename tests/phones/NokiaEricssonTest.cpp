// The Nokia and Ericsson key languages, and the steps every converter shares.

#include "ConverterTestUtil.h"
#include "phones/Converters.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace test;
using phones::convertEricsson;
using phones::convertNokia;

// Each note becomes four tokens: its digit, with a plus when dotted, then its length keys, its
// octave keys and its sharp. A rest becomes two tokens, its zero and its length keys. Octave keys
// step round octaves 4 to 6 from a start in 4, so 6 to 4 is one press and 5 to 4 is two, and
// octaves are clamped to that range first. The trailing {5, 1, 480} of the first case runs it at
// 480 ticks a quarter.
TEST(Nokia, WritesNotesLengthsOctavesAndSharps) {
    CheckConversions(convertNokia, {
        {"the worked example at 480 ticks a quarter",
         {{5, 5, 480}, {5, 5, 240, 1}, {0, 0, 480}, {6, 6, 960}},
         {"5", "", "*", "", "5", "8", "", " #", " 0", "9", "6", "9*2", "*", ""},
         {5, 1, 480}},
        {"a first quarter in the phone's own octave needs no octave and no length key",
         {{3, 4, kQuarter}}, {"3", "", "", ""}},
        {"two octaves down steps once across the wrap",
         {{1, 6, kQuarter}, {1, 4, kQuarter}}, {"1", "", "*2", "", "1", "", "*", ""}},
        {"octaves beyond the three are clamped", {{1, 9, kQuarter}, {1, 1, kQuarter}},
         {"1", "", "*2", "", "1", "", "*", ""}},
        {"one octave down is two presses", {{1, 5, kQuarter}, {1, 4, kQuarter}},
         {"1", "", "*", "", "1", "", "*2", ""}},
        {"a whole note then a thirty-second", {{1, 4, kWhole}, {2, 4, kThirtySecond}},
         {"1", "9*2", "", "", "2", "8*5", "", ""}},
        {"dotted values carry a plus", {{1, 4, kDottedQuarter}, {2, 4, kDottedEighth}, {3, 4, kDottedSixteenth}},
         {"1+", "", "", "", "2+", "8", "", "", "3+", "8", "", ""}},
        {"a dotted half is a half", {{1, 4, kDottedHalf}}, {"1", "9", "", ""}},
        {"short rests have no blank and keep the phone's length",
         {{1, 4, kQuarter}, {0, 0, kEighth}, {0, 0, kSixteenth}, {2, 4, kQuarter}},
         {"1", "", "", "", "0", "8", "0", "8*2", "2", "", "", ""}},
    });
}

// Each press is three tokens: the digit, with a plus when held, then the sharp, then a mark set
// only on the upper of the two octaves in play. In these cases a quarter is two held presses, a
// dotted quarter three, a dotted half six and eight quarters eight. Sixteenths and thirty-seconds
// are one short press, and rests are written as " **" presses.
TEST(Ericsson, WritesHeldPressesForLongNotes) {
    CheckConversions(convertEricsson, {
        {"the worked example",
         {{2, 6, kQuarter}, {1, 5, kEighth, 1}, {0, 5, kSixteenth}},
         {" 2+", "", " 0 ", " 2+", "", " 0 ", " 1 +", " #", "", " *", "", ""}},
        {"a dotted half is six held presses", {{3, 5, kDottedHalf}},
         {" 3+", "", "", " 3+", "", "", " 3+", "", "", " 3+", "", "", " 3+", "", "", " 3+", "", ""}},
        {"eight quarters are eight held presses", {{4, 5, 8 * kQuarter}},
         {" 4+", "", "", " 4+", "", "", " 4+", "", "", " 4+", "", "",
          " 4+", "", "", " 4+", "", "", " 4+", "", "", " 4+", "", ""}},
        {"a dotted quarter is three", {{5, 5, kDottedQuarter, 1}},
         {" 5+", " #", "", " 5+", " #", "", " 5+", " #", ""}},
        {"a thirty-second is written like a sixteenth", {{6, 5, kThirtySecond}, {6, 5, kDottedThirtySecond}},
         {" 6", "", "", " 6", "", ""}},
        {"a dotted eighth: a held press, then a short one", {{7, 5, kDottedEighth}, {0, 0, kDottedEighth}},
         {" 7+", "", "", "7", "", "", " **", "", "", " * ", "", ""}},
        {"rests", {{0, 0, kQuarter}, {0, 0, kEighth}},
         {" **", "", "", " **", "", "", " **", "", ""}},
        {"leaning down, the base octave is the upper one", {{1, 5, kSixteenth}, {1, 4, kSixteenth}},
         {" 1", "", " 0 ", " 1", "", ""}, {5, -1, 120}},
        {"leaning up, it is not", {{1, 5, kSixteenth}, {1, 6, kSixteenth}},
         {" 1", "", "", " 1", "", " 0 "}},
    });
}

// What every converter shares: no notes, notes too short to show, the blank
// placeholder, and styles out of range.
TEST(Converters, ShareTheirFirstSteps) {
    for (const phones::PhoneStyle& style : phones::AllPhoneStyles()) {
        SCOPED_TRACE(style.name);

        auto empty = MelodyOf({});
        empty->keyTokens = {"old"};
        Store(style.convert, *empty);
        EXPECT_EQ(empty->keyTokens, Tokens{"old"}) << "no notes: the old sequence stays";

        // Degree 8 is the blank placeholder and kTooShort notes have no value to show, so nothing
        // is written, yet a melody that has notes still replaces "old".
        auto hidden = MelodyOf({{1, 5, kTooShort}, {8, 7, kQuarter}, {3, 5, kTooShort, 1}});
        hidden->keyTokens = {"old"};
        Store(style.convert, *hidden);
        EXPECT_EQ(hidden->keyTokens, Tokens{}) << "notes without a value and the placeholder write nothing";

        // Nothing skipped changes the phone's state either.
        const auto plain = Convert(style.convert, {{1, 5, kQuarter}, {2, 6, kEighth, 1}, {0, 0, kQuarter}});
        // The skipped notes carry octaves, a sharp and lengths unlike their neighbours, so equal
        // output shows that none of them moved the phone's state.
        const auto withSkipped = Convert(style.convert, {{1, 5, kQuarter}, {8, 7, kWhole}, {5, 4, kTooShort, 1},
                                                          {2, 6, kEighth, 1}, {0, 0, kQuarter}});
        EXPECT_EQ(withSkipped, plain);
        // Guards against both outputs being empty, which would make them equal for the wrong
        // reason.
        EXPECT_FALSE(plain.empty());
    }
}

TEST(Converters, ASixteenthOfAQuarterVanishesEverywhere) {
    for (const phones::PhoneStyle& style : phones::AllPhoneStyles()) {
        SCOPED_TRACE(style.name);
        // 30 ticks at 480 a quarter is a sixteenth of a quarter, which is too short for any style
        // to show.
        EXPECT_EQ(Convert(style.convert, {{1, 5, 30}}, {5, 1, 480}), Tokens{});
    }
}

TEST(Converters, AStyleOutsideTheTableIsNokia) {
    const Tokens nokia = Convert(convertNokia, {{1, 5, kQuarter}, {3, 6, kEighth, 1}});
    // 1 is the Nokia index, 20 and 25 lie past the 20-entry table, and -1 lies below it. Dispatch
    // through both KeyPressesFor and StoreKeyPresses must give Nokia's presses for each of them.
    for (const int style : {1, 20, 25, -1}) {
        auto m = MelodyOf({{1, 5, kQuarter}, {3, 6, kEighth, 1}});
        m->phoneStyle = style;
        EXPECT_EQ(phones::KeyPressesFor(*m), nokia) << style;
        phones::StoreKeyPresses(*m);
        EXPECT_EQ(m->keyTokens, nokia) << style;
    }
}

TEST(Converters, MostEmptyTheGlyphListButThreeKeepIt) {
    for (const phones::PhoneStyle& style : phones::AllPhoneStyles()) {
        SCOPED_TRACE(style.name);
        auto m = MelodyOf({{1, 5, kQuarter}});
        // The melody is laid out first, so an empty list afterwards means the converter cleared
        // it.
        m->LayoutNotation();
        ASSERT_FALSE(m->glyphs.IsEmpty());
        Store(style.convert, *m);
        // Indices 2, 7 and 19 keep the laid-out glyphs; every other style empties them.
        const bool keeps = style.index == 2 || style.index == 7 || style.index == 19;
        EXPECT_EQ(m->glyphs.IsEmpty(), !keeps);
    }
}

} // namespace
} // namespace qv
