#pragma once
// The bookkeeping half of a device context, shared by the backends that draw
// without a real device underneath: the object table, the selected objects,
// colours, modes, the mapping and the SaveDC/RestoreDC stack. A subclass adds
// the drawing calls (FillRect, Draw3dRect, DrawFocusRect, LineTo, TextOut,
// GetDeviceCaps) and reads the current state through the accessors below.
//
// Object rules, as GDI's: handles start at 1 and are never reused; selecting
// 0, an unknown or a deleted handle fails (returns 0, changes nothing) and is
// noted in errors(). Deleting a selected object is allowed: it stops being
// live at once but stays in use until something else is selected.

#include "platform/gdi/DeviceContext.h"

#include <string>
#include <variant>
#include <vector>

namespace qv::gdi {

class StateDC : public DeviceContext {
public:
    // What SaveDC saves and RestoreDC brings back.
    struct State {
        ObjectHandle font = 0; // 0: the device's default font
        ObjectHandle pen = 0;  // 0: the default pen, solid black one pixel
        Color textColor = kBlack;
        Color bkColor = kWhite;
        BkMode bkMode = BkMode::Opaque;
        MapMode mapMode = MapMode::Text;
        int windowExtX = 1;
        int windowExtY = 1;
        int viewportExtX = 1;
        int viewportExtY = 1;
        Point position; // the current position of MoveTo/LineTo
        friend bool operator==(const State&, const State&) = default;
    };

    int SaveDC() override;
    bool RestoreDC(int level) override;

    ObjectHandle CreateFont(const LogFont& font) override;
    ObjectHandle CreatePen(const Pen& pen) override;
    ObjectHandle SelectObject(ObjectHandle object) override;
    bool DeleteObject(ObjectHandle object) override;

    Color SetTextColor(Color color) override;
    Color SetBkColor(Color color) override;
    BkMode SetBkMode(BkMode mode) override;

    Point MoveTo(int x, int y) override;

    // Extents only take effect in MapMode::Anisotropic (they are ignored in
    // MapMode::Text, and a zero extent is refused); SetMapMode(Text) resets
    // them to 1.
    MapMode SetMapMode(MapMode mode) override;
    void SetWindowExt(int width, int height) override;
    void SetViewportExt(int width, int height) override;

    // Created and not yet deleted, in creation order.
    std::vector<ObjectHandle> liveObjects() const;
    // Misuse noticed so far, one message each, e.g. "SelectObject: handle 3 was deleted".
    const std::vector<std::string>& errors() const { return errors_; }

    const State& state() const { return state_; }
    // The number of states SaveDC has pushed and RestoreDC not yet popped.
    int saveLevel() const { return int(saved_.size()); }
    // nullptr when the device's default font is selected.
    const LogFont* selectedFont() const;
    // A device without font metrics of its own estimates a text's width from
    // the selected font's size: 0.6 em a character (0.65 em bold), a close
    // fit for the sheet's sans-serif faces.
    int GetTextExtent(std::string_view text) const override;
    const Pen& selectedPen() const;
    bool isDeleted(ObjectHandle object) const;

    // Logical to device units under the current mapping.
    double scaleX() const;
    double scaleY() const;
    double toDeviceX(double x) const { return x * scaleX(); }
    double toDeviceY(double y) const { return y * scaleY(); }

protected:
    void setPosition(Point position) { state_.position = position; }
    void addError(std::string message);

private:
    struct Object {
        std::variant<LogFont, Pen> value;
        bool deleted = false;
    };
    const Object* find(ObjectHandle object) const;

    State state_;
    std::vector<State> saved_;
    std::vector<Object> objects_; // handle h is objects_[h - 1]
    std::vector<std::string> errors_;
};

} // namespace qv::gdi
