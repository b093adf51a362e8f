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

TEST(PlayerText, TheNameIsMendedTheTuneIsNot) {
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
