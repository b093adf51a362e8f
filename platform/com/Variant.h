#pragma once
// The values automation calls pass and return: empty, boolean, 32-bit integer,
// text, an array of values, or the "missing" marker of an optional argument
// left out (type VT_ERROR holding DISP_E_PARAMNOTFOUND, as automation does).

#include "platform/com/HResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv::com {

enum VarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_ARRAY = 0x2000,
};

struct Variant {
    VarType vt = VT_EMPTY;
    std::int32_t intVal = 0;    // VT_I4, VT_ERROR (the code)
    bool boolVal = false;       // VT_BOOL
    std::string text;           // VT_BSTR
    std::vector<Variant> array; // VT_ARRAY | VT_VARIANT, lower bound 0

    static Variant Bool(bool b);
    static Variant Int(std::int32_t i);
    static Variant Text(std::string s);
    static Variant Array(std::vector<Variant> elements);
    static Variant Missing();

    bool isMissing() const { return vt == VT_ERROR && intVal == DISP_E_PARAMNOTFOUND; }
    bool isArray() const { return vt == (VT_ARRAY | VT_VARIANT); }
    friend bool operator==(const Variant&, const Variant&) = default;
};

// Reads a boolean argument the way automation coerces one: a boolean, or a
// number (non-zero is true). DISP_E_TYPEMISMATCH for anything else.
HRESULT ToBool(const Variant& v, bool& out);
// A text argument: text, or a number written in decimal.
HRESULT ToText(const Variant& v, std::string& out);

} // namespace qv::com
