/*
 * Resolves class ids and ProgIDs through the registry layer, loads the registered shared library
 * with dlopen, and gets objects through its exported DllGetClassObject. CreateInstance goes
 * through GetClassObject, which goes through InprocServerPath and LoadLibrary; handles are kept in
 * one process-wide table keyed by path and guarded by its mutex, so a library is opened once and
 * then reused. FreeUnusedLibraries asks each kept library's DllCanUnloadNow and closes those that
 * agree. RegisterServer opens a library outside that table, only for one DllRegisterServer or
 * DllUnregisterServer call. Failures come back as HRESULTs, with a readable reason in *why when
 * the caller passes one.
 */
#include "platform/com/Creation.h"

#include "platform/registry/Registry.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <map>
#include <mutex>

namespace qv::com {
namespace {

using GetClassObjectFn = HRESULT (*)(const CLSID&, const IID&, void**);
using CanUnloadNowFn = HRESULT (*)();
using RegisterFn = HRESULT (*)();

// Every failure path reports through here, so a null why means the caller wants only the HRESULT.
void Explain(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

// The default value of HKEY_CLASSES_ROOT\path, or nothing.
bool ReadDefault(const std::string& path, std::string& out) {
    reg::HKEY key = nullptr;
    if (reg::RegOpenKeyExA(reg::HKEY_CLASSES_ROOT, path.c_str(), &key) != reg::ERROR_SUCCESS) return false;
    std::uint32_t type = 0, size = 0;
    // The first query passes no buffer, to learn the value's type and size; the second fills a
    // buffer of that size.
    int rc = reg::RegQueryValueExA(key, nullptr, &type, nullptr, &size);
    std::string text(size, '\0');
    if (rc == reg::ERROR_SUCCESS && type == reg::REG_SZ)
        rc = reg::RegQueryValueExA(key, nullptr, &type, reinterpret_cast<std::uint8_t*>(text.data()), &size);
    reg::RegCloseKey(key);
    if (rc != reg::ERROR_SUCCESS || type != reg::REG_SZ) return false;
    // Cuts at the first NUL, dropping any terminator counted in size and anything after it.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    out = std::move(text);
    return true;
}

// Libraries loaded for their classes, by path, kept until they are idle.
struct LoadedLibraries {
    std::mutex mutex;
    std::map<std::string, void*> handles;
};

LoadedLibraries& Loaded() {
    // Never deleted, so the table and its mutex stay usable from code that runs while static
    // objects are being destroyed.
    static LoadedLibraries* libraries = new LoadedLibraries; // outlives every static destructor
    return *libraries;
}

void* Symbol(void* handle, const char* name) { return ::dlsym(handle, name); }

// Opens path (or reuses the handle) and keeps it in the table.
void* LoadLibrary(const std::string& path, std::string* why) {
    LoadedLibraries& libs = Loaded();
    std::lock_guard lock(libs.mutex);
    // A path seen before returns the kept handle without another dlopen, so each path is opened
    // only once however often its classes are used.
    if (auto it = libs.handles.find(path); it != libs.handles.end()) return it->second;
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
    // later call; RTLD_LOCAL keeps the library's symbols from serving libraries loaded afterwards.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        Explain(why, "cannot load " + path + ": " + (error ? error : "unknown error"));
        return nullptr;
    }
    libs.handles.emplace(path, handle);
    return handle;
}

} // namespace

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = GUID_NULL;
    // An empty ProgID would make the lookup "\CLSID", so it is refused first.
    if (progId.empty()) return CO_E_CLASSSTRING;
    std::string name(progId), text;
    // A version-independent ProgID may lead to its current version; follow
    // that at most once, so a loop of CurVer keys ends.
    for (int hop = 0; hop < 2; ++hop) {
        // A ProgID's own CLSID subkey wins over its CurVer, and a CLSID value that does not parse
        // ends the search with CO_E_CLASSSTRING instead of trying CurVer.
        if (ReadDefault(name + "\\CLSID", text)) {
            if (const auto parsed = ParseGuid(text)) {
                *clsid = *parsed;
                return S_OK;
            }
            return CO_E_CLASSSTRING;
        }
        // Example: Lib.Thing has no CLSID subkey and CurVer "Lib.Thing.2", so the second pass
        // reads Lib.Thing.2\CLSID; if that too has only a CurVer, the loop stops after two passes.
        if (!ReadDefault(name + "\\CurVer", text) || text.empty()) break;
        name = text;
    }
    return CO_E_CLASSSTRING;
}

std::string InprocServerPath(const CLSID& clsid) {
    std::string path;
    // A failed read leaves path empty, which callers take to mean the class is not registered.
    ReadDefault("CLSID\\" + GuidText(clsid) + "\\InprocServer32", path);
    return path;
}

HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** object, std::string* why) {
    if (!object) return E_POINTER;
    *object = nullptr;
    const std::string path = InprocServerPath(clsid);
    if (path.empty()) {
        Explain(why, "the class " + GuidText(clsid) + " is not registered");
        return REGDB_E_CLASSNOTREG;
    }
    void* handle = LoadLibrary(path, why);
    // LoadLibrary has already written the reason.
    if (!handle) return CO_E_DLLNOTFOUND;
    auto get = reinterpret_cast<GetClassObjectFn>(Symbol(handle, "DllGetClassObject"));
    if (!get) {
        Explain(why, path + " has no DllGetClassObject");
        return CO_E_ERRORINDLL;
    }
    const HRESULT hr = get(clsid, iid, object);
    if (FAILED(hr)) Explain(why, path + " does not give the class " + GuidText(clsid) + ": " + HResultText(hr));
    return hr;
}

HRESULT CreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** object, std::string* why) {
    if (!object) return E_POINTER;
    *object = nullptr;
    ComPtr<IClassFactory> factory;
    // Asks for the factory interface rather than iid; iid and outer go to the factory's
    // CreateInstance.
    HRESULT hr = GetClassObject(clsid, IID_IClassFactory, factory.put(), why);
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(outer, iid, object);
    if (FAILED(hr))
        Explain(why, "the class " + GuidText(clsid) + " made no object: " + HResultText(hr));
    return hr;
}

void FreeUnusedLibraries() {
    LoadedLibraries& libs = Loaded();
    std::lock_guard lock(libs.mutex);
    // erase returns the next entry, so the iterator is advanced by hand only when the entry stays.
    for (auto it = libs.handles.begin(); it != libs.handles.end();) {
        auto canUnload = reinterpret_cast<CanUnloadNowFn>(Symbol(it->second, "DllCanUnloadNow"));
        // A library that does not export DllCanUnloadNow is never unloaded.
        if (canUnload && canUnload() == S_OK) {
            ::dlclose(it->second);
            it = libs.handles.erase(it);
        } else {
            ++it;
        }
    }
}

HRESULT RegisterServer(const std::string& libraryPath, bool unregister, std::string* why) {
    struct stat st{};
    // Checked first so a missing file gets its own message instead of dlopen's.
    if (::stat(libraryPath.c_str(), &st) != 0) {
        Explain(why, "no such file: " + libraryPath);
        return CO_E_DLLNOTFOUND;
    }
    // Kept mapped after the call (RTLD_NODELETE): a component may leave things
    // behind in the process, such as a toolkit's registered types, that must not
    // outlive its code.
    void* handle = ::dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* error = ::dlerror();
        Explain(why, "cannot load " + libraryPath + ": " + (error ? error : "unknown error"));
        return CO_E_DLLNOTFOUND;
    }
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<RegisterFn>(Symbol(handle, name));
    HRESULT hr;
    if (!fn) {
        Explain(why, libraryPath + " has no " + name + ": it is not a self-registering component");
        hr = CO_E_ERRORINDLL;
    } else {
        hr = fn();
        if (FAILED(hr)) Explain(why, std::string(name) + " of " + libraryPath + " failed: " + HResultText(hr));
    }
    ::dlclose(handle);
    return hr;
}

} // namespace qv::com
