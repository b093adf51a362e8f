#pragma once
// The program's handle on the piano-keyboard control (libclavora.so): its add
// mode is read and its playing flag set through the control's automation
// members. The control is made here (Create) or by a dialog bar from its
// template and bound by data exchange (Attach). User-interface thread only.

#include "clavora/ClavoraIds.h"
#include "views/ControlSite.h"

namespace qv {

class PianoControl {
public:
    static constexpr com::CLSID kClassId = clavora::CLSID_Clavora;

    // Creates the control with kClassId as a child window of parent; false,
    // with the reason in *why, when it cannot be made.
    bool Create(const QString& name, const QRect& rect, QWidget* parent, int id, std::string* why = nullptr);
    // Binds the wrapper to a control a container made; null unbinds.
    void Attach(ControlSite* site) { site_ = site; }
    bool IsBound() const { return site_ != nullptr; }
    QWidget* Window() const { return site_ ? site_->Window() : nullptr; }

    // The control's "Add" option; false while unbound or when the control
    // cannot answer.
    bool GetAddStyle() const;
    // Tells the control whether the melody plays (its keys are ignored then).
    void SetIsPlay(bool playing);

private:
    ControlSite own_;               // the control Create made
    ControlSite* site_ = nullptr;   // the bound control: own_ or a container's
};

} // namespace qv
