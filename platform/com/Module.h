#pragma once
// The machinery inside a component library: the count of what keeps it loaded,
// object reference counting with aggregation, and class factories.
//
// Each library has one Module (a static object). Every live object and class
// factory, and every LockServer(true), holds one lock on it; DllCanUnloadNow
// answers S_OK only when none is held.

#include "platform/com/Unknown.h"

#include <atomic>
#include <mutex>
#include <string>

namespace qv::com {

class Module {
public:
    void Lock() { locks_.fetch_add(1, std::memory_order_relaxed); }
    void Unlock() { locks_.fetch_sub(1, std::memory_order_relaxed); }
    long LockCount() const { return locks_.load(std::memory_order_relaxed); }
    // S_OK when nothing holds the library, else S_FALSE.
    HRESULT CanUnloadNow() const { return LockCount() == 0 ? S_OK : S_FALSE; }
    // Full path of the shared library this Module lives in (what the
    // registration writes as %MODULE%); empty when the system cannot tell.
    std::string Path() const;

private:
    std::atomic<long> locks_{0};
};

// Reference counting and QueryInterface for one object, aggregated or not.
// The object's interfaces delegate IUnknown to the controlling object: the
// outer one when aggregated, else the object's own inner unknown. Apartment
// threaded: the count is not atomic.
class ObjectRoot {
public:
    ObjectRoot(const ObjectRoot&) = delete;
    ObjectRoot& operator=(const ObjectRoot&) = delete;

    // The non-delegating IUnknown, which an aggregating object keeps.
    IUnknown* InnerUnknown() { return &inner_; }

protected:
    ObjectRoot(Module& module, IUnknown* outer);
    virtual ~ObjectRoot();

    // The object's own interface for iid (not IUnknown), without a reference
    // added, or null.
    virtual void* FindInterface(const IID& iid) = 0;

    HRESULT ControllingQueryInterface(const IID& iid, void** object);
    std::uint32_t ControllingAddRef();
    std::uint32_t ControllingRelease();

private:
    class Inner final : public IUnknown {
    public:
        explicit Inner(ObjectRoot& self) : self_(self) {}
        HRESULT QueryInterface(const IID& iid, void** object) override;
        std::uint32_t AddRef() override;
        std::uint32_t Release() override;

    private:
        ObjectRoot& self_;
    };

    Inner inner_{*this};
    IUnknown* outer_;
    std::uint32_t refs_ = 0;
    Module& module_;
};

// An object implementing Interface (and whatever it derives from), with its
// IUnknown routed through ObjectRoot.
template <class Interface>
class Object : public Interface, public ObjectRoot {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override { return ControllingQueryInterface(iid, object); }
    std::uint32_t AddRef() override { return ControllingAddRef(); }
    std::uint32_t Release() override { return ControllingRelease(); }

    // outer: the controlling object when aggregated, else null.
    Object(Module& module, IUnknown* outer) : ObjectRoot(module, outer) {}
};

// Makes T (constructed from (Module&, IUnknown* outer)) and asks it for iid.
// Aggregation needs T::kAggregatable and iid IID_IUnknown, else
// CLASS_E_NOAGGREGATION.
template <class T>
HRESULT CreateObject(Module& module, IUnknown* outer, const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer && (!T::kAggregatable || !(iid == IID_IUnknown))) return CLASS_E_NOAGGREGATION;
    T* made = new (std::nothrow) T(module, outer);
    if (!made) return E_OUTOFMEMORY;
    IUnknown* inner = made->InnerUnknown();
    inner->AddRef();
    const HRESULT hr = inner->QueryInterface(iid, object);
    inner->Release(); // deletes the object when the query failed
    return hr;
}

// The class factory of one class. Each factory holds a module lock while it
// lives; its count is serialised by a mutex, as factories may be shared
// between threads.
class ClassFactory final : public IClassFactory {
public:
    using Creator = HRESULT (*)(Module& module, IUnknown* outer, const IID& iid, void** object);

    // Hands out a new factory for the class, as DllGetClassObject does.
    static HRESULT Get(Module& module, Creator creator, const IID& iid, void** object);

    HRESULT QueryInterface(const IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override;
    HRESULT LockServer(bool lock) override;

private:
    ClassFactory(Module& module, Creator creator);
    ~ClassFactory();

    Module& module_;
    Creator creator_;
    std::mutex mutex_;
    std::uint32_t refs_ = 0;
};

// DllGetClassObject of a library serving the one class T as clsid.
template <class T>
HRESULT GetClassObjectOf(Module& module, const CLSID& served, const CLSID& clsid, const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(clsid == served)) return CLASS_E_CLASSNOTAVAILABLE;
    return ClassFactory::Get(module, &CreateObject<T>, iid, object);
}

} // namespace qv::com
