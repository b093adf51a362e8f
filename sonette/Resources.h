#pragma once
// What the library's resources say about it: its string table entry, its
// version block and the mark of a self-registering library. An ELF library has
// no resource section, so they are constants here; the registration and the
// type library are built into the code (Sonette.cpp, PlayNote.cpp).

#include <array>
#include <cstdint>

namespace qv::sonette {

// The string table: the project name, string 100.
inline constexpr int kIdsProjectName = 100;
inline constexpr const char* kProjectName = "Sonette";

// The version block.
inline constexpr const char* kFileDescription = "Sonette Module";
inline constexpr std::array<std::uint16_t, 4> kFileVersion{1, 0, 0, 1};
inline constexpr std::array<std::uint16_t, 4> kProductVersion{1, 0, 0, 1};
// Marks a library that registers itself (it exports DllRegisterServer and
// DllUnregisterServer).
inline constexpr const char* kSelfRegisterMark = "OLESelfRegister";

} // namespace qv::sonette
