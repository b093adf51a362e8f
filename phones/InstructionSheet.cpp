/*
 * Draws a melody's instruction sheet and writes the same key presses as text. SheetReference turns
 * the view width into the right-hand reference R, from which the column count, box widths and
 * legend position follow. drawInstructionSheet draws the red headings with DrawHeading, the
 * legend, a grey rule and the lettered header box, then fills cells row by row from KeyPressesFor.
 * KeyPressText joins those same groups, and exportKeyPressText writes that text to a file.
 */
#include "phones/InstructionSheet.h"

#include "model/MfcMidiFile.h"
#include "phones/Converters.h"
#include "phones/PhoneStyles.h"
#include "platform/files/AtomicFile.h"
#include "platform/gdi/DeviceContext.h"

#include <algorithm>
#include <ostream>

namespace qv::phones {
namespace {

using G = SheetGeometry;

constexpr gdi::Color kRed = gdi::Rgb(255, 0, 0);
constexpr gdi::Color kCellBlue = gdi::Rgb(0, 0, 210);
constexpr gdi::Color kRuleGrey = gdi::Rgb(110, 110, 110);
constexpr int kRuleY = 75;
constexpr int kRuleWidth = 3;
constexpr int kTitleX = 20;
constexpr int kTitleY = 5;
constexpr int kModelY = 30;
constexpr int kRowNumberX = 22;
constexpr int kRowNumberDy = 2;
constexpr int kCellTextDx = -5;

gdi::LogFont SheetFont(std::string_view face, int height, int weight, bool italic) {
    gdi::LogFont font;
    font.faceName = std::string(face);
    font.height = height;
    font.weight = weight;
    font.italic = italic;
    return font;
}

// Draws one line of the heading in red, in a font of its own, leaving the
// device context as it found it (but for the transparent background).
// notBefore: the line moves right to start there when its x lies left of it.
// Returns where the line ends.
int DrawHeading(gdi::DeviceContext& dc, int x, int y, std::string_view text, int height, int notBefore = 0) {
    dc.SetBkMode(gdi::BkMode::Transparent);
    const int saved = dc.SaveDC();
    const gdi::ObjectHandle font = dc.CreateFont(SheetFont("Arial", height, 700, true));
    if (font != 0) dc.SelectObject(font);
    // Leading blanks of a line place its text; they do not keep it apart.
    const std::size_t blanks = std::min(text.find_first_not_of(' '), text.size());
    // With leading blanks 10 pixels wide, x 20 and notBefore 50, x becomes max(30, 50) - 10 = 40,
    // so the visible text starts at 50 and the blanks keep their width.
    x = std::max(x + dc.GetTextExtent(text.substr(0, blanks)), notBefore) - dc.GetTextExtent(text.substr(0, blanks));
    dc.SetTextColor(kRed);
    dc.TextOut(x, y, text);
    // Measured while the heading font is still selected, so the end matches what was drawn.
    const int end = x + dc.GetTextExtent(text);
    // Restoring first puts back the previous font, so the heading font is no longer selected when
    // it is deleted.
    dc.RestoreDC(saved);
    if (font != 0) dc.DeleteObject(font);
    return end;
}

void DrawBox(gdi::DeviceContext& dc, int y, int reference) {
    dc.Draw3dRect(G::kBoxX, y, reference + 70, G::kBoxHeight, gdi::kBlack, gdi::kBlack);
}

} // namespace

// A width of 800 gives R 670; a width of 300 gives 170, which is raised to 200.
int SheetReference(int viewWidth) { return std::max(viewWidth - 130, G::kMinReference); }

// R 670 gives (670 - 40) / 89 + 1 = 8 columns; the minimum R of 200 gives 2.
int SheetColumns(int viewWidth) { return (SheetReference(viewWidth) - 40) / G::kColumnPitch + 1; }

int SheetColumns(const MfcMidiFile& melody) { return SheetColumns(melody.viewWidth); }

std::string ColumnLabel(int column) {
    std::string label;
    // Bijective base 26, built from the last letter: column 26 is n 27, giving 'A' and then n 1,
    // 'A' again, so "AA"; column 27 gives "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26) label.insert(label.begin(), char('A' + (n - 1) % 26));
    return label;
}

int drawInstructionSheet(const MfcMidiFile& melody, gdi::DeviceContext& dc, const SheetOptions& options) {
    const int viewWidth = options.viewWidth != 0 ? options.viewWidth : melody.viewWidth;
    const int reference = SheetReference(viewWidth);
    const PhoneStyle& style = StyleFor(melody.phoneStyle);

    const gdi::ObjectHandle legendFont = dc.CreateFont(SheetFont("Arial Bold", 15, 700, false));
    const gdi::ObjectHandle cellFont = dc.CreateFont(SheetFont("Arial Bold", 15, 300, false));
    const gdi::ObjectHandle rulePen = dc.CreatePen(gdi::Pen{gdi::PenStyle::Solid, kRuleWidth, kRuleGrey});
    // Deletes only the objects that were created; both returns below go through it.
    const auto release = [&] {
        for (const gdi::ObjectHandle object : {legendFont, cellFont, rulePen})
            if (object != 0) dc.DeleteObject(object);
    };
    // DrawHeading restores the context it changed, so this font is still selected when the legend
    // is drawn.
    if (legendFont != 0) dc.SelectObject(legendFont);

    const int titleEnd = DrawHeading(dc, kTitleX, kTitleY, style.title, options.tallScreen ? 65 : 50);
    // The model follows the maker with a space at least, however wide the
    // maker's name is drawn.
    const int modelHeight = options.tallScreen ? 35 : 25;
    // The model line may not start before a third of its height past the title's end: at 25 pixels
    // high, it starts at least 8 pixels after the title.
    if (!style.modelLine.empty())
        DrawHeading(dc, style.modelX, kModelY, style.modelLine, modelHeight, titleEnd + modelHeight / 3);
    const KeyPresses cells = KeyPressesFor(melody);
    for (const LegendLine& line : style.Legend()) dc.TextOut(reference + line.dx, line.y, line.text);

    // The rule pen is selected inside a saved state, so restoring deselects it before release
    // deletes it.
    const int saved = dc.SaveDC();
    if (rulePen != 0) dc.SelectObject(rulePen);
    dc.MoveTo(20, kRuleY);
    dc.LineTo(reference + 90, kRuleY);
    dc.RestoreDC(saved);

    DrawBox(dc, G::kHeaderBoxY, reference);
    if (cellFont != 0) dc.SelectObject(cellFont);
    dc.SetTextColor(kRed);
    const int columns = SheetColumns(viewWidth);
    for (int i = 0; i < columns; ++i)
        dc.TextOut(G::kFirstCellX + G::kColumnPitch * i, G::kHeaderTextY, ColumnLabel(i));

    int x = G::kFirstCellX;
    int y = G::kFirstRowTextY;
    int boxY = G::kFirstRowBoxY;
    int count = 0;
    // Rows before firstRow are only counted, never drawn, and x stays at the first cell, so the
    // first drawn cell opens a row that keeps its own number.
    const int firstRow = options.printing ? std::max(options.firstRow, 0) : 0;
    for (const std::string& keys : cells) {
        if (keys.empty()) continue; // empty groups take no cell
        const int row = count / columns;
        if (row < firstRow) {
            ++count;
            continue;
        }
        if (x == G::kFirstCellX) {
            // With firstRow 0 and 8 columns, the 409th group falls in row 51 and ends the page
            // before any of that row is drawn.
            if (options.printing && row - firstRow == G::kRowsPerPage) {
                release();
                return 0;
            }
            DrawBox(dc, boxY, reference);
            // Row numbers start at 0 and come from the count, which includes skipped rows.
            dc.TextOut(kRowNumberX, y + kRowNumberDy, std::to_string(row));
        }
        if (cellFont != 0) dc.SelectObject(cellFont);
        dc.SetTextColor(kCellBlue);
        // Cell text sits 5 pixels left of its column's letter.
        dc.TextOut(x + kCellTextDx, y, keys);
        dc.SetTextColor(kRed);
        x += G::kColumnPitch;
        ++count;
        // A row holds exactly the lettered columns, so row numbers and
        // letters always name the cell.
        if (count % columns == 0) {
            x = G::kFirstCellX;
            y += G::kRowPitch;
            boxY += G::kRowPitch;
        }
    }
    release();
    // boxY has already moved past a filled last row; with no cells it is still the first row's
    // 109, giving 139.
    return boxY + 30;
}

// Every group, the last included, is followed by one blank; no groups give an empty string.
std::string KeyPressText(const MfcMidiFile& melody) {
    std::string text;
    for (const std::string& keys : KeyPressesFor(melody)) {
        if (keys.empty()) continue;
        text += keys;
        text += ' ';
    }
    return text;
}

std::string exportKeyPressText(const MfcMidiFile& melody, const std::string& path) {
    // The key presses are converted before the file is opened; the writer always reports success,
    // so the result depends only on WriteAtomically.
    const std::string text = KeyPressText(melody);
    return files::WriteAtomically(path, [&](std::ostream& out) {
        out << text;
        return true;
    });
}

} // namespace qv::phones
