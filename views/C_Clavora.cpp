/*
 * Wraps one component control: Create builds it by kClassId into own_ and points site_ at it only
 * on success, and the accessors do nothing while site_ is null.
 */
#include "views/C_Clavora.h"

namespace qv {

bool C_Clavora::Create(const QString& name, const QRect& rect, QWidget* parent, int id, std::string* why) {
    if (!own_.Create(kClassId, parent, name, rect, id, {}, why)) return false;
    site_ = &own_;
    return true;
}

bool C_Clavora::GetAddStyle() const {
    com::Variant value;
    if (!site_ || com::FAILED(site_->GetProperty(clavora::DISPID_AddStyle, value))) return false;
    bool add = false;
    return com::SUCCEEDED(com::ToBool(value, add)) && add;
}

void C_Clavora::SetIsPlay(bool playing) {
    if (site_) site_->SetProperty(clavora::DISPID_IsPlay, com::Variant::Bool(playing));
}

} // namespace qv
