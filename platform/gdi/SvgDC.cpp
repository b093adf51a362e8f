/*
 * Turns each drawing call into SVG elements appended to body_, taking the current font, pen,
 * colours, position and mapping from StateDC and converting logical coordinates to device pixels
 * with toDeviceX and toDeviceY. Rectangles go through fillLogical, which normalises the corners so
 * a mapping with a negative scale still yields positive sizes. Numbers are printed through num,
 * and colours through color, which applies the inverted flag. write wraps the accumulated body in
 * an svg root sized to the picture, and svg returns the same as a string; both reflect the calls
 * made so far.
 */
#include "platform/gdi/SvgDC.h"

#include "platform/gdi/FontFaces.h"
#include "platform/gdi/FrameEdges.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <sstream>

namespace qv::gdi {

namespace {

// Locale-independent, at most three decimals, no trailing zeros.
std::string num(double value) {
    // Snapping tiny values to 0 keeps a result such as -0.0001 from printing as "-0".
    if (std::abs(value) < 0.0005)
        value = 0;
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    // If to_chars fails, the text is empty.
    std::string text(buffer, ec == std::errc() ? end : buffer);
    if (text.find('.') != std::string::npos) {
        // Trailing zeros are trimmed only after a decimal point: 12.500 becomes "12.5" and 3.000
        // becomes "3", while 100 stays "100".
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

// Masks to the low four bits, so the caller gets a component's two digits from value >> 4 and
// value.
char hexDigit(int value) { return "0123456789abcdef"[value & 0xF]; }

// Dash patterns of one-pixel styled pens, in pixels on and off.
const char* dashArray(PenStyle style) {
    switch (style) {
    case PenStyle::Dash: return "18,6";
    case PenStyle::Dot: return "3,3";
    default: return nullptr;
    }
}

} // namespace

std::string EscapeSvgText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Each high byte becomes one decimal reference, for example 0xE9 as "&#233;".
            if (byte >= 0x80)
                out += "&#" + std::to_string(byte) + ";";
            else if (byte < 0x20 && ch != '\t' && ch != '\n' && ch != '\r')
                out += "&#xFFFD;";
            else
                out += ch;
        }
    }
    return out;
}

SvgDC::SvgDC(int width, int height, bool inverted) : width_(width), height_(height), inverted_(inverted) {}

std::string SvgDC::color(Color c) const {
    // Complements the low 24 bits and drops the rest, so each component becomes 255 minus itself.
    if (inverted_)
        c = ~c & 0xFFFFFF;
    const int components[] = {RedOf(c), GreenOf(c), BlueOf(c)};
    std::string text = "#";
    for (int component : components) {
        text += hexDigit(component >> 4);
        text += hexDigit(component);
    }
    return text;
}

void SvgDC::fillLogical(double x0, double y0, double x1, double y1, Color c) {
    const double dx0 = toDeviceX(x0), dx1 = toDeviceX(x1);
    const double dy0 = toDeviceY(y0), dy1 = toDeviceY(y1);
    // Minimum corners and absolute sizes let the corners come in either order and survive a
    // negative scale. A rectangle that is empty after scaling writes nothing.
    const double w = std::abs(dx1 - dx0), h = std::abs(dy1 - dy0);
    if (w <= 0 || h <= 0)
        return;
    body_ += "<rect x=\"" + num(std::min(dx0, dx1)) + "\" y=\"" + num(std::min(dy0, dy1)) + "\" width=\"" + num(w) +
             "\" height=\"" + num(h) + "\" fill=\"" + color(c) + "\"/>\n";
}

void SvgDC::FillRect(const Rect& rect, Color c) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    fillLogical(rect.left, rect.top, rect.right, rect.bottom, c);
}

void SvgDC::Draw3dRect(int x, int y, int width, int height, Color topLeft, Color bottomRight) {
    if (width <= 0 || height <= 0)
        return;
    // Each frame edge is filled separately, in the top-left or bottom-right colour according to
    // the edge's flag.
    for (const FrameEdge& edge : ThreeDRectEdges(x, y, width, height))
        fillLogical(edge.rect.left, edge.rect.top, edge.rect.right, edge.rect.bottom,
                    edge.topLeft ? topLeft : bottomRight);
}

void SvgDC::DrawFocusRect(const Rect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const double x0 = toDeviceX(rect.left), x1 = toDeviceX(rect.right);
    const double y0 = toDeviceY(rect.top), y1 = toDeviceY(rect.bottom);
    // A half-pixel offset and a size one pixel smaller put the one-pixel stroke on the centres of
    // the outermost pixels: a rectangle from 0 to 10 is stroked from 0.5 to 9.5.
    body_ += "<rect x=\"" + num(std::min(x0, x1) + 0.5) + "\" y=\"" + num(std::min(y0, y1) + 0.5) +
             "\" width=\"" + num(std::abs(x1 - x0) - 1) + "\" height=\"" + num(std::abs(y1 - y0) - 1) +
             "\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"1\" stroke-dasharray=\"1,1\""
             " style=\"mix-blend-mode:difference\"/>\n";
}

// A one-pixel line lights the pixels from its start up to, not including, its
// end; a wider one is centred on the line with round ends.
void SvgDC::LineTo(int x, int y) {
    const Point from = state().position;
    // The position moves before the early return, so a null pen or a zero-length line still
    // updates the current position.
    setPosition({x, y});
    const Pen& pen = selectedPen();
    if (pen.style == PenStyle::Null || from == Point{x, y})
        return;

    double x0 = toDeviceX(from.x), y0 = toDeviceY(from.y);
    double x1 = toDeviceX(x), y1 = toDeviceY(y);
    // Pens of width 1 or less stay one pixel wide at any scale. Wider pens scale with |scaleX| but
    // never go below 1: width 3 at scale 0.5 gives 1.5, and width 2 at scale 0.25 gives 1 and is
    // drawn as a thin line.
    const double width = pen.width <= 1 ? 1.0 : std::max(1.0, pen.width * std::abs(scaleX()));
    const bool thin = width == 1.0;
    if (thin && y0 == y1) {
        // Pixel columns [x0, x1) going right, (x1, x0] going left.
        if (x1 < x0) {
            // Going left from 10 to 5, the ends become 11 and 6, so the stroke covers columns 6 to
            // 10: the start pixel is lit and the end pixel is not.
            x0 += 1;
            x1 += 1;
        }
        // The half-pixel shift centres the stroke on the pixel row, so it covers exactly one row.
        y0 = y1 = y0 + 0.5;
    } else if (thin && x0 == x1) {
        if (y1 < y0) {
            y0 += 1;
            y1 += 1;
        }
        x0 = x1 = x0 + 0.5;
    } else {
        // Diagonal and wide lines are shifted to pixel centres at both ends, without the start and
        // end adjustment.
        x0 += 0.5, y0 += 0.5, x1 += 0.5, y1 += 0.5;
    }

    body_ += "<line x1=\"" + num(x0) + "\" y1=\"" + num(y0) + "\" x2=\"" + num(x1) + "\" y2=\"" + num(y1) +
             "\" stroke=\"" + color(pen.color) + "\" stroke-width=\"" + num(width) + "\"";
    // Round caps go only on wide lines and dash patterns only on thin ones; styles without a
    // pattern draw solid.
    if (!thin)
        body_ += " stroke-linecap=\"round\"";
    else if (const char* dashes = dashArray(pen.style))
        body_ += std::string(" stroke-dasharray=\"") + dashes + "\"";
    body_ += "/>\n";
}

void SvgDC::TextOut(int x, int y, std::string_view text) {
    // Empty text writes nothing, not even an opaque background.
    if (text.empty())
        return;
    LogFont deviceDefault;
    deviceDefault.faceName = "System";
    const LogFont* selected = selectedFont();
    const LogFont& logical = selected ? *selected : deviceDefault;
    const ResolvedFont font = ResolveFont(logical);

    const double scale = std::abs(scaleY());
    // The font size follows the vertical scale only.
    const double em = font.pixelSize * scale;
    const double left = toDeviceX(x);
    const double top = toDeviceY(y);

    if (state().bkMode == BkMode::Opaque) {
        // Example: pixel size 16 at scale 1 makes a four-character background 38.4 wide.
        body_ += "<rect x=\"" + num(left) + "\" y=\"" + num(top) + "\" width=\"" + num(0.6 * em * double(text.size())) +
                 "\" height=\"" + num(font.cellHeight() * scale) + "\" fill=\"" + color(state().bkColor) + "\"/>\n";
    }

    // SVG places text by its baseline, so y is the cell top plus the scaled ascent.
    body_ += "<text x=\"" + num(left) + "\" y=\"" + num(top + font.ascent * scale) + "\" font-family=\"" +
             EscapeSvgText(font.family) + "\" font-size=\"" + num(em) + "\"";
    if (font.bold)
        body_ += " font-weight=\"bold\"";
    if (font.italic)
        body_ += " font-style=\"italic\"";
    // Bold and italic come from the resolved font, while underline and strike-out come from the
    // logical one.
    if (logical.underline || logical.strikeOut) {
        body_ += " text-decoration=\"";
        body_ += logical.underline && logical.strikeOut ? "underline line-through"
                 : logical.underline                   ? "underline"
                                                       : "line-through";
        body_ += "\"";
    }
    body_ += " fill=\"" + color(state().textColor) + "\" xml:space=\"preserve\">" + EscapeSvgText(text) + "</text>\n";
}

int SvgDC::GetDeviceCaps(DeviceCap cap) const {
    switch (cap) {
    case DeviceCap::HorzRes: return width_;
    case DeviceCap::VertRes: return height_;
    case DeviceCap::LogPixelsX:
    case DeviceCap::LogPixelsY: return 96;
    }
    // Unlisted caps report 0.
    return 0;
}

void SvgDC::write(std::ostream& out) const {
    const std::string w = std::to_string(width_), h = std::to_string(height_);
    // The viewBox equals the size, so one user unit is one pixel. crispEdges asks renderers not to
    // antialias the pixel-aligned shapes.
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 " << w
        << ' ' << h << "\" shape-rendering=\"crispEdges\">\n"
        << body_ << "</svg>\n";
}

std::string SvgDC::svg() const {
    std::ostringstream out;
    write(out);
    return out.str();
}

} // namespace qv::gdi
