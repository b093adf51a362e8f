#pragma once
// Registration of components in HKEY_CLASSES_ROOT, from a registrar script and
// from the type library's description.
//
// A script is a tree of keys in braces below a root (HKCR, HKLM):
//
//     HKCR
//     {
//         Some.ProgID = s 'Default text'
//         {
//             CLSID = s '{...}'
//         }
//         NoRemove CLSID
//         {
//             ForceRemove {...} = s 'Class'
//             {
//                 InprocServer32 = s '%MODULE%'
//                 {
//                     val ThreadingModel = s 'Apartment'
//                 }
//             }
//         }
//     }
//
// A key name may be quoted ('name'); "= s 'text'" sets its default value, and
// "= d 'n'" a number; "val Name = ..." sets a named value. %NAME% in quoted
// text is replaced from the replacements given ("%%" is a percent sign).
//
// Registering creates each key and sets its values; a ForceRemove key is
// deleted with everything below it first; a Delete key is deleted and not
// written. Unregistering walks the same tree: a ForceRemove key goes with
// everything below it; a plain key goes once its own subkeys are gone (keys
// the script does not name keep it); a NoRemove key is never removed, only
// what the script names below it.

#include "platform/com/Dispatch.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::com {

using Replacements = std::vector<std::pair<std::string, std::string>>;

// A malformed script changes nothing: E_INVALIDARG with the line in *why.
// A store that cannot be written gives REGDB_E_WRITEREGDB.
HRESULT UpdateRegistryFromScript(std::string_view script, const Replacements& replacements, bool registering,
                                 std::string* why = nullptr);

// The type library's keys: TypeLib\{libid}\major.minor (its help text, the
// library's path under "0\linux", FLAGS and HELPDIR) and Interface\{iid} for
// each interface (its name, ProxyStubClsid32 and TypeLib with its Version).
// Unregistering removes them; TypeLib\{libid} itself goes when no other
// version is left below it.
HRESULT RegisterTypeLibrary(const TypeLibraryInfo& library, const std::string& modulePath);
HRESULT UnregisterTypeLibrary(const TypeLibraryInfo& library);

// What DllRegisterServer and DllUnregisterServer of a component do: run its
// script with %MODULE% the library's own path, and register its type library.
// Registering stops at the first failure: SELFREG_E_CLASS when the script's
// keys cannot be written (or the library cannot tell its path),
// SELFREG_E_TYPELIB for the type library. Unregistering removes both as far
// as it can and reports the first failure in the same terms.
HRESULT UpdateServerRegistration(const std::string& modulePath, std::string_view script,
                                 const TypeLibraryInfo& library, bool registering);

} // namespace qv::com
