#pragma once
// The control's type library "Piano": the automation interface _Clavora, the
// event interface __Clavora (no events) and the class Clavora. Registered with
// the class and answered from by the object's IDispatch.

#include "platform/com/Dispatch.h"

namespace qv::clavora {

const com::TypeLibraryInfo& PianoTypeLibrary();
// _Clavora: Split (method: text, optional separator), AddStyle and IsPlay
// (boolean properties, get and put).
const com::InterfaceInfo& ClavoraInterface();

} // namespace qv::clavora
