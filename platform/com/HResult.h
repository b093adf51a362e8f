/*
 * Defines the signed 32-bit result codes of the component layer and the named failure codes, each
 * built from its unsigned bit pattern. SUCCEEDED and FAILED look only at the sign, so every code
 * with the top bit set reads as a failure.
 */
#pragma once
// Result codes of the component layer: 0 and 1 succeed, negative values fail.

#include <cstdint>
#include <string>

namespace qv::com {

using HRESULT = std::int32_t;

// Converts the unsigned bit pattern to the signed type, so a pattern with the top bit set, such as
// 0x80004005, comes out negative, and FAILED reports it.
constexpr HRESULT Code(std::uint32_t bits) { return HRESULT(bits); }

inline constexpr HRESULT S_OK = 0;
// S_FALSE is still a success: SUCCEEDED(S_FALSE) is true, so a caller that must tell it from S_OK
// compares for equality.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = Code(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = Code(0x80004002);
inline constexpr HRESULT E_POINTER = Code(0x80004003);
inline constexpr HRESULT E_FAIL = Code(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = Code(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = Code(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = Code(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = Code(0x80070057);
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = Code(0x80020001);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = Code(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = Code(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = Code(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = Code(0x80020006);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = Code(0x8002000E);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = Code(0x8002802B);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = Code(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = Code(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = Code(0x80040154);
inline constexpr HRESULT REGDB_E_WRITEREGDB = Code(0x80040151);
inline constexpr HRESULT SELFREG_E_TYPELIB = Code(0x80040200);
inline constexpr HRESULT SELFREG_E_CLASS = Code(0x80040201);
inline constexpr HRESULT CO_E_CLASSSTRING = Code(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = Code(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = Code(0x800401F9);

// Only the sign is tested, so a positive code other than S_FALSE also counts as success.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// "0x80040154 (the class is not registered)": the code in hexadecimal and what
// it means, for messages to the user.
std::string HResultText(HRESULT hr);

} // namespace qv::com
