// quavolo-cli's targets, check and fit subcommands and rtttl --target, end to
// end: outputs, files and exit statuses.

#include "CliRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qv {
namespace {

using test::ReadAll;
using test::RunCli;
using test::ScopedFolder;
using test::WriteAll;

// Note 17 is a C3, below ESPHome's octaves; an octave up it all fits.
constexpr const char* kSong = "song:d=4,o=5,b=120:c,d,e,f,g,a,b,c6,b,a,g,f,e,d,c,d,c3,c";
// Notes count from 1, so the problem is the 17th note of kSong, the c3.
constexpr const char* kEsphomeProblem = "note 17: C3 is below ESPHome's lowest octave 4";

class CliTargets : public ::testing::Test {
protected:
    // Each test writes kSong to song.rtttl inside its own ScopedFolder before it runs.
    void SetUp() override { WriteAll(song, kSong); }
    ScopedFolder folder{"cli-targets"};
    const std::string song = folder / "song.rtttl";
};

// Each search resumes one character past the last match, so overlapping matches count: "aa" occurs
// twice in "aaa". Counting "\n" counts output lines.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(CliTargets, TargetsListsEveryPhoneAndPlayer) {
    const auto r = RunCli("targets");
    ASSERT_EQ(r.status, 0) << r.err;
    // 28 lines in all: 20 phones and, by the two player lines checked below, players for the rest.
    EXPECT_EQ(Count(r.out, "\n"), 28u);
    EXPECT_EQ(Count(r.out, "\tphone\t"), 20u);
    EXPECT_NE(r.out.find("nokia\tphone\tthe Nokia composer\n"), std::string::npos);
    EXPECT_NE(r.out.find("esphome\tplayer\tESPHome\n"), std::string::npos);
    EXPECT_NE(r.out.find("bluejay\tplayer\tBluejay\n"), std::string::npos);

    // A phone goes by the name `phones` gives it.
    const auto phones = RunCli("phones");
    std::istringstream lines(phones.out);
    for (std::string line; std::getline(lines, line);) {
        // The name is the text between the first and second tabs of a `phones` line.
        const auto name = line.substr(line.find('\t') + 1, line.find('\t', line.find('\t') + 1) - line.find('\t') - 1);
        EXPECT_NE(r.out.find(name + "\tphone\t"), std::string::npos) << name;
    }
}

// Exit status 3 means the tune does not fit the target. transpose 12 is the shift that lifts C3 to
// C4, within ESPHome's octaves.
TEST_F(CliTargets, CheckNamesTheNoteAndTheFix) {
    const auto json = RunCli("check " + song + " --target esphome --json");
    EXPECT_EQ(json.status, 3) << json.err;
    EXPECT_EQ(json.out,
              std::string(R"({"target":"esphome","fits":false,"problems":[{"note":17,"kind":"octave","text":")") +
                  kEsphomeProblem + R"("}],"transpose":12})" "\n");

    const auto text = RunCli("check " + song + " --target esphome");
    EXPECT_EQ(text.status, 3);
    EXPECT_EQ(text.out, std::string("esphome: 1 problem; transpose +12 brings every pitch within reach\n  ") +
                            kEsphomeProblem + "\n");

    // "-" reads the tune from the text passed as stdin.
    const auto fits = RunCli("check - --target flipper --json", kSong);
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(fits.out, R"({"target":"flipper","fits":true,"problems":[],"transpose":0})" "\n");
    EXPECT_EQ(RunCli("check - --target flipper", kSong).out, "flipper: fits\n");

    // A problem that belongs to no single note, such as the tempo, carries "note":null.
    const auto tempo = RunCli("check - --target esphome --json", "t:d=4,o=5,b=320:c");
    EXPECT_EQ(tempo.status, 3);
    EXPECT_NE(tempo.out.find(R"({"note":null,"kind":"tempo","text":"the tempo b=320 is above ESPHome's highest 255"})"),
              std::string::npos) << tempo.out;
}

TEST_F(CliTargets, CheckAllIsAnArray) {
    const auto r = RunCli("check " + song + " --target all --json");
    EXPECT_EQ(r.status, 3);
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.front(), '[');
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "]\n");
    EXPECT_EQ(Count(r.out, "{\"target\":"), 28u);
    EXPECT_NE(r.out.find("{\"target\":\"flipper\",\"fits\":true,"), std::string::npos);

    const auto text = RunCli("check " + song + " --target all");
    // ": fits" also matches "fits, 1 warning", so the text form's count matches the number of
    // "fits":true entries in the JSON.
    EXPECT_EQ(Count(text.out, ": fits"), Count(r.out, "\"fits\":true"));
}

TEST_F(CliTargets, AWarningStillFits) {
    // A c6 eighth and 50 more make 51 notes, one past what the Nokia composer is reported to hold.
    std::string tune = "t:d=8,o=6,b=120:c";
    for (int i = 1; i < 51; ++i) tune += ",c";
    const auto r = RunCli("check - --target nokia", tune);
    // A warning alone keeps the exit status at 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "nokia: fits, 1 warning\n  warning: note 51: users report that the Nokia composer holds 50 "
                     "notes; the tune has 51\n");
    const auto json = RunCli("check - --target nokia --json", tune);
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out.rfind(R"({"target":"nokia","fits":true,"problems":[{"note":51,"kind":"count",)", 0), 0u)
        << json.out;
}

TEST_F(CliTargets, FitWritesTheTransposedTune) {
    const std::string rtttl = folder / "fixed.rtttl";
    const auto r = RunCli("fit " + song + " --target esphome -o " + rtttl);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "quavolo-cli: transposed by +12 semitones\n");
    // The RTTTL output takes the name "ring", b=125 and a default octave moved to 6. Each pitch
    // rises an octave: c6 becomes c7 and c3 becomes c4.
    EXPECT_EQ(ReadAll(rtttl), "ring:d=4,o=6,b=125:c,d,e,f,g,a,b,c7,b,a,g,f,e,d,c,d,c4,c");
    const auto again = RunCli("check " + rtttl + " --target esphome");
    EXPECT_EQ(again.status, 0) << again.out;

    // A document and a MIDI file hold the same fitted notes.
    for (const std::string name : {"fixed.qvo", "fixed.mid"}) {
        const std::string file = folder / name;
        const auto written = RunCli("fit " + song + " --target esphome -o " + file);
        ASSERT_EQ(written.status, 0) << written.err;
        EXPECT_EQ(RunCli("check " + file + " --target esphome").status, 0) << name;
        const auto asRtttl = RunCli("rtttl " + file + " --target esphome");
        // The text from the first ":c" onward skips the header, so only the fitted notes are
        // compared across .qvo and .mid.
        EXPECT_EQ(asRtttl.out.substr(asRtttl.out.find(":c")), ":c,d,e,f,g,a,b,c7,b,a,g,f,e,d,c,d,c4,c\n") << name;
    }
}

TEST_F(CliTargets, FitKeepsWhatTheBudgetHolds) {
    std::string tune = "t:d=16,o=5,b=120:c";
    // This makes 70 sixteenths, a c and 69 d's, eight more than Bluejay's 62.
    for (int i = 1; i < 70; ++i) tune += ",d";
    WriteAll(song, tune);
    const std::string out = folder / "cut.rtttl";
    const auto r = RunCli("fit " + song + " --target bluejay -o " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "quavolo-cli: " + out + ": the tune ends after note 62 of 70 (note 63: Bluejay holds 62 notes; "
                     "the tune has 70)\n");
    const std::string text = ReadAll(out);
    // 62 notes need 61 commas between them, plus the 2 commas inside the d=, o=, b= header.
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 61 + 2) << text;
    EXPECT_EQ(RunCli("check " + out + " --target bluejay").status, 0);
}

TEST_F(CliTargets, FitFailsWhenNothingFits) {
    // The tune spans C3 to C8, six octaves against ESPHome's 4 to 7. Raising C3 by 12 would lift
    // C8 to C9, so no shift fits.
    WriteAll(song, "t:d=4,o=3,b=120:c,c8");
    const std::string out = folder / "never.qvo";
    const auto r = RunCli("fit " + song + " --target esphome -o " + out);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "quavolo-cli: no transposition brings every pitch within reach of ESPHome:\n"
                     "  note 1: C3 is below ESPHome's lowest octave 4\n"
                     "  note 2: C8 is above ESPHome's highest octave 7\n");
    // After a failed fit, no output file is left behind.
    EXPECT_FALSE(std::filesystem::exists(out));

    // What a transposition cannot mend stays: an RTTTL text for the player is refused, a MIDI file says so.
    WriteAll(song, "t:d=4,o=3,b=320:c");
    const std::string rtttl = folder / "fast.rtttl";
    // The transposition mends the C3, but b=320 stays above ESPHome's 255. The RTTTL output is
    // refused, while the MIDI file is written with the remaining problem listed on stderr.
    const auto refused = RunCli("fit " + song + " --target esphome -o " + rtttl);
    EXPECT_EQ(refused.status, 3);
    EXPECT_FALSE(std::filesystem::exists(rtttl));
    const std::string mid = folder / "fast.mid";
    const auto kept = RunCli("fit " + song + " --target esphome -o " + mid);
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_TRUE(std::filesystem::exists(mid));
    EXPECT_NE(kept.err.find("still has these problems on ESPHome:\n  the tempo b=320"), std::string::npos) << kept.err;
}

TEST_F(CliTargets, RtttlForAPlayer) {
    const auto refused = RunCli("rtttl " + song + " --target esphome");
    EXPECT_EQ(refused.status, 3);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, std::string("quavolo-cli: ESPHome cannot play this tune:\n  ") + kEsphomeProblem + "\n");

    const char* dotted = "t:d=4,o=5,b=120:c.,8d6.,e";
    // Arduino output writes the dot before the octave (8d.6). ESPHome keeps the input's order
    // (8d6.).
    const auto arduino = RunCli("rtttl - --target arduino", dotted);
    ASSERT_EQ(arduino.status, 0) << arduino.err;
    EXPECT_EQ(arduino.out, "ring:d=4,o=5,b=125:c.,8d.6,e\n");
    const auto esphome = RunCli("rtttl - --target esphome --name \"A long tune name\"", dotted);
    ASSERT_EQ(esphome.status, 0) << esphome.err;
    // The name is cut to ESPHome's 15 characters, and stderr says so.
    EXPECT_EQ(esphome.out, "A long tune nam:d=4,o=5,b=125:c.,8d6.,e\n");
    EXPECT_EQ(esphome.err, "quavolo-cli: the name \"A long tune name\" is longer than ESPHome's 15 characters; it is "
                           "written as \"A long tune nam\"\n");

    const auto shortDots = RunCli("rtttl - --target circuitpython", dotted);
    ASSERT_EQ(shortDots.status, 0) << shortDots.err;
    EXPECT_EQ(shortDots.out, "ring:d=4,o=5,b=125:c.,8d.6,e\n");
    // CircuitPython gets one warning for each dotted note, notes 1 and 2, but the output is still
    // written with status 0.
    EXPECT_EQ(shortDots.err, "quavolo-cli: note 1: CircuitPython plays dotted notes shorter than written\n"
                             "quavolo-cli: note 2: CircuitPython plays dotted notes shorter than written\n");

    const std::string fmf = folder / "tune.fmf";
    const auto flipper = RunCli("rtttl - --target flipper --fmf -o " + fmf, dotted);
    ASSERT_EQ(flipper.status, 0) << flipper.err;
    // The .fmf file carries tempo, default duration and octave as separate fields, and the notes
    // without a header.
    EXPECT_EQ(ReadAll(fmf), "Filetype: Flipper Music Format\nVersion: 0\nBPM: 125\nDuration: 4\nOctave: 5\n"
                            "Notes: c.,8d6.,e\n");
}

TEST_F(CliTargets, UsageErrors) {
    // Each pair is the arguments and a fragment of the expected usage message.
    test::ExpectUsageErrors({
        {"check " + song, "needs --target NAME"},
        {"check " + song + " --target nope", "unknown target 'nope'; the targets are:\n  ericsson"},
        {"fit " + song + " -o x.qvo", "needs --target NAME"},
        {"fit " + song + " --target esphome", "fit needs -o"},
        {"fit " + song + " --target esphome -o x.wav",
         "fit writes .qvo, .mid or RTTTL (.rtttl, .rtx, .txt), not 'x.wav'"},
        {"rtttl " + song + " --target nokia", "'nokia' is a phone; --target here takes an RTTTL player"},
        {"rtttl " + song + " --fmf", "--fmf writes a Flipper Music Format file: it goes with --target flipper"},
        {"rtttl " + song + " --target esphome --fmf", "it goes with --target flipper"},
        {"rtttl " + song + " --target esphome --dialect standard", "leave out --dialect"},
        {"targets extra", "extra"},
    });
}

} // namespace
} // namespace qv
