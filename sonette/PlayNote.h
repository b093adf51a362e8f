#pragma once
// The PlayNote class: IPlayNote on the default MIDI output, with IDispatch
// answered from the library's type information. Internal to libsonette.so.

#include "platform/com/DispatchObject.h"
#include "platform/midi/MidiOut.h"
#include "sonette/IPlayNote.h"

#include <cstdint>
#include <memory>

namespace qv::sonette {

// SONETTELib 1.0: the class PlayNote and its interface IPlayNote.
const com::TypeLibraryInfo& SonetteTypeLibrary();

// Idle (no output) until StartPlaynote opens the output; sounding until
// EndPlayNote, the next StartPlaynote or the object's end closes it again.
// Apartment threaded, like every object of the library (the reference count is
// not atomic).
class PlayNote final : public com::DispatchObject<IPlayNote> {
public:
    static constexpr bool kAggregatable = true;

    PlayNote(com::Module& module, com::IUnknown* outer);

    com::HRESULT Invoke(com::DISPID id, std::uint16_t flags, com::DispParams& params, com::Variant* result) override;

    com::HRESULT StartPlaynote(std::int32_t note) override;
    com::HRESULT EndPlayNote(std::int32_t note) override;

private:
    ~PlayNote() override;

    void* FindInterface(const com::IID& iid) override;
    // Sends the note-off of key (the key byte in place, key × 256), turns every
    // note off and closes the output. Nothing when no output is open.
    void Silence(std::uint32_t key);

    std::unique_ptr<midi::MidiOut> out_; // open only while a note sounds
    std::uint32_t soundingKey_ = 0;      // key × 256 of that note
};

} // namespace qv::sonette
