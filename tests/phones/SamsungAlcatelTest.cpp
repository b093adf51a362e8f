// The Samsung and Alcatel key languages: keys pressed a counted number of
// times, "8(2)" being key 8 pressed twice.

#include "ConverterTestUtil.h"
#include "phones/Converters.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using namespace test;
using phones::convertAlcatelT300;
using phones::convertAlcatelT501;
using phones::convertSamsungA400;
using phones::convertSamsungN105;
using phones::convertSamsungSGH2488;

// Two and a half and four and a half quarters are lengths between the standard values; they show
// which group each style writes such lengths as.
constexpr int kTwoAndAHalf = 300;  // class 0, count 2
constexpr int kFourAndAHalf = 540; // class 0, count 4

// A note is written as its digit, an octave cell, a length cell and "#" when sharp. The length
// cell is left out for a quarter, and the sharp is left out when the note is not raised. The
// octave cell depends on the degree: in octave 5, degrees 1 to 3 take "8(1)" and 4 to 7 take
// nothing; in 6 they take "8(2)" and "8(1)"; in 4 they take nothing and "8(2)". A rest is "0" with
// a length cell.
TEST(SamsungSGH2488, WritesGroupsOfDigitOctaveLengthAndSharp) {
    // Lengths are "*(4)" for a half, "*(1)" for a dotted quarter, "*(3)" for an eighth and "*(2)"
    // for a sixteenth. A whole is four half groups and 4.5 quarters two, while a dotted eighth
    // splits into an eighth group and a sixteenth group.
    CheckConversions(convertSamsungSGH2488, {
        {"a quarter E in the base octave", {{3, 5, kQuarter}}, {"3", "8(1)"}},
        {"a quarter G in the base octave has an empty octave cell", {{5, 5, kQuarter}}, {"5", ""}},
        {"F is the first of the upper degrees", {{4, 5, kQuarter}}, {"4", ""}},
        {"octaves above and below, low and upper degrees",
         {{1, 6, kQuarter}, {5, 6, kQuarter}, {1, 4, kQuarter}, {5, 4, kQuarter}},
         {"1", "8(2)", "5", "8(1)", "1", "", "5", "8(2)"}},
        {"a whole note is four groups",
         {{1, 5, kWhole}},
         {"1", "8(1)", "*(4)", "1", "8(1)", "*(4)", "1", "8(1)", "*(4)", "1", "8(1)", "*(4)"}},
        {"four and a half quarters are two", {{1, 5, kFourAndAHalf}},
         {"1", "8(1)", "*(4)", "1", "8(1)", "*(4)"}},
        {"halves, dotted or not, and two and a half quarters are one group",
         {{6, 5, kHalf}, {6, 5, kDottedHalf}, {6, 5, kTwoAndAHalf}},
         {"6", "", "*(4)", "6", "", "*(4)", "6", "", "*(4)"}},
        {"a dotted quarter", {{7, 6, kDottedQuarter}}, {"7", "8(1)", "*(1)"}},
        {"a dotted eighth is an eighth group then a sixteenth group, the sharp in each",
         {{2, 4, kDottedEighth, 1}}, {"2", "", "*(3)", "#", "2", "", "*(2)", "#"}},
        {"thirty-seconds are left out",
         {{1, 5, kThirtySecond}, {2, 5, kDottedThirtySecond, 1}, {0, 0, kThirtySecond}}, {}},
        {"a melody with rests, sharps, octaves and every length",
         {{0, 0, kQuarter}, {1, 6, kHalf, 1}, {5, 4, kEighth}, {0, 0, kEighth, 1}, {4, 5, kSixteenth, 1},
          {3, 4, kDottedSixteenth}, {6, 6, kThirtySecond}, {0, 0, kDottedQuarter}},
         {"0",
          "1", "8(2)", "*(4)", "#",
          "5", "8(2)", "*(3)",
          "0", "*(3)", "#",
          "4", "", "*(2)", "#",
          "3", "", "*(2)",
          "0", "*(1)"}},
    });
}

// N105 and A400 share their scheme; only the keys differ.
TEST(SamsungN105A400, LengthKeysByNoteValue) {
    // Each row holds the N105 length keys, the A400 length keys for a note, and the A400 key for a
    // rest of that value.
    struct ValueCase {
        const char* what;
        int ticks;
        const char* n105Length;
        const char* a400Length;
        const char* a400Rest;
    };
    const ValueCase cases[] = {
        {"quarter", kQuarter, "", "", ">"},
        {"dotted quarter", kDottedQuarter, "", "", ">"},
        {"half", kHalf, "*", "<(3)", ">(3)"},
        {"dotted half", kDottedHalf, "*", "<(3)", ">(3)"},
        {"two and a half quarters", kTwoAndAHalf, "*", "<(3)", ">(3)"},
        {"whole", kWhole, "*(2)", "<(3)", ">(3)"},
        {"four and a half quarters", kFourAndAHalf, "*(2)", "<(3)", ">(3)"},
        {"eighth", kEighth, "*(4)", "<(1)", ">(1)"},
        {"dotted eighth", kDottedEighth, "*(4)", "<(1)", ">(1)"},
        {"sixteenth", kSixteenth, "*(3)", "<(2)", ">(2)"},
        {"dotted sixteenth", kDottedSixteenth, "*(3)", "<(2)", ">(2)"},
        {"thirty-second, entered as a sixteenth", kThirtySecond, "*(3)", "<(2)", ">(2)"},
        {"dotted thirty-second", kDottedThirtySecond, "*(3)", "<(2)", ">(2)"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A degree-2 note in octave 5 without a sharp is its digit, two empty cells for sharp and
        // octave, then the length. An N105 rest is "0" with the same length keys.
        EXPECT_EQ(Convert(convertSamsungN105, {{2, 5, c.ticks}}), (Tokens{"2", "", "", c.n105Length}));
        EXPECT_EQ(Convert(convertSamsungN105, {{0, 0, c.ticks}}), (Tokens{"0", c.n105Length}));
        EXPECT_EQ(Convert(convertSamsungA400, {{2, 5, c.ticks}}), (Tokens{"2", "", "", c.a400Length}));
        // An A400 rest is a single cell whose key already holds its length, so a quarter rest is
        // ">" even though a quarter note's length cell is empty.
        EXPECT_EQ(Convert(convertSamsungA400, {{0, 0, c.ticks}}), (Tokens{c.a400Rest}));
    }
}

// Each N105 note is digit, sharp, octave and length cells: " #" when raised, "8" for octave 6 and
// "88" for octave 4. A rest keeps only its digit and length and drops the sharp flag.
TEST(SamsungN105, WritesDigitSharpOctaveAndLength) {
    CheckConversions(convertSamsungN105, {
        {"a quarter rest", {{0, 0, kQuarter}}, {"0", ""}},
        {"a melody with rests, sharps and octaves",
         {{1, 6, kQuarter, 1}, {7, 4, kEighth}, {0, 0, kHalf, 1}, {4, 5, kSixteenth, 1}},
         {"1", " #", "8", "",
          "7", "", "88", "*(4)",
          "0", "*",
          "4", " #", "", "*(3)"}},
    });
}

// The A400 uses the same layout, with " +" for the sharp and "<(n)" for lengths. Its rests are one
// ">(n)" cell with no sharp.
TEST(SamsungA400, WritesDigitSharpOctaveAndLengthAndRestsInOneCell) {
    CheckConversions(convertSamsungA400, {
        {"a quarter rest is one cell", {{0, 0, kQuarter}}, {">"}},
        {"a melody with rests, sharps and octaves",
         {{1, 6, kQuarter, 1}, {7, 4, kEighth}, {0, 0, kHalf, 1}, {4, 5, kSixteenth, 1}, {0, 0, kEighth}},
         {"1", " +", "8", "",
          "7", "", "88", "<(1)",
          ">(3)",
          "4", " +", "", "<(2)",
          ">(1)"}},
    });
}

TEST(AlcatelT300, WritesGroupsDownToTheEighth) {
    // The " * " mark depends on the lean in the trailing triple: leaning up, only octaves above 5
    // are marked, and leaning down, 5 is marked as well. A rest takes the mark from its own
    // octave.
    CheckConversions(convertAlcatelT300, {
        {"a sixteenth disappears",
         {{1, 5, kSixteenth}, {2, 5, kQuarter}, {3, 5, kDottedSixteenth}, {4, 5, kThirtySecond},
          {5, 5, kDottedThirtySecond}, {0, 0, kSixteenth, 1}},
         {"2", "", ""}},
        {"a dotted quarter is a quarter group then an eighth group", {{1, 5, kDottedQuarter}},
         {"1", "", "", "1", "", "8(2)", ""}},
        {"halves, dotted or not", {{2, 5, kHalf}, {2, 5, kDottedHalf}},
         {"2", "", "8(1)", "", "2", "", "8(1)", ""}},
        {"a whole note and four and a half quarters are two half groups",
         {{3, 5, kWhole}, {3, 5, kFourAndAHalf}},
         {"3", "", "8(1)", "", "3", "", "8(1)", "", "3", "", "8(1)", "", "3", "", "8(1)", ""}},
        {"two and a half quarters: a half group then a quarter group", {{4, 5, kTwoAndAHalf}},
         {"4", "", "8(1)", "", "4", "", ""}},
        {"eighths, dotted or not", {{5, 5, kEighth}, {5, 5, kDottedEighth}},
         {"5", "", "8(2)", "", "5", "", "8(2)", ""}},
        {"leaning up, notes above the base octave are marked",
         {{1, 4, kQuarter}, {1, 5, kQuarter}, {1, 6, kQuarter}},
         {"1", "", "", "1", "", "", "1", " * ", ""}, {5, 1, 120}},
        {"leaning down, the base octave is marked too",
         {{1, 4, kQuarter}, {1, 5, kQuarter}, {1, 6, kQuarter}},
         {"1", "", "", "1", " * ", "", "1", " * ", ""}, {5, -1, 120}},
        {"rests carry the mark and the sharp", {{0, 5, kQuarter, 1}},
         {"0", " * ", " #"}, {5, -1, 120}},
        {"a melody with rests, sharps, octaves and every length",
         {{0, 0, kQuarter}, {6, 6, kHalf, 1}, {7, 4, kEighth}, {0, 0, kEighth, 1}, {1, 5, kDottedQuarter, 1}},
         {"0", "", "",
          "6", " * ", "8(1)", " #",
          "7", "", "8(2)", "",
          "0", "", "8(2)", " #",
          "1", "", " #", "1", "", "8(2)", " #"}},
    });
}

// T501 uses the T300 layout with " + " as the octave mark and one more length level: "*" for a
// half, "*(3)" for an eighth, "*(2)" for a sixteenth and nothing for a quarter, so only
// thirty-seconds are dropped. Dotted halves and 2.5 quarters shrink to one half group instead of
// splitting.
TEST(AlcatelT501, WritesGroupsDownToTheSixteenth) {
    CheckConversions(convertAlcatelT501, {
        {"a dotted half is written like a half", {{1, 5, kDottedHalf}, {1, 5, kHalf}},
         {"1", "", "*", "", "1", "", "*", ""}},
        {"two and a half quarters too", {{1, 5, kTwoAndAHalf}}, {"1", "", "*", ""}},
        {"a whole note and four and a half quarters are two groups",
         {{2, 5, kWhole}, {2, 5, kFourAndAHalf}},
         {"2", "", "*", "", "2", "", "*", "", "2", "", "*", "", "2", "", "*", ""}},
        {"quarters, dotted or not, have no length key", {{3, 5, kQuarter}, {3, 5, kDottedQuarter}},
         {"3", "", "", "3", "", ""}},
        {"eighths and sixteenths, dotted or not",
         {{4, 5, kEighth}, {4, 5, kDottedEighth}, {5, 5, kSixteenth}, {5, 5, kDottedSixteenth}},
         {"4", "", "*(3)", "", "4", "", "*(3)", "", "5", "", "*(2)", "", "5", "", "*(2)", ""}},
        {"thirty-seconds disappear",
         {{1, 5, kThirtySecond}, {2, 5, kDottedThirtySecond, 1}, {0, 0, kThirtySecond}}, {}},
        {"leaning down, the base octave is marked", {{1, 4, kQuarter}, {1, 5, kQuarter}},
         {"1", "", "", "1", " + ", ""}, {5, -1, 120}},
        {"a melody with rests, sharps, octaves and every length",
         {{0, 0, kQuarter}, {6, 6, kHalf, 1}, {7, 4, kEighth}, {0, 0, kSixteenth, 1}, {1, 5, kWhole, 1}},
         {"0", "", "",
          "6", " + ", "*", " #",
          "7", "", "*(3)", "",
          "0", "", "*(2)", " #",
          "1", "", "*", " #", "1", "", "*", " #"}},
    });
}

} // namespace
} // namespace qv
