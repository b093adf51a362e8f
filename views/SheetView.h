#pragma once
// The instruction-sheet view: the page of key presses for the chosen phone
// model, drawn by phones::drawInstructionSheet into an off-screen surface as
// wide as the screen (or the view, if that is wider) and 3000 pixels high, or
// as high as a longer sheet needs, and shown with a vertical scroll bar. A
// red box frames one cell of the sheet, to keep the user's place while typing
// the keys into the phone; Left and Right step it from cell to cell.
//
// The main window calls refresh (WM_USER+105, msg::kRefreshSheet, does the
// same) when the sheet is switched on, when the window is resized while it is
// shown and when another phone is chosen: the melody's key presses are stored
// again for its phone style (phones::StoreKeyPresses) and the sheet redrawn,
// with the box on the first cell. Printing is the main window's
// (views/SheetRendering.h).
// Everything runs on the user-interface thread.

#include "platform/messages/MessageTarget.h"

#include <QAbstractScrollArea>
#include <QImage>

namespace qv {

class MfcMidiFile;

class SheetView : public QAbstractScrollArea, public MessageTarget {
    Q_OBJECT
public:
    static constexpr int kSurfaceHeight = 3000; // the surface's least height
    // The cell the box starts on; the box lies at (cellX + 28, cellY + 3).
    // Cells are 89 pixels apart across and 19 down, as the sheet's grid.
    static constexpr int kFirstCellX = 48;
    static constexpr int kFirstCellY = 109;
    static constexpr int kBoxDx = 28;
    static constexpr int kBoxDy = 3;
    static constexpr int kBoxWidth = 50;
    static constexpr int kBoxHeight = 14;

    explicit SheetView(MfcMidiFile& melody, QWidget* parent = nullptr);
    ~SheetView() override;

    std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    // Stores the melody's key presses and draws the sheet afresh, the box on
    // the first cell (also on WM_USER+105). Emits refreshed.
    void refresh();

    // The sheet as drawn (not scrolled), the height the last drawing returned
    // (the y of the last row box plus 30) and the box's cell.
    const QImage& surface() const { return surface_; }
    int sheetHeight() const { return sheetHeight_; }
    int cellX() const { return cellX_; }
    int cellY() const { return cellY_; }
    // The box's x when it last wrapped to the next row (kFirstCellX before).
    int rowEndX() const { return rowEndX_; }
    // The vertical scroll position the keys keep.
    int sheetScroll() const { return sheetScroll_; }

signals:
    void refreshed();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void stepRight();
    void stepLeft();
    void drawBox(QColor color);
    // The box's rectangle on the surface.
    QRect boxRect() const;
    void updateScrollBars();
    // Scrolls to sheetScroll_, kept within what the scroll bar allows.
    void scrollToSheetScroll();

    MfcMidiFile& melody_;
    QImage surface_;
    int sheetScroll_ = 0;   // vertical offset the keys keep; 0 after a refresh
    int sheetHeight_ = 0;
    int rowEndX_ = kFirstCellX; // x of the box when it last wrapped to the next row
    int cellY_ = kFirstCellY;
    int cellX_ = kFirstCellX;
    // The grid as last drawn: lettered columns and the last row holding cells
    // (0 when the sheet has no row). The box stays within them.
    int columns_ = 1;
    int lastRow_ = 0;
    // Scroll sizes: 100 x 100 until the first refresh.
    int contentWidth_ = 100;
    int contentHeight_ = 100;
};

} // namespace qv
