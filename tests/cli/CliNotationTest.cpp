// quavolo-cli's help, dump and notation subcommands, end to end.

#include "CliRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>

namespace qv {
namespace {

using test::ReadAll;
using test::RunCli;
using test::TempPath;
using test::WriteAll;

// Each 32-bit word is packed as four bytes, low byte first: 120 becomes the bytes 0x78, 0, 0, 0.
std::string Words(std::initializer_list<std::uint32_t> words) {
    std::string bytes;
    for (const std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(char((w >> (8 * i)) & 0xFF));
    return bytes;
}

// C (quarter), D sharp (eighth), a quarter rest.
std::string SmallDocument() {
    // The document is two header words, then three records of six words each, the same layout
    // DocumentBytes builds: 80 bytes in all.
    return Words({120, 500000, 0, 0, 0x7F4890, 120, 0, 0x4890, 0, 0, 0x7F4B90, 60, 0, 0x4B90, 0, 0, 0, 120, 0, 0});
}

TEST(Cli, HelpListsTheSubcommands) {
    const auto r = RunCli("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("dump INPUT"), std::string::npos);
    EXPECT_NE(r.out.find("notation INPUT -o FILE.svg"), std::string::npos);
}

TEST(Cli, DumpPrintsTheMelodyAsTheEditorHoldsIt) {
    const std::string path = TempPath("small.qvo");
    WriteAll(path, SmallDocument());
    const auto r = RunCli("dump " + path);
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole JSON line is compared exactly, so adding, reordering or reformatting any field
    // fails the test.
    EXPECT_EQ(r.out,
              "{\"ticksPerQuarter\":120,\"tempo\":500000,\"lastIndex\":2,\"baseOctave\":7,\"octaveLean\":1,"
              "\"keyName\":\"\",\"records\":[[8341648,120,18576],[8342416,60,19344],[0,120,0]],"
              "\"notes\":[[120,1,7,0],[60,2,7,1],[120,0,0,0]],"
              "\"glyphs\":[[\"1\",40,20,1],[\"_\",70,23,2],[\"2\",70,20,2],[\"#\",78,15,2],[\"0\",100,20,3]],"
              "\"lineStarts\":[0,3],\"notationHeight\":20,\"shownNoteCount\":3}\n");
}

TEST(Cli, DumpHonoursTheWidth) {
    const std::string path = TempPath("width.qvo");
    WriteAll(path, SmallDocument());
    // At a width of 100, the three notes take separate rows: lineStarts gains entries and
    // notationHeight grows from 20 to 120.
    const auto r = RunCli("dump " + path + " --width 100");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"lineStarts\":[0,1,2,3,3],\"notationHeight\":120"), std::string::npos) << r.out;
}

TEST(Cli, NotationDrawsAnSvg) {
    const std::string path = TempPath("notation.qvo");
    const std::string svg = TempPath("notation.svg");
    WriteAll(path, SmallDocument());
    // The SVG left by an earlier run is removed, so only this run's output can satisfy the checks.
    std::filesystem::remove(svg);
    const auto r = RunCli("notation " + path + " -o " + svg);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string picture = ReadAll(svg);
    // The picture must start with the XML declaration.
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
    EXPECT_NE(picture.find(">1</text>"), std::string::npos);
    EXPECT_NE(picture.find(">#</text>"), std::string::npos);
    // Shown inverted: white paper, dark grey glyphs.
    EXPECT_NE(picture.find("#ffffff"), std::string::npos);
    EXPECT_NE(picture.find("#646464"), std::string::npos);
}

TEST(Cli, ErrorsNameTheFileAndWriteNothing) {
    struct Case {
        const char* what;
        std::string arguments;
        int status;
        std::string message;
    };
    const std::string tooShort = TempPath("short.qvo");
    // A single word is four bytes, half of the eight the reader requires.
    WriteAll(tooShort, Words({120}));
    const std::string svg = TempPath("never.svg");
    // The file is removed so that the final check proves no failed command created it.
    std::filesystem::remove(svg);
    const Case cases[] = {
        {"missing file", "dump " + TempPath("missing.qvo"), 1, "missing.qvo: cannot open: No such file or directory"},
        {"too short", "notation " + tooShort + " -o " + svg, 1,
         "short.qvo: not a Quavolo melody file: it is too short (a melody needs at least 8 bytes)"},
        {"no input", "dump", 2, "missing INPUT"},
        {"bad width", "dump x.qvo --width wide", 2, "--width wants a whole number"},
        {"no output", "notation " + tooShort, 2, "needs -o FILE.svg"},
        {"unknown command", "frobnicate", 2, "unknown command 'frobnicate'"},
        {"stray argument", "dump a.qvo b.qvo", 2, "unexpected argument 'b.qvo'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = RunCli(c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Every failure leaves standard output empty.
        EXPECT_EQ(r.out, "");
    }
    // The "too short" case failed on reading, so its -o file must never have been created.
    EXPECT_FALSE(std::filesystem::exists(svg));
}

} // namespace
} // namespace qv
