#pragma once
// The instruction sheet: the phone maker and model, a legend of the key
// notation and a grid of numbered rows and lettered columns, one key group a
// cell. And the same key presses as a plain text file. Both run the converter
// of the melody's phone style (phones::KeyPressesFor), so they always match
// the melody; neither changes it.

#include <string>

namespace qv {
class MfcMidiFile;
namespace gdi {
class DeviceContext;
}
} // namespace qv

namespace qv::phones {

// Sheet geometry, in pixels of a 96 dpi screen.
struct SheetGeometry {
    static constexpr int kFirstCellX = 88;
    static constexpr int kColumnPitch = 89;
    static constexpr int kFirstRowTextY = 111;
    static constexpr int kFirstRowBoxY = 109;
    static constexpr int kRowPitch = 19;
    static constexpr int kBoxHeight = 20;
    static constexpr int kBoxX = 20;
    static constexpr int kHeaderBoxY = 88;
    static constexpr int kHeaderTextY = 89;
    static constexpr int kRowsPerPage = 51;
    // The right-hand reference R is viewWidth - 130, but never below this,
    // so the legend stays on the page and at least two columns fit.
    static constexpr int kMinReference = 200;
};

struct SheetOptions {
    bool printing = false;
    // Whether the screen is tall (500 pixels or more): sets the title size.
    bool tallScreen = true;
    // Printing only: the first row to print. Rows before it are left out
    // (their numbers are kept by the rows after them).
    int firstRow = 0;
    // The width in pixels the sheet is laid out for; 0 takes the melody's
    // viewWidth.
    int viewWidth = 0;
};

// R: the sheet's right-hand reference for a view width in pixels.
int SheetReference(int viewWidth);
// How many columns the grid has at a view width in pixels.
int SheetColumns(int viewWidth);
// The same at the melody's view width.
int SheetColumns(const MfcMidiFile& melody);
// The label of column i: "A".."Z", then "AA", "AB", ...
std::string ColumnLabel(int column);

// Draws the sheet of the melody's key presses. Returns the height drawn (the
// y of the last row box plus 30), or 0 when printing stopped at the page's row
// limit with rows still to come.
int drawInstructionSheet(const MfcMidiFile& melody, gdi::DeviceContext& dc, const SheetOptions& options = {});

// The key-press text: every non-empty key group of the melody's key presses
// followed by one blank, on one line.
std::string KeyPressText(const MfcMidiFile& melody);

// Writes KeyPressText to path, replacing the file atomically. Returns an empty
// string, or what went wrong (naming the file); the old file then stays.
std::string exportKeyPressText(const MfcMidiFile& melody, const std::string& path);

} // namespace qv::phones
