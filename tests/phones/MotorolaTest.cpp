// The six Motorola composers: L2000i, V8088, T189, V66, T191 and V120t.
// Melodies use base octave 5 and 120 ticks per quarter unless said otherwise.

#include "phones/Converters.h"
#include "phones/PhoneStyles.h"
#include "ConverterTestUtil.h"

#include <gtest/gtest.h>

#include <array>

namespace qv::test {
namespace {

// Note values beyond the helper's constants (quarters at 120 ticks).
constexpr int kTwoAndHalfQuarters = 300;   // class 0, count 2
constexpr int kThreeAndHalfQuarters = 420; // class 0, count 3
constexpr int kFourAndHalfQuarters = 540;  // class 0, count 4
constexpr int kSixQuarters = 720;          // class 1, count 4 (capped)

struct MotorolaPhone {
    const char* name;
    phones::Converter convert;
    bool keepsGlyphs;
};

constexpr std::array<MotorolaPhone, 6> kPhones = {{
    {"L2000i", phones::convertMotorolaL2000i, true},
    {"V8088", phones::convertMotorolaV8088, false},
    {"T189", phones::convertMotorolaT189, false},
    {"V66", phones::convertMotorolaV66, false},
    {"T191", phones::convertMotorolaT191, false},
    {"V120t", phones::convertMotorolaV120t, true},
}};

// A single note value and the strings one note (or rest) of it produces.
struct LengthCase {
    int ticks;
    Tokens expected;
};

void ExpectLengths(phones::Converter convert, int degree, const std::vector<LengthCase>& cases) {
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "degree " << degree << ", " << c.ticks << " ticks");
        EXPECT_EQ(Convert(convert, {N{degree, 5, c.ticks}}), c.expected);
    }
}

TEST(MotorolaCommon, EmptyMelodyLeavesThePreviousSequence) {
    for (const MotorolaPhone& phone : kPhones) {
        SCOPED_TRACE(phone.name);
        auto melody = MelodyOf(std::initializer_list<N>{});
        melody->keyTokens = {"old", ""};
        Store(phone.convert, *melody);
        EXPECT_EQ(melody->keyTokens, (Tokens{"old", ""}));
    }
}

TEST(MotorolaCommon, OnlyL2000iAndV120tKeepTheGlyphs) {
    for (const MotorolaPhone& phone : kPhones) {
        SCOPED_TRACE(phone.name);
        auto melody = MelodyOf({N{1, 5, kQuarter}});
        melody->glyphs.AddTail(AdvNote{'1', 30, 20, 1});
        const AdvNoteList before = melody->glyphs;
        Store(phone.convert, *melody);
        if (phone.keepsGlyphs)
            EXPECT_EQ(melody->glyphs, before);
        else
            EXPECT_TRUE(melody->glyphs.IsEmpty());
    }
}

// Notes too short to show and the blank placeholder write nothing and leave
// the phone's octave and length alone; the first and last notes differ in
// octave and length from them, so a changed state would show.
TEST(MotorolaCommon, HiddenNotesWriteNothingAndKeepThePhoneState) {
    for (const MotorolaPhone& phone : kPhones) {
        SCOPED_TRACE(phone.name);
        const Tokens withHidden = Convert(phone.convert, {N{1, 6, kQuarter}, N{3, 4, kTooShort, 1},
                                                          N{8, 4, kSixteenth}, N{2, 6, kQuarter}});
        EXPECT_EQ(withHidden, Convert(phone.convert, {N{1, 6, kQuarter}, N{2, 6, kQuarter}}));
        EXPECT_EQ(Convert(phone.convert, {N{3, 4, kTooShort}, N{8, 5, kQuarter}}), Tokens{});
    }
}

// Phone state starts afresh with every run, so converting again gives the
// same sequence rather than one continuing from the last note.
TEST(MotorolaCommon, EveryRunStartsFromTheFirstNote) {
    for (const MotorolaPhone& phone : kPhones) {
        SCOPED_TRACE(phone.name);
        auto melody = MelodyOf({N{1, 6, kEighth}, N{0, 0, kHalf}, N{5, 4, kSixteenth, 1}});
        Store(phone.convert, *melody);
        const Tokens first = melody->keyTokens;
        Store(phone.convert, *melody);
        EXPECT_EQ(melody->keyTokens, first);
    }
}

// --- L2000i ---------------------------------------------------------------

TEST(MotorolaL2000i, MelodyOfEveryDegree) {
    // Octaves count raw against the base octave: two above is still "0".
    EXPECT_EQ(Convert(phones::convertMotorolaL2000i,
                      {N{1, 5, kQuarter}, N{2, 6, kEighth, 1}, N{0, 0, kHalf}, N{3, 4, kDottedEighth},
                       N{4, 7, kWhole}, N{5, 5, kSixteenth, 1}, N{6, 5, kDottedQuarter}, N{7, 3, kThirtySecond}}),
              (Tokens{"2",   "",    "",   "4*2", ">",   //
                      "2*2", "0*3", "0",  "2*4", ">",   //
                      "7",   "6",   ">",                // rest: key, length, arrow only
                      "2*3", "",    "0*2", "3*4", ">",  //
                      "3",   "",    "0",  "8",   ">",   //
                      "3*2", "0*3", "",   "1",   ">",   //
                      "3*3", "",    "",   "4*2", ">",   //
                      "4",   "",    "0*2", "1",  ">"}));
}

TEST(MotorolaL2000i, Lengths) {
    ExpectLengths(phones::convertMotorolaL2000i, 1,
                  {{kWhole, {"2", "", "", "8", ">"}},
                   {kSixQuarters, {"2", "", "", "8", ">"}},
                   {kFourAndHalfQuarters, {"2", "", "", "8", ">"}},
                   {kDottedHalf, {"2", "", "", "6", ">"}},
                   {kTwoAndHalfQuarters, {"2", "", "", "6", ">"}},
                   {kHalf, {"2", "", "", "6", ">"}},
                   {kDottedQuarter, {"2", "", "", "4*2", ">"}},
                   {kQuarter, {"2", "", "", "4*2", ">"}},
                   {kDottedEighth, {"2", "", "", "3*4", ">"}},
                   {kEighth, {"2", "", "", "2*4", ">"}},
                   {kDottedSixteenth, {"2", "", "", "1", ">"}},
                   {kSixteenth, {"2", "", "", "1", ">"}},
                   {kDottedThirtySecond, {"2", "", "", "1", ">"}},
                   {kThirtySecond, {"2", "", "", "1", ">"}}});
    ExpectLengths(phones::convertMotorolaL2000i, 0,
                  {{kWhole, {"7", "8", ">"}},
                   {kHalf, {"7", "6", ">"}},
                   {kQuarter, {"7", "4*2", ">"}},
                   {kThirtySecond, {"7", "1", ">"}}});
}

// --- V8088 ----------------------------------------------------------------

TEST(MotorolaV8088, MelodyOfEveryDegree) {
    // The phone starts in octave 5; octaves are clamped into 4..6 and
    // counted from the previous note's; rests keep the octave.
    EXPECT_EQ(Convert(phones::convertMotorolaV8088,
                      {N{1, 5, kQuarter}, N{3, 6, kEighth}, N{0, 0, kHalf}, N{2, 4, kSixteenth},
                       N{4, 4, kSixteenth}, N{6, 4, kDottedSixteenth, 1}, N{6, 3, kWhole},
                       N{7, 7, kThirtySecond}, N{5, 6, kDottedQuarter, 1}, N{7, 5, kSixteenth}}),
              (Tokens{"6", "*", "",     "",   "4",   //
                      "1", "*", "+",    " 9", "3",   //
                      "0", "*", "",     "5",         // rest: no accidental slot
                      "7", "*", "----", "",   "2",   // two octaves down
                      "2",                           // plain sixteenth: the key alone
                      "5",                           // A sharp has its own key
                      "4", "*", "",     " 9", "6",   //
                      "5", "*", "++",   " 9", "1",   //
                      "3", "*", "",     "",   "4",   // the sharp on G is not written
                      "5", "*", "--",   " 9", "2"}));
}

TEST(MotorolaV8088, SixteenthsTakeAStarGroupOnlyWhenNeeded) {
    const struct {
        const char* what;
        N note;
        Tokens expected;
    } cases[] = {
        {"plain sixteenth in the start octave", {1, 5, kSixteenth}, {"6"}},
        {"sixteenth rest", {0, 0, kSixteenth}, {"0"}},
        {"sixteenth A needs the accidental", {6, 5, kSixteenth}, {"4", "*", "", " 9", "2"}},
        {"sixteenth A sharp", {6, 5, kSixteenth, 1}, {"5"}},
        {"sixteenth in another octave", {1, 6, kSixteenth}, {"6", "*", "+", "", "2"}},
        {"dotted sixteenth E", {3, 5, kDottedSixteenth}, {"1", "*", "", " 9", "2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Convert(phones::convertMotorolaV8088, {c.note}), c.expected);
    }
}

TEST(MotorolaV8088, Lengths) {
    ExpectLengths(phones::convertMotorolaV8088, 1,
                  {{kWhole, {"6", "*", "", "", "6"}},
                   {kSixQuarters, {"6", "*", "", "", "6"}},
                   {kFourAndHalfQuarters, {"6", "*", "", "", "6"}},
                   {kThreeAndHalfQuarters, {"6", "*", "", "", "4"}},
                   {kDottedHalf, {"6", "*", "", "", "4"}},
                   {kTwoAndHalfQuarters, {"6", "*", "", "", "6"}},
                   {kHalf, {"6", "*", "", "", "5"}},
                   {kDottedQuarter, {"6", "*", "", "", "4"}},
                   {kQuarter, {"6", "*", "", "", "4"}},
                   {kDottedEighth, {"6", "*", "", "", "3"}},
                   {kEighth, {"6", "*", "", "", "3"}},
                   {kDottedSixteenth, {"6"}},
                   {kSixteenth, {"6"}},
                   {kDottedThirtySecond, {"6", "*", "", "", "1"}},
                   {kThirtySecond, {"6", "*", "", "", "1"}}});
}

// --- T189 -----------------------------------------------------------------

TEST(MotorolaT189, MelodyOfEveryDegree) {
    // A and B belong to the octave above: "+" already in the base octave,
    // nothing in the one below.
    EXPECT_EQ(Convert(phones::convertMotorolaT189,
                      {N{1, 5, kQuarter}, N{6, 5, kEighth, 1}, N{0, 0, kHalf}, N{1, 4, kDottedEighth},
                       N{7, 4, kWhole}, N{2, 7, kSixteenth}, N{3, 3, kDottedQuarter, 1},
                       N{4, 6, kTwoAndHalfQuarters}, N{5, 5, kThirtySecond}, N{7, 6, kDottedHalf},
                       N{6, 4, kHalf}}),
              (Tokens{"C", "",   "",  "4",  //
                      "A", " #", "+", "2",  //
                      "R", "",   "6",       // rest: empty octave slot, no sharp slot
                      "C", "",   "-", "3",  //
                      "B", "",   "",  "8",  //
                      "D", "",   "+", "1",  // clamped to one octave up
                      "E", " #", "-", "5",  // clamped to one octave down
                      "F", "",   "+", "7",  //
                      "G", "",   "",  "1",  //
                      "B", "",   "+", "4",  //
                      "A", "",   "",  "6"}));
}

TEST(MotorolaT189, Lengths) {
    ExpectLengths(phones::convertMotorolaT189, 1,
                  {{kWhole, {"C", "", "", "8"}},
                   {kSixQuarters, {"C", "", "", "8"}},
                   {kFourAndHalfQuarters, {"C", "", "", "5"}},
                   {kThreeAndHalfQuarters, {"C", "", "", "5"}},
                   {kDottedHalf, {"C", "", "", "4"}},
                   {kTwoAndHalfQuarters, {"C", "", "", "7"}},
                   {kHalf, {"C", "", "", "6"}},
                   {kDottedQuarter, {"C", "", "", "5"}},
                   {kQuarter, {"C", "", "", "4"}},
                   {kDottedEighth, {"C", "", "", "3"}},
                   {kEighth, {"C", "", "", "2"}},
                   {kDottedSixteenth, {"C", "", "", "1"}},
                   {kSixteenth, {"C", "", "", "1"}},
                   {kDottedThirtySecond, {"C", "", "", "1"}},
                   {kThirtySecond, {"C", "", "", "1"}}});
}

// --- V66 ------------------------------------------------------------------

TEST(MotorolaV66, MelodyOfEveryDegree) {
    // The phone starts at octave level 2 and length level 1; levels are
    // pressed only when they change. Rests count their raw octave too.
    EXPECT_EQ(Convert(phones::convertMotorolaV66,
                      {N{1, 5, kQuarter, 1}, N{2, 5, kQuarter}, N{0, 0, kHalf}, N{3, 4, kWhole},
                       N{4, 6, kEighth, 1}, N{5, 7, kSixteenth}, N{6, 5, kDottedEighth},
                       N{7, 5, kDottedQuarter}, N{1, 5, kThirtySecond}, N{6, 5, kDottedHalf}}),
              (Tokens{"222700",    // quarter C sharp: three presses of 2, sharp, length 2
                      "3",         // same octave and length: the letter alone
                      "144000",    // rest in octave 0: octave level 1, length level 3
                      "33",        //
                      "111333700", //
                      "40",        //
                      "11200",     //
                      "22",        //
                      "2220",      //
                      "2000"}));
}

TEST(MotorolaV66, Lengths) {
    ExpectLengths(phones::convertMotorolaV66, 1,
                  {{kWhole, {"222000"}},
                   {kSixQuarters, {"222000"}},
                   {kDottedHalf, {"222000"}},
                   {kTwoAndHalfQuarters, {"222000"}},
                   {kHalf, {"222000"}},
                   {kDottedQuarter, {"22200"}},
                   {kQuarter, {"22200"}},
                   {kDottedEighth, {"22200"}},
                   {kEighth, {"22200"}},
                   {kDottedSixteenth, {"222"}},
                   {kSixteenth, {"222"}},
                   {kDottedThirtySecond, {"222"}},
                   {kThirtySecond, {"222"}}});
}

// --- T191 -----------------------------------------------------------------

TEST(MotorolaT191, MelodyOfEveryDegree) {
    // Presses of key 1: 7 (C) .. 1 (B) in the base octave, 7 more one octave
    // down, 12 more one octave up; octaves are clamped into 4..6.
    EXPECT_EQ(Convert(phones::convertMotorolaT191,
                      {N{1, 5, kQuarter}, N{2, 6, kEighth, 1}, N{0, 0, kWhole}, N{3, 4, kDottedEighth},
                       N{4, 3, kHalf}, N{5, 7, kSixteenth}, N{6, 5, kDottedQuarter}, N{0, 0, kEighth},
                       N{7, 5, kThirtySecond, 1}}),
              (Tokens{"5(7)",  "",   "--", //
                      "3(18)", " #", "--", //
                      "0(5)",  "--",       // a whole rest is written as the longest rest, 5
                      "4(12)", "",   "--", //
                      "7(11)", "",   "--", //
                      "2(15)", "",   "--", //
                      "6(2)",  "",   "--", //
                      "0(3)",  "--",       //
                      "1(1)",  " #"}));
}

TEST(MotorolaT191, NoSeparatorAfterTheLastNote) {
    const struct {
        const char* what;
        std::vector<N> notes;
        Tokens expected;
    } cases[] = {
        {"one note", {{1, 5, kQuarter}}, {"5(7)", ""}},
        {"one rest", {{0, 0, kHalf}}, {"0(5)"}},
        {"ending on a rest", {{1, 5, kQuarter}, {0, 0, kQuarter}}, {"5(7)", "", "--", "0(5)"}},
        {"ending on a hidden note", {{1, 5, kQuarter, 1}, {2, 5, kTooShort}}, {"5(7)", " #"}},
        {"only hidden notes", {{2, 5, kTooShort}, {8, 5, kQuarter}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto melody = MelodyOf(std::initializer_list<N>{});
        for (const N& n : c.notes) melody->notes.AddTail(Note{n.ticks, n.degree, n.octave, n.sharp});
        melody->keyTokens = {"old", "--"};
        Store(phones::convertMotorolaT191, *melody);
        EXPECT_EQ(melody->keyTokens, c.expected);
    }
}

TEST(MotorolaT191, Lengths) {
    // Notes write the length before the presses; rests cap it at 5.
    ExpectLengths(phones::convertMotorolaT191, 1,
                  {{kWhole, {"9(7)", ""}},
                   {kSixQuarters, {"9(7)", ""}},
                   {kFourAndHalfQuarters, {"9(7)", ""}},
                   {kThreeAndHalfQuarters, {"6(7)", ""}},
                   {kDottedHalf, {"5(7)", ""}},
                   {kTwoAndHalfQuarters, {"8(7)", ""}},
                   {kHalf, {"7(7)", ""}},
                   {kDottedQuarter, {"6(7)", ""}},
                   {kQuarter, {"5(7)", ""}},
                   {kDottedEighth, {"4(7)", ""}},
                   {kEighth, {"3(7)", ""}},
                   {kDottedSixteenth, {"2(7)", ""}},
                   {kSixteenth, {"2(7)", ""}},
                   {kDottedThirtySecond, {"1(7)", ""}},
                   {kThirtySecond, {"1(7)", ""}}});
    ExpectLengths(phones::convertMotorolaT191, 0,
                  {{kWhole, {"0(5)"}},
                   {kTwoAndHalfQuarters, {"0(5)"}},
                   {kHalf, {"0(5)"}},
                   {kDottedQuarter, {"0(5)"}},
                   {kQuarter, {"0(5)"}},
                   {kDottedEighth, {"0(4)"}},
                   {kEighth, {"0(3)"}},
                   {kSixteenth, {"0(2)"}},
                   {kThirtySecond, {"0(1)"}}});
}

// --- V120t ----------------------------------------------------------------

TEST(MotorolaV120t, MelodyOfEveryDegree) {
    // Octaves count raw against the base octave: two above is still "00666".
    EXPECT_EQ(Convert(phones::convertMotorolaV120t,
                      {N{1, 5, kQuarter}, N{2, 6, kEighth, 1}, N{0, 0, kHalf}, N{3, 4, kWhole},
                       N{4, 7, kDottedHalf}, N{5, 3, kSixteenth, 1}, N{6, 5, kDottedQuarter},
                       N{7, 5, kThirtySecond}}),
              (Tokens{"00555", "",  "222", "2", //
                      "00666", "#", "3",   "3", //
                      "777",   "1",             // rest: no octave or sharp slots
                      "0044",  "",  "33",  "0", //
                      "00666", "",  "333", "1", //
                      "0044",  "#", "4",   "3", //
                      "00555", "",  "2",   "2", //
                      "00555", "",  "22",  "3"}));
}

TEST(MotorolaV120t, Lengths) {
    ExpectLengths(phones::convertMotorolaV120t, 1,
                  {{kWhole, {"00555", "", "222", "0"}},
                   {kSixQuarters, {"00555", "", "222", "0"}},
                   {kFourAndHalfQuarters, {"00555", "", "222", "0"}},
                   {kThreeAndHalfQuarters, {"00555", "", "222", "1"}},
                   {kDottedHalf, {"00555", "", "222", "1"}},
                   {kTwoAndHalfQuarters, {"00555", "", "222", "1"}},
                   {kHalf, {"00555", "", "222", "1"}},
                   {kDottedQuarter, {"00555", "", "222", "2"}},
                   {kQuarter, {"00555", "", "222", "2"}},
                   {kDottedEighth, {"00555", "", "222", "3"}},
                   {kEighth, {"00555", "", "222", "3"}},
                   {kDottedSixteenth, {"00555", "", "222", "3"}},
                   {kSixteenth, {"00555", "", "222", "3"}},
                   {kDottedThirtySecond, {"00555", "", "222", "3"}},
                   {kThirtySecond, {"00555", "", "222", "3"}}});
}

} // namespace
} // namespace qv::test
