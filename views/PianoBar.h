#pragma once
// The piano-keyboard bar at the bottom of the main window: template 303 with
// the piano control (id 1048), bound to its wrapper by data exchange.

#include "views/CDialogBarEx.h"
#include "views/PianoControl.h"

namespace qv {

class PianoBar : public CDialogBarEx {
    Q_OBJECT
public:
    using CDialogBarEx::CDialogBarEx;
    // Unbound until the bar has run its data exchange, shortly after Create.
    PianoControl& Clavora() { return m_clavora; }

protected:
    void DoDataExchange() override { m_clavora.Attach(Site(kPianoControlId)); }

private:
    PianoControl m_clavora;
};

} // namespace qv
