#include "views/SheetView.h"

#include "model/MfcMidiFile.h"
#include "phones/Converters.h"
#include "phones/InstructionSheet.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/messages/Messages.h"
#include "platform/qt/MessageBridge.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/Surface.h"
#include "views/SheetRendering.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace qv {
namespace {

using G = phones::SheetGeometry;

constexpr QColor kRed(255, 0, 0);
constexpr QColor kWhite(255, 255, 255);
// The box's cells: the grid's pitch across and down.
constexpr int kCellPitchX = G::kColumnPitch;
constexpr int kCellPitchY = G::kRowPitch;

int ScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

} // namespace

SheetView::SheetView(MfcMidiFile& melody, QWidget* parent) : QAbstractScrollArea(parent), melody_(melody) {
    setObjectName(QStringLiteral("sheetView"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);

    cellX_ = kFirstCellX;
    cellY_ = kFirstCellY;
    surface_ = qt::MakeSurface(QSize(std::max(1, ScreenWidth()), kSurfaceHeight), devicePixelRatioF());
    surface_.fill(Qt::white);
    updateScrollBars();
}

SheetView::~SheetView() = default;

bool SheetView::event(QEvent* event) {
    if (qt::DispatchMessageEvent(event, *this)) return true;
    return QAbstractScrollArea::event(event);
}

std::intptr_t SheetView::handleMessage(std::uint32_t msg, std::uintptr_t, std::intptr_t) {
    if (msg != msg::kRefreshSheet) return 0;
    refresh();
    return 1;
}

void SheetView::refresh() {
    cellX_ = kFirstCellX;
    cellY_ = kFirstCellY;
    sheetScroll_ = 0;
    // The box has not wrapped on this drawing of the sheet (the last wrap may
    // have been at another width).
    rowEndX_ = kFirstCellX;

    // As wide as the screen (or the view, when that is wider) and 3000 pixels
    // high, or as high as a longer sheet needs, so no row is cut off.
    const int width = std::max({1, ScreenWidth(), int(melody_.viewWidth)});
    const qreal ratio = std::max<qreal>(devicePixelRatioF(), 1.0);
    if (qt::LogicalSize(surface_) != QSize(width, kSurfaceHeight) || surface_.devicePixelRatio() != ratio) {
        QImage fresh = qt::MakeSurface(QSize(width, kSurfaceHeight), ratio);
        if (!fresh.isNull()) surface_ = std::move(fresh);
    }
    // The sheet is the one place that keeps the key presses in the melody
    // (keyTokens), with the glyph list emptied as the phone table says; the
    // editor lays its notation out when it comes back.
    phones::StoreKeyPresses(melody_);
    phones::SheetOptions options;
    options.printing = false;
    options.tallScreen = IsTallScreen();
    options.viewWidth = melody_.viewWidth;
    const auto draw = [&] {
        surface_.fill(Qt::white);
        QPainter painter(&surface_);
        qt::QtDeviceContext dc(painter);
        sheetHeight_ = phones::drawInstructionSheet(melody_, dc, options);
    };
    draw();
    if (sheetHeight_ > qt::LogicalSize(surface_).height()) {
        QImage taller = qt::MakeSurface(QSize(qt::LogicalSize(surface_).width(), sheetHeight_), ratio);
        if (!taller.isNull()) {
            surface_ = std::move(taller);
            draw();
        }
    }

    const auto cells = std::count_if(melody_.keyTokens.begin(), melody_.keyTokens.end(),
                                     [](const std::string& keys) { return !keys.empty(); });
    columns_ = std::max(1, phones::SheetColumns(int(melody_.viewWidth)));
    lastRow_ = cells > 0 ? int((cells - 1) / columns_) : 0;

    drawBox(kRed);
    contentWidth_ = 100;
    contentHeight_ = sheetHeight_ + 30;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit refreshed();
}

QRect SheetView::boxRect() const { return QRect(cellX_ + kBoxDx, cellY_ + kBoxDy, kBoxWidth, kBoxHeight); }

void SheetView::drawBox(QColor color) {
    if (surface_.isNull()) return;
    QPainter painter(&surface_);
    qt::QtDeviceContext dc(painter);
    const gdi::Color c = gdi::Rgb(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()));
    dc.Draw3dRect(cellX_ + kBoxDx, cellY_ + kBoxDy, kBoxWidth, kBoxHeight, c, c);
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    viewport()->update(boxRect().translated(-scroll));
}

// The box moves one cell on. Past the last lettered column it goes to the
// first cell of the next row, scrolling a row once it is near the bottom of
// the window; on the last row that holds cells it goes back to that row's
// start instead.
void SheetView::stepRight() {
    drawBox(kWhite);
    const int column = (cellX_ - kFirstCellX) / kCellPitchX;
    const int row = (cellY_ - kFirstCellY) / kCellPitchY;
    if (column + 1 < columns_) {
        cellX_ += kCellPitchX;
    } else {
        rowEndX_ = cellX_;
        cellX_ = kFirstCellX;
        if (row < lastRow_) {
            cellY_ += kCellPitchY;
            if (cellY_ > viewport()->height() - kCellPitchY) sheetScroll_ += kCellPitchY;
        }
    }
    drawBox(kRed);
}

// The box moves one cell back. From the first column it goes to where the box
// stood when it last wrapped, on the row above (on the first row it stays on
// the first row).
void SheetView::stepLeft() {
    drawBox(kWhite);
    if (cellX_ - kCellPitchX < kFirstCellX) {
        cellX_ = rowEndX_;
        if (cellY_ - kCellPitchY >= kFirstCellY) cellY_ -= kCellPitchY;
        if (sheetScroll_ > 0) sheetScroll_ = std::max(0, sheetScroll_ - kCellPitchY);
    } else {
        cellX_ -= kCellPitchX;
    }
    drawBox(kRed);
}

void SheetView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Right:
        stepRight();
        break;
    case Qt::Key_Left:
        stepLeft();
        break;
    default:
        // Up, Down, Page Up and Page Down scroll the sheet.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    scrollToSheetScroll();
    event->accept();
}

void SheetView::scrollToSheetScroll() {
    QScrollBar* bar = verticalScrollBar();
    sheetScroll_ = std::clamp(sheetScroll_, 0, bar->maximum());
    bar->setValue(sheetScroll_);
}

void SheetView::updateScrollBars() {
    const QSize page = viewport()->size();
    horizontalScrollBar()->setPageStep(page.width());
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth_ - page.width()));
    verticalScrollBar()->setPageStep(page.height());
    verticalScrollBar()->setSingleStep(kCellPitchY);
    verticalScrollBar()->setRange(0, std::max(0, contentHeight_ - page.height()));
}

void SheetView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.fillRect(event->rect(), Qt::white);
    painter.setClipRect(event->rect());
    painter.drawImage(-scroll, surface_);
}

void SheetView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void SheetView::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace qv
