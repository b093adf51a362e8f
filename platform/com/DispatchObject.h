#pragma once
// An object whose IDispatch is described by one interface of its type
// library: the type-information half of IDispatch answered from that
// description, leaving Invoke to the object.

#include "platform/com/Dispatch.h"
#include "platform/com/Module.h"

namespace qv::com {

// Interface derives from IDispatch.
template <class Interface>
class DispatchObject : public Object<Interface> {
public:
    // info must outlive the object (a constant of the library).
    DispatchObject(Module& module, IUnknown* outer, const InterfaceInfo& info)
        : Object<Interface>(module, outer), info_(info) {}

    HRESULT GetTypeInfoCount(std::uint32_t* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT GetTypeInfo(std::uint32_t index, const InterfaceInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return TYPE_E_ELEMENTNOTFOUND;
        *info = &info_;
        return S_OK;
    }
    HRESULT GetIDsOfNames(std::span<const std::string> names, DISPID* ids) override {
        return IdsOfNames(info_, names, ids);
    }

protected:
    const InterfaceInfo& Info() const { return info_; }

private:
    const InterfaceInfo& info_;
};

} // namespace qv::com
