#pragma once
// Dialog templates: the faces of the editor's dialog bars, in dialog units of
// their font (a quarter of the font's average character width across, an
// eighth of its height down), as data.

#include <span>
#include <string_view>

namespace qv {

// A stored property a control is created with.
struct InitialProperty {
    std::string_view name;
    int value;
};

struct DialogItem {
    int id;
    // A window class, or "{class id}" for a component control created by its
    // class id.
    std::string_view windowClass;
    int x, y, cx, cy;
    bool visible;
    bool tabStop;
    std::span<const InitialProperty> initialData;
};

struct DialogTemplate {
    int id;
    int cx, cy;
    std::string_view fontFace;
    int pointSize;
    std::span<const DialogItem> items;
};

// Template 303: the piano-keyboard bar at the bottom of the main window.
inline constexpr int kPianoBarTemplate = 303;
inline constexpr int kPianoControlId = 1048;
// The control's extents in HIMETRIC units (hundredths of a millimetre).
inline constexpr InitialProperty kPianoControlData[] = {{"_extentx", 21960}, {"_extenty", 2328}};
inline constexpr DialogItem kPianoBarItems[] = {
    {kPianoControlId, "{1EC30C2D-74C5-4888-BAAB-1EFA02988740}", 0, 2, 415, 44, true, true, kPianoControlData},
};
inline constexpr DialogTemplate kPianoBar{kPianoBarTemplate, 437, 49, "System", 10, kPianoBarItems};

} // namespace qv
