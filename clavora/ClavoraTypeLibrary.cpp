/*
 * Describes the Piano type library as constant tables. The member rows feed the _Clavora interface
 * row, the class row names that interface as its default, and kLibrary ties the interfaces and
 * classes together for the two accessors to return by reference.
 */
#include "clavora/ClavoraTypeLibrary.h"

#include "clavora/ClavoraIds.h"

namespace qv::clavora {
namespace {

using com::DISPATCH_METHOD;
using com::DISPATCH_PROPERTYGET;
using com::DISPATCH_PROPERTYPUT;

// Each property takes two rows with one DISPID, one for get and one for put; Split is the only
// method row.
constexpr com::MemberInfo kClavoraMembers[] = {
    {"IsPlay", DISPID_IsPlay, DISPATCH_PROPERTYGET, 0, 0},
    {"IsPlay", DISPID_IsPlay, DISPATCH_PROPERTYPUT, 1, 0},
    {"AddStyle", DISPID_AddStyle, DISPATCH_PROPERTYGET, 0, 0},
    {"AddStyle", DISPID_AddStyle, DISPATCH_PROPERTYPUT, 1, 0},
    {"Split", DISPID_Split, DISPATCH_METHOD, 2, 1},
};

constexpr com::InterfaceInfo kInterfaces[] = {
    {"_Clavora", IID_ClavoraDispatch, "Clavora piano keyboard", kClavoraMembers},
    {"__Clavora", IID_ClavoraEvents, "Clavora piano keyboard events", {}},
};

constexpr com::ClassInfo kClasses[] = {
    {"Clavora", CLSID_Clavora, "Clavora piano keyboard", IID_ClavoraDispatch},
};

constexpr com::TypeLibraryInfo kLibrary{"Piano", LIBID_Piano, 1, 0, "Piano keyboard control", kInterfaces, kClasses};

} // namespace

const com::TypeLibraryInfo& PianoTypeLibrary() { return kLibrary; }

// Index 0 is _Clavora, so reordering kInterfaces changes what this returns.
const com::InterfaceInfo& ClavoraInterface() { return kInterfaces[0]; }

} // namespace qv::clavora
