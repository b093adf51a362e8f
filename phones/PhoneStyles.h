#pragma once
// The phone models Quavolo converts for: one table that the converters, the
// instruction sheet, the key-press text, the menus and quavolo-cli all read.
// A phone style is an index into it; any index outside 0..19 is Nokia.

#include "phones/Converters.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace qv::phones {

using Converter = KeyPresses (*)(const MfcMidiFile&);

// A legend line of the instruction sheet: text at (R + dx, y), where R is the
// sheet's right-hand reference (view width - 130).
struct LegendLine {
    std::string_view text;
    int dx = 0;
    int y = 0;
};

struct PhoneStyle {
    int index;
    int commandId;               // the menu command that selects it
    std::string_view name;       // short lower-case name for the command line
    std::string_view submenu;    // maker sub-menu of the phone menus, or "" for a top-level entry
    std::string_view menuLabel;  // label in the main menu ("" when only the pop-up lists it)
    std::string_view popupLabel; // label in the phone-model pop-up menu
    std::string_view title;      // maker title of the sheet
    std::string_view modelLine;  // model line of the sheet, or "" for none
    int modelX;                  // x of the model line
    std::array<LegendLine, 5> legend;
    int legendLines;
    Converter convert;
    // Whether storing this phone's key presses empties the melody's glyph list.
    bool clearsGlyphs;

    std::span<const LegendLine> Legend() const { return {legend.data(), std::size_t(legendLines)}; }
};

constexpr int kPhoneStyleCount = 20;
constexpr int kNokiaStyle = 1;
constexpr int kFirstPhoneCommand = 32855;

// The style with this index; anything outside 0..19 gives Nokia.
const PhoneStyle& StyleFor(int phoneStyle);
std::span<const PhoneStyle> AllPhoneStyles();
// The style with this short name, if any.
std::optional<int> StyleNamed(std::string_view name);
// Style indexes in the order the phone menus list them (sub-menus grouped).
std::span<const int> PhoneMenuOrder();

} // namespace qv::phones
