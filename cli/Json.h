#pragma once
// Just enough JSON writing for the command-line tool's reports.

#include <cstdint>
#include <ostream>
#include <string_view>

namespace qv::cli {

// Writes text as a JSON string. Bytes above 0x7F are taken as Latin-1.
void WriteJsonString(std::ostream& out, std::string_view text);

// Writes UTF-8 text as a JSON string of ASCII characters: every character
// beyond ASCII as a \u escape (two for those beyond U+FFFF). The text must be
// valid UTF-8.
void WriteJsonUtf8(std::ostream& out, std::string_view text);

// Writes a number the way JSON wants it: integers without a fraction, other
// values with enough digits to read back the same float.
void WriteJsonNumber(std::ostream& out, double value);

// Writes "[a,b,...]" from any range, each element by write(out, element).
template <typename Range, typename WriteElement>
void WriteJsonArray(std::ostream& out, const Range& range, WriteElement write) {
    out << '[';
    bool first = true;
    for (const auto& element : range) {
        if (!first) out << ',';
        first = false;
        write(out, element);
    }
    out << ']';
}

} // namespace qv::cli
