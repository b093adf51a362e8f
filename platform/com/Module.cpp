/*
 * Implements the library's path lookup, the reference counting behind every object, and the class
 * factory. Each ObjectRoot and each ClassFactory takes one module lock in its constructor and
 * gives it back in its destructor, so the library stays loaded while any of them lives. An
 * object's interfaces route IUnknown calls through the Controlling methods, either to the outer
 * object when aggregated or to the inner unknown. The inner unknown's count deletes the whole
 * object at zero. A factory's count is guarded by its mutex, and Get hands out a fresh factory for
 * each request.
 */
#include "platform/com/Module.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <new>

namespace qv::com {

// dladdr on the Module's own address finds the shared library holding it. realpath then makes that
// name absolute. When realpath fails, the unresolved name is returned as it is.
std::string Module::Path() const {
    Dl_info info{};
    if (!::dladdr(static_cast<const void*>(this), &info) || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved)) return resolved;
    return info.dli_fname;
}

// --- ObjectRoot --------------------------------------------------------------

ObjectRoot::ObjectRoot(Module& module, IUnknown* outer) : outer_(outer), module_(module) { module_.Lock(); }

// Runs last, after the derived object's destructors, when Inner::Release deletes the object.
ObjectRoot::~ObjectRoot() { module_.Unlock(); }

// When aggregated, the outer object answers, so callers see one identity; otherwise the inner
// unknown answers.
HRESULT ObjectRoot::ControllingQueryInterface(const IID& iid, void** object) {
    return outer_ ? outer_->QueryInterface(iid, object) : inner_.QueryInterface(iid, object);
}

std::uint32_t ObjectRoot::ControllingAddRef() { return outer_ ? outer_->AddRef() : inner_.AddRef(); }

std::uint32_t ObjectRoot::ControllingRelease() { return outer_ ? outer_->Release() : inner_.Release(); }

HRESULT ObjectRoot::Inner::QueryInterface(const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Asking for IUnknown returns the inner, non-delegating unknown with its own count raised.
    // This is the pointer an aggregating object keeps.
    if (iid == IID_IUnknown) {
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    void* found = self_.FindInterface(iid);
    if (!found) return E_NOINTERFACE;
    // The interface's AddRef goes to the controlling object, as the caller's
    // Release will.
    *object = found;
    self_.ControllingAddRef();
    return S_OK;
}

// refs_ starts at 0, so whoever creates the object must AddRef before handing it out; CreateObject
// does this.
std::uint32_t ObjectRoot::Inner::AddRef() { return ++self_.refs_; }

std::uint32_t ObjectRoot::Inner::Release() {
    const std::uint32_t left = --self_.refs_;
    // Deleting through ObjectRoot's virtual destructor destroys the derived object as well. After
    // that, self_ dangles, which is why only the local count is returned.
    if (left == 0) delete &self_;
    return left;
}

// --- ClassFactory ------------------------------------------------------------

ClassFactory::ClassFactory(Module& module, Creator creator) : module_(module), creator_(creator) { module_.Lock(); }

ClassFactory::~ClassFactory() { module_.Unlock(); }

// The temporary reference keeps the factory alive during the query. On success the count goes 0,
// 1, 2 and back to 1, which the caller holds. On failure it goes back to 0, deleting the factory
// and its module lock.
HRESULT ClassFactory::Get(Module& module, Creator creator, const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    auto* factory = new (std::nothrow) ClassFactory(module, creator);
    if (!factory) return E_OUTOFMEMORY;
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

HRESULT ClassFactory::QueryInterface(const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IClassFactory)) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
}

std::uint32_t ClassFactory::AddRef() {
    std::lock_guard lock(mutex_);
    return ++refs_;
}

// The count is read under the lock, but the delete happens after the lock is released, since the
// mutex is a member that the delete destroys.
std::uint32_t ClassFactory::Release() {
    std::uint32_t left;
    {
        std::lock_guard lock(mutex_);
        left = --refs_;
    }
    if (left == 0) delete this;
    return left;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** object) {
    return creator_(module_, outer, iid, object);
}

// Shares the module's count with live objects and factories, so each LockServer(true) must be
// matched by a false before CanUnloadNow gives S_OK.
HRESULT ClassFactory::LockServer(bool lock) {
    if (lock) module_.Lock();
    else module_.Unlock();
    return S_OK;
}

} // namespace qv::com
