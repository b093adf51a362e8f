/*
 * Tests that QtDeviceContext, a gdi::DeviceContext that draws through a QPainter, follows GDI's
 * pixel rules. Each test builds a Canvas, draws through dc(), calls finish() to end painting, and
 * then checks the pixels with inkOf, countPixels or the character picture. The rules covered are
 * right- and bottom-exclusive fills, 3D frames, thin lines that leave out their last pixel, wide
 * pens centred on the line, and text kept inside the cell that the font table and Qt's advance
 * give. Also covered are inverting focus rectangles, SaveDC/RestoreDC, anisotropic mapping,
 * deleted selected fonts, leaving the painter's own settings untouched, and device caps taken from
 * the image.
 */
#include "platform/gdi/FontFaces.h"
#include "platform/qt/QtDeviceContext.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <memory>
#include <optional>

using namespace qv;
using qv::qt::QtDeviceContext;
using qv::qt::ToQColor;

namespace {

// Opaque white paper; inkOf and picture treat this colour as blank.
constexpr QRgb kPaper = 0xFFFFFFFF;

// A white image with a device context painting on it. finish() ends the
// painting and hands over the pixels.
class Canvas {
public:
    // RGB32 keeps every pixel opaque, so pixel() can be compared exactly against qRgb values.
    explicit Canvas(int width = 200, int height = 120) : image_(width, height, QImage::Format_RGB32) {
        image_.fill(kPaper);
        painter_ = std::make_unique<QPainter>(&image_);
        // The device context is built on the painter, so it is created only after the painter
        // exists.
        dc_.emplace(*painter_);
    }
    QtDeviceContext& dc() { return *dc_; }
    QPainter& painter() { return *painter_; }
    // The device context is reset before the painter it draws through, and the painter ends before
    // the image is handed out. After this call, dc() and painter() must not be used.
    const QImage& finish() {
        dc_.reset();
        painter_.reset();
        return image_;
    }

private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    std::optional<QtDeviceContext> dc_;
};

// The pixels that are not paper: how many and where.
struct Ink {
    int count = 0;
    QRect bounds;
};
Ink inkOf(const QImage& image, QRgb paper = kPaper) {
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != paper) {
                ++ink.count;
                // Joining with an empty QRect returns the other rectangle, so the first ink pixel
                // starts the bounds. With no ink the bounds stay empty and compare equal to
                // QRect().
                ink.bounds |= QRect(x, y, 1, 1);
            }
    return ink;
}

int countPixels(const QImage& image, QRgb color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

// A picture of the image's top-left corner: '.' paper, a letter for each
// colour named in legend, '?' anything else.
QStringList picture(const QImage& image, int width, int height, const QList<QPair<char, QRgb>>& legend) {
    QStringList rows;
    for (int y = 0; y < height; ++y) {
        QString row;
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // The legend is checked after the paper test, so a legend entry equal to paper wins,
            // and a later entry overrides an earlier one with the same colour.
            char c = pixel == kPaper ? '.' : '?';
            for (const auto& [letter, color] : legend)
                if (pixel == color)
                    c = letter;
            row += QLatin1Char(c);
        }
        rows << row;
    }
    return rows;
}

// Returns the handle so that a caller can delete the font later.
gdi::ObjectHandle selectFont(gdi::DeviceContext& dc, const char* face, int height) {
    gdi::LogFont lf;
    lf.faceName = face;
    lf.height = height;
    const gdi::ObjectHandle font = dc.CreateFont(lf);
    dc.SelectObject(font);
    return font;
}

// The text's cell in pixels, as the font table and Qt's advance make it.
QRect cellOf(int x, int y, const char* face, int height, const QString& text) {
    gdi::LogFont lf;
    lf.faceName = face;
    lf.height = height;
    // The width is Qt's measured advance of the converted font, and the height is the cell height
    // from gdi::ResolveFont; each is rounded to the nearest pixel.
    const double advance = QFontMetricsF(QtDeviceContext::ToQFont(lf)).horizontalAdvance(text);
    const double cell = gdi::ResolveFont(lf).cellHeight();
    return QRect(x, y, int(std::lround(advance)), int(std::lround(cell)));
}

// Pure colours, so an exact pixel match shows which call drew a pixel.
const QRgb kRed = qRgb(255, 0, 0), kBlue = qRgb(0, 0, 255), kGreen = qRgb(0, 255, 0), kYellow = qRgb(255, 255, 0);

} // namespace

class QtDeviceContextTest : public QObject {
    Q_OBJECT
private slots:
    void fillRectCoversRightAndBottomExclusive_data();
    void fillRectCoversRightAndBottomExclusive();
    void threeDRectLightsGdisPixels_data();
    void threeDRectLightsGdisPixels();
    void thinLineLeavesOutItsLastPixel_data();
    void thinLineLeavesOutItsLastPixel();
    void widePenIsCentredOnTheLine();
    void textLandsInsideItsCell_data();
    void textLandsInsideItsCell();
    void opaqueTextPaintsItsCell_data();
    void opaqueTextPaintsItsCell();
    void focusRectDrawnTwiceRestoresTheImage_data();
    void focusRectDrawnTwiceRestoresTheImage();
    void restoreDCBringsBackColoursAndPen();
    void anisotropicMappingScalesDrawing_data();
    void anisotropicMappingScalesDrawing();
    void deletedSelectedFontStillDraws();
    void drawingLeavesThePainterAsItWas();
    void deviceCapsComeFromTheDevice_data();
    void deviceCapsComeFromTheDevice();
};

void QtDeviceContextTest::fillRectCoversRightAndBottomExclusive_data() {
    // QRect(QPoint, QPoint) keeps the four GDI edges as given, and right() and bottom() read them
    // back unchanged.
    QTest::addColumn<QRect>("logical"); // left, top, right, bottom as a QRect's corners
    QTest::addColumn<QRect>("pixels");  // expected ink bounds; empty for none
    // Left 2 and right 12 cover columns 2 to 11, and top 3 and bottom 5 cover rows 3 to 4, which
    // makes 10 by 2 pixels.
    QTest::newRow("10x2") << QRect(QPoint(2, 3), QPoint(12, 5)) << QRect(2, 3, 10, 2);
    QTest::newRow("one pixel") << QRect(QPoint(7, 7), QPoint(8, 8)) << QRect(7, 7, 1, 1);
    // Equal left and right edges paint nothing.
    QTest::newRow("zero width") << QRect(QPoint(5, 5), QPoint(5, 9)) << QRect();
    // A right edge left of the left edge is not swapped, so this paints nothing too.
    QTest::newRow("right of left") << QRect(QPoint(9, 9), QPoint(4, 12)) << QRect();
}

void QtDeviceContextTest::fillRectCoversRightAndBottomExclusive() {
    QFETCH(QRect, logical);
    QFETCH(QRect, pixels);
    Canvas canvas;
    canvas.dc().FillRect({logical.left(), logical.top(), logical.right(), logical.bottom()}, gdi::Rgb(255, 0, 0));
    const Ink ink = inkOf(canvas.finish());
    QCOMPARE(ink.bounds, pixels);
    // The count must equal the area, so the fill has no holes; an empty expected rectangle gives
    // 0.
    QCOMPARE(ink.count, pixels.width() * pixels.height());
}

void QtDeviceContextTest::threeDRectLightsGdisPixels_data() {
    QTest::addColumn<QRect>("frame"); // x, y, width, height
    QTest::addColumn<QStringList>("expected");
    // The top and left edges take the first colour and the right and bottom edges the second. The
    // top-right pixel (5, 2) is blue, and the bottom edge is row 5.
    QTest::newRow("5x4 at (1,2)") << QRect(1, 2, 5, 4)
                                  << QStringList{".......", ".......", ".rrrrb.", ".r...b.", ".r...b.", ".bbbbb.", "......."};
    // With one pixel of height the bottom edge covers the top one, so the line is all blue. With
    // one pixel of width the right edge covers the left one in the same way.
    QTest::newRow("one pixel high") << QRect(1, 1, 4, 1) << QStringList{"......", ".bbbb.", "......"};
    QTest::newRow("one pixel wide") << QRect(1, 0, 1, 3) << QStringList{".b.", ".b.", ".b.", "..."};
    QTest::newRow("zero height") << QRect(1, 1, 4, 0) << QStringList{"......", "......"};
}

void QtDeviceContextTest::threeDRectLightsGdisPixels() {
    QFETCH(QRect, frame);
    QFETCH(QStringList, expected);
    Canvas canvas(20, 20);
    canvas.dc().Draw3dRect(frame.x(), frame.y(), frame.width(), frame.height(), gdi::Rgb(255, 0, 0),
                           gdi::Rgb(0, 0, 255));
    const QImage& image = canvas.finish();
    // The picture's size comes from the expected rows, which leave a one-pixel margin of paper
    // around the frame.
    QCOMPARE(picture(image, int(expected[0].size()), int(expected.size()), {{'r', kRed}, {'b', kBlue}}), expected);
    // The ink must be exactly the frame, or nothing when the frame is empty.
    QCOMPARE(inkOf(image).bounds, frame.width() > 0 && frame.height() > 0 ? frame : QRect());
}

void QtDeviceContextTest::thinLineLeavesOutItsLastPixel_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<QPoint>>("lit");
    const int solid = int(gdi::PenStyle::Solid);
    QTest::newRow("right") << QPoint(1, 1) << QPoint(5, 1) << solid
                           << QList<QPoint>{{1, 1}, {2, 1}, {3, 1}, {4, 1}};
    QTest::newRow("left") << QPoint(5, 1) << QPoint(1, 1) << solid
                          << QList<QPoint>{{5, 1}, {4, 1}, {3, 1}, {2, 1}};
    QTest::newRow("down") << QPoint(2, 1) << QPoint(2, 4) << solid << QList<QPoint>{{2, 1}, {2, 2}, {2, 3}};
    QTest::newRow("up") << QPoint(2, 4) << QPoint(2, 1) << solid << QList<QPoint>{{2, 4}, {2, 3}, {2, 2}};
    QTest::newRow("diagonal back") << QPoint(4, 4) << QPoint(1, 1) << solid
                                   << QList<QPoint>{{4, 4}, {3, 3}, {2, 2}};
    // From (0,0) to (4,2) the line steps down at its midpoint, and the end pixel (4,2) is left
    // out.
    QTest::newRow("shallow") << QPoint(0, 0) << QPoint(4, 2) << solid
                             << QList<QPoint>{{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    QTest::newRow("to itself") << QPoint(3, 3) << QPoint(3, 3) << solid << QList<QPoint>{};
    // The dot pattern is three pixels on and three off from the start; pixel 9 would be off anyway
    // and is also the end point.
    QTest::newRow("dotted") << QPoint(0, 0) << QPoint(9, 0) << int(gdi::PenStyle::Dot)
                            << QList<QPoint>{{0, 0}, {1, 0}, {2, 0}, {6, 0}, {7, 0}, {8, 0}};
    QTest::newRow("null pen") << QPoint(0, 0) << QPoint(9, 0) << int(gdi::PenStyle::Null) << QList<QPoint>{};
}

void QtDeviceContextTest::thinLineLeavesOutItsLastPixel() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(int, style);
    QFETCH(QList<QPoint>, lit);
    Canvas canvas(12, 8);
    gdi::DeviceContext& dc = canvas.dc();
    dc.SelectObject(dc.CreatePen({gdi::PenStyle(style), 1, gdi::Rgb(0, 0, 255)}));
    dc.MoveTo(from.x(), from.y());
    dc.LineTo(to.x(), to.y());
    // After LineTo the pen position is the end point, even though that pixel is not drawn.
    QCOMPARE(canvas.dc().state().position, (gdi::Point{to.x(), to.y()}));
    const QImage& image = canvas.finish();
    for (const QPoint& p : lit)
        QVERIFY2(image.pixel(p) == kBlue, qPrintable(QStringLiteral("(%1, %2) not lit").arg(p.x()).arg(p.y())));
    QCOMPARE(countPixels(image, kBlue), int(lit.size()));
    // The blue count and the total ink count must agree, so there are no blended edge pixels.
    QCOMPARE(inkOf(image).count, int(lit.size()));
}

// The instruction sheet's rule: three pixels wide from (20, 75) to (110, 75),
// rows 74 to 76, with round ends reaching a pixel past the end points.
void QtDeviceContextTest::widePenIsCentredOnTheLine() {
    // A 3-pixel pen from (20,75) to (110,75) should fill rows 74 to 76, and its round ends should
    // reach columns 19 and 111.
    Canvas canvas(140, 100);
    gdi::DeviceContext& dc = canvas.dc();
    dc.SelectObject(dc.CreatePen({gdi::PenStyle::Solid, 3, gdi::Rgb(110, 110, 110)}));
    dc.MoveTo(20, 75);
    dc.LineTo(110, 75);
    const QImage& image = canvas.finish();
    const QRgb grey = qRgb(110, 110, 110);
    for (int y : {74, 75, 76})
        for (int x = 20; x <= 110; ++x)
            QVERIFY2(image.pixel(x, y) == grey, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
    const Ink ink = inkOf(image);
    QCOMPARE(ink.bounds.top(), 74);
    QCOMPARE(ink.bounds.bottom(), 76);
    QCOMPARE(ink.bounds.left(), 19);
    QCOMPARE(ink.bounds.right(), 111);
    // All ink is exactly grey, so nothing is antialiased.
    QCOMPARE(countPixels(image, grey), ink.count); // no antialiasing
}

void QtDeviceContextTest::textLandsInsideItsCell_data() {
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<int>("height");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("System 16 digit") << QByteArray("System") << 16 << QByteArray("5");
    QTest::newRow("System 16 tall and low") << QByteArray("System") << 16 << QByteArray("|_");
    QTest::newRow("Modern 10 sharp") << QByteArray("Modern") << 10 << QByteArray("#");
    QTest::newRow("Arial Bold 15") << QByteArray("Arial Bold") << 15 << QByteArray("9*2 Jg");
    // The text is given as Latin-1 bytes, and fromLatin1 turns the same bytes into the measured
    // string, so the device context must read narrow text as Latin-1 to match.
    QTest::newRow("Arial Bold 15 Latin-1") << QByteArray("Arial Bold") << 15 << QByteArray("\xc9\xe9_");
}

void QtDeviceContextTest::textLandsInsideItsCell() {
    QFETCH(QByteArray, face);
    QFETCH(int, height);
    QFETCH(QByteArray, text);
    Canvas canvas;
    gdi::DeviceContext& dc = canvas.dc();
    selectFont(dc, face.constData(), height);
    dc.SetBkMode(gdi::BkMode::Transparent);
    dc.SetTextColor(gdi::Rgb(0, 0, 210));
    dc.TextOut(30, 40, std::string_view(text.constData(), std::size_t(text.size())));

    // Glyphs may overhang their advance and the rounded em may spill an
    // antialiased row past the cell's bottom, but nothing goes above it.
    const QRect cell = cellOf(30, 40, face.constData(), height, QString::fromLatin1(text));
    // The tolerance allows one column on each side for overhang and one row below for a spilled
    // row.
    const QRect tolerated = cell.adjusted(-1, 0, 1, 1);
    const Ink ink = inkOf(canvas.finish());
    QVERIFY(ink.count > 0);
    // The top has no tolerance: no ink may sit above the y given to TextOut.
    QVERIFY(ink.bounds.top() >= 40);
    QVERIFY2(tolerated.contains(ink.bounds), qPrintable(QStringLiteral("ink (%1,%2 %3x%4) outside cell (%5,%6 %7x%8)")
                                                       .arg(ink.bounds.x()).arg(ink.bounds.y())
                                                       .arg(ink.bounds.width()).arg(ink.bounds.height())
                                                       .arg(cell.x()).arg(cell.y())
                                                       .arg(cell.width()).arg(cell.height())));
}

void QtDeviceContextTest::opaqueTextPaintsItsCell_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("boxPainted");
    QTest::newRow("opaque") << int(gdi::BkMode::Opaque) << true;
    QTest::newRow("transparent") << int(gdi::BkMode::Transparent) << false;
}

void QtDeviceContextTest::opaqueTextPaintsItsCell() {
    QFETCH(int, mode);
    QFETCH(bool, boxPainted);
    Canvas canvas;
    gdi::DeviceContext& dc = canvas.dc();
    selectFont(dc, "Arial Bold", 15);
    dc.SetTextColor(gdi::kBlack);
    dc.SetBkColor(gdi::Rgb(0, 255, 0));
    dc.SetBkMode(gdi::BkMode(mode));
    dc.TextOut(20, 30, "Example :");

    const QRect cell = cellOf(20, 30, "Arial Bold", 15, QStringLiteral("Example :"));
    const QImage& image = canvas.finish();
    QVERIFY(countPixels(image, qRgb(0, 0, 0)) > 0);
    // In opaque mode the cell's four corners are green and the ink bounds equal the cell, so the
    // background box fills the cell exactly and the text stays inside it.
    if (boxPainted) {
        for (const QPoint& corner : {cell.topLeft(), cell.topRight(), cell.bottomLeft(), cell.bottomRight()})
            QCOMPARE(image.pixel(corner), kGreen);
        QCOMPARE(inkOf(image).bounds, cell);
    } else {
        // In transparent mode no background is painted at all.
        QCOMPARE(countPixels(image, kGreen), 0);
    }
}

void QtDeviceContextTest::focusRectDrawnTwiceRestoresTheImage_data() {
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("off-screen surface") << QImage::Format_RGB32;
    // The premultiplied format has an alpha channel, so the inversion must also keep alpha opaque.
    QTest::newRow("window backing store") << QImage::Format_ARGB32_Premultiplied;
}

void QtDeviceContextTest::focusRectDrawnTwiceRestoresTheImage() {
    QFETCH(QImage::Format, format);
    Canvas canvas(60, 60);
    gdi::DeviceContext& dc = canvas.dc();
    dc.FillRect({0, 0, 30, 60}, gdi::Rgb(255, 255, 0));
    dc.FillRect({30, 0, 60, 60}, gdi::Rgb(12, 34, 56));
    // convertToFormat gives an image separate from the canvas, which serves as the fixed
    // reference.
    const QImage before = canvas.finish().convertToFormat(format);

    // The focus rectangle of the note editor around a glyph at (25, 26).
    const gdi::Rect focus{25 - 7, 26 - 6, 25 + 18, 26 + 27};
    QImage image = before;
    {
        QPainter painter(&image);
        QtDeviceContext focusDc(painter);
        focusDc.DrawFocusRect(focus);
    }
    int changed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == before.pixel(x, y))
                continue;
            ++changed;
            // Changed pixels may lie only on the one-pixel border of the right- and
            // bottom-exclusive rectangle.
            const bool onBorder = (x == focus.left || x == focus.right - 1 || y == focus.top || y == focus.bottom - 1) &&
                                  x >= focus.left && x < focus.right && y >= focus.top && y < focus.bottom;
            QVERIFY2(onBorder, qPrintable(QStringLiteral("(%1, %2) changed").arg(x).arg(y)));
            // Each changed pixel has its RGB inverted, and its alpha is forced to FF.
            QCOMPARE(image.pixel(x, y), (~before.pixel(x, y) & 0xFFFFFF) | 0xFF000000);
        }
    // The border has 2 × (25 + 33) - 4 = 112 pixels, with corners counted once; because the border
    // is dotted, 56 of them change.
    const int perimeter = 2 * (focus.width() + focus.height()) - 4;
    QCOMPARE(changed, perimeter / 2); // dotted: every other border pixel

    {
        QPainter painter(&image);
        QtDeviceContext focusDc(painter);
        focusDc.DrawFocusRect(focus);
    }
    // Inverting the same pixels a second time gives back the original image exactly.
    QCOMPARE(image, before);
}

void QtDeviceContextTest::restoreDCBringsBackColoursAndPen() {
    Canvas canvas;
    gdi::DeviceContext& dc = canvas.dc();
    selectFont(dc, "System", 16);
    dc.SetTextColor(gdi::Rgb(255, 0, 0));
    dc.SetBkColor(gdi::Rgb(0, 255, 0));
    dc.SetBkMode(gdi::BkMode::Opaque);
    const int level = dc.SaveDC();
    dc.SetTextColor(gdi::Rgb(0, 0, 255));
    dc.SetBkColor(gdi::Rgb(255, 255, 0));
    dc.SetBkMode(gdi::BkMode::Transparent);
    dc.SelectObject(dc.CreatePen({gdi::PenStyle::Solid, 1, gdi::Rgb(0, 0, 255)}));
    // RestoreDC succeeds for the saved level and brings back red text, a green background and
    // opaque mode, with no blue pen.
    QVERIFY(dc.RestoreDC(level));

    dc.TextOut(10, 10, "88");
    dc.MoveTo(10, 60);
    dc.LineTo(50, 60);
    const QImage& image = canvas.finish();
    QVERIFY(countPixels(image, kRed) > 0);
    QVERIFY(countPixels(image, kGreen) > 0);
    // Neither the blue text colour nor the blue pen set after SaveDC may show.
    QCOMPARE(countPixels(image, kBlue), 0);
    QCOMPARE(countPixels(image, kYellow), 0);
    // The line covers columns 10 to 49 in the default black pen, which is 40 pixels; the end pixel
    // is left out.
    QCOMPARE(countPixels(image, qRgb(0, 0, 0)), 40); // the default pen
}

void QtDeviceContextTest::anisotropicMappingScalesDrawing_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("viewport");
    // The window and viewport extents scale x and y separately.
    QTest::addColumn<QRect>("expected"); // device pixels of FillRect (8,8)-(16,12)
    QTest::newRow("96 dpi screen") << QSize(800, 560) << QSize(800, 560) << QRect(8, 8, 8, 4);
    // Both axes scale by 2: (8,8)-(16,12) becomes (16,16)-(32,24), which is 16 by 8.
    QTest::newRow("192 dpi") << QSize(800, 560) << QSize(1600, 1120) << QRect(16, 16, 16, 8);
    // 5000/800 = 3500/560 = 6.25, so 8 maps to 50, 16 to 100 and 12 to 75, giving 50 by 25.
    QTest::newRow("600 dpi") << QSize(800, 560) << QSize(5000, 3500) << QRect(50, 50, 50, 25);
}

void QtDeviceContextTest::anisotropicMappingScalesDrawing() {
    QFETCH(QSize, window);
    QFETCH(QSize, viewport);
    QFETCH(QRect, expected);
    Canvas canvas(120, 120);
    gdi::DeviceContext& dc = canvas.dc();
    dc.SetMapMode(gdi::MapMode::Anisotropic);
    dc.SetWindowExt(window.width(), window.height());
    dc.SetViewportExt(viewport.width(), viewport.height());
    dc.FillRect({8, 8, 16, 12}, gdi::Rgb(255, 0, 0));
    dc.FillRect({16, 8, 17, 12}, gdi::Rgb(0, 0, 255)); // its neighbour: no gap, no overlap
    const QImage& image = canvas.finish();
    QCOMPARE(countPixels(image, kRed), expected.width() * expected.height());
    QCOMPARE(image.pixel(expected.topLeft()), kRed);
    QCOMPARE(image.pixel(expected.bottomRight()), kRed);
    // The blue neighbour starts at logical 16, which maps to device column right() + 1, so the
    // shared edge rounds the same way for both fills.
    QCOMPARE(image.pixel(expected.right() + 1, expected.top()), kBlue);
}

// Deleting the selected font makes it dead but not gone: drawing goes on with
// it, not with the device's default font.
void QtDeviceContextTest::deletedSelectedFontStillDraws() {
    // Draws the same text with the selected font, optionally after deleting that font, and copies
    // out the pixels before the Canvas is destroyed.
    auto draw = [](bool deleteFirst) {
        Canvas canvas;
        gdi::DeviceContext& dc = canvas.dc();
        const gdi::ObjectHandle font = selectFont(dc, "Arial Bold", 15);
        if (deleteFirst)
            dc.DeleteObject(font);
        dc.TextOut(10, 10, "Motorola");
        return canvas.finish().copy();
    };
    Canvas deviceDefault;
    deviceDefault.dc().TextOut(10, 10, "Motorola");
    const QImage withDefaultFont = deviceDefault.finish().copy();

    const QImage live = draw(false);
    QCOMPARE(draw(true), live);
    // The live font differs from the default, so draw(true) matching live shows that the deleted
    // font was still used.
    QVERIFY(live != withDefaultFont);
}

void QtDeviceContextTest::drawingLeavesThePainterAsItWas() {
    Canvas canvas;
    QPainter& painter = canvas.painter();
    // These settings differ from anything the device context sets, so any change it leaves behind
    // would show.
    painter.setPen(QPen(Qt::magenta, 5));
    painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 30));
    painter.setRenderHint(QPainter::Antialiasing, true);
    gdi::DeviceContext& dc = canvas.dc();
    dc.FillRect({0, 0, 10, 10}, gdi::kBlack);
    dc.TextOut(0, 20, "x");
    dc.MoveTo(0, 50);
    dc.LineTo(50, 50);
    dc.DrawFocusRect({0, 60, 20, 80});
    QCOMPARE(painter.pen(), QPen(Qt::magenta, 5));
    QCOMPARE(painter.font().family(), QStringLiteral("DejaVu Serif"));
    QVERIFY(painter.testRenderHint(QPainter::Antialiasing));
    // The focus rectangle needs an inverting mode, and the composition mode must be back to
    // SourceOver afterwards.
    QCOMPARE(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
}

void QtDeviceContextTest::deviceCapsComeFromTheDevice_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("dotsPerMeter");
    QTest::addColumn<int>("dpi");
    // 3780 dots per metre × 0.0254 is about 96.01, giving 96. 23622 × 0.0254 is 599.9988, which
    // gives 600 only when rounded, not truncated.
    QTest::newRow("screen image") << QSize(1280, 4000) << 3780 << 96;
    QTest::newRow("600 dpi page") << QSize(50, 70) << 23622 << 600;
}

void QtDeviceContextTest::deviceCapsComeFromTheDevice() {
    QFETCH(QSize, size);
    QFETCH(int, dotsPerMeter);
    QFETCH(int, dpi);
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    const QtDeviceContext dc(painter);
    // HorzRes and VertRes are the image's pixel size.
    QCOMPARE(dc.GetDeviceCaps(gdi::DeviceCap::HorzRes), size.width());
    QCOMPARE(dc.GetDeviceCaps(gdi::DeviceCap::VertRes), size.height());
    QCOMPARE(dc.GetDeviceCaps(gdi::DeviceCap::LogPixelsX), dpi);
    QCOMPARE(dc.GetDeviceCaps(gdi::DeviceCap::LogPixelsY), dpi);
}

QTEST_MAIN(QtDeviceContextTest)
#include "QtDeviceContextTest.moc"
