// libsonette.so's exports: the class factory of PlayNote, the unload check and
// self-registration. These four functions are all the library exports.

#include "platform/com/Module.h"
#include "platform/com/Registrar.h"
#include "sonette/PlayNote.h"

#include <string_view>

#define SONETTE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace qv;

com::Module theModule;

// The class's keys under HKEY_CLASSES_ROOT; %MODULE% is the library's full
// path. Registration rewrites the class id's key from scratch; unregistration
// removes what is named here but never the CLSID key itself.
constexpr std::string_view kRegistrarScript = R"(
HKCR
{
    Sonette.PlayNote.1 = s 'PlayNote Class'
    {
        CLSID = s '{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}'
    }
    Sonette.PlayNote = s 'PlayNote Class'
    {
        CLSID = s '{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}'
        CurVer = s 'Sonette.PlayNote.1'
    }
    NoRemove CLSID
    {
        ForceRemove {266D1FEF-A701-11D6-B33E-D2E58C8D5D2E} = s 'PlayNote Class'
        {
            ProgID = s 'Sonette.PlayNote.1'
            VersionIndependentProgID = s 'Sonette.PlayNote'
            ForceRemove 'Programmable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            'TypeLib' = s '{266D1FE1-A701-11D6-B33E-D2E58C8D5D2E}'
        }
    }
}
)";

} // namespace

// S_OK when no object, class factory or LockServer(true) keeps the library.
SONETTE_EXPORT com::HRESULT DllCanUnloadNow() { return theModule.CanUnloadNow(); }

// The class factory of PlayNote; CLASS_E_CLASSNOTAVAILABLE for any other class.
SONETTE_EXPORT com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object) {
    return com::GetClassObjectOf<sonette::PlayNote>(theModule, sonette::CLSID_PlayNote, clsid, iid, object);
}

SONETTE_EXPORT com::HRESULT DllRegisterServer() {
    return com::UpdateServerRegistration(theModule.Path(), kRegistrarScript, sonette::SonetteTypeLibrary(), true);
}

SONETTE_EXPORT com::HRESULT DllUnregisterServer() {
    return com::UpdateServerRegistration(theModule.Path(), kRegistrarScript, sonette::SonetteTypeLibrary(), false);
}
