#pragma once
// The object model every component speaks: reference-counted objects asked for
// their interfaces by identity, and class factories that make them.
//
// Components are shared libraries built with the same compiler and standard
// library as their host, so interfaces are plain C++ abstract classes and may
// pass standard types. Objects are apartment-threaded unless said otherwise:
// used only from the thread that created them.

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <cstdint>
#include <utility>

namespace qv::com {

class IUnknown {
public:
    // On success *object holds the interface with one reference added; on
    // failure it is null and the result E_NOINTERFACE (E_POINTER for a null
    // object).
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    // Both return the new count, for diagnostics only.
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default; // objects go by Release, never by delete
};

class IClassFactory : public IUnknown {
public:
    // outer: the controlling object when the new one is aggregated (iid must
    // then be IID_IUnknown), else null.
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    // Keeps the library loaded (lock true) or lets it go again.
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Owns one reference to an interface.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Adopts a reference the caller already holds.
    static ComPtr Adopt(T* raw) {
        ComPtr p;
        p.ptr_ = raw;
        return p;
    }
    ComPtr(const ComPtr& other) : ptr_(other.ptr_) {
        if (ptr_) ptr_->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() {
        if (T* p = std::exchange(ptr_, nullptr)) p->Release();
    }
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    // For out-parameters: releases what is held and gives the slot.
    void** put() {
        reset();
        return reinterpret_cast<void**>(&ptr_);
    }
    // Asks the held object for another interface.
    template <class U>
    HRESULT As(const IID& iid, ComPtr<U>& out) const {
        if (!ptr_) return E_POINTER;
        return ptr_->QueryInterface(iid, out.put());
    }

private:
    T* ptr_ = nullptr;
};

} // namespace qv::com
