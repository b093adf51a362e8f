/*
 * Looks up a face name in the table, ignoring ASCII case, and turns a logical font into a concrete
 * family, em size and vertical metrics from that family's ascent and descent fractions.
 */
#include "platform/gdi/FontFaces.h"

namespace qv::gdi {

namespace {

constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

} // namespace

const FontFace& FindFontFace(std::string_view face) {
    for (const FontFace& entry : kFontFaces)
        if (equalsIgnoringCase(entry.face, face))
            return entry;
    return kFallbackFace;
}

ResolvedFont ResolveFont(const LogFont& font) {
    const FontFace& face = FindFontFace(font.faceName);
    const FontFamily& family = *face.family;

    double em = 0;
    // A positive height is the whole cell, so it is divided by cellPerEm: Arial at 13 gives 13 /
    // (2288/2048), about 11.64.
    if (font.height > 0)
        em = font.height / family.cellPerEm();
    else if (font.height < 0)
        em = -double(font.height);
    else
        em = face.defaultCellHeight / family.cellPerEm();

    ResolvedFont resolved;
    resolved.family = family.name;
    resolved.pixelSize = em;
    // A bold face stays bold even at normal weight; otherwise a weight of 600 or more counts as
    // bold.
    resolved.bold = face.bold || font.weight >= 600;
    resolved.italic = font.italic;
    resolved.ascent = em * family.ascent;
    resolved.descent = em * family.descent;
    return resolved;
}

} // namespace qv::gdi
