// quavolo-cli's phones, tokens, keys and sheet subcommands, end to end.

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

// G quarter, G sharp eighth, quarter rest, A half (octave 7 is the document's base).
std::string NokiaExample() { return test::DocumentBytes({{79, 120}, {80, 60}, {-1, 120}, {81, 240}}); }

class CliPhones : public ::testing::Test {
protected:
    // The same four-record document is rewritten before each test.
    void SetUp() override { WriteAll(input, NokiaExample()); }
    const std::string input = TempPath("nokia-example.qvo");
};

TEST_F(CliPhones, ListsTwentyPhones) {
    const auto r = RunCli("phones");
    ASSERT_EQ(r.status, 0);
    // There is exactly one newline-terminated line per phone.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 20);
    EXPECT_NE(r.out.find("1\tnokia\tNokia\tNokia\t\n"), std::string::npos);
    EXPECT_NE(r.out.find("10\tsiemens-s40\tS40\tSimens\tS40\n"), std::string::npos);
    // The fields are tab separated, and a field may itself contain commas and slashes.
    EXPECT_NE(r.out.find("13\tmotorola-v66\tV66,60,120,P280/Ti280,270\tMotorola\tV66\n"), std::string::npos);
}

TEST_F(CliPhones, TokensKeepEmptyStrings) {
    // The raw string keeps the empty tokens and the leading blanks of " #" and " 0" as separate
    // elements.
    const std::string expected = R"(["5","","*","","5","8",""," #"," 0","9","6","9*2","",""])" "\n";
    // The phone can be given by name or by number. All four forms here must yield the same tokens.
    for (const std::string phone : {"nokia", "1", "25", "-3"}) {
        SCOPED_TRACE(phone);
        const auto r = RunCli("tokens " + input + " --phone " + phone);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected);
    }
}

TEST_F(CliPhones, KeysWriteTheTextFileBytes) {
    const auto r = RunCli("keys " + input + " --phone nokia");
    ASSERT_EQ(r.status, 0) << r.err;
    // Each non-empty token is followed by one space, and the empty tokens are dropped: "5", "*",
    // "5", "8", " #", ... give "5 * 5 8  #  0 9 6 9*2 ".
    EXPECT_EQ(r.out, "5 * 5 8  #  0 9 6 9*2 ");

    const std::string file = TempPath("keys.txt");
    const auto toFile = RunCli("keys " + input + " --phone 1 -o " + file);
    ASSERT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    // With -o, standard output stays empty. Phone 1 is the nokia line of the phones list, so the
    // file matches the output above.
    EXPECT_EQ(ReadAll(file), r.out);
}

TEST_F(CliPhones, SheetDrawsAnSvg) {
    const std::string svg = TempPath("sheet.svg");
    const auto r = RunCli("sheet " + input + " --phone motorola-v66 -o " + svg);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string picture = ReadAll(svg);
    EXPECT_NE(picture.find(">Motorola</text>"), std::string::npos);
    EXPECT_NE(picture.find(">V66</text>"), std::string::npos);
    // The phone's maker and model appear as text in the picture.
    EXPECT_NE(picture.find(">H</text>"), std::string::npos) << "eight columns at the default width";
}

TEST_F(CliPhones, UsageErrors) {
    test::ExpectUsageErrors({
        {"tokens " + input + " --phone nokai", "unknown phone 'nokai'; the phones are:\n  ericsson\n  nokia\n"},
        {"tokens " + input, "needs --phone P"},
        {"sheet " + input + " --phone 1", "sheet needs -o FILE.svg"},
        {"phones extra", "unexpected argument 'extra'"},
    });
}

} // namespace
} // namespace qv
