#pragma once

// One registry key at a time, for the few lines of code that read or write a
// setting: open (or create) the key, read or write values, close. The object is a
// local of the function using it and caches nothing; destroying it closes the key.
// Every operation keeps the registry's result code, and the value type and size
// where the call reports them, for the caller to inspect.

#include <cstdint>
#include <string>

#include "platform/registry/Registry.h"

class CRegistry {
public:
    // root: the root every path below is relative to.
    explicit CRegistry(qv::reg::HKEY root = qv::reg::HKEY_LOCAL_MACHINE);
    ~CRegistry();
    CRegistry(const CRegistry&) = delete;
    CRegistry& operator=(const CRegistry&) = delete;

    // Each returns 1 on success and 0 on failure; LastResult() tells why.

    // Opens path below the root (or below root), closing any key open before.
    int Open(const std::string& path);
    int Open(qv::reg::HKEY root, const std::string& path);
    // Creates path with its missing parents and keeps it open.
    int Create(const std::string& path);
    // Remembers path as KeyPath(), then opens it.
    int OpenAndRemember(const std::string& path);
    void Close();

    // A REG_DWORD of four bytes.
    int WriteNumber(const std::string& name, uint32_t value);
    int WriteNumber(const std::string& name, int32_t value);
    // A REG_SZ of text's length plus one bytes.
    int WriteText(const std::string& name, const std::string& text);

    // Read a REG_DWORD of four bytes; out is left alone on any failure, and a
    // value of another type or size fails with ERROR_INVALID_DATA.
    int ReadNumber(const std::string& name, int32_t& out);
    // Reads a REG_SZ of at most kTextLimit bytes including its terminating zero;
    // anything longer fails with ERROR_MORE_DATA, another type with
    // ERROR_INVALID_DATA. out is left alone on any failure.
    int ReadText(const std::string& name, std::string& out);

    // Reading text uses a buffer of 200 bytes whose last byte is kept for a
    // terminating zero of its own: values of 199 bytes fit, 200 do not.
    static constexpr uint32_t kTextLimit = 199;

    int LastResult() const { return lastResult_; }
    // REG_SZ or REG_DWORD from the last read or write; 0 before any.
    int LastType() const { return lastType_; }
    // Bytes read or written last; after ERROR_MORE_DATA, the size the value needs.
    int LastSize() const { return lastSize_; }
    qv::reg::HKEY Key() const { return key_; }
    const std::string& KeyPath() const { return keyPath_; }

private:
    int write(const std::string& name, uint32_t type, const uint8_t* data, uint32_t size);

    qv::reg::HKEY root_;
    qv::reg::HKEY key_ = nullptr;
    std::string keyPath_;
    int lastResult_ = qv::reg::ERROR_SUCCESS;
    int lastType_ = 0;
    int lastSize_ = 0;
};
