#include "views/SheetRendering.h"

#include "model/MfcMidiFile.h"
#include "phones/Converters.h"
#include "phones/InstructionSheet.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/qt/QtDeviceContext.h"

#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace qv {
namespace {

using G = phones::SheetGeometry;

// The screen height from which the sheet's title is drawn at its large size.
constexpr int kTallScreenHeight = 500;
// The resolution the sheet is drawn for.
constexpr int kScreenDpi = 96;

// How far right of R (the sheet's right-hand reference) the sheet draws: the
// boxes end at R + 90, the longest legend lines at about R + 119 on screen and
// a little further where the printer's font sizes round up.
constexpr int kRightReach = 130;

// The right end of what the sheet draws at a view width, in logical pixels.
int SheetRightExtent(int viewWidth) { return std::max(viewWidth - 130, G::kMinReference) + kRightReach; }

} // namespace

bool IsTallScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return !screen || screen->geometry().height() >= kTallScreenHeight;
}

QImage RenderSheetImage(const MfcMidiFile& melody, bool tallScreen) {
    phones::SheetOptions options;
    options.tallScreen = tallScreen;
    // The height is known once the sheet is drawn: measure, then draw.
    gdi::RecordingDC measure;
    const int height = phones::drawInstructionSheet(melody, measure, options);
    QImage image(std::max(1, int(melody.viewWidth)), std::max(1, height), QImage::Format_RGB32);
    if (image.isNull()) return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    qt::QtDeviceContext dc(painter);
    phones::drawInstructionSheet(melody, dc, options);
    return image;
}

int PrintedPageHeight() { return G::kFirstRowBoxY + (G::kRowsPerPage - 1) * G::kRowPitch + G::kBoxHeight; }

PrintLayout LayoutPrintedSheet(int viewWidth, int printableWidth, int printableHeight, int dpiX, int dpiY) {
    PrintLayout layout;
    // The mapping prints an 800-pixel-wide window across the page: a sheet
    // shown wider is laid out 800 wide, so no column is lost off the page.
    layout.viewWidth = std::min(viewWidth, kPrintWindowWidth);
    layout.viewportWidth = std::max(1, dpiX * kPrintWindowWidth / kScreenDpi);
    layout.viewportHeight = std::max(1, dpiY * kPrintWindowHeight / kScreenDpi);
    if (printableWidth <= 0 || printableHeight <= 0) return layout;

    // A page too small for a page of rows, or for the sheet's width, gets the
    // whole mapping scaled down (alike both ways) rather than losing rows or
    // columns past its printable area.
    const double unitX = double(layout.viewportWidth) / kPrintWindowWidth;
    const double unitY = double(layout.viewportHeight) / kPrintWindowHeight;
    const double scale = std::min({1.0, printableHeight / (PrintedPageHeight() * unitY),
                                   printableWidth / (SheetRightExtent(layout.viewWidth) * unitX)});
    if (scale < 1.0) {
        layout.viewportWidth = std::max(1, int(std::floor(layout.viewportWidth * scale)));
        layout.viewportHeight = std::max(1, int(std::floor(layout.viewportHeight * scale)));
    }
    return layout;
}

int PrintedPageCount(const MfcMidiFile& melody, int viewWidth) {
    const phones::KeyPresses presses = phones::KeyPressesFor(melody);
    const auto cells =
        std::count_if(presses.begin(), presses.end(), [](const std::string& keys) { return !keys.empty(); });
    const long long columns = phones::SheetColumns(viewWidth);
    const long long rows = (cells + columns - 1) / columns;
    return int(std::max(1LL, (rows + G::kRowsPerPage - 1) / G::kRowsPerPage));
}

int DrawPrintedPages(const MfcMidiFile& melody, const PrintLayout& layout, bool tallScreen, int firstPage,
                     int lastPage, const std::function<gdi::DeviceContext*()>& nextPage) {
    if (lastPage < 0) lastPage = INT_MAX / G::kRowsPerPage;
    int drawn = 0;
    for (int page = std::max(firstPage, 0); page <= lastPage; ++page) {
        gdi::DeviceContext* dc = nextPage();
        if (!dc) break;
        dc->SetMapMode(gdi::MapMode::Anisotropic);
        dc->SetWindowExt(kPrintWindowWidth, kPrintWindowHeight);
        dc->SetViewportExt(layout.viewportWidth, layout.viewportHeight);
        phones::SheetOptions options;
        options.printing = true;
        options.tallScreen = tallScreen;
        options.firstRow = page * G::kRowsPerPage;
        options.viewWidth = layout.viewWidth;
        const int height = phones::drawInstructionSheet(melody, *dc, options);
        ++drawn;
        if (height != 0) break; // the sheet ended on this page
    }
    return drawn;
}

int PrintInstructionSheet(const MfcMidiFile& melody, QPagedPaintDevice& device, bool tallScreen, int fromPage,
                          int toPage) {
    const PrintLayout layout = LayoutPrintedSheet(melody.viewWidth, device.width(), device.height(),
                                                  device.logicalDpiX(), device.logicalDpiY());
    const int pages = PrintedPageCount(melody, layout.viewWidth);
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, pages) - 1 : pages - 1;
    if (first > last) return 0;

    QPainter painter;
    if (!painter.begin(&device)) return 0;
    std::optional<qt::QtDeviceContext> dc;
    const int printed = DrawPrintedPages(melody, layout, tallScreen, first, last, [&]() -> gdi::DeviceContext* {
        if (dc) {
            dc.reset();
            if (!device.newPage()) return nullptr;
        }
        dc.emplace(painter);
        return &*dc;
    });
    dc.reset();
    return painter.end() ? printed : 0;
}

} // namespace qv
