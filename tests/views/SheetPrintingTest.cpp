// Printing the instruction sheet: the 800 x 560 mapping onto the page, the
// pages a long sheet takes (each with its heading, row numbers going on), and
// real PDF files.

#include "views/SheetRendering.h"

#include "SheetMelody.h"
#include "phones/InstructionSheet.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/qt/QtDeviceContext.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace qv;

namespace {

// The pages of a PDF file: its page objects.
int PdfPageCount(const QByteArray& pdf) {
    int pages = 0;
    const QByteArray key = "/Type /Page";
    for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1))
        if (at + key.size() < pdf.size() && pdf[at + key.size()] != 's') ++pages;
    return pages;
}

// The texts drawn on a page.
std::vector<std::string> Texts(const gdi::RecordingDC& dc) {
    std::vector<std::string> texts;
    for (const gdi::DrawOp& op : dc.ops())
        if (const auto* text = std::get_if<gdi::TextRecord>(&op)) texts.push_back(text->text);
    return texts;
}

// The row numbers drawn on a page, in order (they stand at x = 22).
std::vector<int> RowNumbers(const gdi::RecordingDC& dc) {
    std::vector<int> rows;
    for (const gdi::DrawOp& op : dc.ops())
        if (const auto* text = std::get_if<gdi::TextRecord>(&op); text && text->x == 22) rows.push_back(std::stoi(text->text));
    return rows;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

class SheetPrintingTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MfcMidiFile> melody_;

    // A Nokia sheet of `rows` full rows of eight cells and `extra` cells more.
    void makeRows(int rows, int extra = 0) {
        melody_->viewWidth = 800;
        QVERIFY(test::MakeSheetMelody(*melody_, rows * 8 + extra));
    }

    // Draws pages first..last on recording contexts, one a page.
    std::vector<std::unique_ptr<gdi::RecordingDC>> drawPages(const PrintLayout& layout, int first = 0, int last = -1) {
        std::vector<std::unique_ptr<gdi::RecordingDC>> pages;
        const int drawn = DrawPrintedPages(*melody_, layout, true, first, last, [&]() -> gdi::DeviceContext* {
            pages.push_back(std::make_unique<gdi::RecordingDC>());
            return pages.back().get();
        });
        [&] { QCOMPARE(drawn, int(pages.size())); }();
        return pages;
    }

private slots:
    void init() {
        melody_ = std::make_unique<MfcMidiFile>();
        melody_->viewWidth = 800;
        melody_->Reset();
    }

    void layout_data() {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<QSize>("printable"); // device pixels
        QTest::addColumn<int>("dpiX");
        QTest::addColumn<int>("dpiY");
        QTest::addColumn<int>("expectedWidth");
        QTest::addColumn<QSize>("expectedViewport"); // empty: scaled down, to fit
        // Legal paper (8.5 x 14 inches) holds the 800 x 560 window at full size.
        QTest::newRow("600 dpi") << 800 << QSize(5100, 8400) << 600 << 600 << 800 << QSize(5000, 3500);
        QTest::newRow("1200 dpi") << 800 << QSize(10200, 16800) << 1200 << 1200 << 800 << QSize(10000, 7000);
        QTest::newRow("anisotropic 600 x 300") << 800 << QSize(5100, 4200) << 600 << 300 << 800 << QSize(5000, 1750);
        QTest::newRow("narrow window") << 500 << QSize(5100, 8400) << 600 << 600 << 500 << QSize(5000, 3500);
        QTest::newRow("wide window, laid out 800 wide") << 1500 << QSize(5100, 8400) << 600 << 600 << 800
                                                        << QSize(5000, 3500);
        // A narrow sheet needs less than the page's width.
        QTest::newRow("narrow window, A4") << 500 << QSize(4791, 6849) << 600 << 600 << 500 << QSize(5000, 3500);
        // Smaller printable areas scale the mapping down.
        QTest::newRow("A4 less 10 pt margins") << 800 << QSize(4791, 6849) << 600 << 600 << 800 << QSize();
        QTest::newRow("letter less 10 pt margins") << 800 << QSize(4933, 6433) << 600 << 600 << 800 << QSize();
        QTest::newRow("landscape A4") << 800 << QSize(6849, 4791) << 600 << 600 << 800 << QSize();
        QTest::newRow("tiny page") << 800 << QSize(300, 300) << 600 << 600 << 800 << QSize();
    }

    void layout() {
        QFETCH(int, viewWidth);
        QFETCH(QSize, printable);
        QFETCH(int, dpiX);
        QFETCH(int, dpiY);
        QFETCH(int, expectedWidth);
        QFETCH(QSize, expectedViewport);
        const PrintLayout layout = LayoutPrintedSheet(viewWidth, printable.width(), printable.height(), dpiX, dpiY);
        QCOMPARE(layout.viewWidth, expectedWidth);
        if (!expectedViewport.isEmpty()) {
            QCOMPARE(QSize(layout.viewportWidth, layout.viewportHeight), expectedViewport);
        } else {
            QVERIFY(layout.viewportWidth < dpiX * 800 / 96);
            // Scaled alike both ways: the sheet keeps its proportions.
            QVERIFY(qAbs(double(layout.viewportWidth) / layout.viewportHeight - (800.0 * dpiX) / (560.0 * dpiY)) < 0.01);
            // No further than the page needs: a page of rows or the sheet's width fills it.
            const double unitX = layout.viewportWidth / 800.0, unitY = layout.viewportHeight / 560.0;
            QVERIFY(PrintedPageHeight() * unitY > printable.height() * 0.99 ||
                    (layout.viewWidth - 130 + 130) * unitX > printable.width() * 0.99);
        }
    }

    // Printed on a page's printable area (an image of its size), nothing of
    // a full page of the sheet falls outside it, whatever the phone's legend.
    void pageStaysOnThePrintableArea_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<QSize>("printable"); // at 150 dpi
        const QSize a4(1197, 1712), letter(1233, 1608), landscape(1712, 1197);
        for (const int style : {1, 3, 14}) {
            const QByteArray name = "style " + QByteArray::number(style);
            QTest::newRow(name + ", A4") << style << 800 << a4;
            QTest::newRow(name + ", letter") << style << 800 << letter;
            QTest::newRow(name + ", landscape A4") << style << 800 << landscape;
            QTest::newRow(name + ", wide window") << style << 1600 << a4;
        }
    }

    void pageStaysOnThePrintableArea() {
        QFETCH(int, style);
        QFETCH(int, viewWidth);
        QFETCH(QSize, printable);
        makeRows(60);
        melody_->phoneStyle = style;
        melody_->viewWidth = viewWidth;
        const PrintLayout layout = LayoutPrintedSheet(viewWidth, printable.width(), printable.height(), 150, 150);

        const int margin = 100;
        QImage page(printable + QSize(margin, margin), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            std::optional<qt::QtDeviceContext> dc;
            DrawPrintedPages(*melody_, layout, true, 0, 0, [&]() -> gdi::DeviceContext* {
                dc.emplace(painter);
                return &*dc;
            });
        }
        const QRgb white = qRgb(255, 255, 255);
        int right = 0, bottom = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if ((page.pixel(x, y) | 0xFF000000) != white) {
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        QVERIFY2(right < printable.width(), qPrintable(QString::number(right)));
        QVERIFY2(bottom < printable.height(), qPrintable(QString::number(bottom)));
        // And the page is used: the sheet reaches across most of it, or down.
        QVERIFY(right > printable.width() * 0.8 || bottom > printable.height() * 0.9);
    }

    void pagesOfAPdf_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("pages");
        QTest::newRow("no rows") << 0 << 0 << 1;
        QTest::newRow("one row") << 1 << 0 << 1;
        QTest::newRow("51 rows fill a page") << 51 << 0 << 1;
        QTest::newRow("one cell more") << 51 << 1 << 2;
        QTest::newRow("60 rows") << 60 << 0 << 2;
        QTest::newRow("102 rows") << 102 << 0 << 2;
        QTest::newRow("103 rows") << 102 << 3 << 3;
    }

    void pagesOfAPdf() {
        QFETCH(int, rows);
        QFETCH(int, extra);
        QFETCH(int, pages);
        makeRows(rows, extra);
        QBuffer pdf;
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        {
            QPdfWriter writer(&pdf);
            QCOMPARE(PrintedPageCount(*melody_, 800), pages);
            QCOMPARE(PrintInstructionSheet(*melody_, writer, true), pages);
        }
        QCOMPARE(PdfPageCount(pdf.data()), pages);
        QCOMPARE(melody_->viewWidth, 800);
    }

    // Every page has the title, the legend and the column letters; the rows'
    // numbers go on from page to page.
    void pagesRepeatTheHeadingAndNumberRowsOn() {
        makeRows(60, 5);
        const PrintLayout layout{800, 5000, 3500};
        const auto pages = drawPages(layout);
        QCOMPARE(pages.size(), std::size_t(2));
        const int firstRows[] = {0, 51};
        const int rowCounts[] = {51, 10};
        for (std::size_t p = 0; p < pages.size(); ++p) {
            const gdi::RecordingDC& dc = *pages[p];
            const auto texts = Texts(dc);
            QVERIFY(Contains(texts, "Nokia"));
            QVERIFY(Contains(texts, "  *2  = Press  [*] key 2 times"));
            QVERIFY(Contains(texts, "A") && Contains(texts, "H"));
            const auto rows = RowNumbers(dc);
            QCOMPARE(int(rows.size()), rowCounts[p]);
            for (std::size_t i = 0; i < rows.size(); ++i) QCOMPARE(rows[i], firstRows[p] + int(i));
            // Each page mapped as a 96 dpi screen onto the printer.
            QCOMPARE(dc.state().mapMode, gdi::MapMode::Anisotropic);
            QCOMPARE(dc.state().windowExtX, 800);
            QCOMPARE(dc.state().windowExtY, 560);
            QCOMPARE(dc.state().viewportExtX, 5000);
            QCOMPARE(dc.state().viewportExtY, 3500);
            QVERIFY(dc.liveObjects().empty());
        }
    }

    void pageRangeStartsWhereAsked() {
        makeRows(120);
        const auto pages = drawPages(PrintLayout{800, 5000, 3500}, 1, 1);
        QCOMPARE(pages.size(), std::size_t(1));
        const auto rows = RowNumbers(*pages[0]);
        QCOMPARE(rows.front(), 51);
        QCOMPARE(rows.back(), 101);
    }

    void unwritableFilePrintsNothing() {
        makeRows(3);
        QTemporaryDir dir;
        QPdfWriter writer(dir.filePath(QStringLiteral("missing/sheet.pdf")));
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
        QCOMPARE(PrintInstructionSheet(*melody_, writer, true), 0);
    }

    void imageIsTheScreenSheet() {
        makeRows(3, 2);
        const QImage image = RenderSheetImage(*melody_, true);
        QCOMPARE(image.width(), 800);
        QCOMPARE(image.height(), 109 + 3 * 19 + 30);
        QCOMPARE(image.pixel(5, image.height() - 1) | 0xFF000000, qRgb(255, 255, 255));
        QCOMPARE(image.pixel(20, 109 + 3 * 19) | 0xFF000000, qRgb(0, 0, 0)); // the last row's box
    }
};

QTEST_MAIN(SheetPrintingTest)
#include "SheetPrintingTest.moc"
