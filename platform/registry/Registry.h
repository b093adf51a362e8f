#pragma once

// The settings store the program and its components use in place of the Windows
// registry, called through functions of the registry's own shape. Keys are
// backslash-separated paths below a root; a key holds named values and at most one
// default value (name "" or null). Key and value names are matched without regard
// to ASCII case and keep the case they were created with.
//
// The contents live in the store installed by installStore() (RegistryStore.h);
// by default that is the file named by defaultStorePath(). Every function may be
// called from any thread.

#include <cstdint>

namespace qv::reg {

// Result codes of every function below.
inline constexpr int ERROR_SUCCESS = 0;
inline constexpr int ERROR_FILE_NOT_FOUND = 2;      // no such key or value
inline constexpr int ERROR_ACCESS_DENIED = 5;       // the store cannot be written; key has subkeys
inline constexpr int ERROR_INVALID_HANDLE = 6;      // null, closed or unknown key handle
inline constexpr int ERROR_INVALID_DATA = 13;       // a value of the wrong type or size for the reader
inline constexpr int ERROR_INVALID_PARAMETER = 87;  // malformed path, unsupported type, bad buffer
inline constexpr int ERROR_MORE_DATA = 234;         // the buffer is too small; the size needed is reported
inline constexpr int ERROR_NO_MORE_ITEMS = 259;     // enumeration index past the end
inline constexpr int ERROR_KEY_DELETED = 1018;      // the open key was deleted since it was opened

// Value types. REG_SZ data is text plus one terminating zero; REG_DWORD data is
// four bytes, least significant first.
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_DWORD = 4;

// Dispositions reported by RegCreateKeyExA.
inline constexpr uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

struct RegKey;
using HKEY = RegKey*;

// The two roots. They are always open; closing them does nothing.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u});
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});

// Paths (subKey) are relative to root, which is one of the roots or an open key.
// A single trailing backslash is ignored; an empty or null path names root itself
// and yields a new handle to it. Empty path components, a leading backslash and
// control characters are rejected with ERROR_INVALID_PARAMETER.
//
// On failure *out is set to null. Every handle returned must be closed with
// RegCloseKey.
int RegOpenKeyExA(HKEY root, const char* subKey, HKEY* out);

// Opens subKey, creating it and every missing parent first. disposition, when not
// null, receives REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
int RegCreateKeyExA(HKEY root, const char* subKey, HKEY* out, uint32_t* disposition = nullptr);

// A closed handle stays invalid (ERROR_INVALID_HANDLE): no later open returns
// the same handle.
int RegCloseKey(HKEY key);

// type is REG_SZ or REG_DWORD. A REG_DWORD needs size 4. REG_SZ text ends at the
// first zero byte within size (size may leave the terminator out); it is stored
// and reported as text plus one terminating zero.
int RegSetValueExA(HKEY key, const char* name, uint32_t type, const uint8_t* data, uint32_t size);

// Reports the value's type and size in bytes (each pointer may be null). With data
// null, only asks the size. With data set, *size is the buffer's size in bytes;
// when it is too small the result is ERROR_MORE_DATA, *size the size needed, and
// data is left as it was.
int RegQueryValueExA(HKEY key, const char* name, uint32_t* type, uint8_t* data, uint32_t* size);

int RegDeleteValueA(HKEY key, const char* name);

// Deletes one key and its values. Fails with ERROR_ACCESS_DENIED while the key has
// subkeys, and with ERROR_INVALID_PARAMETER for an empty path.
int RegDeleteKeyA(HKEY root, const char* subKey);

// Deletes subKey with all its subkeys and values. With an empty or null path,
// deletes the subkeys and values of root but keeps root itself.
int RegDeleteTreeA(HKEY root, const char* subKey);

// Enumerates the direct subkeys of key in a stable order (by name, ignoring case).
// *nameSize: in, the size of name in bytes; out, the length of the name written
// without its terminating zero. When name is too small: ERROR_MORE_DATA and
// *nameSize the size needed including the terminating zero.
int RegEnumKeyExA(HKEY key, uint32_t index, char* name, uint32_t* nameSize);

// Enumerates the values of key, the default value first, then by name ignoring
// case. name and *nameSize work as in RegEnumKeyExA; type, data and dataSize as in
// RegQueryValueExA (each may be null).
int RegEnumValueA(HKEY key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type,
                  uint8_t* data, uint32_t* dataSize);

}  // namespace qv::reg
