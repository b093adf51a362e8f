#pragma once
// The device context on a Qt paint device: a window's off-screen image, a
// printer or a PDF. Fonts are mapped through the face table of
// platform/gdi/FontFaces.h; text is placed by its cell's top-left corner (the
// painter draws at the baseline, so the ascent is added).

#include "platform/gdi/FontFaces.h"
#include "platform/gdi/StateDC.h"

#include <QFont>
#include <QPainter>

#include <string>
#include <unordered_map>
#include <vector>

namespace qv::qt {

class QtDeviceContext : public gdi::StateDC {
public:
    // Draws with painter, which must stay active for the context's life.
    // Device caps come from the painter's device (its size and resolution).
    explicit QtDeviceContext(QPainter& painter);

    void FillRect(const gdi::Rect& rect, gdi::Color color) override;
    void Draw3dRect(int x, int y, int width, int height, gdi::Color topLeft, gdi::Color bottomRight) override;
    void DrawFocusRect(const gdi::Rect& rect) override;
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, std::string_view text) override;
    int GetTextExtent(std::string_view text) const override;
    int GetDeviceCaps(gdi::DeviceCap cap) const override;

    // The Qt font a logical font draws with (exposed for the views' own text).
    static QFont ToQFont(const gdi::LogFont& font);

private:
    // A logical font as drawn at a vertical scale (device pixels per logical
    // unit): its Qt font, its cell, and the advances (device pixels) of the
    // texts written in it. Made once per context: a view writes many short
    // texts in a few fonts.
    struct FontUse {
        gdi::LogFont logical;
        double scale;
        gdi::ResolvedFont resolved;
        QFont font;
        std::unordered_map<std::string, double> advances;
    };
    FontUse& fontUse(double scale) const;
    double advanceOf(FontUse& use, std::string_view text) const;

    // The device pixels a logical rectangle covers under the current mapping.
    QRect deviceRect(const gdi::Rect& rect) const;

    QPainter& painter_;
    mutable std::vector<FontUse> fonts_;
};

constexpr QColor ToQColor(gdi::Color c) { return QColor(gdi::RedOf(c), gdi::GreenOf(c), gdi::BlueOf(c)); }

} // namespace qv::qt
