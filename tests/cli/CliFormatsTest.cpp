// quavolo-cli with MIDI and RTTTL inputs, and its rtttl, midi, save and
// channels subcommands, end to end.

#include "CliRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace qv {
namespace {

using test::ReadAll;
using test::RunCli;
using test::TempPath;
using test::WriteAll;

// The tune has a pause of the default length, a dotted E sharp and octave suffixes. In the default
// dialect, "4p" comes back as "p" because it equals d=4, and "16e#." comes back as "16F.".
constexpr const char* kTune = "Test:d=4,o=6,b=112:8c,d7,4p,16e#.,g,a,b,c7,2c";

class CliFormats : public ::testing::Test {
protected:
    // The fixture is rebuilt for every test, so a test that overwrites this file leaves the others
    // unaffected.
    void SetUp() override { WriteAll(rtttl, kTune); }
    const std::string rtttl = TempPath("tune.rtttl");
};

TEST_F(CliFormats, RtttlInputToRtttlOutput) {
    const auto r = RunCli("rtttl " + rtttl + " --name Again");
    ASSERT_EQ(r.status, 0) << r.err;
    // The default dialect writes upper-case notes with a comma after each one, and --name replaces
    // the tune's own name.
    EXPECT_EQ(r.out, "Again:d=4,o=6,b=112:8C,D7,p,16F.,G,A,B,C7,2C,\n");

    // "-" reads standard input, and without --name the name written is "ring".
    const auto fromStdin = RunCli("rtttl - --bpm 125", kTune);
    ASSERT_EQ(fromStdin.status, 0) << fromStdin.err;
    EXPECT_EQ(fromStdin.out, "ring:d=4,o=6,b=125:8C,D7,p,16F.,G,A,B,C7,2C,\n");

    const std::string file = TempPath("out.rtttl");
    ASSERT_EQ(RunCli("rtttl " + rtttl + " -o " + file).status, 0);
    // Written to a file, the text has no trailing newline, unlike on standard output.
    EXPECT_EQ(ReadAll(file), "ring:d=4,o=6,b=112:8C,D7,p,16F.,G,A,B,C7,2C,");

    const auto standard = RunCli("rtttl " + rtttl + " --dialect standard");
    ASSERT_EQ(standard.status, 0) << standard.err;
    // The standard dialect keeps lower case and drops the trailing comma.
    EXPECT_EQ(standard.out, "ring:d=4,o=6,b=112:8c,d7,p,16f.,g,a,b,c7,2c\n");
    const auto dotted = RunCli("rtttl - --dialect standard", "x:d=4,o=5,b=125:8c.,8d.,8e.6,8f.");
    ASSERT_EQ(dotted.status, 0) << dotted.err;
    // The writer picks d=8 and o=5 because those are the most common length and octave here, so no
    // note needs a length prefix. The dot moves after the octave: "8e.6" becomes "e6.".
    EXPECT_EQ(dotted.out, "ring:d=8,o=5,b=125:c.,d.,e6.,f.\n") << "the shortest d and o";
    const auto unknown = RunCli("rtttl " + rtttl + " --dialect nokia");
    // An unknown dialect is a command-line error, exit status 2, and the message quotes the bad
    // value.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("--dialect wants quavolo or standard, not 'nokia'"), std::string::npos) << unknown.err;
}

// Without --bpm the tune's own tempo is written when the table holds it, else
// the nearest table tempo; a --bpm is rounded the same way.
TEST_F(CliFormats, RtttlWritesTheNearestTableTempo) {
    struct Case {
        const char* arguments;
        const char* b; // of the input
        const char* header;
    };
    // Worked cases: 120 is 5 from 125 and 8 from 112, so 125 is written. 117 is 5 from 112 and 8
    // from 125, so 112 is written. 106 is 6 from both 100 and 112, so the slower one, 100, is
    // written.
    const Case cases[] = {
        {"", "125", "ring:d=4,o=6,b=125:"},
        {"", "120", "ring:d=4,o=6,b=125:"},
        {"", "117", "ring:d=4,o=6,b=112:"},
        {"", "106", "ring:d=4,o=6,b=100:"}, // halfway: the slower
        {"", "1000", "ring:d=4,o=6,b=1000:"}, // above the table: as it is
        {"--bpm 120", "63", "ring:d=4,o=6,b=125:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.b);
        // Only b= differs between the inputs, so any change in the output header comes from the
        // tempo rounding.
        const auto r = RunCli(std::string("rtttl - ") + c.arguments, std::string("x:d=4,o=6,b=") + c.b + ":c,d");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(c.header) + "C,D,\n");
    }
}

// A text of three tunes, one of them wrapped: --index picks one, and standard
// error says which was read.
TEST_F(CliFormats, IndexPicksATuneOfTheText) {
    // A blank line separates tune one from tune two, and tune two's notes wrap onto the next line
    // after its header colon. The reader must still count three tunes.
    WriteAll(rtttl, "one:d=4,o=6,b=100:c,d\n\ntwo:d=4,o=6,b=125:\ne,f\nthree:d=8,o=5,b=140:g,a\n");
    struct Case {
        const char* arguments;
        const char* out;
        const char* err; // after "quavolo-cli: <file>: "
    };
    // Tune three has d=8,o=5 but is rewritten under a d=4,o=6 header, so each of its notes carries
    // an explicit 8 and 5. The "--index=3" form is accepted as well as "--index 3".
    const Case cases[] = {
        {"", "ring:d=4,o=6,b=100:C,D,\n", "3 tunes in the text: the first was read\n"},
        {" --index 1", "ring:d=4,o=6,b=100:C,D,\n", "3 tunes in the text: the first was read\n"},
        {" --index 2", "ring:d=4,o=6,b=125:E,F,\n", "3 tunes in the text: tune 2 was read\n"},
        {" --index=3", "ring:d=4,o=6,b=140:8G5,8A5,\n", "3 tunes in the text: tune 3 was read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto r = RunCli("rtttl " + rtttl + c.arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        // Standard error is matched exactly, so the tune count is reported even when the first
        // tune is the one read.
        EXPECT_EQ(r.err, "quavolo-cli: " + rtttl + ": " + c.err);
    }

    const auto past = RunCli("rtttl " + rtttl + " --index 4");
    EXPECT_EQ(past.status, 1);
    EXPECT_EQ(past.out, "");
    // An index past the last tune fails with status 1 and writes nothing to standard output. The
    // message gives the actual count.
    EXPECT_EQ(past.err, "quavolo-cli: " + rtttl + ": there is no tune 4: the text holds 3 tunes\n");
    const auto one = RunCli("dump - --index 2", "x:d=4,o=6,b=100:c");
    EXPECT_EQ(one.status, 1);
    // A count of one uses the singular "tune".
    EXPECT_EQ(one.err, "quavolo-cli: standard input: there is no tune 2: the text holds 1 tune\n");

    const std::string qvo = TempPath("tune.qvo");
    // The .qvo and .mid inputs are never written here, so --index must be refused before the file
    // is opened.
    test::ExpectUsageErrors({
        {"dump " + rtttl + " --index 0", "--index wants a whole number from 1 to 1000000, not '0'"},
        {"dump " + rtttl + " --index two", "--index wants a whole number"},
        {"dump " + qvo + " --index 2", "--index applies to RTTTL texts only"},
        {"dump x.mid --index 2", "--index applies to RTTTL texts only"},
    });
    EXPECT_NE(RunCli("--help").out.find("--index N"), std::string::npos);
}

// What the reader assumed goes to standard error, one line each, after the
// file's name; the output is the melody all the same.
TEST_F(CliFormats, SaysWhatTheRtttlReaderAssumed) {
    const auto r = RunCli("rtttl - --dialect standard", "loose:o=5:8c.6,8d.6,e,\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The header lacks d= and b=, so 4 and 63 are assumed. The dots before "6" are read as dotted
    // notes, and the last note, a quarter in octave 5, comes out as "4e5" under the d=8,o=6
    // header.
    EXPECT_EQ(r.out, "ring:d=8,o=6,b=63:c.,d.,4e5\n");
    // There is one line per assumption, and the dot warning names the first such note and counts
    // the rest.
    EXPECT_EQ(r.err,
              "quavolo-cli: standard input: no d= in the header: 4 assumed\n"
              "quavolo-cli: standard input: no b= in the header: 63 assumed\n"
              "quavolo-cli: standard input: dot before the octave read as dotted: note 1 \"8C.6\" and 1 other note\n");
    const auto clean = RunCli("dump " + rtttl);
    ASSERT_EQ(clean.status, 0) << clean.err;
    // A well-formed tune such as kTune writes nothing to standard error.
    EXPECT_EQ(clean.err, "");
}

TEST_F(CliFormats, MidiOutputReadsBackThroughImport) {
    const std::string mid = TempPath("tune.mid");
    // Enough notes for a track to count.
    const std::string longTune = std::string("Long:d=8,o=6,b=120:") + "c,d,e,f,g,a,b,c7,c,d,e,f,g,a,b,c7,c,d,e,f,g,a,b,c7";
    // The tune has 24 eighth notes.
    WriteAll(rtttl, longTune);
    ASSERT_EQ(RunCli("midi " + rtttl + " -o " + mid).status, 0);
    // A MIDI file starts with the MThd chunk.
    EXPECT_EQ(ReadAll(mid).substr(0, 4), "MThd");

    const auto channels = RunCli("channels " + mid);
    ASSERT_EQ(channels.status, 0) << channels.err;
    // The output is tab separated, one line per channel. Only the first line and the start of the
    // second are checked.
    EXPECT_EQ(channels.out.substr(0, 16), "1\t49\tusable\n2\t0\t") << "notes and the program change";
    EXPECT_EQ(channels.out.substr(channels.out.size() - 2), "1\n");

    const auto viaRtttl = RunCli("rtttl " + mid);
    ASSERT_EQ(viaRtttl.status, 0) << viaRtttl.err;
    // The 120 bpm of the MIDI file is written as the table tempo 125, the same rounding checked
    // above.
    EXPECT_EQ(viaRtttl.out.substr(0, 24), "ring:d=4,o=6,b=125:8C,8D") << viaRtttl.out; // 120 bpm

    const auto half = RunCli("dump " + mid + " --speed 0.5");
    ASSERT_EQ(half.status, 0) << half.err;
    // The file keeps the time base of an RTTTL melody, 480; half speed halves it.
    EXPECT_EQ(half.out.rfind("{\"ticksPerQuarter\":240,", 0), 0u) << half.out.substr(0, 40);
}

TEST_F(CliFormats, SaveWritesADocument) {
    const std::string qvo = TempPath("saved.qvo");
    ASSERT_EQ(RunCli("save " + rtttl + " -o " + qvo).status, 0);
    const auto fromRtttl = RunCli("dump " + rtttl);
    const auto fromDocument = RunCli("dump " + qvo);
    ASSERT_EQ(fromDocument.status, 0) << fromDocument.err;
    // The document keeps the records; tempo and time base come back as saved.
    EXPECT_EQ(fromDocument.out.substr(0, 60), fromRtttl.out.substr(0, 60));
    // The expected size is 8 + 24 × 9 = 224 bytes: an 8-byte header, then nine records for kTune's
    // eight notes and one pause, each of six 4-byte words, the layout that DocumentBytes writes.
    EXPECT_EQ(ReadAll(qvo).size(), 8u + 24u * 9u);
}

TEST_F(CliFormats, Errors) {
    struct Case {
        const char* what;
        std::string arguments;
        std::string input;
        int status;
        std::string message;
    };
    const std::string bad = TempPath("bad.rtttl");
    WriteAll(bad, "x:d=4,o=6,b=100:c,h,d");
    const std::string thin = TempPath("thin.mid");
    // The explicit length of 26 is needed because the literal contains NUL bytes. Built from a
    // plain char pointer, the string would stop at the first one.
    WriteAll(thin, std::string("MThd\0\0\0\x06\0\0\0\x01\0\x78MTrk\0\0\0\x04\0\xFF\x2F\0", 26));
    // A track that claims 0x7F000004 bytes.
    const std::string damaged = TempPath("damaged.mid");
    // This file has the same 26-byte shape, but its track length field claims far more bytes than
    // follow.
    WriteAll(damaged, std::string("MThd\0\0\0\x06\0\0\0\x01\0\x78MTrk\x7F\0\0\x04\0\x90\x3C\x40", 26));
    const std::string notMidi = TempPath("text.mid");
    WriteAll(notMidi, "just some text that is not a MIDI file");
    // Status 1 marks an input that cannot be read, and status 2 a bad command line. The --channel
    // and --speed cases name files that were never written, so those options must be checked
    // before any file is read.
    const Case cases[] = {
        {"a bad note letter", "dump " + bad, "", 1, "Error in reading RTTTL header!"},
        {"no channel to read", "dump " + thin, "", 1, "thin.mid: Unable to read this channel!"},
        {"not a MIDI file", "channels " + notMidi, "", 1, "text.mid: "},
        {"damaged before any note", "dump " + damaged, "", 1,
         "damaged.mid: This MIDI file is damaged: a chunk runs past the end of the file"},
        {"empty standard input", "dump -", "", 1, "standard input: no RTTTL text"},
        {"--channel on a document", "dump x.qvo --channel 2", "", 2, "apply to MIDI files only"},
        {"--channel out of range", "dump x.mid --channel 17", "", 2, "--channel wants a whole number from 1 to 16"},
        {"a bad speed", "dump x.mid --speed 2", "", 2, "--speed is 0.5 or 1"},
        {"a bad bpm", "rtttl " + rtttl + " --bpm fast", "", 2, "--bpm wants a whole number"},
        {"midi without -o", "midi " + rtttl, "", 2, "midi needs -o FILE.mid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = RunCli(c.arguments, c.input);
        EXPECT_EQ(r.status, c.status);
        // Only a part of each message is required, so the tool may add the file name or further
        // detail around it.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// Whatever stands at the name, the input is refused at once and the message
// names it: a FIFO is not waited on, a device is not read without end.
TEST(CliInput, WhatIsNoReadableFileIsRefusedAtOnceNamingIt) {
    // 1 << 20 is 1048576, the number the size messages quote.
    constexpr std::size_t kRtttlCap = 1 << 20; // bytes of RTTTL text read at most
    const test::ScopedFolder dir("inputs");
    // Opening a FIFO for reading blocks until a writer appears. If the tool opened one before
    // checking what it is, the test would hang.
    for (const char* fifo : {"pipe.mid", "pipe.rtttl", "pipe.qvo"}) ASSERT_EQ(::mkfifo((dir / fifo).c_str(), 0600), 0);
    // The links end at a device, so the check must follow them and not trust the .rtx or .midi
    // name.
    for (const char* link : {"zero.rtx", "zero.midi"}) ASSERT_EQ(::symlink("/dev/zero", (dir / link).c_str()), 0);
    // The directories carry file-like extensions, so the type check must come before choosing a
    // reader by extension.
    for (const char* folder : {"folder.txt", "folder.mid"}) std::filesystem::create_directory(dir / folder);
    WriteAll(dir / "big.rtttl", "x");
    // The one-byte file is padded to one byte past the cap.
    std::filesystem::resize_file(dir / "big.rtttl", kRtttlCap + 1);

    const std::string notRegular = ": is not a regular file (a FIFO, device or socket)\n";
    const struct {
        std::string arguments;
        std::string input;
        std::string message; // after "quavolo-cli: "
    } cases[] = {
        {"dump " + dir / "pipe.mid", "", dir / "pipe.mid" + notRegular},
        {"channels " + dir / "pipe.mid", "", dir / "pipe.mid" + notRegular},
        {"dump " + dir / "pipe.rtttl", "", dir / "pipe.rtttl" + notRegular},
        {"dump " + dir / "pipe.qvo", "", dir / "pipe.qvo" + notRegular},
        {"dump " + dir / "zero.rtx", "", dir / "zero.rtx" + notRegular},
        {"dump " + dir / "zero.midi", "", dir / "zero.midi" + notRegular},
        {"dump " + dir / "folder.txt", "", dir / "folder.txt" + ": is a directory\n"},
        {"dump " + dir / "folder.mid", "", dir / "folder.mid" + ": is a directory\n"},
        {"dump " + dir / "big.rtttl", "", dir / "big.rtttl" + ": is too large: more than 1048576 bytes\n"},
        {"dump -", std::string(kRtttlCap + 1, ' '),
         "standard input: is too large: more than 1048576 bytes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const auto r = RunCli(c.arguments, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "quavolo-cli: " + c.message);
        // None of the refused inputs writes anything to standard output.
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
} // namespace qv
