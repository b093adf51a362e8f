#pragma once
// What a visual control gives its host besides automation: its window, made as
// a child of the host's widget. This is the one interface that passes Qt types
// (the host and the control share the one Qt of the process).

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

#include <span>
#include <string>

class QWidget;

namespace qv::com {

inline constexpr IID IID_IControlWindow = MakeGuid("{5B0E1F7A-2C43-4D8E-9A61-7F3C2B9D0E14}");

// One stored property loaded into a control as it is created, such as its
// extents "_extentx" and "_extenty" in HIMETRIC units (hundredths of a millimetre).
struct ControlProperty {
    std::string name;
    Variant value;
};

class IControlWindow : public IUnknown {
public:
    // Creates the control's window once: a child of parent at (x, y), width ×
    // height pixels, with the host's control id and name, after loading the
    // stored properties. *window stays owned by its parent (Qt's ownership);
    // the object lives at least as long as the window. E_UNEXPECTED when the
    // window exists already.
    virtual HRESULT CreateControlWindow(QWidget* parent, const std::string& name, int x, int y, int width,
                                        int height, int id, std::span<const ControlProperty> properties,
                                        QWidget** window) = 0;

protected:
    ~IControlWindow() = default;
};

} // namespace qv::com
