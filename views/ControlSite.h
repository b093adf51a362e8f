#pragma once
// The container's side of one component control in a window: the control
// object, made from its class id, and the window it made in its parent. Its
// properties are read and written through the control's IDispatch.
// User-interface thread only.

#include "platform/com/ControlWindow.h"
#include "platform/com/Dispatch.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <span>
#include <string>

namespace qv {

class ControlSite {
public:
    ControlSite() = default;
    ControlSite(const ControlSite&) = delete;
    ControlSite& operator=(const ControlSite&) = delete;

    // Creates the control and its window (child of parent, at rect in pixels,
    // with the host's id and name, loaded with the stored properties). False,
    // with the reason in *why naming the class id and its library, when the
    // control cannot be made.
    bool Create(const com::CLSID& clsid, QWidget* parent, const QString& name, const QRect& rect, int id,
                std::span<const com::ControlProperty> properties, std::string* why);

    bool IsCreated() const { return dispatch_ && window_; }
    QWidget* Window() const { return window_; }
    int Id() const { return id_; }

    com::HRESULT GetProperty(com::DISPID id, com::Variant& value) const;
    com::HRESULT SetProperty(com::DISPID id, const com::Variant& value);

private:
    com::ComPtr<com::IDispatch> dispatch_;
    QPointer<QWidget> window_;
    int id_ = 0;
};

} // namespace qv
