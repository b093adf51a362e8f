// quavolo-cli's sheet pictures (PNG, PDF) and its print subcommand, end to end.
// A build without Qt must say it cannot draw them.

#include "CliRunner.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qv {
namespace {

using test::ReadAll;
using test::RunCli;
using test::TempPath;
using test::WriteAll;

// Twenty notes of a scale: one page, a few rows.
constexpr const char* kShortTone = "scale:d=4,o=5,b=100:c,d,e,f,g,a,b,c6,b,a,g,f,e,d,c,d,e,f,g,a\n";

// A tone long enough for more than 51 rows of eight cells.
std::string LongTone() {
    std::string text = "long:d=4,o=5,b=100:";
    // 120 repeats of four notes, plus the final g, make 481 notes. At eight cells a row that is 61
    // rows, more than the 51 required.
    for (int i = 0; i < 120; ++i) text += "c,d,e,f,";
    text += "g\n";
    return text;
}

class CliSheetOutput : public ::testing::Test {
protected:
    // Both tunes are rewritten before each test, so the files always match the constants above.
    void SetUp() override {
        WriteAll(shortTone, kShortTone);
        WriteAll(longTone, LongTone());
    }
    const std::string shortTone = TempPath("scale.rtttl");
    const std::string longTone = TempPath("long.rtttl");
};

#if QUAVOLO_CLI_DRAWS_WITH_QT

// Four bytes are read, most significant first. at() throws if fewer than four remain.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | std::uint8_t(bytes.at(at + i));
    return value;
}

// The width and height of a PNG from its header chunk.
std::pair<std::uint32_t, std::uint32_t> PngSize(const std::string& png) {
    // The 8-byte signature is followed by the IHDR chunk's length, so the chunk type sits at
    // offset 12, the width at 16 and the height at 20.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    return {BigEndian32(png, 16), BigEndian32(png, 20)};
}

// The page objects of a PDF file.
int PdfPages(const std::string& pdf) {
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    int pages = 0;
    const std::string key = "/Type /Page";
    // A match followed by 's' is the "/Type /Pages" tree node and is skipped. A match at the very
    // end of the file is not counted.
    for (auto at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1))
        if (at + key.size() < pdf.size() && pdf[at + key.size()] != 's') ++pages;
    return pages;
}

TEST_F(CliSheetOutput, PngIsTheSheetAtItsWidth) {
    struct Case {
        std::string options;
        std::string file;
        std::uint32_t width;
    };
    const Case cases[] = {
        {"", "sheet.png", 800},
        {"--width 1000", "wide.png", 1000},
        {"", "upper-case.PNG", 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string png = TempPath(c.file);
        const auto r = RunCli("sheet " + shortTone + " --phone nokia " + c.options + " -o " + png);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const auto [width, height] = PngSize(ReadAll(png));
        EXPECT_EQ(width, c.width);
        EXPECT_GT(height, 139u) << "taller than a sheet without rows";
    }
}

TEST_F(CliSheetOutput, PdfSheetIsOnePage) {
    const std::string pdf = TempPath("sheet.pdf");
    const auto r = RunCli("sheet " + longTone + " --phone ericsson -o " + pdf);
    ASSERT_EQ(r.status, 0) << r.err;
    // The long tone needs more than 51 rows, yet the sheet output must stay a single page.
    EXPECT_EQ(PdfPages(ReadAll(pdf)), 1) << "the on-screen sheet is never paged";
}

TEST_F(CliSheetOutput, PrintWritesEveryPage) {
    struct Case {
        std::string input;
        std::string phone;
        int minPages;
        int maxPages;
    };
    // The Ericsson case allows a range because its page count may differ from Nokia's on the same
    // tone.
    const Case cases[] = {
        {shortTone, "nokia", 1, 1},
        {longTone, "nokia", 2, 2},
        {longTone, "ericsson", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " " + c.phone);
        const std::string pdf = TempPath("printed.pdf");
        const auto r = RunCli("print " + c.input + " --phone " + c.phone + " -o " + pdf);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        const int pages = PdfPages(ReadAll(pdf));
        EXPECT_GE(pages, c.minPages);
        EXPECT_LE(pages, c.maxPages);
    }
}

TEST_F(CliSheetOutput, UnwritableFileIsAFailure) {
    // The directory is never created, so the write fails with status 1 and the message names the
    // file.
    const auto r = RunCli("print " + shortTone + " --phone nokia -o " + TempPath("missing-dir") + "/x.pdf");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("x.pdf"), std::string::npos) << r.err;
}

#else

TEST_F(CliSheetOutput, BuildWithoutQtCannotDraw) {
    // Each PNG or PDF request, whether through sheet or print, fails with status 1 in a build
    // without Qt.
    for (const std::string& arguments : {"sheet " + shortTone + " --phone 1 -o x.png",
                                        "sheet " + shortTone + " --phone 1 -o x.pdf",
                                        "print " + shortTone + " --phone 1 -o x.pdf"}) {
        SCOPED_TRACE(arguments);
        const auto r = RunCli(arguments);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("built without Qt"), std::string::npos) << r.err;
    }
}

#endif

TEST_F(CliSheetOutput, OutputKindIsCheckedFirst) {
    const std::string bmp = TempPath("sheet.bmp");
    const std::string png = TempPath("printed.png");
    // Each case is a command-line error, exit status 2. A wrong extension must be refused before
    // anything is drawn or written.
    test::ExpectUsageErrors({
        {"sheet " + shortTone + " --phone 1 -o " + bmp, "the file must end in .svg, .png or .pdf"},
        {"sheet " + shortTone + " --phone 1 -o " + TempPath("no-extension"), "the file must end in .svg, .png or .pdf"},
        {"print " + shortTone + " --phone 1 -o " + png, "must end in .pdf"},
        {"print " + shortTone + " --phone 1", "print needs -o FILE.pdf"},
        {"print --phone 1 -o x.pdf", "missing INPUT"},
    });
    // Neither refused output file was created.
    EXPECT_FALSE(std::filesystem::exists(bmp));
    EXPECT_FALSE(std::filesystem::exists(png));
}

} // namespace
} // namespace qv
