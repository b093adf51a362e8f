#pragma once
// The piano-keyboard control's identities and automation members, for its
// hosts. Served by libclavora.so.

#include "platform/com/Dispatch.h"

namespace qv::clavora {

inline constexpr com::GUID LIBID_Piano = com::MakeGuid("{B9118B40-5D5D-4171-B036-A4198B45DE5C}");
inline constexpr com::CLSID CLSID_Clavora = com::MakeGuid("{1EC30C2D-74C5-4888-BAAB-1EFA02988740}");
// The default (dispatch) interface _Clavora and the event interface __Clavora,
// which has no events.
inline constexpr com::IID IID_ClavoraDispatch = com::MakeGuid("{4A33FF23-46B7-11D7-B33E-444553540000}");
inline constexpr com::IID IID_ClavoraEvents = com::MakeGuid("{4A33FF24-46B7-11D7-B33E-444553540000}");
inline constexpr const char* kClavoraProgId = "Piano.Clavora";

// Split(aText, [vSrch]) -> array of texts.
inline constexpr com::DISPID DISPID_Split = 0x60030004;
// Boolean: true while "Add" is selected (get), the host's playing flag (put).
inline constexpr com::DISPID DISPID_AddStyle = 0x68030001;
inline constexpr com::DISPID DISPID_IsPlay = 0x68030000;

// Key codes the control reports: a white key's index 0..20, or 50 + a black
// key's index 0..14.
inline constexpr int kBlackKeyCodeBase = 50;

} // namespace qv::clavora
