/*
 * Wraps the registry calls of Registry.h around one handle. Open, Create or OpenAndRemember close
 * any earlier key and store the new handle in key_. The read and write methods then act on that
 * handle and record its result code, type and size. Numbers travel as four little-endian bytes and
 * text as its bytes plus a terminating zero. The destructor closes whatever key is still open.
 */
#include "platform/registry/CRegistry.h"

#include <cstring>

using namespace qv::reg;

CRegistry::CRegistry(HKEY root) : root_(root) {}

CRegistry::~CRegistry() { Close(); }

int CRegistry::Open(const std::string& path) { return Open(root_, path); }

int CRegistry::Open(HKEY root, const std::string& path) {
    // Closing first releases the earlier handle; on failure the open call itself leaves key_ null,
    // so later reads and writes fail with ERROR_INVALID_HANDLE.
    Close();
    lastResult_ = RegOpenKeyExA(root, path.c_str(), &key_);
    return lastResult_ == ERROR_SUCCESS ? 1 : 0;
}

int CRegistry::Create(const std::string& path) {
    Close();
    lastResult_ = RegCreateKeyExA(root_, path.c_str(), &key_);
    return lastResult_ == ERROR_SUCCESS ? 1 : 0;
}

int CRegistry::OpenAndRemember(const std::string& path) {
    // The path is remembered even when the open fails.
    keyPath_ = path;
    return Open(root_, path);
}

void CRegistry::Close() {
    if (!key_) return;
    RegCloseKey(key_);
    key_ = nullptr;
}

int CRegistry::write(const std::string& name, uint32_t type, const uint8_t* data, uint32_t size) {
    // Type and size are recorded before the call, so they describe the attempt even when it fails.
    lastType_ = static_cast<int>(type);
    lastSize_ = static_cast<int>(size);
    lastResult_ = RegSetValueExA(key_, name.c_str(), type, data, size);
    return lastResult_ == ERROR_SUCCESS ? 1 : 0;
}

int CRegistry::WriteNumber(const std::string& name, uint32_t value) {
    // Little-endian by hand: 0x01020304 becomes the bytes 04 03 02 01, the order RegSetValueExA
    // decodes.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return write(name, REG_DWORD, bytes, sizeof bytes);
}

int CRegistry::WriteNumber(const std::string& name, int32_t value) {
    return WriteNumber(name, static_cast<uint32_t>(value));
}

int CRegistry::WriteText(const std::string& name, const std::string& text) {
    return write(name, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                 static_cast<uint32_t>(text.size() + 1));
}

int CRegistry::ReadNumber(const std::string& name, int32_t& out) {
    uint8_t bytes[4] = {};
    uint32_t type = 0;
    uint32_t size = sizeof bytes;
    lastResult_ = RegQueryValueExA(key_, name.c_str(), &type, bytes, &size);
    // ERROR_MORE_DATA still reports the type and the needed size, so LastType and LastSize are set
    // before it is turned into a failure.
    if (lastResult_ != ERROR_SUCCESS && lastResult_ != ERROR_MORE_DATA) return 0;
    lastType_ = static_cast<int>(type);
    lastSize_ = static_cast<int>(size);
    if (lastResult_ != ERROR_SUCCESS) return 0;
    // Only a four-byte REG_DWORD is decoded into out; anything else leaves out unchanged.
    if (type != REG_DWORD || size != sizeof bytes) {
        lastResult_ = ERROR_INVALID_DATA;
        return 0;
    }
    out = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                               static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    return 1;
}

int CRegistry::ReadText(const std::string& name, std::string& out) {
    char buffer[kTextLimit + 1] = {};
    uint32_t type = 0;
    // Offering 199 of the 200 bytes keeps buffer[199] zero, so strnlen below always stops inside
    // the buffer.
    uint32_t size = kTextLimit;
    lastResult_ = RegQueryValueExA(key_, name.c_str(), &type, reinterpret_cast<uint8_t*>(buffer), &size);
    if (lastResult_ != ERROR_SUCCESS && lastResult_ != ERROR_MORE_DATA) return 0;
    lastType_ = static_cast<int>(type);
    lastSize_ = static_cast<int>(size);
    if (lastResult_ != ERROR_SUCCESS) return 0;
    if (type != REG_SZ) {
        lastResult_ = ERROR_INVALID_DATA;
        return 0;
    }
    // strnlen drops the terminating zero: a stored "abc" reports size 4 and assigns three
    // characters.
    out.assign(buffer, strnlen(buffer, size));
    return 1;
}
