/*
 * Shows the sheet from an image that only refresh redraws. refresh draws the instruction sheet and
 * the red box into surface_, then sizes the scroll bars from the height the drawing returns. Paint
 * events just copy surface_, shifted by the scroll bar values. The kRefreshSheet message, passed
 * from event to handleMessage, is what triggers refresh.
 */
#include "views/C8View.h"

#include "model/MfcMidiFile.h"
#include "phones/InstructionSheet.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/messages/Messages.h"
#include "platform/qt/MessageBridge.h"
#include "platform/qt/QtDeviceContext.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

namespace qv {
namespace {

constexpr QColor kRed(255, 0, 0);
// The screen height from which the sheet's title is drawn at its large size.
constexpr int kTallScreen = 500;

QSize ScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

} // namespace

C8View::C8View(MfcMidiFile& melody, QWidget* parent) : QAbstractScrollArea(parent), melody_(melody) {
    setObjectName(QStringLiteral("sheetView"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);

    // qMax keeps the width at least 1 pixel; the height is fixed, so anything drawn below y = 3000
    // falls outside the image.
    surface_ = QImage(qMax(1, ScreenSize().width()), kSurfaceHeight, QImage::Format_RGB32);
    surface_.fill(Qt::white);
    updateScrollBars();
}

C8View::~C8View() = default;

bool C8View::event(QEvent* event) {
    if (qt::DispatchMessageEvent(event, *this)) return true;
    return QAbstractScrollArea::event(event);
}

std::intptr_t C8View::handleMessage(std::uint32_t msg, std::uintptr_t, std::intptr_t) {
    if (msg != msg::kRefreshSheet) return 0;
    refresh();
    return 1;
}

void C8View::refresh() {
    cellX_ = kFirstCellX;
    cellY_ = kFirstCellY;
    sheetScroll_ = 0;
    surface_.fill(Qt::white);
    {
        // The painter is scoped so that it ends before drawBox opens its own painter on the same
        // image.
        QPainter painter(&surface_);
        qt::QtDeviceContext dc(painter);
        phones::SheetOptions options;
        options.printing = false;
        options.tallScreen = ScreenSize().height() >= kTallScreen;
        sheetHeight_ = phones::drawInstructionSheet(melody_, dc, options);
    }
    drawBox(kRed);
    contentWidth_ = 100;
    // The 30 pixels leave a margin below the last row: with sheetHeight_ 970 and a viewport 400
    // high, the vertical range becomes 1000 - 400 = 600.
    contentHeight_ = sheetHeight_ + 30;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void C8View::drawBox(QColor color) {
    QPainter painter(&surface_);
    qt::QtDeviceContext dc(painter);
    const gdi::Color c = gdi::Rgb(std::uint8_t(color.red()), std::uint8_t(color.green()), std::uint8_t(color.blue()));
    // Both edges share one colour, so the 3D rectangle is a plain frame; on the first cell it lies
    // at (76, 112), 50 by 14.
    dc.Draw3dRect(cellX_ + kBoxDx, cellY_ + kBoxDy, kBoxWidth, kBoxHeight, c, c);
}

void C8View::updateScrollBars() {
    const QSize page = viewport()->size();
    horizontalScrollBar()->setPageStep(page.width());
    horizontalScrollBar()->setRange(0, qMax(0, contentWidth_ - page.width()));
    verticalScrollBar()->setPageStep(page.height());
    verticalScrollBar()->setSingleStep(19);
    verticalScrollBar()->setRange(0, qMax(0, qMin(contentHeight_, kSurfaceHeight) - page.height()));
}

void C8View::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QPoint scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.fillRect(event->rect(), Qt::white);
    painter.setClipRect(event->rect());
    painter.drawImage(-scroll, surface_);
}

void C8View::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Nothing is shifted here: paintEvent reads the scroll bar values itself, so a full repaint is all
// a scroll needs.
void C8View::scrollContentsBy(int, int) { viewport()->update(); }

} // namespace qv
