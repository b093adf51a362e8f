// Key presses for the Siemens composers: S35i, S45, C35i and S40.

#include "ConverterTestUtil.h"

#include "phones/Converters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv {
namespace {

using namespace test;

constexpr int kTwoAndAHalfQuarters = 300; // class 0, count 2

struct SiemensModel {
    const char* name;
    phones::Converter convert;
};
constexpr SiemensModel kAllModels[] = {
    {"S35i", phones::convertSiemensS35i},
    {"C35i", phones::convertSiemensC35i},
    {"S40", phones::convertSiemensS40},
    {"S45", phones::convertSiemensS45},
};

TEST(SiemensShared, StartsAfreshAndLeavesAnEmptyMelodyAlone) {
    for (const SiemensModel& model : kAllModels) {
        SCOPED_TRACE(model.name);

        auto empty = MelodyOf({});
        empty->keyTokens = {"kept"};
        Store(model.convert, *empty);
        EXPECT_EQ(empty->keyTokens, Tokens{"kept"});

        // The glyphs are rebuilt by the next layout; the old sequence goes.
        auto m = MelodyOf({{1, 5, kQuarter}});
        m->keyTokens = {"old"};
        m->glyphs.AddTail(AdvNote('1', 10, 10, 0));
        Store(model.convert, *m);
        EXPECT_TRUE(m->glyphs.IsEmpty());
        EXPECT_NE(m->keyTokens.front(), "old");

        // A second run on the same melody gives the same presses.
        const Tokens first = m->keyTokens;
        Store(model.convert, *m);
        EXPECT_EQ(m->keyTokens, first);
    }
}

// --- S35i and S45 ------------------------------------------------------------

// One melody through both phones of the half-step editor: every octave jump,
// accidental on and off, lengthening and shortening, plain and dotted values
// and rests.
TEST(SiemensHalfStep, WritesEachPhonesKeysForTheSameMelody) {
    const std::vector<N> melody = {
        {1, 4, kQuarter},                // phone starts in octave 4 at a quarter
        {2, 6, kEighth, 1},              // two octaves up, accidental on
        {0, 5, kHalf},                   // rest: measured against a quarter, clears the accidental
        {4, 6, kDottedQuarter, 1},       // rest left the octave and length alone
        {5, 3, kWhole},                  // clamped to octave 4: two down; accidental off
        {6, 5, kSixteenth},              // whole to sixteenth: four halvings
        {7, 4, kThirtySecond, 1},        // B never shows its accidental
        {1, 4, kDottedSixteenth},        // state was set by the B: accidental off
        {0, 5, kEighth},                 // rest after a dotted value
        {2, 4, kDottedThirtySecond, 1},  // length still measured from the dotted sixteenth
    };
    struct Case {
        const char* name;
        phones::Converter convert;
        Tokens expected;
    };
    const Case cases[] = {
        {"S35i", phones::convertSiemensS35i,
         {"1", "", "",
          "2", "0", "0", "++", "9",
          "*", "8", "8",
          "4", "8", "8", "8", "", "9",
          "5", "8", "8", "8", "---- ", "#",
          "6", "0", "0", "0", "0", "0", "0", "0", "0", "+", "",
          "7", "0", "0", "--", "",
          "1", "8", "8", "8", "", "#",
          "*", "0", "0", "0",
          "2", "0", "0", "", "9"}},
        {"S45", phones::convertSiemensS45,
         {"1", "", "",
          "2", "0", "0", "++", "+",
          "*", "8", "8",
          "4", "8", "8", "8", "", "+",
          "5", "8", "8", "8", "- - ", "--",
          "6", "0", "0", "0", "0", "0", "0", "0", "0", "+", "",
          "7", "0", "0", "-", "",
          "1", "8", "8", "8", "", "--",
          "*", "0", "0", "0",
          "2", "0", "0", "", "+"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Convert(c.convert, melody), c.expected);
    }
}

// Two presses per doubling or halving, one more or less for a change between
// plain and dotted, counted from the length the phone last used for a note.
// Every note is degree 1 in octave 4, the phone's starting octave, so it adds
// just its digit, its length keys and two empty strings.
TEST(SiemensHalfStep, StepsTheLengthInHalfSteps) {
    struct Case {
        const char* name;
        std::vector<N> notes;
        Tokens expected;
    };
    const Case cases[] = {
        {"a first quarter needs no length keys", {{1, 4, kQuarter}}, {"1", "", ""}},
        {"quarter to eighth", {{1, 4, kQuarter}, {1, 4, kEighth}}, {"1", "", "", "1", "0", "0", "", ""}},
        {"eighth to dotted eighth writes nothing",
         {{1, 4, kQuarter}, {1, 4, kEighth}, {1, 4, kDottedEighth}},
         {"1", "", "", "1", "0", "0", "", "", "1", "", ""}},
        {"quarter to half", {{1, 4, kQuarter}, {1, 4, kHalf}}, {"1", "", "", "1", "8", "8", "", ""}},
        {"half to dotted quarter",
         {{1, 4, kQuarter}, {1, 4, kHalf}, {1, 4, kDottedQuarter}},
         {"1", "", "", "1", "8", "8", "", "", "1", "0", "", ""}},
        {"dotted quarter first, then a quarter",
         {{1, 4, kDottedQuarter}, {1, 4, kQuarter}},
         {"1", "", "", "1", "0", "", ""}},
        {"first dotted eighth", {{1, 4, kDottedEighth}}, {"1", "0", "", ""}},
        {"quarter to dotted half rounds log2(3) up",
         {{1, 4, kQuarter}, {1, 4, kDottedHalf}},
         {"1", "", "", "1", "8", "8", "8", "8", "", ""}},
        {"whole to dotted half writes nothing",
         {{1, 4, kWhole}, {1, 4, kDottedHalf}},
         {"1", "8", "8", "8", "8", "", "", "1", "", ""}},
        {"thirty-second to whole",
         {{1, 4, kThirtySecond}, {1, 4, kWhole}},
         {"1", "0", "0", "0", "0", "0", "0", "", "",
          "1", "8", "8", "8", "8", "8", "8", "8", "8", "8", "8", "", ""}},
        {"a rest of the last note's value writes no length keys",
         {{1, 4, kQuarter}, {0, 4, kQuarter}}, {"1", "", "", "*"}},
        {"a dotted quarter rest writes no length keys",
         {{1, 4, kQuarter}, {0, 4, kDottedQuarter}}, {"1", "", "", "*"}},
        {"a rest counts from a quarter and leaves the phone's length",
         {{1, 4, kEighth}, {0, 4, kWhole}, {1, 4, kEighth}},
         {"1", "0", "0", "", "", "*", "8", "8", "8", "8", "1", "", ""}},
        {"a sixteenth rest is two halvings from a quarter",
         {{1, 4, kQuarter}, {0, 4, kSixteenth}}, {"1", "", "", "*", "0", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Convert(phones::convertSiemensS35i, c.notes), c.expected);
    }
}

TEST(SiemensHalfStep, EAndBNeverCarryAnAccidentalButTrackIt) {
    // Notes in octave 5 after the first: octave strings are empty.
    EXPECT_EQ(Convert(phones::convertSiemensS35i,
                  {
                      {4, 5, kQuarter, 1}, // first note, sharp: on
                      {3, 5, kQuarter},    // would be "off", but an E shows none
                      {5, 5, kQuarter},    // the E cleared the state: nothing
                      {3, 5, kQuarter, 1}, // would be "on": none
                      {5, 5, kQuarter},    // the E set the state: off
                  }),
              (Tokens{"4", "+", "9", "3", "", "", "5", "", "", "3", "", "", "5", "", "#"}));

    // A rest sets the accidental state from its own flag.
    EXPECT_EQ(Convert(phones::convertSiemensS35i, {{4, 5, kQuarter, 1}, {0, 5, kQuarter}, {4, 5, kQuarter, 1}}),
              (Tokens{"4", "+", "9", "*", "4", "", "9"}));

    // A first note without a sharp needs no accidental key.
    EXPECT_EQ(Convert(phones::convertSiemensS45, {{4, 4, kQuarter}, {4, 4, kQuarter}}),
              (Tokens{"4", "", "", "4", "", ""}));
}

// --- C35i --------------------------------------------------------------------

// The phone starts one octave below the base octave; "*" cycles over four
// octaves, and the raw octave counts, not the three around the base.
TEST(SiemensC35i, StepsTheOctaveKeyCyclically) {
    struct Case {
        int octave;
        const char* keys;
    };
    const Case cases[] = {
        {4, ""}, {5, "*"}, {6, "*2"}, {7, "*3"}, {9, "*3"}, // +5 is clamped to +3
        {3, "*3"}, {2, "*2"}, {0, "*2"},                    // -4 is clamped to -2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.octave);
        EXPECT_EQ(Convert(phones::convertSiemensC35i, {{1, c.octave, kQuarter}}), (Tokens{c.keys, "1>1/4", ""}));
    }
}

TEST(SiemensC35i, WritesOctaveDigitWithLengthAndSharpToggle) {
    const std::vector<N> melody = {
        {1, 5, kQuarter},
        {2, 5, kEighth, 1},
        {0, 7, kHalf},               // a rest: its digit and length only
        {4, 5, kDottedEighth, 1},    // the rest changed neither octave nor sharp
        {5, 4, kWhole},              // one octave down; sharp off
        {6, 6, kDottedHalf},
        {7, 6, kSixteenth},
        {1, 6, kThirtySecond},
        {2, 6, kDottedQuarter},
        {0, 5, kWhole},
        {3, 6, kDottedSixteenth},
        {4, 6, kTwoAndAHalfQuarters},
        {5, 6, kDottedThirtySecond},
    };
    EXPECT_EQ(Convert(phones::convertSiemensC35i, melody),
              (Tokens{"*", "1>1/4", "",
                      "", "2>1/8", " #",
                      "0>1/2",
                      "", "4>1/8", "",
                      "*3", "5>1", " #",
                      "*2", "6>1/2", "",
                      "", "7>1/16", "",
                      "", "1>1/16", "",
                      "", "2>1/4", "",
                      "0>1",
                      "", "3>1/16", "",
                      "", "4>1/2", "",
                      "", "5>1/16", ""}));
}

// --- S40 ---------------------------------------------------------------------

TEST(SiemensS40, WritesDigitOctaveLengthAndSharp) {
    const std::vector<N> melody = {
        {1, 5, kQuarter},              // phone starts in the base octave
        {2, 6, kEighth, 1},
        {0, 3, kWhole},                // a rest: "#" and its length
        {3, 4, kHalf},                 // two octaves down
        {4, 6, kSixteenth, 1},         // two octaves up; a sixteenth has no length keys
        {5, 5, kDottedHalf},
        {6, 7, kDottedQuarter},        // clamped to octave 6
        {7, 6, kDottedEighth},
        {1, 6, kThirtySecond, 1},
        {0, 6, kSixteenth},
        {2, 6, kDottedSixteenth},
        {3, 6, kDottedThirtySecond},
        {4, 5, kTwoAndAHalfQuarters},
    };
    EXPECT_EQ(Convert(phones::convertSiemensS40, melody),
              (Tokens{"1", "", "99", "",
                      "2", "(+)", "9", "+",
                      "#", "9999",
                      "3", "(--)(--) ", "999", "",
                      "4", "(+)(+)", "", "+",
                      "5", "(--)", "999", "",
                      "6", "(+)", "99", "",
                      "7", "", "9", "",
                      "1", "", "", "+",
                      "#", "",
                      "2", "", "", "",
                      "3", "", "", "",
                      "4", "(--)", "999", ""}));
}

} // namespace
} // namespace qv
