#pragma once
// The font faces Quavolo's drawing code asks for, and the installed families
// that stand in for them. Every backend places text through this one table, so
// a text cell lands on the same pixels in the SVG output and on screen.

#include "platform/gdi/DeviceContext.h"

#include <string_view>

namespace qv::gdi {

// Vertical metrics of an installed family as fractions of the em: the
// ascent (baseline to the top of the cell) and descent (baseline to the
// bottom), from the fonts' OS/2 usWinAscent/usWinDescent, which is what
// makes up the cell height of a Windows font.
struct FontFamily {
    std::string_view name;
    double ascent;
    double descent;
    constexpr double cellPerEm() const { return ascent + descent; }
};

// DejaVu (fonts-dejavu-core) and Liberation 2 (fonts-liberation2), 2048 units per em.
inline constexpr FontFamily kDejaVuSans{"DejaVu Sans", 1901.0 / 2048, 483.0 / 2048};
inline constexpr FontFamily kDejaVuSansMono{"DejaVu Sans Mono", 1901.0 / 2048, 483.0 / 2048};
inline constexpr FontFamily kLiberationSans{"Liberation Sans", 1854.0 / 2048, 434.0 / 2048};
inline constexpr FontFamily kLiberationSerif{"Liberation Serif", 1825.0 / 2048, 443.0 / 2048};

// A face name as the drawing code writes it. `bold` is set where the face
// itself is a bold one, whatever weight the logical font asks for.
// defaultCellHeight is the cell height in pixels of a logical font of height 0.
struct FontFace {
    std::string_view face;
    const FontFamily* family;
    bool bold;
    int defaultCellHeight;
};

inline constexpr FontFace kFontFaces[] = {
    {"System", &kDejaVuSans, true, 16},
    {"Modern", &kDejaVuSansMono, false, 13},
    {"Arial", &kLiberationSans, false, 13},
    {"Arial Bold", &kLiberationSans, true, 13},
    // Not a typo of ours: the status bar asks for this face by this name.
    {"Times New Roma", &kLiberationSerif, false, 13},
};

// What a face not in the table becomes (the empty name included).
inline constexpr FontFace kFallbackFace{"", &kDejaVuSans, false, 13};

// Looks a face name up in kFontFaces, ignoring ASCII case as Windows does;
// kFallbackFace when it is not there.
const FontFace& FindFontFace(std::string_view face);

// A logical font made concrete. Sizes are in the logical font's units
// (pixels on a device without mapping) and are not rounded.
struct ResolvedFont {
    std::string_view family;
    double pixelSize = 0; // the em
    bool bold = false;    // weight >= 600, or a bold face
    bool italic = false;
    double ascent = 0;    // top of the cell to the baseline
    double descent = 0;   // baseline to the bottom of the cell
    double cellHeight() const { return ascent + descent; }
};

// Height > 0 is the cell height (em = height / (ascent + descent)), height < 0
// the character height (em = -height), 0 the face's default cell height.
ResolvedFont ResolveFont(const LogFont& font);

} // namespace qv::gdi
