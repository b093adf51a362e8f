/*
 * Turns an HRESULT into text for messages: its code as eight hexadecimal digits, followed by a
 * short English meaning when kMeanings lists that code.
 */
#include "platform/com/HResult.h"

#include <cstdio>

namespace qv::com {
namespace {

struct Meaning {
    HRESULT code;
    const char* text;
};

// Searched in order, so the first entry with a matching code gives the text.
constexpr Meaning kMeanings[] = {
    {S_OK, "success"},
    {S_FALSE, "success, with nothing done"},
    {E_NOTIMPL, "not implemented"},
    {E_NOINTERFACE, "the object does not have that interface"},
    {E_POINTER, "a null pointer was passed"},
    {E_FAIL, "unspecified failure"},
    {E_UNEXPECTED, "a call at the wrong time"},
    {E_ACCESSDENIED, "access denied"},
    {E_OUTOFMEMORY, "out of memory"},
    {E_INVALIDARG, "an argument is not valid"},
    {DISP_E_UNKNOWNINTERFACE, "unknown interface"},
    {DISP_E_MEMBERNOTFOUND, "the object has no such member"},
    {DISP_E_PARAMNOTFOUND, "an argument is missing"},
    {DISP_E_TYPEMISMATCH, "an argument has the wrong type"},
    {DISP_E_UNKNOWNNAME, "unknown member name"},
    {DISP_E_BADPARAMCOUNT, "the wrong number of arguments"},
    {TYPE_E_ELEMENTNOTFOUND, "no such type information"},
    {CLASS_E_NOAGGREGATION, "the class cannot be aggregated"},
    {CLASS_E_CLASSNOTAVAILABLE, "the library does not serve that class"},
    {REGDB_E_CLASSNOTREG, "the class is not registered"},
    {REGDB_E_WRITEREGDB, "the registry cannot be written"},
    {SELFREG_E_TYPELIB, "the type library could not be registered"},
    {SELFREG_E_CLASS, "the classes could not be registered"},
    {CO_E_CLASSSTRING, "the ProgID or class id is not registered"},
    {CO_E_DLLNOTFOUND, "the component library cannot be loaded"},
    {CO_E_ERRORINDLL, "the component library is not a component server"},
};

} // namespace

std::string HResultText(HRESULT hr) {
    char code[16];
    // The unsigned cast gives %08X the type it expects; the ten characters and the terminating NUL
    // fit in 16 bytes.
    std::snprintf(code, sizeof code, "0x%08X", unsigned(hr));
    for (const Meaning& m : kMeanings)
        if (m.code == hr) return std::string(code) + " (" + m.text + ")";
    // A code the table does not list comes back as the hexadecimal alone, without parentheses.
    return code;
}

} // namespace qv::com
