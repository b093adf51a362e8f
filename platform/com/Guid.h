#pragma once
// Identities of classes, interfaces and type libraries: 128-bit GUIDs, written
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in the registry and in the code.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::com {

struct GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    friend constexpr bool operator==(const GUID&, const GUID&) = default;
};
using CLSID = GUID;
using IID = GUID;

namespace detail {
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
} // namespace detail

// Reads "{8-4-4-4-12}" hexadecimal digits in either case, braces required;
// nothing else, no surrounding blanks.
constexpr std::optional<GUID> ParseGuid(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
    constexpr std::size_t kDashes[] = {9, 14, 19, 24};
    std::uint8_t bytes[16]{};
    std::size_t b = 0;
    for (std::size_t i = 1; i < 37;) {
        if (i == kDashes[0] || i == kDashes[1] || i == kDashes[2] || i == kDashes[3]) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int hi = detail::HexDigit(text[i]), lo = detail::HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[b++] = std::uint8_t(hi * 16 + lo);
        i += 2;
    }
    GUID g;
    g.data1 = std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
    g.data2 = std::uint16_t(bytes[4] << 8 | bytes[5]);
    g.data3 = std::uint16_t(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) g.data4[std::size_t(i)] = bytes[8 + i];
    return g;
}

// For identities written in the code: a malformed literal does not compile.
consteval GUID MakeGuid(std::string_view text) {
    const std::optional<GUID> g = ParseGuid(text);
    if (!g) throw "malformed GUID literal";
    return *g;
}

// "{1EC30C2D-74C5-4888-BAAB-1EFA02988740}": upper-case digits, with braces.
std::string GuidText(const GUID& guid);

// The interfaces every object may be asked for.
inline constexpr IID IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = MakeGuid("{00000001-0000-0000-C000-000000000046}");
inline constexpr IID IID_IDispatch = MakeGuid("{00020400-0000-0000-C000-000000000046}");
inline constexpr GUID GUID_NULL{};

} // namespace qv::com
