#pragma once
// A device context that writes what is drawn as an SVG document, one element
// per drawing call, in order: the command-line tool's picture of a view.
//
// Geometry follows GDI's pixel rules: rectangles exclude their right and
// bottom edges, a line leaves out its last pixel, text is placed by the top-
// left corner of its cell (the baseline lies the family's ascent below it,
// see FontFaces.h). Fonts come from the face table; a TextOut without a
// selected font uses "System". Text widths are not measured: an opaque text
// background is 0.6 em per character wide.
//
// An inverted surface writes every colour as its inverse (255 - each
// component), the way the notation surface is painted black and shown white.

#include "platform/gdi/StateDC.h"

#include <iosfwd>
#include <string>

namespace qv::gdi {

class SvgDC : public StateDC {
public:
    // width, height: the picture in pixels (> 0).
    SvgDC(int width, int height, bool inverted = false);

    void FillRect(const Rect& rect, Color color) override;
    void Draw3dRect(int x, int y, int width, int height, Color topLeft, Color bottomRight) override;
    // A dotted frame; with no XOR in SVG it is drawn in the difference blend
    // mode, which has the same effect where the renderer supports it.
    void DrawFocusRect(const Rect& rect) override;
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, std::string_view text) override;
    // HorzRes and VertRes are the picture's size; 96 pixels per inch.
    int GetDeviceCaps(DeviceCap cap) const override;

    // The whole document as drawn so far.
    std::string svg() const;
    void write(std::ostream& out) const;

private:
    std::string color(Color c) const;
    // Fills a logical rectangle given by two corners (either order).
    void fillLogical(double x0, double y0, double x1, double y1, Color c);

    int width_;
    int height_;
    bool inverted_;
    std::string body_;
};

// Text as SVG character data: &, <, >, " and ' escaped, bytes >= 0x80 as
// Latin-1 character references, control characters XML cannot hold as U+FFFD.
std::string EscapeSvgText(std::string_view text);

} // namespace qv::gdi
