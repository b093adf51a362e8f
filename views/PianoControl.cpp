/*
 * Creates the piano control or works through whichever site is bound: own_ after Create, or a
 * container's after Attach. The property calls do nothing, or return false, while no site is
 * bound.
 */
#include "views/PianoControl.h"

namespace qv {

bool PianoControl::Create(const QString& name, const QRect& rect, QWidget* parent, int id, std::string* why) {
    if (!own_.Create(kClassId, parent, name, rect, id, {}, why)) return false;
    // Binding happens only after success, so a failed Create leaves site_ as it was.
    site_ = &own_;
    return true;
}

bool PianoControl::GetAddStyle() const {
    com::Variant value;
    if (!site_ || com::FAILED(site_->GetProperty(clavora::DISPID_AddStyle, value))) return false;
    bool add = false;
    return com::SUCCEEDED(com::ToBool(value, add)) && add;
}

void PianoControl::SetIsPlay(bool playing) {
    if (site_) site_->SetProperty(clavora::DISPID_IsPlay, com::Variant::Bool(playing));
}

} // namespace qv
