#pragma once
// The note player's interface, for its clients (the piano control): one note
// at a time on the default MIDI output. Served by libsonette.so, class
// "Sonette.PlayNote". Apartment threaded: call an object only from the thread
// that created it.

#include "platform/com/Dispatch.h"

#include <cstdint>

namespace qv::sonette {

inline constexpr com::GUID LIBID_SONETTELib = com::MakeGuid("{266D1FE1-A701-11D6-B33E-D2E58C8D5D2E}");
inline constexpr com::CLSID CLSID_PlayNote = com::MakeGuid("{266D1FEF-A701-11D6-B33E-D2E58C8D5D2E}");
inline constexpr com::IID IID_IPlayNote = com::MakeGuid("{266D1FEE-A701-11D6-B33E-D2E58C8D5D2E}");
inline constexpr const char* kPlayNoteProgId = "Sonette.PlayNote";

inline constexpr com::DISPID DISPID_StartPlaynote = 2;
inline constexpr com::DISPID DISPID_EndPlayNote = 3;

// Dual: callable directly or through IDispatch (one VT_I4 argument each).
// Both always answer S_OK: when the output cannot be opened the note goes
// nowhere and nothing is reported.
class IPlayNote : public com::IDispatch {
public:
    // note: a MIDI short-message fragment with the key 0..127 in its second
    // byte (key × 256, so middle C is 60 × 256); every other bit is ignored.
    // Opens the default output for the note and starts that key on channel 1
    // at velocity 127. A note still sounding from an earlier call is ended
    // first, and its output closed.
    virtual com::HRESULT StartPlaynote(std::int32_t note) = 0;
    // Stops the key in note's second byte, turns every note off and closes the
    // output. Does nothing when no note sounds.
    virtual com::HRESULT EndPlayNote(std::int32_t note) = 0;

protected:
    ~IPlayNote() = default;
};

} // namespace qv::sonette
