#pragma once
// The instruction sheet on Qt paint devices: as the screen shows it (an image
// on white paper) and as it is printed (pages of a printer or a PDF file).
// The sheet view, the editor's print commands and quavolo-cli share it. All of
// it only reads the melody; a printed width is passed in, never set on it.
//
// A printed page is the sheet as drawn for a 96 dpi screen, mapped from a
// logical window of 800 x 560 onto a viewport of (dpiX * 800 / 96,
// dpiY * 560 / 96) device pixels, so the sheet keeps its size on paper. A page
// holds 51 rows under the title, legend and column header; further rows go on
// further pages, each with its own heading, their row numbers going on.
//
// Everything here needs a QGuiApplication and runs on its thread.

#include <QImage>

#include <functional>

class QPagedPaintDevice;

namespace qv {

class MfcMidiFile;
namespace gdi {
class DeviceContext;
}

// Whether the primary screen counts as tall (500 pixels or more): the sheet's
// title is drawn larger then. True when there is no screen.
bool IsTallScreen();

// The sheet as the screen shows it: melody.viewWidth wide, as high as the
// sheet drawn, on white. A null image when it cannot be made (no memory).
QImage RenderSheetImage(const MfcMidiFile& melody, bool tallScreen);

// --- Printing -------------------------------------------------------------

constexpr int kPrintWindowWidth = 800;
constexpr int kPrintWindowHeight = 560;

// How the sheet goes onto a page.
struct PrintLayout {
    // The view width the printed sheet is laid out for: the screen's, but at
    // most the 800 pixels the mapping prints across the page.
    int viewWidth = 0;
    // The viewport extent for the 800 x 560 window, in device pixels:
    // (dpiX * 800 / 96, dpiY * 560 / 96), scaled down (alike both ways) only
    // when the page's printable area is too small for a page of rows or for
    // the sheet's width.
    int viewportWidth = 0;
    int viewportHeight = 0;
    friend bool operator==(const PrintLayout&, const PrintLayout&) = default;
};

// The layout for a page whose printable area is printableWidth x
// printableHeight device pixels at dpiX x dpiY, for a sheet shown viewWidth
// wide on screen.
PrintLayout LayoutPrintedSheet(int viewWidth, int printableWidth, int printableHeight, int dpiX, int dpiY);

// The logical height a page of rows needs: heading, header row and 51 rows.
int PrintedPageHeight();

// How many pages the sheet takes when laid out viewWidth wide (at least 1).
int PrintedPageCount(const MfcMidiFile& melody, int viewWidth);

// Draws pages firstPage..lastPage (0-based, lastPage -1 for all) of the sheet
// with the layout. nextPage() gives the device context of each page in turn,
// or nullptr to stop; the mapping is set here. Returns the pages drawn.
int DrawPrintedPages(const MfcMidiFile& melody, const PrintLayout& layout, bool tallScreen, int firstPage,
                     int lastPage, const std::function<gdi::DeviceContext*()>& nextPage);

// Prints the sheet on a printer or PDF writer, pages fromPage..toPage
// (1-based, 0 for "from the first" / "to the last", as QPrinter numbers them).
// Returns the pages printed; 0 when nothing could be printed (a printer that
// cannot be opened, a file that cannot be written, a range past the end).
int PrintInstructionSheet(const MfcMidiFile& melody, QPagedPaintDevice& device, bool tallScreen,
                          int fromPage = 0, int toPage = 0);

} // namespace qv
