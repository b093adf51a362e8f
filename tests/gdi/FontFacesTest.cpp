/*
 * Checks ResolveFont, which turns a LogFont into the family, em size, bold and italic flags and
 * ascent that a backend draws with, against a table of the faces the drawing code asks for. A
 * second test reads the head and OS/2 tables straight out of the installed TrueType files and
 * compares them with the per-family ascent and descent ratios that ResolveFont scales. A changed
 * font package then shows up here rather than as shifted text.
 */
#include "platform/gdi/FontFaces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qv::gdi {
namespace {

// Builds a LogFont with only the fields ResolveFont is checked on; every other field keeps what
// LogFont's default constructor gives.
LogFont font(std::string face, int height, int weight = 0, bool italic = false) {
    LogFont lf;
    lf.faceName = std::move(face);
    lf.height = height;
    lf.weight = weight;
    lf.italic = italic;
    return lf;
}

TEST(FontFaces, ResolvesTheFacesTheDrawingCodeUses) {
    struct Case {
        LogFont in;
        std::string_view family;
        double em;
        bool bold;
        bool italic;
        double ascent;
    };
    // A positive height is the whole cell, so the em comes out smaller: "System" at 16 gives an em
    // of 13.745, and the loop checks that cellHeight() gives 16 back. A zero height takes a
    // per-face default, so "System" at 0 resolves exactly like "System" at 16. Only the exact name
    // "Times New Roma" maps to Liberation Serif; "Times New Roman" falls through to DejaVu Sans.
    const Case cases[] = {
        // Status of the face itself: "System" and "Arial Bold" are bold at any weight.
        {font("System", 16), "DejaVu Sans", 13.745, true, false, 12.7584},
        {font("System", 0), "DejaVu Sans", 13.745, true, false, 12.7584},
        {font("Modern", 10), "DejaVu Sans Mono", 8.5906, false, false, 7.974},
        {font("Arial", 65, 700, true), "Liberation Sans", 58.1818, true, true, 52.6705},
        {font("Arial Bold", 15, 300), "Liberation Sans", 13.4266, true, false, 12.1547},
        {font("Times New Roma", 15, 700), "Liberation Serif", 13.545, true, false, 12.0701},
        {font("Times New Roma", 0), "Liberation Serif", 11.739, false, false, 10.4608},
        // A negative height is the em itself.
        {font("Arial", -12), "Liberation Sans", 12, false, false, 10.8633},
        // The bold threshold.
        {font("Arial", 20, 599), "Liberation Sans", 17.9021, false, false, 16.2063},
        {font("Arial", 20, 600), "Liberation Sans", 17.9021, true, false, 16.2063},
        // Face names match without regard to case, as on Windows.
        {font("arial BOLD", 15), "Liberation Sans", 13.4266, true, false, 12.1547},
        // Anything else is DejaVu Sans, 13 pixels by default.
        {font("Courier New", 20), "DejaVu Sans", 17.1812, false, false, 15.948},
        {font("", 0), "DejaVu Sans", 11.1678, false, false, 10.3662},
        {font("Times New Roman", 0), "DejaVu Sans", 11.1678, false, false, 10.3662},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("face \"" + c.in.faceName + "\" height " + std::to_string(c.in.height));
        const ResolvedFont r = ResolveFont(c.in);
        EXPECT_EQ(r.family, c.family);
        EXPECT_NEAR(r.pixelSize, c.em, 1e-3);
        EXPECT_EQ(r.bold, c.bold);
        EXPECT_EQ(r.italic, c.italic);
        EXPECT_NEAR(r.ascent, c.ascent, 1e-3);
        // Only a positive height is a cell height, so zero and negative heights have nothing to
        // compare cellHeight() against.
        if (c.in.height > 0) {
            EXPECT_NEAR(r.cellHeight(), c.in.height, 1e-9);
        }
    }
}

// The table's metrics must be those of the fonts the backends will draw with:
// OS/2 usWinAscent and usWinDescent over head unitsPerEm.
struct TtfMetrics {
    int unitsPerEm = 0;
    int winAscent = 0;
    int winDescent = 0;
};

// Parses the sfnt table directory. The table count is the big-endian u16 at offset 4, and each
// 16-byte record from offset 12 holds a 4-byte tag and, 8 bytes in, the table's offset. unitsPerEm
// sits 18 bytes into head, and usWinAscent and usWinDescent sit 74 and 76 bytes into OS/2. A
// missing file reads as empty and fails the 12-byte check.
bool readTtfMetrics(const std::string& path, TtfMetrics& out) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> d{std::istreambuf_iterator<char>(file), {}};
    // Both readers yield 0 past the end of the data, so a truncated table reads as zero metrics.
    auto u16 = [&](std::size_t at) { return at + 2 <= d.size() ? (d[at] << 8) | d[at + 1] : 0; };
    auto u32 = [&](std::size_t at) { return (std::uint32_t(u16(at)) << 16) | std::uint32_t(u16(at + 2)); };
    if (d.size() < 12)
        return false;
    const int tableCount = u16(4);
    std::size_t head = 0, os2 = 0;
    for (int i = 0; i < tableCount; ++i) {
        const std::size_t record = 12 + 16 * std::size_t(i);
        const std::string tag(d.begin() + long(record), d.begin() + long(record) + 4);
        if (tag == "head")
            head = u32(record + 8);
        if (tag == "OS/2")
            os2 = u32(record + 8);
    }
    if (!head || !os2)
        return false;
    out = {u16(head + 18), u16(os2 + 74), u16(os2 + 76)};
    // A zero unitsPerEm would make the caller divide by zero, so it counts as a failed read.
    return out.unitsPerEm > 0;
}

TEST(FontFaces, MetricsMatchTheInstalledFonts) {
    struct Case {
        const FontFamily* family;
        const char* file;
    };
    const Case cases[] = {
        {&kDejaVuSans, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
        {&kDejaVuSansMono, "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
        {&kLiberationSans, "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"},
        {&kLiberationSans, "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"},
        {&kLiberationSerif, "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"},
    };
    for (const Case& c : cases) {
        TtfMetrics m;
        // GTEST_SKIP returns from the test, so the first missing file also skips every case after
        // it.
        if (!readTtfMetrics(c.file, m))
            GTEST_SKIP() << c.file << " is not installed";
        SCOPED_TRACE(c.file);
        // EXPECT_DOUBLE_EQ allows only a few ULPs, so each family constant must be the same double
        // as this quotient, not a rounded decimal.
        EXPECT_DOUBLE_EQ(c.family->ascent, double(m.winAscent) / m.unitsPerEm);
        EXPECT_DOUBLE_EQ(c.family->descent, double(m.winDescent) / m.unitsPerEm);
    }
}

} // namespace
} // namespace qv::gdi
