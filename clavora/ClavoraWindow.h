#pragma once
// The piano control's window, which its host places in the editor's bottom
// bar: the "Add" / "Modify" option buttons on the left and the three-octave
// keyboard filling the rest, at any size the host gives it (about 620 × 70
// pixels in the editor).
//
// Children, by objectName, for hosts and tests to find:
//   "KeyButton0".."KeyButton20"    white keys, left to right (PianoKey)
//   "BlackButton0".."BlackButton14" black keys, left to right (PianoKey)
//   "Option1", "Option2"           the "Add" and "Modify" option buttons (QRadioButton)
//   "Timer1"                       the 500 ms hold timer, stopped at start (QTimer)
//   "Shape1", "Shape2"             the panel behind the options, the keyboard's case
//
// The window keeps one reference on its control object while it exists, so the
// object outlives it. User-interface thread only.

#include "clavora/PianoKeys.h"
#include "platform/com/Unknown.h"

#include <QWidget>

class QRadioButton;
class QTimer;

namespace qv::clavora {

class PianoKeyboard;

// What the window tells its control object, on the user-interface thread.
class KeyHandler {
public:
    virtual void KeyDown(KeyKind kind, int index) = 0;
    virtual void KeyUp(KeyKind kind, int index) = 0;
    // Every 500 ms while the hold timer runs.
    virtual void HoldTick() = 0;
    // The user (or selectAdd) chose "Add" (true) or "Modify" (false).
    virtual void AddStyleChosen(bool add) = 0;
    // The window is being destroyed; none of its members may be used now.
    virtual void WindowClosing() = 0;

protected:
    ~KeyHandler() = default;
};

class ClavoraWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHoldIntervalMs = 500;

    // owner: the control object's reference, held until the window goes.
    // addSelected: which option button starts selected.
    ClavoraWindow(QWidget* parent, KeyHandler& handler, com::ComPtr<com::IUnknown> owner, bool addSelected);
    ~ClavoraWindow() override;

    bool addSelected() const;
    void selectAdd(bool add);

    void startHoldTimer();
    void stopHoldTimer();

    QSize sizeHint() const override;

private:
    com::ComPtr<com::IUnknown> owner_; // first member, so it is released last
    KeyHandler* handler_;
    QRadioButton* add_ = nullptr;
    QRadioButton* modify_ = nullptr;
    QTimer* holdTimer_ = nullptr;
    PianoKeyboard* keyboard_ = nullptr;
};

} // namespace qv::clavora
