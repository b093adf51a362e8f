// Each player's RTTTL text: spelled as the player reads it, read back by our
// own import as the same notes, and refused when the player cannot play it.

#include "TargetsTestUtil.h"
#include "targets/PlayerText.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::targets {
namespace {

using test::FromRtttl;

// Dots, a sharp, a rest, and octaves 5 to 7: every player takes it.
constexpr const char* kTune = "t:d=4,o=5,b=112:8c,d#6,p,16e.,g.7,a,b,c#7,2c6.";

TEST(PlayerText, EachPlayerSpelledAsItReads) {
    const std::string dotAfter = "ring:d=4,o=5,b=112:8c,d#6,p,16e.,g7.,a,b,c#7,2c6.";
    const std::string dotBefore = "ring:d=4,o=5,b=112:8c,d#6,p,16e.,g.7,a,b,c#7,2c.6";
    const std::pair<const char*, std::string> cases[] = {
        {"esphome", dotAfter},     {"flipper", dotAfter},     {"arduino", dotBefore},
        {"anyrtttl", dotAfter},    {"circuitpython", dotBefore}, {"micropython", dotAfter},
        {"meshtastic", dotAfter},  {"bluejay", dotAfter},
    };
    const auto m = FromRtttl(kTune);
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const Target& player = *TargetNamed(name);
        EXPECT_EQ(PlayerText(*m, player, "ring"), text);

        // Our import reads the same notes back.
        const auto back = FromRtttl(text);
        ASSERT_EQ(back->lastIndex, m->lastIndex);
        for (int r = 0; r <= m->lastIndex; ++r)
            EXPECT_EQ(back->events[std::size_t(r)], m->events[std::size_t(r)]) << "record " << r;
        EXPECT_EQ(back->Tempo(), m->Tempo());
    }
}

TEST(PlayerText, ESPHomeTakesDefaultOctaves3To7) {
    const auto rests = FromRtttl("t:d=4,o=5,b=112:p,p");
    EXPECT_EQ(PlayerText(*rests, *TargetNamed("flipper"), "r"), "r:d=4,o=0,b=112:p,p");
    EXPECT_EQ(PlayerText(*rests, *TargetNamed("esphome"), "r"), "r:d=4,o=3,b=112:p,p");
}

TEST(PlayerText, WrittenUnlessAProblemStopsThePlayer) {
    const auto m = FromRtttl(kTune);
    const PlayerFile named = WriteForPlayer(*m, *TargetNamed("esphome"), "Happy:birthday to you");
    EXPECT_EQ(named.text.substr(0, 16), "Happybirthday t:");
    ASSERT_EQ(named.problems.size(), 2u);
    EXPECT_EQ(named.problems[0].kind, ProblemKind::Name);
    EXPECT_EQ(named.problems[1].kind, ProblemKind::Name);
    EXPECT_EQ(PlayerName("Happy:birthday to you", *TargetNamed("flipper")), "Happybirthday to you");

    const auto low = FromRtttl("t:d=4,o=5,b=112:c,c3");
    const PlayerFile refused = WriteForPlayer(*low, *TargetNamed("esphome"), "ring");
    EXPECT_TRUE(refused.text.empty());
    ASSERT_EQ(refused.problems.size(), 1u);
    EXPECT_EQ(refused.problems[0].text, "note 2: C3 is below ESPHome's lowest octave 4");
    EXPECT_FALSE(WriteForPlayer(*low, *TargetNamed("flipper"), "ring").text.empty());

    // Played otherwise than written, but played: a dot played short, a value
    // RTTTL lacks, a note too short to write.
    const PlayerFile dotted =
        WriteForPlayer(*FromRtttl("t:d=4,o=5,b=112:c.,8d6.,e"), *TargetNamed("circuitpython"), "ring");
    EXPECT_EQ(dotted.text, "ring:d=4,o=5,b=112:c.,8d.6,e");
    EXPECT_EQ(dotted.problems.size(), 2u);
    auto odd = test::NewMelody();
    test::SetRecords(*odd, {{72, 300}, {72, 7}, {74, 120}});
    const PlayerFile rounded = WriteForPlayer(*odd, *TargetNamed("esphome"), "ring");
    EXPECT_EQ(rounded.text, "ring:d=2,o=6,b=125:c.,4d"); // 120 bpm: the nearest table tempo
    EXPECT_EQ(rounded.problems.size(), 2u);

    // What stops a player, and what does not.
    const std::pair<ProblemKind, bool> kinds[] = {
        {ProblemKind::Octave, true},    {ProblemKind::PitchRange, true}, {ProblemKind::Tempo, true},
        {ProblemKind::Count, true},     {ProblemKind::Length, true},     {ProblemKind::Duration, false},
        {ProblemKind::Dotted, false},   {ProblemKind::Sharp, false},     {ProblemKind::Name, false},
    };
    for (const auto& [kind, stops] : kinds) {
        EXPECT_EQ(StopsPlayer({1, kind, "", false}), stops) << KindName(kind);
        EXPECT_FALSE(StopsPlayer({1, kind, "", true})) << "a warning never stops it: " << KindName(kind);
    }
}

TEST(PlayerText, FlipperMusicFileReadsBack) {
    const auto m = FromRtttl(kTune);
    const std::string fmf = FlipperMusicFile(PlayerText(*m, *TargetNamed("flipper"), "ring"));
    EXPECT_EQ(fmf, "Filetype: Flipper Music Format\nVersion: 0\nBPM: 112\nDuration: 4\nOctave: 5\n"
                   "Notes: 8c,d#6,p,16e.,g7.,a,b,c#7,2c6.\n");
    // The same notes as a text our import reads.
    const auto back = FromRtttl("x:d=4,o=5,b=112:" + fmf.substr(fmf.find("Notes: ") + 7));
    for (int r = 0; r <= m->lastIndex; ++r) EXPECT_EQ(back->events[std::size_t(r)], m->events[std::size_t(r)]);
}

} // namespace
} // namespace qv::targets
