// Key presses for the Sony, Panasonica GD92/GD93 and Sendo composers.

#include "ConverterTestUtil.h"

#include "phones/Converters.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

using test::Convert;
using test::kDottedEighth;
using test::kDottedHalf;
using test::kDottedQuarter;
using test::kDottedSixteenth;
using test::kDottedThirtySecond;
using test::kEighth;
using test::kHalf;
using test::kQuarter;
using test::kSixteenth;
using test::kThirtySecond;
using test::kTooShort;
using test::kWhole;
using test::MelodyOf;
using test::Store;
using test::N;
using test::Tokens;

// These three lengths fall between the standard values and are run through each style's length
// table; 720 is six quarters.
constexpr int kQuarterAndHalf = 300; // 2.5 quarters: class 0, count 2
constexpr int kFourAndAHalf = 540;   // 4.5 quarters: class 0, count 4
constexpr int kSixQuarters = 720;    // class 1, count capped at 4

// ---------------------------------------------------------------- shared steps

TEST(SonyPanasonicSendoConverters, GlyphsAreEmptiedExceptByPanasonica) {
    // Records whether each converter leaves the glyph list as it found it; only the Panasonica one
    // does.
    struct Case {
        const char* name;
        phones::Converter convert;
        bool keepsGlyphs;
    };
    const Case cases[] = {
        {"Sony", phones::convertSony, false},
        {"Panasonica", phones::convertPanasonicGD92, true},
        {"Sendo", phones::convertSendo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = MelodyOf({N{1, 5, kQuarter}});
        // A glyph is added so that clearing shows as a count of zero.
        m->glyphs.AddTail(AdvNote('1', 10, 20, 0));
        // The count is taken before the call, so the check does not depend on how many glyphs
        // MelodyOf starts with.
        const int before = m->glyphs.GetCount();
        Store(c.convert, *m);
        EXPECT_EQ(m->glyphs.GetCount(), c.keepsGlyphs ? before : 0);
        // Keeping the glyphs does not stop the Panasonica converter from writing its tokens.
        EXPECT_FALSE(m->keyTokens.empty());
    }
}

TEST(SonyPanasonicSendoConverters, AnEmptyMelodyLeavesThePreviousSequence) {
    for (const phones::Converter convert : {phones::convertSony, phones::convertPanasonicGD92, phones::convertSendo}) {
        auto m = MelodyOf({});
        // The old sequence has two tokens, one of them empty, so any rebuild shows up, even one
        // that yields the same first token.
        m->keyTokens = {"old", ""};
        Store(convert, *m);
        EXPECT_EQ(m->keyTokens, (Tokens{"old", ""}));
    }
}

// ------------------------------------------------------------------------ Sony

TEST(SonyConverter, WritesAShortMelody) {
    // Sony writes the note digit once for octave 5, twice above it and three times below, then "#"
    // if sharp, then the length key. Rests come from the jog dial as "J" with "0(n)" and end in an
    // empty token, and the kTooShort note writes nothing.
    const Tokens keys = Convert(phones::convertSony, {
                                                         N{1, 5, kQuarter},
                                                         N{2, 6, kEighth, 1},
                                                         N{0, 5, kHalf},
                                                         N{4, 4, kDottedQuarter},
                                                         N{5, 5, kTooShort},
                                                         N{6, 5, kWhole},
                                                         N{0, 5, kSixteenth},
                                                         N{7, 5, kThirtySecond, 1},
                                                     });
    EXPECT_EQ(keys, (Tokens{
                        "1", "*",                          //
                        "2", "2", "#", "*(5)",             // one octave up: a second press
                        "J", "0(5)", "J", "0(5)", "",      //
                        "4", "4", "4", "*",                // one octave down: a third press
                        "6", "*(3)",                       //
                        "J", "0(4)", "",                   //
                        "7", "#", "*(4)",                  // thirty-seconds as sixteenths
                    }));
}

// Only which side of octave 5 a note is on counts: octave 8 gives the same two presses as 6, and
// octave 2 the same three as 4.
TEST(SonyConverter, PressesTheNoteKeyOnceTwiceOrThriceForTheOctave) {
    struct Case {
        int octave;
        Tokens keys;
    };
    const Case cases[] = {
        {5, {"3", "*"}},
        {6, {"3", "3", "*"}},
        {8, {"3", "3", "*"}}, // the raw octave is compared, not clamped
        {4, {"3", "3", "3", "*"}},
        {2, {"3", "3", "3", "*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.octave);
        EXPECT_EQ(Convert(phones::convertSony, {N{3, c.octave, kQuarter}}), c.keys);
    }
}

// Length keys are "*" for a quarter, "*(2)" for a half, "*(3)" for a whole or longer, "*(5)" for
// an eighth and "*(4)" for a sixteenth or shorter. Dotted values and the in-between lengths take
// the key of the standard value just below them.
TEST(SonyConverter, LengthKeysFollowTheNoteValue) {
    struct Case {
        int ticks;
        const char* length;
    };
    const Case cases[] = {
        {kQuarter, "*"},           {kDottedQuarter, "*"},      {kHalf, "*(2)"},
        {kQuarterAndHalf, "*(2)"}, {kDottedHalf, "*(2)"},      {kWhole, "*(3)"},
        {kFourAndAHalf, "*(3)"},   {kSixQuarters, "*(3)"},     {kEighth, "*(5)"},
        {kDottedEighth, "*(5)"},   {kSixteenth, "*(4)"},       {kDottedSixteenth, "*(4)"},
        {kThirtySecond, "*(4)"},   {kDottedThirtySecond, "*(4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        // Degree 5 in octave 5 is a single press, so the second token is the length key alone.
        EXPECT_EQ(Convert(phones::convertSony, {N{5, 5, c.ticks}}), (Tokens{"5", c.length}));
    }
}

// Rest presses depend on length only. A quarter or longer is two "J" "0(5)" pairs, an eighth is
// one pair, and a sixteenth or shorter is one "J" "0(4)" pair; octave 3 has no effect.
TEST(SonyConverter, RestsArePickedFromTheJogDial) {
    struct Case {
        int ticks;
        Tokens keys;
    };
    const Case cases[] = {
        {kWhole, {"J", "0(5)", "J", "0(5)", ""}},
        {kQuarter, {"J", "0(5)", "J", "0(5)", ""}},
        {kDottedQuarter, {"J", "0(5)", "J", "0(5)", ""}},
        {kEighth, {"J", "0(5)", ""}},
        {kDottedEighth, {"J", "0(5)", ""}},
        {kSixteenth, {"J", "0(4)", ""}},
        {kThirtySecond, {"J", "0(4)", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(Convert(phones::convertSony, {N{0, 3, c.ticks}}), c.keys);
    }
    // A rest carrying the sharp flag still writes the "#" before the dial.
    EXPECT_EQ(Convert(phones::convertSony, {N{0, 5, kEighth, 1}}), (Tokens{"#", "J", "0(5)", ""}));
}

// ------------------------------------------------------------------ Panasonica

TEST(PanasonicGD92Converter, WritesAShortMelody) {
    // Panasonica writes one key with its press count, where "(n)" shows only when n is above one,
    // and then a length key. ">" comes first whenever the key is the same as the previous note's
    // key. Sharps and octaves fold into the press count instead of getting keys of their own.
    const Tokens keys = Convert(phones::convertPanasonicGD92, {
                                                                  N{1, 5, kQuarter},
                                                                  N{1, 6, kHalf},
                                                                  N{2, 4, kEighth, 1},
                                                                  N{0, 5, kQuarter},
                                                                  N{0, 5, kSixteenth},
                                                                  N{3, 5, kTooShort},
                                                                  N{3, 5, kWhole, 1},
                                                                  N{7, 4, kDottedEighth},
                                                                  N{6, 6, kThirtySecond, 1},
                                                              });
    EXPECT_EQ(keys, (Tokens{
                        "1", "",            //
                        ">", "1(5)", "#",   // the same key again: move on first
                        "2(4)", "*",        //
                        "0", "",            //
                        ">", "0", "*(2)",   // rests share the "0" key
                        "3(2)", "#(2)",     // a raised E in the middle octave takes the second press
                        "7(2)", "*",        //
                        "6(6)", "*(2)",     // thirty-seconds as sixteenths
                    }));
}

// Whether ">" is written depends only on the key. A sharp or an octave change on the same digit
// still needs it, a different digit does not, and two rests count as the same key.
TEST(PanasonicGD92Converter, MovesOnBeforeReusingTheSameKey) {
    struct Case {
        const char* name;
        N first, second;
        Tokens keys;
    };
    const Case cases[] = {
        {"two Cs", {1, 5, kQuarter}, {1, 5, kQuarter}, {"1", "", ">", "1", ""}},
        {"C then C sharp", {1, 5, kQuarter}, {1, 5, kQuarter, 1}, {"1", "", ">", "1(2)", ""}},
        {"C then C above", {1, 5, kEighth}, {1, 6, kEighth}, {"1", "*", ">", "1(5)", "*"}},
        {"C then D", {1, 5, kQuarter}, {2, 5, kQuarter}, {"1", "", "2", ""}},
        {"two rests", {0, 5, kQuarter}, {0, 5, kHalf}, {"0", "", ">", "0", "#"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Convert(phones::convertPanasonicGD92, {c.first, c.second}), c.keys);
    }
}

// Octave 9 counts as above the base octave without clamping. In octave 5, a raised C, E or B takes
// one press more. In octave 6 the sharp flag leaves E and B unchanged, and below the base octave
// it leaves B unchanged. A rest is "0" whatever its octave or flag.
TEST(PanasonicGD92Converter, PressCountPicksOctaveAndSharp) {
    struct Case {
        int degree;
        int octave;
        int sharp;
        const char* keys;
    };
    const Case cases[] = {
        // above the base octave (raw octave, not clamped)
        {1, 6, 0, "1(5)"}, {1, 6, 1, "1(6)"}, {3, 6, 0, "3(3)"}, {3, 6, 1, "3(3)"},
        {7, 6, 1, "7(3)"}, {5, 9, 0, "5(5)"},
        // the base octave: E and B get the second press when raised
        {1, 5, 0, "1"}, {1, 5, 1, "1(2)"}, {3, 5, 0, "3"}, {3, 5, 1, "3(2)"},
        {7, 5, 0, "7"}, {7, 5, 1, "7(2)"},
        // below
        {4, 4, 0, "4(3)"}, {4, 4, 1, "4(4)"}, {7, 4, 0, "7(2)"}, {7, 4, 1, "7(2)"},
        {3, 1, 1, "3(2)"},
        // a rest has no press count, whatever its octave or flag
        {0, 6, 1, "0"}, {0, 4, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degree << " octave " << c.octave << " sharp " << c.sharp);
        EXPECT_EQ(Convert(phones::convertPanasonicGD92, {N{c.degree, c.octave, kQuarter, c.sharp}}),
                  (Tokens{c.keys, ""}));
    }
}

TEST(PanasonicGD92Converter, LengthKeysFollowTheNoteValue) {
    struct Case {
        int ticks;
        const char* length;
    };
    const Case cases[] = {
        {kQuarter, ""},          {kDottedQuarter, ""},       {kHalf, "#"},
        {kQuarterAndHalf, "#"},  {kDottedHalf, "#"},         {kWhole, "#(2)"},
        {kFourAndAHalf, "#(2)"}, {kEighth, "*"},             {kDottedEighth, "*"},
        {kSixteenth, "*(2)"},    {kDottedSixteenth, "*(2)"}, {kThirtySecond, "*(2)"},
        {kDottedThirtySecond, "*(2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(Convert(phones::convertPanasonicGD92, {N{2, 5, c.ticks}}), (Tokens{"2", c.length}));
    }
}

// ----------------------------------------------------------------------- Sendo

TEST(SendoConverter, WritesAShortMelody) {
    // Sendo writes the digit, then length keys, then octave keys, then "#" if sharp; a rest is "8"
    // with length keys only. Length keys are an optional "*" followed by "0" presses counted from
    // the previous note's length, and octave keys are "9" presses. The kTooShort note is skipped
    // and changes nothing.
    const Tokens keys = Convert(phones::convertSendo, {
                                                          N{1, 5, kQuarter},
                                                          N{2, 6, kEighth, 1},
                                                          N{0, 5, kHalf},
                                                          N{3, 6, kEighth},
                                                          N{4, 4, kDottedQuarter},
                                                          N{5, 5, kTooShort},
                                                          N{5, 7, kWhole},
                                                          N{0, 5, kSixteenth},
                                                          N{6, 5, kDottedSixteenth, 1},
                                                      });
    EXPECT_EQ(keys, (Tokens{
                        "1", "", "",                             // the phone starts on a quarter
                        "2", "0", "9", "#",                      //
                        "8", "0", "0", "0", "0", "0",            // a rest counts from a quarter
                        "3", "", "",                             // same value as the last note
                        "4", "*", "0", "0", "0", "0", "0", "99 ", "", //
                        "5", "0", "0", "0", "0", "99", "",       // octave 7 is clamped to 6
                        "8", "0", "0",                           //
                        "6", "*", "0", "0", "0", "0", "999", "#", //
                    }));
}

TEST(SendoConverter, ZeroPressesStepRoundTheLengthCycle) {
    struct Case {
        const char* name;
        int firstTicks;
        int secondTicks;
        Tokens second; // the second note's keys
    };
    const Case cases[] = {
        {"quarter, quarter", kQuarter, kQuarter, {"5", "", ""}},
        {"quarter, half (r = 1)", kQuarter, kHalf, {"5", "0", "0", "0", "0", "0", "", ""}},
        {"quarter, whole (r = 2)", kQuarter, kWhole, {"5", "0", "0", "0", "0", "", ""}},
        {"quarter, dotted half (r = 1.58)", kQuarter, kDottedHalf, {"5", "0", "0", "0", "0", "", ""}},
        {"quarter, dotted quarter (r = 0)", kQuarter, kDottedQuarter, {"5", "*", "", ""}},
        {"quarter, 4.5 quarters (r = 2)", kQuarter, kFourAndAHalf, {"5", "*", "0", "0", "0", "0", "", ""}},
        {"quarter, eighth (r = -1)", kQuarter, kEighth, {"5", "0", "", ""}},
        {"quarter, dotted eighth", kQuarter, kDottedEighth, {"5", "*", "0", "", ""}},
        {"quarter, sixteenth (r = -2)", kQuarter, kSixteenth, {"5", "0", "0", "", ""}},
        {"quarter, thirty-second (r = -3)", kQuarter, kThirtySecond, {"5", "0", "0", "0", "", ""}},
        {"whole, thirty-second (r = -5)", kWhole, kThirtySecond, {"5", "0", "0", "0", "0", "0", "", ""}},
        {"thirty-second, whole (r = 5)", kThirtySecond, kWhole, {"5", "0", "", ""}},
        {"half, dotted half (r = 0.58)", kHalf, kDottedHalf, {"5", "0", "0", "0", "0", "0", "", ""}},
        {"dotted half, half (r = -0.58)", kDottedHalf, kHalf, {"5", "0", "", ""}},
        {"2.5 quarters twice", kQuarterAndHalf, kQuarterAndHalf, {"5", "", ""}},
        {"eighth, eighth", kEighth, kEighth, {"5", "", ""}},
        {"thirty-second, dotted thirty-second (r = 0)", kThirtySecond, kDottedThirtySecond, {"5", "*", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second note's keys are isolated by converting the first note alone and cutting the
        // two-note output at that length. The prefix check shows that the first note's keys do not
        // depend on what follows, and ASSERT_GE keeps the iterator arithmetic inside the vector.
        const Tokens keys = Convert(phones::convertSendo, {N{5, 5, c.firstTicks}, N{5, 5, c.secondTicks}});
        const Tokens first = Convert(phones::convertSendo, {N{5, 5, c.firstTicks}});
        ASSERT_GE(keys.size(), first.size());
        EXPECT_EQ(Tokens(keys.begin(), keys.begin() + std::ptrdiff_t(first.size())), first);
        EXPECT_EQ(Tokens(keys.begin() + std::ptrdiff_t(first.size()), keys.end()), c.second);
    }
}

// The expected strings fit a cycle of four steps, one "9" each, starting from octave 5. One octave
// up takes one press, one down takes three, two either way takes two, and octaves are clamped to 4
// through 6 first.
TEST(SendoConverter, NineKeysStepTheOctave) {
    struct Case {
        const char* name;
        std::vector<int> octaves;
        const char* lastOctaveKeys;
    };
    const Case cases[] = {
        {"from the base up one", {6}, "9"},
        {"from the base down one", {4}, "999"},
        {"from the base, raw octave clamped", {9}, "9"},
        {"staying", {6, 6}, ""},
        {"two up", {4, 6}, "99"},
        {"two down", {6, 4}, "99 "},
        {"one up from below", {4, 5}, "9"},
        {"one down from above", {6, 5}, "999"},
        {"clamped both ends", {1, 10}, "99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = MelodyOf({});
        // Each octave becomes one note, a degree-2 quarter without a sharp, appended as
        // Note{ticks, degree, octave, sharp}.
        for (const int octave : c.octaves) m->notes.AddTail(Note{kQuarter, 2, octave, 0});
        Store(phones::convertSendo, *m);
        // Quarters throughout: each note is its digit, octave keys, sharp keys.
        ASSERT_EQ(m->keyTokens.size(), 3 * c.octaves.size());
        EXPECT_EQ(m->keyTokens[m->keyTokens.size() - 2], c.lastOctaveKeys);
    }
}

// A rest writes "8" and, unless its value equals the last note's value, zeros counted from a
// quarter. It never changes the length, octave or sharp state the next note steps from, and
// kTooShort notes likewise change nothing.
TEST(SendoConverter, RestsCountFromAQuarterAndLeaveThePhoneState) {
    struct Case {
        const char* name;
        std::vector<N> notes;
        Tokens keys;
    };
    const Case cases[] = {
        {"half note, quarter rest, half note",
         {{1, 5, kHalf}, {0, 5, kQuarter}, {2, 5, kHalf}},
         {"1", "0", "0", "0", "0", "0", "", "", "8", "2", "", ""}},
        {"quarter note, half rest", {{1, 5, kQuarter}, {0, 5, kHalf}}, {"1", "", "", "8", "0", "0", "0", "0", "0"}},
        {"eighth note, quarter rest, quarter note",
         {{1, 5, kEighth}, {0, 5, kQuarter}, {2, 5, kQuarter}},
         {"1", "0", "", "", "8", "2", "0", "0", "0", "0", "0", "", ""}},
        {"a rest like the last note writes no length keys",
         {{1, 5, kEighth}, {0, 5, kEighth}},
         {"1", "0", "", "", "8"}},
        {"dotted eighth rest", {{0, 5, kDottedEighth}}, {"8", "*", "0"}},
        {"dotted half rest (r = 1.58)", {{0, 5, kDottedHalf}}, {"8", "0", "0", "0", "0"}},
        {"a rest has no octave or sharp keys and keeps the octave",
         {{1, 6, kQuarter}, {0, 4, kQuarter, 1}, {2, 6, kQuarter}},
         {"1", "9", "", "8", "2", "", ""}},
        {"notes too short to show change nothing",
         {{1, 5, kHalf}, {2, 4, kTooShort}, {3, 5, kHalf}},
         {"1", "0", "0", "0", "0", "0", "", "", "3", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = MelodyOf({});
        for (const N& n : c.notes) m->notes.AddTail(Note{n.ticks, n.degree, n.octave, n.sharp});
        Store(phones::convertSendo, *m);
        EXPECT_EQ(m->keyTokens, c.keys);
    }
}

} // namespace
} // namespace qv
