#pragma once
// Making objects of registered classes. A class id's registration under
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 names the shared library that
// serves it; the library is loaded with dlopen on first use and its
// DllGetClassObject gives the class factory. Loaded libraries stay loaded
// until FreeUnusedLibraries finds them idle.
//
// Every call may be made from any thread; the objects made are apartment
// threaded (used on the creating thread only).

#include "platform/com/Unknown.h"

#include <string>
#include <string_view>

namespace qv::com {

// The class id a ProgID stands for: its CLSID subkey, or that of the version
// its CurVer names. CO_E_CLASSSTRING when the ProgID is not registered.
HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid);

// The library registered for clsid (InprocServer32's default value); empty when
// the class is not registered.
std::string InprocServerPath(const CLSID& clsid);

// Why a call failed, for messages: which library, what dlopen said. Each
// function below fills *why (when given) on failure.
HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** object, std::string* why = nullptr);
HRESULT CreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** object,
                       std::string* why = nullptr);

// Unloads every loaded library whose DllCanUnloadNow answers S_OK.
void FreeUnusedLibraries();

// Runs a library's DllRegisterServer (or DllUnregisterServer). The library is
// loaded for the call and let go afterwards.
HRESULT RegisterServer(const std::string& libraryPath, bool unregister, std::string* why = nullptr);

} // namespace qv::com
