#pragma once
// The drawing surface every part of Quavolo paints on: a small device-context
// interface in the manner of a Windows DC. Coordinates are logical pixels with
// y growing downwards; text is placed by the top-left corner of its cell.
//
// Backends: RecordingDC (a list of operations, for tests), SvgDC (standard C++,
// for the command-line tool) and the QPainter context of platform/qt.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::gdi {

// 0x00BBGGRR, as a Windows COLORREF.
using Color = std::uint32_t;

constexpr Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Color(r) | (Color(g) << 8) | (Color(b) << 16);
}
constexpr std::uint8_t RedOf(Color c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t GreenOf(Color c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(Color c) { return std::uint8_t((c >> 16) & 0xFF); }

constexpr Color kBlack = Rgb(0, 0, 0);
constexpr Color kWhite = Rgb(255, 255, 255);

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Right and bottom are exclusive, as in GDI.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A logical font. Height is the character cell height in logical units
// (0: the face's default size); weight 0 means normal (400), 700 bold.
struct LogFont {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charSet = 0;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::string faceName;
    friend bool operator==(const LogFont&, const LogFont&) = default;
};

enum class PenStyle { Solid = 0, Dash = 1, Dot = 2, Null = 5 };

struct Pen {
    PenStyle style = PenStyle::Solid;
    int width = 1;
    Color color = kBlack;
    friend bool operator==(const Pen&, const Pen&) = default;
};

enum class BkMode { Transparent = 1, Opaque = 2 };

enum class MapMode { Text = 1, Anisotropic = 8 };

// A created font or pen. 0 is "none": creation failed, or nothing was selected.
using ObjectHandle = std::uint32_t;

// What GetDeviceCaps answers.
enum class DeviceCap { HorzRes, VertRes, LogPixelsX, LogPixelsY };

class DeviceContext {
public:
    virtual ~DeviceContext() = default;

    // State stack. SaveDC returns a positive level; RestoreDC(-1) pops one.
    virtual int SaveDC() = 0;
    virtual bool RestoreDC(int level) = 0;

    // Objects: created per drawing, selected, then deleted by the drawer.
    // Create* returns 0 when the object cannot be made. Select* returns the
    // previously selected object (0 for the device's default).
    virtual ObjectHandle CreateFont(const LogFont& font) = 0;
    virtual ObjectHandle CreatePen(const Pen& pen) = 0;
    virtual ObjectHandle SelectObject(ObjectHandle object) = 0;
    virtual bool DeleteObject(ObjectHandle object) = 0;

    virtual Color SetTextColor(Color color) = 0;
    virtual Color SetBkColor(Color color) = 0;
    virtual BkMode SetBkMode(BkMode mode) = 0;

    // Fills with a solid brush of the given colour.
    virtual void FillRect(const Rect& rect, Color color) = 0;
    // A one-pixel frame: top and left edges in topLeft, bottom and right in
    // bottomRight (a 3-D rectangle; equal colours give a plain frame).
    virtual void Draw3dRect(int x, int y, int width, int height, Color topLeft, Color bottomRight) = 0;
    virtual void DrawFocusRect(const Rect& rect) = 0;

    // Lines with the selected pen, from the current position.
    virtual Point MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;

    // Text in the selected font and text colour, the cell's top-left at (x, y).
    // Text is Latin-1/ASCII bytes, one byte a character.
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    // How wide TextOut would draw text in the selected font, in logical units.
    virtual int GetTextExtent(std::string_view text) const = 0;

    virtual int GetDeviceCaps(DeviceCap cap) const = 0;

    // Printing maps a fixed logical page onto the device.
    virtual MapMode SetMapMode(MapMode mode) = 0;
    virtual void SetWindowExt(int width, int height) = 0;
    virtual void SetViewportExt(int width, int height) = 0;
};

} // namespace qv::gdi
