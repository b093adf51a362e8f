#include "views/C_Clavora.h"

namespace qv {

bool C_Clavora::Create(const QString& name, const QRect& rect, QWidget* parent, int id, std::string* why) {
    return own_.Create(kClassId, parent, name, rect, id, {}, why);
}

bool C_Clavora::GetAddStyle() const {
    ControlSite* s = site();
    com::Variant value;
    if (!s || com::FAILED(s->GetProperty(clavora::DISPID_AddStyle, value))) return false;
    bool add = false;
    return com::SUCCEEDED(com::ToBool(value, add)) && add;
}

void C_Clavora::SetIsPlay(bool playing) {
    if (ControlSite* s = site()) s->SetProperty(clavora::DISPID_IsPlay, com::Variant::Bool(playing));
}

} // namespace qv
