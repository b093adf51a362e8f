// The library's exports: the class factory of Clavora, the unload check and
// self-registration.

#include "clavora/Clavora.h"
#include "clavora/ClavoraIds.h"
#include "clavora/ClavoraTypeLibrary.h"
#include "platform/com/Module.h"
#include "platform/com/Registrar.h"

#define CLAVORA_EXPORT extern "C" __attribute__((visibility("default")))

namespace qv::clavora {
namespace {

com::Module module;

// The library's "REGISTRY" resource. %MODULE% is the library's full path.
// MiscStatus 131473: redraw on resize, not linkable inside, active in place
// and whenever visible, given its site before it loads.
constexpr const char* kRegistrarScript = R"(
HKCR
{
    Piano.Clavora = s 'Piano.Clavora'
    {
        CLSID = s '{1EC30C2D-74C5-4888-BAAB-1EFA02988740}'
    }
    NoRemove CLSID
    {
        ForceRemove {1EC30C2D-74C5-4888-BAAB-1EFA02988740} = s 'Piano.Clavora'
        {
            ProgID = s 'Piano.Clavora'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            Control
            ToolboxBitmap32 = s '%MODULE%, 30000'
            MiscStatus = s '0'
            {
                '1' = s '131473'
            }
            TypeLib = s '{B9118B40-5D5D-4171-B036-A4198B45DE5C}'
            Version = s '1.0'
            Programmable
        }
    }
}
)";

} // namespace
} // namespace qv::clavora

using namespace qv;

CLAVORA_EXPORT com::HRESULT DllCanUnloadNow() { return clavora::module.CanUnloadNow(); }

CLAVORA_EXPORT com::HRESULT DllGetClassObject(const com::CLSID& clsid, const com::IID& iid, void** object) {
    return com::GetClassObjectOf<clavora::Clavora>(clavora::module, clavora::CLSID_Clavora, clsid, iid, object);
}

CLAVORA_EXPORT com::HRESULT DllRegisterServer() {
    return com::UpdateServerRegistration(clavora::module.Path(), clavora::kRegistrarScript, clavora::PianoTypeLibrary(),
                                         true);
}

CLAVORA_EXPORT com::HRESULT DllUnregisterServer() {
    return com::UpdateServerRegistration(clavora::module.Path(), clavora::kRegistrarScript, clavora::PianoTypeLibrary(),
                                         false);
}
