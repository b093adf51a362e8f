/*
 * Creation runs in three steps: create the object for its IDispatch, query it for IControlWindow,
 * and have that make the child widget. The members are set only after all three succeed, so a
 * failed Create leaves the site uncreated, and its property calls return E_UNEXPECTED.
 */
#include "views/ControlSite.h"

#include "platform/com/Creation.h"

namespace qv {

bool ControlSite::Create(const com::CLSID& clsid, QWidget* parent, const QString& name, const QRect& rect, int id,
                         std::span<const com::ControlProperty> properties, std::string* why) {
    // A second Create on a site already made succeeds at once and ignores the new arguments.
    if (IsCreated()) return true;
    const std::string cls = com::GuidText(clsid);
    std::string reason;
    com::ComPtr<com::IDispatch> dispatch;
    com::HRESULT hr = com::CreateInstance(clsid, nullptr, com::IID_IDispatch, dispatch.put(), &reason);
    if (com::FAILED(hr)) {
        // The class id is prefixed only when the reason does not already name it.
        if (why) *why = reason.find(cls) == std::string::npos ? "class " + cls + ": " + reason : reason;
        return false;
    }
    const std::string library = com::InprocServerPath(clsid);
    com::ComPtr<com::IControlWindow> control;
    hr = dispatch.As(com::IID_IControlWindow, control);
    if (com::FAILED(hr)) {
        if (why) *why = library + " (class " + cls + ") makes no control window: " + com::HResultText(hr);
        return false;
    }
    QWidget* window = nullptr;
    hr = control->CreateControlWindow(parent, name.toStdString(), rect.x(), rect.y(), rect.width(), rect.height(), id,
                                      properties, &window);
    if (com::FAILED(hr) || !window) {
        if (why) *why = library + " (class " + cls + ") could not make its window: " + com::HResultText(hr);
        return false;
    }
    dispatch_ = std::move(dispatch);
    // window_ is a QPointer, so IsCreated turns false once the widget is deleted.
    window_ = window;
    id_ = id;
    return true;
}

com::HRESULT ControlSite::GetProperty(com::DISPID id, com::Variant& value) const {
    if (!dispatch_) return com::E_UNEXPECTED;
    com::DispParams none;
    return dispatch_->Invoke(id, com::DISPATCH_PROPERTYGET, none, &value);
}

com::HRESULT ControlSite::SetProperty(com::DISPID id, const com::Variant& value) {
    if (!dispatch_) return com::E_UNEXPECTED;
    com::DispParams params{{value}};
    return dispatch_->Invoke(id, com::DISPATCH_PROPERTYPUT, params, nullptr);
}

} // namespace qv
