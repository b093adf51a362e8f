#pragma once
// The piano-keyboard control object (class Clavora, "Piano.Clavora"):
// automation through IDispatch as its interface _Clavora, and its window
// through IControlWindow. Apartment threaded: every call on the thread of the
// host's user interface.
//
// A key pressed on its window sounds through one Sonette.PlayNote object
// (made at the first press and kept) for as long as it is held, and is
// reported to every top-level window whose title contains "Quavolo" as
// msg::kPianoKey (wParam the key code, lParam the note value: 0 at once, then
// 1, and 2..6 and 1 again every 500 ms while held).

#include "clavora/ClavoraWindow.h"
#include "platform/com/ControlWindow.h"
#include "platform/com/DispatchObject.h"
#include "sonette/IPlayNote.h"

#include <QPointer>

#include <cstdint>
#include <string>

namespace qv::clavora {

class Clavora final : public com::DispatchObject<com::IDispatch>, public com::IControlWindow, private KeyHandler {
public:
    static constexpr bool kAggregatable = false;

    Clavora(com::Module& module, com::IUnknown* outer);

    // One IUnknown for both interfaces.
    com::HRESULT QueryInterface(const com::IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    // IDispatch, from the type library's _Clavora.
    com::HRESULT Invoke(com::DISPID id, std::uint16_t flags, com::DispParams& params, com::Variant* result) override;

    // The rectangle, when width and height are both positive, decides the
    // window's place and size; otherwise the size comes from the stored
    // extents "_extentx" and "_extenty" (HIMETRIC, converted at the parent's
    // dots per inch), else 622 × 71. Extents must be whole numbers 0..1000000
    // (E_INVALIDARG otherwise, and no window); other properties are ignored.
    // The window's objectName is name ("Clavora" when empty) and its property
    // "controlId" holds id. E_INVALIDARG for a null parent, E_UNEXPECTED while
    // a window exists or when called off the parent's thread.
    com::HRESULT CreateControlWindow(QWidget* parent, const std::string& name, int x, int y, int width, int height,
                                     int id, std::span<const com::ControlProperty> properties,
                                     QWidget** window) override;

private:
    ~Clavora() override;

    void* FindInterface(const com::IID& iid) override;

    void KeyDown(KeyKind kind, int index) override;
    void KeyUp(KeyKind kind, int index) override;
    void HoldTick() override;
    void AddStyleChosen(bool add) override;
    void WindowClosing() override;

    com::HRESULT Split(const com::DispParams& params, com::Variant* result) const;
    bool AddStyle() const;
    void SetAddStyle(bool add);
    // Makes the note player when there is none; false (said on standard
    // error, and the first time in the run in a message box) when it cannot
    // be made.
    bool EnsureNotePlayer();
    void TellSilenceOnce(const std::string& cause);
    // Stops the held key's note and the hold timer.
    void EndHeldKey();
    // Writes one line to standard error, unless it is the line written last.
    void Complain(const std::string& line);

    QPointer<ClavoraWindow> window_;
    com::ComPtr<sonette::IPlayNote> notePlayer_;
    std::int16_t holdStep_ = 0;    // note value last reported for the held key, 1..6
    std::int16_t keyCode_ = 0;     // code of the held key as reported
    std::int16_t soundingKey_ = 0; // MIDI key of the sounding note
    bool hostPlaying_ = false;     // IsPlay: while true, key presses are ignored
    bool addStyle_ = true;         // "Add" selected
    bool keyHeld_ = false;         // a key went down, sounded and is not up yet
    std::string lastComplaint_;
};

} // namespace qv::clavora
