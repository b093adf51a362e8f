// The instruction-sheet view driven with its keys: the red box's steps, its
// wrap at the end of a row and on the last row, scrolling, the refresh, and
// the pixels the box leaves on the sheet's surface.

#include "views/SheetView.h"

#include "SheetMelody.h"
#include "phones/InstructionSheet.h"
#include "platform/messages/Messages.h"
#include "platform/qt/MessageBridge.h"

#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace qv;

namespace {

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);

int ColumnX(int column) { return 48 + 89 * column; }
int RowY(int row) { return 109 + 19 * row; }

QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000; }

// The four corners of the box of cell (cellX, cellY) on the surface.
QList<QPoint> BoxCorners(int cellX, int cellY) {
    const int left = cellX + 28, top = cellY + 3;
    return {{left, top}, {left + 49, top}, {left, top + 13}, {left + 49, top + 13}};
}

} // namespace

class SheetViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MfcMidiFile> melody_;
    std::unique_ptr<SheetView> view_;

    // A Nokia sheet of exactly `cells` cells laid out viewWidth wide, shown
    // (refreshed by its message, as the main window does).
    void showSheet(int cells, int viewWidth = 800, QSize viewSize = QSize(800, 600)) {
        QVERIFY(test::MakeSheetMelody(*melody_, cells));
        melody_->viewWidth = viewWidth;
        view_->resize(viewSize);
        view_->show();
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
        QCOMPARE(qt::SendMessage(view_.get(), msg::kRefreshSheet, 0, 0), std::intptr_t(1));
        QCOMPARE(test::SheetCells(*melody_), cells);
    }

    // R and L for Right and Left, other letters ignored.
    void press(const QString& keys) {
        for (const QChar c : keys) {
            if (c == QLatin1Char('R')) QTest::keyClick(view_.get(), Qt::Key_Right);
            else if (c == QLatin1Char('L')) QTest::keyClick(view_.get(), Qt::Key_Left);
        }
    }

    void expectBoxAt(int cellX, int cellY) {
        QCOMPARE(view_->cellX(), cellX);
        QCOMPARE(view_->cellY(), cellY);
        for (const QPoint& corner : BoxCorners(cellX, cellY))
            QCOMPARE(Pixel(view_->surface(), corner.x(), corner.y()), kRed);
    }

private slots:
    void init() {
        melody_ = std::make_unique<MfcMidiFile>();
        melody_->viewWidth = 800;
        melody_->Reset();
        view_ = std::make_unique<SheetView>(*melody_);
    }

    void cleanup() {
        view_.reset();
        melody_.reset();
    }

    void startsOnTheFirstCellOfAWhiteSurface() {
        QCOMPARE(view_->cellX(), 48);
        QCOMPARE(view_->cellY(), 109);
        QVERIFY(view_->surface().height() >= SheetView::kSurfaceHeight);
        QCOMPARE(Pixel(view_->surface(), 76, 112), kWhite);
        QCOMPARE(view_->verticalScrollBar()->maximum(), 0);
    }

    void boxSteps_data() {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<int>("cells");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("cellX");
        QTest::addColumn<int>("cellY");
        QTest::addColumn<int>("rowEndX");
        const QString row = QStringLiteral("RRRRRRRR"); // eight columns at 800
        // Right.
        QTest::newRow("right within a row") << 800 << 24 << "R" << ColumnX(1) << RowY(0) << 48;
        QTest::newRow("right at the row end wraps") << 800 << 24 << row << 48 << RowY(1) << ColumnX(7);
        QTest::newRow("right wraps after the last lettered column at 870 too")
            << 870 << 24 << row << 48 << RowY(1) << ColumnX(7);
        QTest::newRow("ten columns at 1000") << 1000 << 30 << QString(10, 'R') << 48 << RowY(1) << ColumnX(9);
        QTest::newRow("two columns at the narrowest sheet") << 250 << 6 << "RR" << 48 << RowY(1) << ColumnX(1);
        QTest::newRow("right at the end of a partial last row goes to its start")
            << 800 << 20 << row + row + row << 48 << RowY(2) << ColumnX(7);
        QTest::newRow("and stays on that row") << 800 << 20 << row + row + row + row + "R" << ColumnX(1) << RowY(2)
                                               << ColumnX(7);
        QTest::newRow("right at the end of a full last row goes to its start")
            << 800 << 24 << row + row + row << 48 << RowY(2) << ColumnX(7);
        QTest::newRow("single row") << 800 << 5 << row + row << 48 << RowY(0) << ColumnX(7);
        QTest::newRow("empty sheet") << 800 << 0 << row << 48 << RowY(0) << ColumnX(7);
        // Left.
        QTest::newRow("left within a row") << 800 << 24 << "RRRL" << ColumnX(2) << RowY(0) << 48;
        QTest::newRow("left in the first column goes to the row end above")
            << 800 << 24 << row + "L" << ColumnX(7) << RowY(0) << ColumnX(7);
        QTest::newRow("left in the first column of the third row")
            << 800 << 24 << row + row + "L" << ColumnX(7) << RowY(1) << ColumnX(7);
        QTest::newRow("left on the first cell before any wrap stays") << 800 << 24 << "LL" << 48 << RowY(0) << 48;
        QTest::newRow("left on the first cell after a wrap stays on the first row")
            << 800 << 24 << row + "L" + "LLLLLLL" + "L" << ColumnX(7) << RowY(0) << ColumnX(7);
    }

    void boxSteps() {
        QFETCH(int, viewWidth);
        QFETCH(int, cells);
        QFETCH(QString, keys);
        QFETCH(int, cellX);
        QFETCH(int, cellY);
        QFETCH(int, rowEndX);
        showSheet(cells, viewWidth);
        press(keys);
        expectBoxAt(cellX, cellY);
        QCOMPARE(view_->rowEndX(), rowEndX);
        // The box never stands where the sheet has no lettered column.
        QVERIFY((cellX - 48) / 89 < phones::SheetColumns(*melody_));
    }

    void boxIsErasedWhite() {
        showSheet(24);
        expectBoxAt(48, RowY(0));
        press(QStringLiteral("R"));
        expectBoxAt(ColumnX(1), RowY(0));
        for (const QPoint& corner : BoxCorners(48, RowY(0))) QCOMPARE(Pixel(view_->surface(), corner.x(), corner.y()), kWhite);
        // The erasure leaves the sheet's own lines alone: the row box's left edge.
        QCOMPARE(Pixel(view_->surface(), 20, RowY(0)), kBlack);
        // And the view shows the surface.
        const QImage shown = view_->viewport()->grab().toImage();
        QCOMPARE(Pixel(shown, ColumnX(1) + 28, RowY(0) + 3), kRed);
        QCOMPARE(Pixel(shown, 48 + 28, RowY(0) + 3), kWhite);
    }

    void refreshResetsTheBox() {
        showSheet(40);
        press(QStringLiteral("RRRRRRRRRRR")); // row 1, column 3
        expectBoxAt(ColumnX(3), RowY(1));
        QCOMPARE(qt::SendMessage(view_.get(), msg::kRefreshSheet, 0, 0), std::intptr_t(1));
        expectBoxAt(48, RowY(0));
        QCOMPARE(view_->rowEndX(), 48);
        QCOMPARE(view_->sheetScroll(), 0);
        QCOMPARE(view_->verticalScrollBar()->value(), 0);
        for (const QPoint& corner : BoxCorners(ColumnX(3), RowY(1)))
            QCOMPARE(Pixel(view_->surface(), corner.x(), corner.y()), kWhite);
        // Left on the first cell now stays: the wrap before the refresh is forgotten.
        press(QStringLiteral("L"));
        expectBoxAt(48, RowY(0));
    }

    void scrollSizesFollowTheSheet() {
        showSheet(38, 800, QSize(800, 300));
        // Five rows, the last one partly filled: its box at 109 + 4 * 19, plus 30.
        QCOMPARE(view_->sheetHeight(), 109 + 4 * 19 + 30);
        QCOMPARE(view_->verticalScrollBar()->maximum(),
                 std::max(0, view_->sheetHeight() + 30 - view_->viewport()->height()));
    }

    // Right scrolls a row down each time the box reaches a row near the
    // bottom of the window; Left back through the first columns scrolls up.
    void keysScrollTheSheet() {
        const int rows = 30;
        showSheet(rows * 8, 800, QSize(800, 300));
        const int clientHeight = view_->viewport()->height();
        const int maxScroll = view_->verticalScrollBar()->maximum();
        QVERIFY(maxScroll > 0);

        int expected = 0;
        for (int row = 1; row < rows; ++row) {
            press(QStringLiteral("RRRRRRRR"));
            QCOMPARE(view_->cellY(), RowY(row));
            if (RowY(row) > clientHeight - 19) expected = std::min(expected + 19, maxScroll);
            QCOMPARE(view_->sheetScroll(), expected);
            QCOMPARE(view_->verticalScrollBar()->value(), expected);
            // The box stays in the window.
            QVERIFY(RowY(row) + 3 + 14 - expected <= clientHeight);
        }
        // On the last row further wraps neither move the box nor scroll.
        press(QStringLiteral("RRRRRRRRRRRRRRRR"));
        QCOMPARE(view_->cellY(), RowY(rows - 1));
        QCOMPARE(view_->sheetScroll(), expected);

        // A manual scroll is undone by the next step, which brings the box back.
        view_->verticalScrollBar()->setValue(0);
        press(QStringLiteral("R"));
        QCOMPARE(view_->verticalScrollBar()->value(), expected);

        press(QStringLiteral("L"));          // back to the first cell of the last row
        press(QStringLiteral("LLLLLLLL")); // and on to the row above
        QCOMPARE(view_->cellY(), RowY(rows - 2));
        QCOMPARE(view_->sheetScroll(), std::max(0, expected - 19));
    }

    // A sheet taller than 3000 pixels is drawn whole on screen.
    void longSheetIsNotCutOff() {
        const int rows = 170;
        showSheet(rows * 8 - 3);
        const int lastBoxY = RowY(rows - 1);
        QCOMPARE(view_->sheetHeight(), lastBoxY + 30);
        QVERIFY(view_->surface().height() >= view_->sheetHeight());
        QCOMPARE(Pixel(view_->surface(), 20, lastBoxY), kBlack);
        press(QString(rows * 8, 'R'));
        QCOMPARE(view_->cellY(), lastBoxY);
    }
};

QTEST_MAIN(SheetViewTest)
#include "SheetViewTest.moc"
