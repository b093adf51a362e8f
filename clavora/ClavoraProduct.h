#pragma once
// What the library says about itself, in place of a version block.

namespace qv::clavora {

inline constexpr const char* kProductName = "Clavora";
inline constexpr const char* kProductVersion = "1.00";
// The library registers itself: it exports DllRegisterServer and
// DllUnregisterServer.
inline constexpr bool kSelfRegistering = true;

} // namespace qv::clavora
