#pragma once
// The instruction-sheet view: the page of key presses for the chosen phone
// model, drawn by phones::drawInstructionSheet into an off-screen surface as
// wide as the screen and 3000 pixels high, and shown with a vertical scroll
// bar. A red box frames one cell of the sheet, to keep the user's place while
// typing the keys into the phone.
//
// The main window sends WM_USER+105 (msg::kRefreshSheet) when the sheet is
// switched on and when the window is resized while it is shown: the melody is
// converted again for its phone style and the sheet redrawn, with the box on
// the first cell. Everything runs on the user-interface thread.

#include "platform/messages/MessageTarget.h"

#include <QAbstractScrollArea>
#include <QImage>

namespace qv {

class MfcMidiFile;

class C8View : public QAbstractScrollArea, public MessageTarget {
    Q_OBJECT
public:
    static constexpr int kSurfaceHeight = 3000;
    // The cell the box starts on; the box lies at (cellX + 28, cellY + 3).
    static constexpr int kFirstCellX = 48;
    static constexpr int kFirstCellY = 109;
    static constexpr int kBoxDx = 28;
    static constexpr int kBoxDy = 3;
    static constexpr int kBoxWidth = 50;
    static constexpr int kBoxHeight = 14;

    explicit C8View(MfcMidiFile& melody, QWidget* parent = nullptr);
    ~C8View() override;

    std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    // Converts the melody and draws the sheet afresh.
    void refresh();

    // The sheet as drawn (not scrolled), the height the last drawing returned
    // (the y of the last row box plus 30) and the box's cell.
    const QImage& surface() const { return surface_; }
    int sheetHeight() const { return sheetHeight_; }
    int cellX() const { return cellX_; }
    int cellY() const { return cellY_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void drawBox(QColor color);
    void updateScrollBars();

    MfcMidiFile& melody_;
    QImage surface_;
    int sheetScroll_ = 0;   // vertical offset the keys keep; 0 after a refresh
    int sheetHeight_ = 0;
    int rowEndX_ = kFirstCellX; // x of the box when it last wrapped to the next row
    int cellY_ = kFirstCellY;
    int cellX_ = kFirstCellX;
    // Scroll sizes: 100 x 100 until the first refresh.
    int contentWidth_ = 100;
    int contentHeight_ = 100;
};

} // namespace qv
