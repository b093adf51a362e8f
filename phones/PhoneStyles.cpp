/*
 * Holds one constant row per phone model, stored at the position given by its index field and with
 * command id kFirstPhoneCommand plus that index (Nokia, index 1, is 32856). Each row carries the
 * model's command-line name, menu and pop-up labels, sheet title, model line and legend, converter
 * and glyph flag. Lookups read the table by index, by name or in menu order. KeyPressesFor turns a
 * melody's notes into key presses through the row's converter without keeping them, while
 * StoreKeyPresses writes them into the melody and, for rows whose flag is set, empties its glyph
 * list. Each legend holds up to five lines, of which legendLines are used; the remaining entries
 * stay default.
 */
#include "phones/PhoneStyles.h"

#include "model/MfcMidiFile.h"
#include "phones/Converters.h"

namespace qv::phones {
namespace {

// Texts are the phones' own, blanks and spellings included ("Simens").
constexpr PhoneStyle kStyles[kPhoneStyleCount] = {
    {0, 32855, "ericsson", "", "Ericsson", "Ericsson", "Ericsson", "", 0,
     {{{" Example :", -155, 10},
       {"   1 = Press  [1] key  ", -95, 10},
       {"   1+ = hold [1] key a bit longer ", -95, 30},
       {"   ** = Press  [*] key  twice", -95, 50}}},
     4, convertEricsson, true},
    {1, 32856, "nokia", "", "Nokia", "Nokia", "Nokia", "", 0,
     {{{"Example :", -195, 10},
       {" 1 = Press [1],1+ = hold [1] a bit longer ", -138, 10},
       {"  8*2 = Press  [8] key 2 times", -138, 30},
       {"  *2  = Press  [*] key 2 times", -138, 50}}},
     4, convertNokia, true},
    {2, 32857, "motorola-l2000i", "Motorola", "V998,L2000i", "V998,L2000i", "Motorola", "L2000i", 265,
     {{{"Example :", -155, 10},
       {"  7*1 = Press [7] key one  times ", -95, 10},
       {"        > = Press  right  arrow", -95, 30}}},
     3, convertMotorolaL2000i, false},
    {3, 32858, "motorola-v8088", "Motorola", "V8088,P7689", "V8088,P7689", "Motorola", "V8088", 265,
     {{{"Example :", -175, 10},
       {"   1 = Press [1] key", -115, 10},
       {"   +(--)", -115, 30},
       {"    = Press  volume up(down) ", -85, 30},
       {"* Be sure to set the 1st note in mid octave", -145, 50}}},
     5, convertMotorolaV8088, true},
    {4, 32859, "sony", "", "Sony", "Sony", "Sony", "", 0,
     {{{" Example :", -175, 10},
       {"   1 = Press [1] key ", -115, 10},
       {"   *(2) =press * key 2 times  ", -115, 30},
       {"   J=Press Jog Dial key   ", -115, 50}}},
     4, convertSony, true},
    {5, 32860, "siemens-s35i", "Siemens", "S35i,Sl45", "S35i,Sl45", "Siemens", "S35i", 255,
     {{{" Example :", -175, 10}, {" -- ", -115, 10}, {"   = Press side down key ", -105, 10}}},
     3, convertSiemensS35i, true},
    {6, 32861, "siemens-c35i", "Siemens", "C35i", "C35i,M35i", "Siemens", "C35i", 255,
     {{{" Example :", -175, 10},
       {"   *3 = Press [*] key 3 times ", -115, 10},
       {"1>1/2 = hold  [1] key to ajust ", -115, 30},
       {"                tempo to 1/2   ", -115, 50}}},
     4, convertSiemensC35i, true},
    {7, 32862, "panasonic-gd92", "", "Panasonica Gd92,GD93", "Panasonica GD92,GD93", "Panasonica", "          GD92", 255,
     {{{"     Example :", -175, 10},
       {"       1(2) = Press [1] key two times ", -115, 10},
       {"        > = Press right arrow key ", -115, 30}}},
     3, convertPanasonicGD92, false},
    {8, 32863, "samsung-sgh2488", "Samsung", "SGH-2488", "SGH-2488", "Samsung", "    SGH-2488", 255,
     {{{"     Example :", -175, 10}, {"       1(2) = Press [1] key two times ", -115, 10}}},
     2, convertSamsungSGH2488, true},
    {9, 32864, "alcatel-t300", "Alcatel", "T300,311,511", "T300,311,511", "Alcatel", "T300", 225,
     {{{"      Example :", -175, 10},
       {"      1(2) = Press [1] key two times ", -115, 10},
       {"* Shortest note:1/8 ", -135, 30}}},
     3, convertAlcatelT300, true},
    {10, 32865, "siemens-s40", "Siemens", "S40", "S40", "Simens", "S40", 235,
     {{{"  Example :", -195, 10},
       {" --", -125, 10},
       {" = Press side down key ", -115, 10},
       {" (--)", -125, 40},
       {" = Press side down key a bit longer", -105, 40}}},
     5, convertSiemensS40, true},
    {11, 32866, "siemens-s45", "Siemens", "S45,ME45", "S45", "Simens", "S45", 235,
     {{{"  Example :", -195, 10},
       {" +(-) ", -125, 10},
       {"   = Press side up(down) key ", -115, 10},
       {" --", -125, 40},
       {" = Press  down arrow key ", -105, 40}}},
     5, convertSiemensS45, true},
    {12, 32867, "motorola-t189", "Motorola", "T189", "T189", "Motorola", "T189", 265,
     {{{"Example :", -165, 20}, {" + = Press [+]  key ", -108, 20}}},
     2, convertMotorolaT189, true},
    {13, 32868, "motorola-v66", "Motorola", "V66,60,120,P280/Ti280,270", "V66,60,120,P280/Ti280,270", "Motorola",
     "V66", 265,
     {{{" Example :", -155, 10},
       {"00 = Press  [0] key 2 times ", -95, 10},
       {"* Shortest note:1/8 ", -135, 30}}},
     3, convertMotorolaV66, true},
    {14, 32869, "motorola-t191", "Motorola", "T190,191", "T190,191", "Motorola", "T191", 265,
     {{{" Example :", -175, 10},
       {"1(7) = Press  [1] key 7 times ", -105, 10},
       {"--", -135, 30},
       {"= Press the middle menu button down", -115, 30},
       {"* Shortest note:1/16 ", -135, 50}}},
     5, convertMotorolaT191, true},
    {15, 32870, "alcatel-t501", "Alcatel", "T501,T700", "T501,T700", "Alcatel", "T501", 225,
     {{{"      Example :", -175, 10},
       {"      *(2) = Press [*] key two times ", -115, 10},
       {"      + = Press the [ok] button up ", -115, 30}}},
     3, convertAlcatelT501, true},
    {16, 32871, "sendo", "", "Sendo ", "Sendo", "Sendo", "", 0,
     {{{"      Example :", -175, 10}, {"      99 = Press [9] key two times ", -115, 10}}},
     2, convertSendo, true},
    {17, 32872, "samsung-n105", "Samsung", "N105/400,A200/288", "N105/400,A200/288", "Samsung", "    N105", 255,
     {{{"      Example :", -175, 10}, {"      *(2) = Press [*] key two times ", -115, 10}}},
     2, convertSamsungN105, true},
    {18, 32873, "samsung-a400", "Samsung", "A400/408,A300/308", "A400/408,A300/308", "Samsung", "    A400", 255,
     {{{"      Example :", -175, 10}, {"      >(2) = Press [>] key two times ", -115, 10}}},
     2, convertSamsungA400, true},
    {19, 32874, "motorola-v120t", "Motorola", "", "V121t", "Motorola", "    V120t", 255,
     {{{"      Example :", -175, 10}, {"      00 = Press [0] key two times ", -115, 10}}},
     2, convertMotorolaV120t, false},
};

// Lists each of the 20 indexes exactly once: Ericsson and Nokia first, then the Motorola rows 2,
// 3, 12, 13, 14, 19 together, Sony 4, the Siemens rows 5, 6, 10, 11, Panasonica 7, the Samsung
// rows 8, 17, 18, the Alcatel rows 9, 15 and Sendo 16, so rows sharing a maker sub-menu sit next
// to each other.
constexpr int kMenuOrder[kPhoneStyleCount] = {0, 1, 2, 3, 12, 13, 14, 19, 4, 5, 6, 10, 11, 7, 8, 17, 18, 9, 15, 16};

} // namespace

// Falls back to the Nokia row for any index outside 0..19, so -1 and 20 both give kStyles[1] and
// callers never receive a reference past the table.
const PhoneStyle& StyleFor(int phoneStyle) {
    return phoneStyle >= 0 && phoneStyle < kPhoneStyleCount ? kStyles[phoneStyle] : kStyles[kNokiaStyle];
}

std::span<const PhoneStyle> AllPhoneStyles() { return kStyles; }

// Compares the short name exactly and case-sensitively with each row's name; the names are
// distinct, so at most one row matches. Its index field equals its position, so the result can be
// passed straight to StyleFor.
std::optional<int> StyleNamed(std::string_view name) {
    for (const PhoneStyle& style : kStyles)
        if (style.name == name) return style.index;
    return std::nullopt;
}

std::span<const int> PhoneMenuOrder() { return kMenuOrder; }

// Recomputes the key presses on each call and stores nothing. A melody with no notes returns the
// key tokens it already holds, so stored key presses stay visible when there are no notes to
// convert from.
KeyPresses KeyPressesFor(const MfcMidiFile& melody) {
    if (melody.notes.IsEmpty()) return melody.keyTokens;
    return StyleFor(melody.phoneStyle).convert(melody);
}

// Does nothing when the melody has no notes, leaving its existing key tokens and glyphs untouched
// rather than replacing them with an empty conversion.
void StoreKeyPresses(MfcMidiFile& melody) {
    if (melody.notes.IsEmpty()) return;
    const PhoneStyle& style = StyleFor(melody.phoneStyle);
    melody.keyTokens = style.convert(melody);
    // Glyphs are removed only after the new key tokens are stored; the Motorola L2000i, Panasonica
    // GD92 and Motorola V120t rows have the flag off and keep them.
    if (style.clearsGlyphs) melody.glyphs.RemoveAll();
}

} // namespace qv::phones
