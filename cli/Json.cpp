#include "cli/Json.h"

#include <cmath>
#include <cstdio>

namespace qv::cli {

namespace {

void WriteEscape(std::ostream& out, unsigned unit) {
    char escaped[16];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
    out << escaped;
}

// One character of a JSON string: quote, backslash and control characters
// escaped; code units above 0x7E as \u escapes.
void WriteJsonChar(std::ostream& out, unsigned unit) {
    switch (unit) {
    case '"': out << "\\\""; break;
    case '\\': out << "\\\\"; break;
    case '\n': out << "\\n"; break;
    case '\r': out << "\\r"; break;
    case '\t': out << "\\t"; break;
    default:
        if (unit < 0x20 || unit >= 0x7F) WriteEscape(out, unit);
        else out << char(unit);
    }
}

} // namespace

void WriteJsonString(std::ostream& out, std::string_view text) {
    out << '"';
    for (const char c : text) WriteJsonChar(out, static_cast<unsigned char>(c));
    out << '"';
}

void WriteJsonUtf8(std::ostream& out, std::string_view text) {
    out << '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // The lead byte keeps 7 - length bits: for the three-byte lead 0xE2, 0x7F >> 3 is 0x0F,
        // which leaves 0x2.
        unsigned code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        if (code > 0xFFFF) {
            // Beyond U+FFFF the code point becomes a surrogate pair: U+1F600 less 0x10000 is
            // 0xF600, giving 0xD83D and then 0xDE00.
            code -= 0x10000;
            WriteEscape(out, 0xD800 + (code >> 10));
            WriteEscape(out, 0xDC00 + (code & 0x3FF));
        } else {
            WriteJsonChar(out, code);
        }
        i += length;
    }
    out << '"';
}

void WriteJsonNumber(std::ostream& out, double value) {
    if (!std::isfinite(value)) {
        out << "null";
        return;
    }
    char text[32];
    // Whole values below 1e15 print as integers, so 120.0 prints as 120; other values take nine
    // significant digits.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.9g", value);
    out << text;
}

} // namespace qv::cli
