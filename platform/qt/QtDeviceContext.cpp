#include "platform/qt/QtDeviceContext.h"

#include "platform/gdi/FontFaces.h"
#include "platform/gdi/FrameEdges.h"

#include <QFontMetricsF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPoint>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv::qt {

namespace {

// Every drawing call leaves the painter as it found it, so a view can go on
// painting with the same painter after the device context is done.
class PainterStateGuard {
public:
    explicit PainterStateGuard(QPainter& painter) : painter_(painter) {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    ~PainterStateGuard() { painter_.restore(); }
    PainterStateGuard(const PainterStateGuard&) = delete;
    PainterStateGuard& operator=(const PainterStateGuard&) = delete;

private:
    QPainter& painter_;
};

int roundToInt(double value) { return int(std::lround(value)); }

// The font a context draws with when none was selected.
const gdi::LogFont& deviceDefaultFont() {
    static const gdi::LogFont font = [] {
        gdi::LogFont lf;
        lf.faceName = "System";
        return lf;
    }();
    return font;
}

// pixelScale: device pixels per logical unit, vertically. Fonts are matched
// at whole pixel sizes, so the em is rounded; the baseline is not, which keeps
// the text where the cell's top-left corner puts it.
QFont qFontFor(const gdi::LogFont& logical, const gdi::ResolvedFont& resolved, double pixelScale) {
    QFont font{QString::fromLatin1(resolved.family.data(), qsizetype(resolved.family.size()))};
    font.setPixelSize(std::max(1, roundToInt(resolved.pixelSize * pixelScale)));
    font.setWeight(resolved.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(resolved.italic);
    font.setUnderline(logical.underline);
    font.setStrikeOut(logical.strikeOut);
    // Character cells are placed one after another, as the text was laid out.
    font.setKerning(false);
    return font;
}

// The pixels of a one-pixel line from `from` up to, not including, `to`
// (Bresenham's walk along the major axis).
QList<QPoint> thinLinePixels(QPoint from, QPoint to) {
    QList<QPoint> pixels;
    const int dx = std::abs(to.x() - from.x()), dy = std::abs(to.y() - from.y());
    const int stepX = to.x() < from.x() ? -1 : 1, stepY = to.y() < from.y() ? -1 : 1;
    const int steps = std::max(dx, dy);
    pixels.reserve(steps);
    int x = from.x(), y = from.y();
    int error = (dx >= dy ? dx : dy) / 2;
    for (int i = 0; i < steps; ++i) {
        pixels.append(QPoint(x, y));
        if (dx >= dy) {
            x += stepX;
            error -= dy;
            if (error < 0) {
                y += stepY;
                error += dx;
            }
        } else {
            y += stepY;
            error -= dx;
            if (error < 0) {
                x += stepX;
                error += dy;
            }
        }
    }
    return pixels;
}

// Pixels on and off along a styled one-pixel line; {0, 0} for a solid one.
struct DashPattern {
    int on;
    int off;
};
DashPattern dashPattern(gdi::PenStyle style) {
    switch (style) {
    case gdi::PenStyle::Dash: return {18, 6};
    case gdi::PenStyle::Dot: return {3, 3};
    default: return {0, 0};
    }
}

} // namespace

QtDeviceContext::QtDeviceContext(QPainter& painter) : painter_(painter) {}

QFont QtDeviceContext::ToQFont(const gdi::LogFont& font) { return qFontFor(font, gdi::ResolveFont(font), 1.0); }

QRect QtDeviceContext::deviceRect(const gdi::Rect& rect) const {
    const int x0 = roundToInt(toDeviceX(rect.left)), x1 = roundToInt(toDeviceX(rect.right));
    const int y0 = roundToInt(toDeviceY(rect.top)), y1 = roundToInt(toDeviceY(rect.bottom));
    return QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1) - 1, std::max(y0, y1) - 1));
}

void QtDeviceContext::FillRect(const gdi::Rect& rect, gdi::Color color) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const QRect pixels = deviceRect(rect);
    if (pixels.isEmpty())
        return;
    PainterStateGuard guard(painter_);
    painter_.fillRect(pixels, ToQColor(color));
}

void QtDeviceContext::Draw3dRect(int x, int y, int width, int height, gdi::Color topLeft, gdi::Color bottomRight) {
    if (width <= 0 || height <= 0)
        return;
    PainterStateGuard guard(painter_);
    for (const gdi::FrameEdge& edge : gdi::ThreeDRectEdges(x, y, width, height)) {
        if (edge.rect.width() <= 0 || edge.rect.height() <= 0)
            continue;
        const QRect pixels = deviceRect(edge.rect);
        if (!pixels.isEmpty())
            painter_.fillRect(pixels, ToQColor(edge.topLeft ? topLeft : bottomRight));
    }
}

// Every other pixel of the rectangle's one-pixel border is inverted, on a
// checkerboard fixed to the device, so drawing the same rectangle again puts
// the pixels back. Devices without raster operations (printers, PDF) get a
// plain dotted frame instead.
void QtDeviceContext::DrawFocusRect(const gdi::Rect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const QRect r = deviceRect(rect);
    if (r.isEmpty())
        return;

    QList<QPoint> dots;
    auto add = [&dots](int x, int y) {
        if (((x + y) & 1) == 0)
            dots.append(QPoint(x, y));
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        add(x, r.top());
        if (r.bottom() != r.top())
            add(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        add(r.left(), y);
        if (r.right() != r.left())
            add(r.right(), y);
    }

    PainterStateGuard guard(painter_);
    const QPaintEngine* engine = painter_.paintEngine();
    if (engine && engine->hasFeature(QPaintEngine::RasterOpModes)) {
        painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter_.setPen(QPen(Qt::white, 0));
    } else {
        painter_.setPen(QPen(Qt::black, 0));
    }
    painter_.drawPoints(dots.constData(), int(dots.size()));
}

// A one-pixel pen lights the pixels from the current position up to, not
// including, the end point; a wider pen is centred on the pixels' centres
// with round ends and is scaled by the mapping.
void QtDeviceContext::LineTo(int x, int y) {
    const gdi::Point from = state().position;
    setPosition({x, y});
    const gdi::Pen& pen = selectedPen();
    if (pen.style == gdi::PenStyle::Null || from == gdi::Point{x, y})
        return;

    const double x0 = toDeviceX(from.x), y0 = toDeviceY(from.y);
    const double x1 = toDeviceX(x), y1 = toDeviceY(y);
    const double width = pen.width <= 1 ? 1.0 : std::max(1.0, pen.width * std::abs(scaleX()));
    const QColor color = ToQColor(pen.color);

    PainterStateGuard guard(painter_);
    if (width == 1.0) {
        const QList<QPoint> pixels =
            thinLinePixels(QPoint(roundToInt(x0), roundToInt(y0)), QPoint(roundToInt(x1), roundToInt(y1)));
        const DashPattern dashes = dashPattern(pen.style);
        QList<QPoint> lit;
        if (dashes.on == 0) {
            lit = pixels;
        } else {
            for (qsizetype i = 0; i < pixels.size(); ++i)
                if (i % (dashes.on + dashes.off) < dashes.on)
                    lit.append(pixels[i]);
        }
        painter_.setPen(QPen(color, 0));
        painter_.drawPoints(lit.constData(), int(lit.size()));
        return;
    }

    QPen qpen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter_.setPen(qpen);
    painter_.drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x1 + 0.5, y1 + 0.5));
}

QtDeviceContext::FontUse& QtDeviceContext::fontUse(double scale) const {
    const gdi::LogFont* selected = selectedFont();
    const gdi::LogFont& logical = selected ? *selected : deviceDefaultFont();
    for (FontUse& use : fonts_)
        if (use.scale == scale && use.logical == logical) return use;
    const gdi::ResolvedFont resolved = gdi::ResolveFont(logical);
    fonts_.push_back(FontUse{logical, scale, resolved, qFontFor(logical, resolved, scale), {}});
    return fonts_.back();
}

double QtDeviceContext::advanceOf(FontUse& use, std::string_view text) const {
    const std::string key(text);
    if (const auto found = use.advances.find(key); found != use.advances.end()) return found->second;
    const QString string = QString::fromLatin1(text.data(), qsizetype(text.size()));
    const double advance = QFontMetricsF(use.font, painter_.device()).horizontalAdvance(string);
    use.advances.emplace(key, advance);
    return advance;
}

// The cell's top-left corner is (x, y); the baseline lies the font's ascent
// below it. In opaque mode the cell (the text's advance by the cell height)
// is filled with the background colour first.
void QtDeviceContext::TextOut(int x, int y, std::string_view text) {
    if (text.empty())
        return;
    const double sx = std::abs(scaleX()), sy = std::abs(scaleY());
    const double stretch = sx / sy; // 1 unless the mapping is anisotropic
    FontUse& use = fontUse(sy);
    const gdi::ResolvedFont& resolved = use.resolved;
    const QString string = QString::fromLatin1(text.data(), qsizetype(text.size()));

    const double left = toDeviceX(x);
    const double top = toDeviceY(y);
    const int baseline = roundToInt(top + resolved.ascent * sy);

    PainterStateGuard guard(painter_);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setFont(use.font);

    if (state().bkMode == gdi::BkMode::Opaque) {
        const double advance = advanceOf(use, text) * stretch;
        const int x0 = roundToInt(left), y0 = roundToInt(top);
        const QRect cell(QPoint(x0, y0), QPoint(roundToInt(left + advance) - 1,
                                                 roundToInt(top + resolved.cellHeight() * sy) - 1));
        if (!cell.isEmpty())
            painter_.fillRect(cell, ToQColor(state().bkColor));
    }

    painter_.setPen(ToQColor(state().textColor));
    if (stretch == 1.0) {
        painter_.drawText(QPointF(left, baseline), string);
    } else {
        painter_.translate(left, baseline);
        painter_.scale(stretch, 1.0);
        painter_.drawText(QPointF(0, 0), string);
    }
}

int QtDeviceContext::GetTextExtent(std::string_view text) const {
    if (text.empty())
        return 0;
    const double sx = std::abs(scaleX()), sy = std::abs(scaleY());
    // Device units (as TextOut measures its cell), back to logical ones.
    const double advance = advanceOf(fontUse(sy), text) * (sx / sy);
    return roundToInt(advance / sx);
}

int QtDeviceContext::GetDeviceCaps(gdi::DeviceCap cap) const {
    const QPaintDevice* device = painter_.device();
    if (!device)
        return 0;
    switch (cap) {
    case gdi::DeviceCap::HorzRes: return device->width();
    case gdi::DeviceCap::VertRes: return device->height();
    case gdi::DeviceCap::LogPixelsX: return device->logicalDpiX();
    case gdi::DeviceCap::LogPixelsY: return device->logicalDpiY();
    }
    return 0;
}

} // namespace qv::qt
