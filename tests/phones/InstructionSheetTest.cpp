// The instruction sheet's drawing and the key-press text file.

#include "ConverterTestUtil.h"
#include "phones/InstructionSheet.h"
#include "platform/gdi/RecordingDC.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv {
namespace {

using gdi::RecordingDC;
using phones::drawInstructionSheet;
using phones::SheetOptions;
using namespace test;

// A melody without notes keeps whatever key groups it holds when converted,
// so the sheet can be fed any sequence.
std::unique_ptr<MfcMidiFile> SheetOf(Tokens tokens, int viewWidth = 800, int style = 1) {
    // The melody has no notes, so conversion keeps the key groups set below; the width and style
    // are set before them so the sheet lays out and heads the page from these values.
    auto m = MelodyOf({});
    m->viewWidth = viewWidth;
    m->phoneStyle = style;
    m->keyTokens = std::move(tokens);
    return m;
}

// Each token is its own index as text, so every one takes a cell and a cell's text tells its
// position: cell 408 reads "408".
Tokens Numbered(int n) {
    Tokens t;
    for (int i = 0; i < n; ++i) t.push_back(std::to_string(i));
    return t;
}

// Keeps the device's draw order, so index 0 of the red texts is the title and the letters follow
// it.
std::vector<gdi::TextRecord> TextsInColour(const RecordingDC& dc, gdi::Color colour) {
    std::vector<gdi::TextRecord> found;
    for (const auto& t : dc.texts())
        if (t.color == colour) found.push_back(t);
    return found;
}

// Red marks the title, column letters and row numbers; blue marks only the key-press cells, which
// is how the tests count cells.
constexpr gdi::Color kRed = gdi::Rgb(255, 0, 0);
constexpr gdi::Color kBlue = gdi::Rgb(0, 0, 210);

TEST(InstructionSheet, AnEmptySequenceDrawsTheHeadingOnly) {
    auto m = SheetOf({});
    RecordingDC dc;
    EXPECT_EQ(drawInstructionSheet(*m, dc), 139);

    const auto texts = dc.texts();
    ASSERT_GE(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Nokia");
    EXPECT_EQ(texts[0].x, 20);
    EXPECT_EQ(texts[0].y, 5);
    EXPECT_EQ(texts[0].color, kRed);
    EXPECT_EQ(texts[0].font, (gdi::LogFont{65, 0, 0, 0, 700, true, false, false, 0, 0, 0, 0, 0, "Arial"}));
    EXPECT_EQ(texts[0].bkMode, gdi::BkMode::Transparent);

    // Legend lines in black, at R = 670.
    EXPECT_EQ(texts[1].text, "Example :");
    // The legend's first line starts 195 to the left of its right edge at 670.
    EXPECT_EQ(texts[1].x, 670 - 195);
    EXPECT_EQ(texts[1].color, gdi::kBlack);
    EXPECT_EQ(texts[1].font.faceName, "Arial Bold");
    EXPECT_EQ(texts[1].font.weight, 700);
    EXPECT_EQ(texts[4].text, "  *2  = Press  [*] key 2 times");
    EXPECT_EQ(texts[4].y, 50);

    ASSERT_EQ(dc.lines().size(), 1u);
    EXPECT_EQ(dc.lines()[0].from, (gdi::Point{20, 75}));
    EXPECT_EQ(dc.lines()[0].to, (gdi::Point{760, 75}));
    EXPECT_EQ(dc.lines()[0].pen, (gdi::Pen{gdi::PenStyle::Solid, 3, gdi::Rgb(110, 110, 110)}));

    ASSERT_EQ(dc.rects3d().size(), 1u) << "the header box only";
    const auto header = dc.rects3d()[0];
    // The header box starts at x 20 and is 740 wide, so it ends at 760, as the grey rule above it
    // does.
    EXPECT_EQ((std::array{header.x, header.y, header.width, header.height}), (std::array{20, 88, 740, 20}));

    const auto letters = TextsInColour(dc, kRed);
    ASSERT_EQ(letters.size(), 1u + 8u) << "title, then columns A to H";
    EXPECT_EQ(letters[1].text, "A");
    EXPECT_EQ(letters[8].text, "H");
    // Letters start at 88 and are 89 apart, so H, the eighth column, sits at 88 + 7 * 89 = 711.
    EXPECT_EQ(letters[8].x, 88 + 7 * 89);
    EXPECT_EQ(letters[8].font.weight, 300);
    EXPECT_TRUE(dc.liveObjects().empty());
    EXPECT_TRUE(dc.errors().empty());
}

TEST(InstructionSheet, CellsFillRowsOfEightAtWidth800) {
    auto m = SheetOf({"a", "", "b", "c", "d", "e", "f", "g", "h", "", "i"});
    RecordingDC dc;
    EXPECT_EQ(drawInstructionSheet(*m, dc), 109 + 19 + 30);

    const auto cells = TextsInColour(dc, kBlue);
    ASSERT_EQ(cells.size(), 9u) << "empty strings take no cell";
    // A cell starts 5 left of its column letter (88 - 5 = 83), and rows are 19 apart: row 0 at y
    // 111, row 1 at y 130.
    EXPECT_EQ((std::array{cells[0].x, cells[0].y}), (std::array{83, 111}));
    EXPECT_EQ(cells[7].text, "h");
    EXPECT_EQ(cells[7].x, 711 - 5);
    EXPECT_EQ((std::array{cells[8].x, cells[8].y}), (std::array{83, 130}));

    // Row boxes and numbers: rows 0 and 1.
    ASSERT_EQ(dc.rects3d().size(), 3u);
    // Box 0 is the header; box 2 frames row 1 and sits 2 above that row's cells (128 against 130).
    EXPECT_EQ(dc.rects3d()[2].y, 128);
    std::vector<std::string> rowNumbers;
    for (const auto& t : TextsInColour(dc, kRed))
        if (t.x == 22) rowNumbers.push_back(t.text + "@" + std::to_string(t.y));
    EXPECT_EQ(rowNumbers, (std::vector<std::string>{"0@113", "1@132"}));
}

TEST(InstructionSheet, ColumnsFollowTheWidth) {
    struct Case {
        int viewWidth;
        int columns;
    };
    // 860 once put nine cells in a row under eight letters.
    const Case cases[] = {{800, 8}, {860, 8}, {1024, 10}, {2900, 31}, {300, 2}, {100, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewWidth);
        // One token more than the column count pushes exactly one cell into row 1; this pins the
        // drawn layout to what SheetColumns reports.
        auto m = SheetOf(Numbered(c.columns + 1), c.viewWidth);
        EXPECT_EQ(phones::SheetColumns(*m), c.columns);
        // A width the options name wins over the melody's own.
        auto other = SheetOf(Numbered(c.columns + 1), 640);
        SheetOptions otherWidth;
        otherWidth.viewWidth = c.viewWidth;
        for (const auto& [melody, options] :
             {std::pair{m.get(), SheetOptions{}}, std::pair{other.get(), otherWidth}}) {
            RecordingDC dc;
            drawInstructionSheet(*melody, dc, options);
            const auto cells = TextsInColour(dc, kBlue);
            EXPECT_EQ(cells[std::size_t(c.columns)].y, 130) << "the next cell starts row 1";
            EXPECT_EQ(cells[std::size_t(c.columns) - 1].y, 111);
        }
    }
    // Labels are zero-based and run on past Z as two letters: 26 is "AA", 31 is "AF".
    EXPECT_EQ(phones::ColumnLabel(25), "Z");
    EXPECT_EQ(phones::ColumnLabel(26), "AA");
    EXPECT_EQ(phones::ColumnLabel(31), "AF");
}

TEST(InstructionSheet, PrintingStopsAfter51Rows) {
    // 408 cells fill exactly 51 rows of eight at width 800.
    auto full = SheetOf(Numbered(51 * 8));
    RecordingDC dc;
    EXPECT_EQ(drawInstructionSheet(*full, dc, SheetOptions{true}), 109 + 51 * 19 + 30);

    auto more = SheetOf(Numbered(51 * 8 + 1));
    RecordingDC printer;
    // One cell over the limit makes a printed sheet return 0, yet the first 408 cells are still
    // drawn and every GDI object is released.
    EXPECT_EQ(drawInstructionSheet(*more, printer, SheetOptions{true}), 0);
    EXPECT_EQ(TextsInColour(printer, kBlue).size(), 51u * 8u);
    EXPECT_TRUE(printer.liveObjects().empty());

    // The screen has no limit.
    RecordingDC screen;
    EXPECT_EQ(drawInstructionSheet(*more, screen), 109 + 51 * 19 + 30);
    EXPECT_EQ(TextsInColour(screen, kBlue).size(), 51u * 8u + 1u);

    // The rest goes on a further page, numbered on from row 51.
    RecordingDC page2;
    // The third option numbers rows from 51, so only cell 408 remains; it sits in the first row's
    // place at y 111 and is labelled row 51.
    EXPECT_EQ(drawInstructionSheet(*more, page2, SheetOptions{true, true, 51}), 109 + 30);
    const auto cells = TextsInColour(page2, kBlue);
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].text, std::to_string(51 * 8));
    EXPECT_EQ(cells[0].y, 111);
    EXPECT_EQ(TextsInColour(page2, kRed).back().text, "51");
}

// How wide the sheet's heading font draws text at height on a device that
// estimates widths (RecordingDC).
int HeadingWidth(const std::string& text, int height) {
    // Built like the heading font of the empty-sheet test (Arial, weight 700, italic) at the given
    // height, so widths match what the sheet measured.
    RecordingDC dc;
    gdi::LogFont font;
    font.faceName = "Arial";
    font.height = height;
    font.weight = 700;
    font.italic = true;
    dc.SelectObject(dc.CreateFont(font));
    return dc.GetTextExtent(text);
}

TEST(InstructionSheet, HeadingsByStyleAndScreen) {
    struct Case {
        int style;
        bool tall;
        std::vector<std::string> heading; // red texts before the column letters: text@y/height
        int modelX;                       // where the model line starts at the least
    };
    // modelX is only read for two-line headings; the single-line cases skip that check.
    const Case cases[] = {
        {13, true, {"Motorola@5/65", "V66@30/35"}, 265},
        {7, false, {"Panasonica@5/50", "          GD92@30/25"}, 255},
        {0, true, {"Ericsson@5/65"}, 0},
        {42, true, {"Nokia@5/65"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto m = SheetOf({}, 800, c.style);
        RecordingDC dc;
        drawInstructionSheet(*m, dc, SheetOptions{false, c.tall});
        std::vector<std::string> heading;
        std::vector<int> xs;
        for (const auto& t : TextsInColour(dc, kRed))
            if (t.font.faceName == "Arial") {
                heading.push_back(t.text + "@" + std::to_string(t.y) + "/" + std::to_string(t.font.height));
                xs.push_back(t.x);
            }
        EXPECT_EQ(heading, c.heading);
        ASSERT_EQ(xs.size(), c.heading.size());
        EXPECT_EQ(xs[0], 20);
        // A heading with one line has no model to place against the maker.
        if (xs.size() < 2) continue;
        // The model keeps its place, or follows the maker with a space: the
        // two never run together, however wide the maker's name is drawn.
        const std::string model = heading[1].substr(0, heading[1].find('@'));
        // blanks counts the model's leading spaces, 10 for "          GD92" and 0 for "V66", so
        // the check below measures where its visible letters begin.
        const std::size_t blanks = model.find_first_not_of(' ');
        const int modelHeight = c.tall ? 35 : 25;
        EXPECT_GE(xs[1], c.modelX);
        // The visible model text must start at least a third of its height past the maker's end:
        // for V66 at height 35 that gap is 11.
        EXPECT_GE(xs[1] + HeadingWidth(model.substr(0, blanks), modelHeight),
                  20 + HeadingWidth(heading[0].substr(0, heading[0].find('@')), c.tall ? 65 : 50) + modelHeight / 3);
    }
}

TEST(InstructionSheet, DrawingConvertsTheMelody) {
    auto m = MelodyOf({{5, 5, kQuarter}});
    m->phoneStyle = 16;
    // The stale token must not reach the sheet: drawing converts the notes again, so the first
    // cell holds the converter's key group.
    m->keyTokens = {"stale"};
    RecordingDC dc;
    drawInstructionSheet(*m, dc);
    const auto cells = TextsInColour(dc, kBlue);
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0].text, "5");
}

TEST(KeyPressText, IsEveryGroupFollowedByABlank) {
    // The Nokia worked example.
    auto m = MelodyOf({{5, 5, 480}, {5, 5, 240, 1}, {0, 0, 480}, {6, 6, 960}}, {5, 1, 480});
    m->phoneStyle = 1;
    EXPECT_EQ(phones::KeyPressText(*m), "5 * 5 8  #  0 9 6 9*2 * ");

    const std::string path = ::testing::TempDir() + "/keys.txt";
    // Stale, longer content checks that the export replaces the whole file; an empty return means
    // the write succeeded.
    std::ofstream(path) << "an older, longer file";
    EXPECT_EQ(phones::exportKeyPressText(*m, path), "");
    // Read in binary so the bytes compare exactly, with no line-ending translation.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), "5 * 5 8  #  0 9 6 9*2 * ");
}

TEST(KeyPressText, UsesTheStylesOwnConverter) {
    for (const int style : {17, 18, 19}) {
        auto m = MelodyOf({{1, 6, kHalf, 1}, {0, 0, kQuarter}});
        m->phoneStyle = style;
        const std::string text = phones::KeyPressText(*m);
        std::string expected;
        // Store runs after KeyPressText, so the expected text comes from the style's own converter
        // and not from the text under test.
        Store(phones::StyleFor(style).convert, *m);
        for (const auto& keys : m->keyTokens)
            if (!keys.empty()) expected += keys + " ";
        EXPECT_EQ(text, expected) << style;
    }
}

TEST(KeyPressText, AFileThatCannotBeWrittenIsReported) {
    auto m = MelodyOf({{1, 5, kQuarter}});
    const std::string path = ::testing::TempDir() + "/no-such-folder/keys.txt";
    // A failed write returns a message that names the path instead of an empty string, and leaves
    // no file behind.
    const std::string problem = phones::exportKeyPressText(*m, path);
    EXPECT_NE(problem.find("no-such-folder/keys.txt"), std::string::npos) << problem;
    EXPECT_FALSE(std::filesystem::exists(path));
}

} // namespace
} // namespace qv
