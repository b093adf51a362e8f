/*
 * Checks SvgDC, a DeviceContext that writes each drawing call as one SVG element line inside a
 * document, returned by svg() or streamed by write(). The expected strings pin GDI's pixel rules:
 * filled rects exclude their right and bottom edges, and one-pixel lines sit on pixel centres and
 * stop before their last pixel. Text is placed from the top-left of its cell using the family, em
 * and ascent that ResolveFont gives, so these numbers agree with the FontFaces table. Colours can
 * be inverted for the whole surface, text is escaped into XML, and anisotropic mapping scales
 * coordinates only while it is in effect.
 */
#include "platform/gdi/SvgDC.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace qv::gdi {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The drawn elements, one a line, without the document around them.
std::vector<std::string> elements(const SvgDC& dc) {
    // Relies on svg() putting each element on its own line; the XML declaration and the svg
    // wrapper lines are dropped.
    std::vector<std::string> found;
    std::istringstream in(dc.svg());
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("<rect") || line.starts_with("<line") || line.starts_with("<text"))
            found.push_back(line);
    return found;
}

ObjectHandle selectFont(DeviceContext& dc, std::string face, int height, int weight = 0) {
    LogFont lf;
    lf.faceName = std::move(face);
    lf.height = height;
    lf.weight = weight;
    // The handle is selected but never deleted, since these checks look only at the output.
    const ObjectHandle font = dc.CreateFont(lf);
    dc.SelectObject(font);
    return font;
}

TEST(SvgDC, DocumentIsWellFormedXml) {
    SvgDC dc(120, 40);
    dc.FillRect({0, 0, 120, 40}, kWhite);
    dc.Draw3dRect(1, 1, 50, 20, kBlack, kWhite);
    dc.DrawFocusRect({2, 2, 30, 10});
    dc.MoveTo(0, 30);
    dc.LineTo(100, 35);
    selectFont(dc, "Times New Roma", 15, 700);
    // Mixes markup characters, Latin-1 bytes and a control byte, the inputs most likely to break
    // well-formedness.
    dc.TextOut(2, 2, "<a href=\"x\">Tom & Jerry's</a> \xe9\xff\x01");

    const std::string doc = dc.svg();
    EXPECT_THAT(doc, StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"40\" "
                                "viewBox=\"0 0 120 40\""));
    std::ostringstream written;
    dc.write(written);
    // write() must produce exactly the same bytes as svg().
    EXPECT_EQ(written.str(), doc);

    // The expectations above still count when xmllint is missing; only the validation step is
    // skipped.
    if (std::system("xmllint --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint is not installed";
    // The process id keeps parallel runs from writing to the same file name.
    const auto path = std::filesystem::temp_directory_path() / ("quavolo-svgdc-" + std::to_string(getpid()) + ".svg");
    std::ofstream(path) << doc;
    EXPECT_EQ(std::system(("xmllint --noout '" + path.string() + "'").c_str()), 0) << doc;
    std::filesystem::remove(path);
}

TEST(SvgDC, TextIsEscaped) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    // Each byte is taken as a Latin-1 code point, so 0xe9 becomes &#233;. Control bytes below 0x20
    // become U+FFFD, and runs of spaces are kept as they are.
    const Case cases[] = {
        {"C#5", "C#5"},
        {"a&b", "a&amp;b"},
        {"<>", "&lt;&gt;"},
        {"\"'", "&quot;&apos;"},
        {"\xe9\xa0\xff", "&#233;&#160;&#255;"},
        {"x\x01\x1fy", "x&#xFFFD;&#xFFFD;y"},
        {"  two  spaces ", "  two  spaces "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeSvgText(c.in), c.out) << c.in;
}

TEST(SvgDC, InvertedSurfaceWritesInverseColours) {
    struct Case {
        Color color;
        bool inverted;
        std::string_view fill;
    };
    // Inversion takes 255 minus each channel: 155 gives 100, written 64, and yellow becomes blue.
    // Both the FillRect fill and the text fill are inverted.
    const Case cases[] = {
        {Rgb(155, 155, 155), false, "#9b9b9b"}, {Rgb(155, 155, 155), true, "#646464"},
        {Rgb(255, 255, 0), true, "#0000ff"},    {kBlack, true, "#ffffff"},
        {Rgb(1, 2, 3), false, "#010203"},       {Rgb(1, 2, 3), true, "#fefdfc"},
    };
    for (const Case& c : cases) {
        SvgDC dc(10, 10, c.inverted);
        dc.FillRect({0, 0, 1, 1}, c.color);
        dc.SetBkMode(BkMode::Transparent);
        dc.SetTextColor(c.color);
        dc.TextOut(0, 0, "x");
        const auto drawn = elements(dc);
        ASSERT_EQ(drawn.size(), 2u);
        const std::string fill = "fill=\"" + std::string(c.fill) + "\"";
        EXPECT_THAT(drawn[0], ::testing::HasSubstr(fill));
        EXPECT_THAT(drawn[1], ::testing::HasSubstr(fill));
    }
}

TEST(SvgDC, ThreeDRectLightsGdisPixels) {
    SvgDC dc(20, 20);
    // For x 1, y 2, width 5 and height 4, the top-left colour takes the top row, 4 wide at y 2,
    // and the left column, 3 high at x 1. The bottom-right colour takes the right column at x 1 +
    // 5 - 1 = 5, 4 high, and the bottom row at y 2 + 4 - 1 = 5, 5 wide. A zero width draws
    // nothing.
    dc.Draw3dRect(1, 2, 5, 4, Rgb(255, 0, 0), Rgb(0, 0, 255));
    dc.Draw3dRect(0, 0, 0, 4, kBlack, kBlack);
    EXPECT_THAT(elements(dc), ElementsAre(R"(<rect x="1" y="2" width="4" height="1" fill="#ff0000"/>)",
                                          R"(<rect x="1" y="2" width="1" height="3" fill="#ff0000"/>)",
                                          R"(<rect x="5" y="2" width="1" height="4" fill="#0000ff"/>)",
                                          R"(<rect x="1" y="5" width="5" height="1" fill="#0000ff"/>)"));
}

TEST(SvgDC, FillRectExcludesRightAndBottom) {
    SvgDC dc(20, 20);
    // Rects are left, top, right, bottom, so {2, 3, 12, 5} covers width 10 and height 2. An empty
    // rect and one whose left lies beyond its right draw nothing.
    dc.FillRect({2, 3, 12, 5}, kBlack);
    dc.FillRect({5, 5, 5, 9}, kBlack);
    dc.FillRect({9, 9, 4, 12}, kBlack);
    EXPECT_THAT(elements(dc), ElementsAre(R"(<rect x="2" y="3" width="10" height="2" fill="#000000"/>)"));
}

TEST(SvgDC, TextCellTopLeftSitsAtThePointGiven) {
    struct Case {
        std::string face;
        int height;
        int weight;
        std::string_view element;
    };
    // y is the cell top plus the ascent: System at 20 resolves to an ascent of 15.948, so 20 +
    // 15.948 = 35.948. font-size is the em to three decimals. font-weight appears only when the
    // resolved font is bold, as System is even at weight 0.
    const Case cases[] = {
        {"System", 20, 0,
         R"(<text x="10" y="35.948" font-family="DejaVu Sans" font-size="17.181" font-weight="bold" fill="#000000" xml:space="preserve">Ab</text>)"},
        {"Arial", 20, 700,
         R"(<text x="10" y="36.206" font-family="Liberation Sans" font-size="17.902" font-weight="bold" fill="#000000" xml:space="preserve">Ab</text>)"},
        {"Times New Roma", -20, 0,
         R"(<text x="10" y="37.822" font-family="Liberation Serif" font-size="20" fill="#000000" xml:space="preserve">Ab</text>)"},
        {"Modern", 10, 0,
         R"(<text x="10" y="27.974" font-family="DejaVu Sans Mono" font-size="8.591" fill="#000000" xml:space="preserve">Ab</text>)"},
    };
    for (const Case& c : cases) {
        SvgDC dc(100, 100);
        dc.SetBkMode(BkMode::Transparent);
        selectFont(dc, c.face, c.height, c.weight);
        dc.TextOut(10, 20, "Ab");
        EXPECT_THAT(elements(dc), ElementsAre(c.element)) << c.face;
    }
}

TEST(SvgDC, TextWithoutASelectedFontUsesSystem) {
    SvgDC dc(100, 100);
    dc.SetBkMode(BkMode::Transparent);
    dc.TextOut(0, 0, "x");
    // With nothing selected, text uses System at height 16: em 13.745, bold.
    EXPECT_THAT(elements(dc).at(0), ::testing::HasSubstr(R"(font-family="DejaVu Sans" font-size="13.745" font-weight="bold")"));
}

TEST(SvgDC, OpaqueTextHasItsBackgroundBehindIt) {
    SvgDC dc(100, 100);
    selectFont(dc, "Arial", 20);
    dc.SetBkColor(Rgb(255, 255, 0));
    dc.SetTextColor(Rgb(0, 0, 255));
    dc.TextOut(10, 20, "abc");
    // An empty string emits neither a background nor a text element.
    dc.TextOut(10, 20, "");
    // Opaque is the default mode, so a rect in the background colour fills the cell first. Its
    // height of 20 is Arial's cell height, and its width is the measured text width.
    EXPECT_THAT(elements(dc),
                ElementsAre(R"(<rect x="10" y="20" width="32.224" height="20" fill="#ffff00"/>)",
                            R"(<text x="10" y="36.206" font-family="Liberation Sans" font-size="17.902" fill="#0000ff" xml:space="preserve">abc</text>)"));
}

TEST(SvgDC, LinesLeaveOutTheirLastPixel) {
    SvgDC dc(20, 20);
    dc.MoveTo(2, 3);
    dc.LineTo(6, 3);   // right: columns 2..5
    dc.LineTo(6, 0);   // up: rows 3..1
    dc.LineTo(6, 0);   // nothing
    const ObjectHandle wide = dc.CreatePen({PenStyle::Solid, 3, Rgb(0, 255, 0)});
    dc.SelectObject(wide);
    dc.LineTo(0, 0);
    const ObjectHandle none = dc.CreatePen({PenStyle::Null, 1, kBlack});
    dc.SelectObject(none);
    dc.LineTo(9, 9);
    const ObjectHandle dots = dc.CreatePen({PenStyle::Dot, 1, kBlack});
    dc.SelectObject(dots);
    dc.LineTo(9, 19); // from where the Null pen left off
    // Horizontal one-pixel lines move to y + 0.5 and vertical ones to x + 0.5. Going up from row
    // 3, the segment runs from 4 to 1 and so covers rows 3 to 1. The dotted pen adds a 3,3 dash
    // pattern.
    EXPECT_THAT(elements(dc),
                ElementsAre(R"(<line x1="2" y1="3.5" x2="6" y2="3.5" stroke="#000000" stroke-width="1"/>)",
                            R"(<line x1="6.5" y1="4" x2="6.5" y2="1" stroke="#000000" stroke-width="1"/>)",
                            R"(<line x1="6.5" y1="0.5" x2="0.5" y2="0.5" stroke="#00ff00" stroke-width="3" stroke-linecap="round"/>)",
                            R"(<line x1="9.5" y1="9" x2="9.5" y2="19" stroke="#000000" stroke-width="1" stroke-dasharray="3,3"/>)"));
}

TEST(SvgDC, AnisotropicMappingScalesUntilRestored) {
    SvgDC dc(200, 50);
    EXPECT_EQ(dc.GetDeviceCaps(DeviceCap::HorzRes), 200);
    EXPECT_EQ(dc.GetDeviceCaps(DeviceCap::VertRes), 50);
    EXPECT_EQ(dc.GetDeviceCaps(DeviceCap::LogPixelsX), 96);

    dc.SetWindowExt(100, 100); // ignored: still MapMode::Text
    dc.FillRect({10, 10, 20, 20}, kBlack);
    dc.SaveDC();
    // SetMapMode returns the mode it replaces.
    EXPECT_EQ(dc.SetMapMode(MapMode::Anisotropic), MapMode::Text);
    dc.SetWindowExt(100, 100);
    // Mapping a 100 by 100 window onto a 200 by 50 viewport doubles x and halves y, so {10, 10,
    // 20, 20} becomes x 20, y 5, width 20, height 5.
    dc.SetViewportExt(200, 50);
    dc.FillRect({10, 10, 20, 20}, kBlack);
    // The em of -20 is scaled by the vertical factor to 10, and the text's y is 5 plus that em's
    // ascent, about 9.053.
    selectFont(dc, "Arial", -20);
    dc.SetBkMode(BkMode::Transparent);
    dc.TextOut(10, 10, "x");
    // Restoring brings back MapMode::Text, so the last rect is unscaled again.
    dc.RestoreDC(-1);
    dc.FillRect({10, 10, 20, 20}, kBlack);

    EXPECT_THAT(elements(dc),
                ElementsAre(R"(<rect x="10" y="10" width="10" height="10" fill="#000000"/>)",
                            R"(<rect x="20" y="5" width="20" height="5" fill="#000000"/>)",
                            R"(<text x="20" y="14.053" font-family="Liberation Sans" font-size="10" fill="#000000" xml:space="preserve">x</text>)",
                            R"(<rect x="10" y="10" width="10" height="10" fill="#000000"/>)"));
    EXPECT_THAT(dc.errors(), IsEmpty());
}

} // namespace
} // namespace qv::gdi
