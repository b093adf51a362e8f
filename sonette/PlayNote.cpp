#include "sonette/PlayNote.h"

#include "platform/midi/MidiDevices.h"
#include "platform/midi/MidiErrors.h"

namespace qv::sonette {
namespace {

constexpr com::MemberInfo kPlayNoteMembers[] = {
    {"StartPlaynote", DISPID_StartPlaynote, com::DISPATCH_METHOD, 1, 0},
    {"EndPlayNote", DISPID_EndPlayNote, com::DISPATCH_METHOD, 1, 0},
};

constexpr com::InterfaceInfo kInterfaces[] = {
    {"IPlayNote", IID_IPlayNote, "IPlayNote Interface", kPlayNoteMembers},
};

constexpr com::ClassInfo kClasses[] = {
    {"PlayNote", CLSID_PlayNote, "PlayNote Class", IID_IPlayNote},
};

constexpr com::TypeLibraryInfo kTypeLibrary{
    "SONETTELib", LIBID_SONETTELib, 1, 0, "Sonette 1.0 Type Library", kInterfaces, kClasses,
};

// Short messages: status in bits 0..7, first data byte in bits 8..15, second
// in bits 16..23. Everything plays on channel 1.
constexpr std::uint32_t kNoteOn = 0x90;
constexpr std::uint32_t kNoteOff = 0x80;
constexpr std::uint32_t kFullVelocity = 127u << 16;
// Program change to program 0, the synthesiser's default piano.
constexpr std::uint32_t kSelectPiano = 0x00C0;
// The key byte of a note fragment: bits 8..14.
constexpr std::uint32_t kKeyBits = 0x7F00;

// A note fragment is OR-ed into the status word, so any bit outside its key
// byte would change the status byte (kind of message, channel) or give the
// note-off a velocity: only the key's 7 bits are kept.
std::uint32_t KeyOf(std::int32_t note) { return std::uint32_t(note) & kKeyBits; }

// Automation's coercion of an Int argument: a 32-bit integer and nothing else.
com::HRESULT ToInt(const com::Variant& v, std::int32_t& out) {
    if (v.vt != com::VT_I4) return com::DISP_E_TYPEMISMATCH;
    out = v.intVal;
    return com::S_OK;
}

} // namespace

const com::TypeLibraryInfo& SonetteTypeLibrary() { return kTypeLibrary; }

PlayNote::PlayNote(com::Module& module, com::IUnknown* outer) : DispatchObject(module, outer, kInterfaces[0]) {}

PlayNote::~PlayNote() { Silence(soundingKey_); }

void* PlayNote::FindInterface(const com::IID& iid) {
    if (iid == IID_IPlayNote || iid == com::IID_IDispatch) return static_cast<IPlayNote*>(this);
    return nullptr;
}

com::HRESULT PlayNote::Invoke(com::DISPID id, std::uint16_t flags, com::DispParams& params, com::Variant* result) {
    com::HRESULT hr = com::S_OK;
    const com::MemberInfo* member = com::ResolveInvoke(Info(), id, flags, params, &hr);
    if (!member) return hr;
    std::int32_t note = 0;
    if (com::FAILED(hr = ToInt(params.args[0], note))) return hr;
    if (result) *result = com::Variant{};
    return member->id == DISPID_StartPlaynote ? StartPlaynote(note) : EndPlayNote(note);
}

com::HRESULT PlayNote::StartPlaynote(std::int32_t note) {
    Silence(soundingKey_);
    // When the output cannot be opened the note goes nowhere, unreported.
    std::unique_ptr<midi::MidiOut> out;
    if (midi::OpenMidiOut(midi::kMidiMapper, out) != midi::kMidiOk || !out) return com::S_OK;
    out_ = std::move(out);
    soundingKey_ = KeyOf(note);
    out_->ShortMessage(kSelectPiano);
    out_->ShortMessage(kNoteOn | soundingKey_ | kFullVelocity);
    return com::S_OK;
}

com::HRESULT PlayNote::EndPlayNote(std::int32_t note) {
    Silence(KeyOf(note));
    return com::S_OK;
}

void PlayNote::Silence(std::uint32_t key) {
    if (!out_) return;
    out_->ShortMessage(kNoteOff | key);
    out_->Reset();
    out_->Close();
    out_.reset();
    soundingKey_ = 0;
}

} // namespace qv::sonette
