/*
 * Factory functions that build a Variant with its type tag set and only the matching field filled,
 * and coercions that read a boolean or text back out, answering S_OK or DISP_E_TYPEMISMATCH.
 */
#include "platform/com/Variant.h"

namespace qv::com {

Variant Variant::Bool(bool b) {
    Variant v;
    v.vt = VT_BOOL;
    v.boolVal = b;
    return v;
}

Variant Variant::Int(std::int32_t i) {
    Variant v;
    v.vt = VT_I4;
    v.intVal = i;
    return v;
}

Variant Variant::Text(std::string s) {
    Variant v;
    v.vt = VT_BSTR;
    v.text = std::move(s);
    return v;
}

Variant Variant::Array(std::vector<Variant> elements) {
    Variant v;
    // The tag is VT_ARRAY combined with VT_VARIANT, the exact pair isArray tests for.
    v.vt = VarType(VT_ARRAY | VT_VARIANT);
    v.array = std::move(elements);
    return v;
}

Variant Variant::Missing() {
    Variant v;
    v.vt = VT_ERROR;
    v.intVal = DISP_E_PARAMNOTFOUND;
    return v;
}

HRESULT ToBool(const Variant& v, bool& out) {
    switch (v.vt) {
    case VT_BOOL: out = v.boolVal; return S_OK;
    case VT_I4: out = v.intVal != 0; return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

HRESULT ToText(const Variant& v, std::string& out) {
    switch (v.vt) {
    case VT_BSTR: out = v.text; return S_OK;
    // A number becomes decimal text, so Int(-7) reads as "-7".
    case VT_I4: out = std::to_string(v.intVal); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

} // namespace qv::com
