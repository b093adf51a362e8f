// Subcommands for the phones: the model table, key presses and the sheet.

#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/MelodyInput.h"
#include "cli/SheetOutput.h"
#include "model/MfcMidiFile.h"
#include "phones/Converters.h"
#include "phones/InstructionSheet.h"
#include "phones/PhoneStyles.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/gdi/SvgDC.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iostream>

namespace qv::cli {
namespace {

// --phone P: an index (outside 0..19 means Nokia, as everywhere) or a short name.
int TakePhone(Args& args) {
    const auto text = args.TakeValue("--phone");
    if (!text) throw UsageError("needs --phone P (an index 0..19 or a name from 'quavolo-cli phones')");
    int index = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), index);
    // A full integer parse comes first, so '3' is index 3, while '3x' fails the full-length test
    // and is tried as a name. Negative numbers parse too and are returned as given.
    if (error == std::errc() && end == text->data() + text->size()) return index;
    if (const auto named = phones::StyleNamed(*text)) return *named;
    std::string names;
    // An unknown phone ends with a usage error listing every style's name, one per indented line.
    for (const phones::PhoneStyle& style : phones::AllPhoneStyles()) names += "\n  " + std::string(style.name);
    throw UsageError("unknown phone '" + *text + "'; the phones are:" + names);
}

// The output file's extension in lower case (".svg"), or "" for none.
std::string ExtensionOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash is part of a directory, so 'out.d/sheet' has no extension;
    // 'Sheet.SVG' gives '.svg'.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension;
}

enum class SheetFormat { kSvg, kPng, kPdf };

// The picture kind the sheet's output file names by its extension.
SheetFormat SheetFormatOf(const std::string& path) {
    const std::string extension = ExtensionOf(path);
    if (extension == ".svg") return SheetFormat::kSvg;
    if (extension == ".png") return SheetFormat::kPng;
    if (extension == ".pdf") return SheetFormat::kPdf;
    throw UsageError("cannot draw the sheet as '" + path + "': the file must end in .svg, .png or .pdf");
}

// Loads INPUT, laid out width pixels wide, with the chosen phone style.
const MfcMidiFile& MelodyForPhone(const MelodyInput& input, int phone, int width) {
    MfcMidiFile& m = LoadTheMelody(input, width);
    // The style is set on the shared melody after loading, so the returned reference already
    // carries it.
    m.phoneStyle = phone;
    return m;
}

} // namespace

int RunPhones(Args& args) {
    args.Finish();
    for (const phones::PhoneStyle& style : phones::AllPhoneStyles()) {
        // A style without a menu label shows its popup label instead, so each row keeps five
        // tab-separated columns.
        const std::string_view label = style.menuLabel.empty() ? style.popupLabel : style.menuLabel;
        std::cout << style.index << '\t' << style.name << '\t' << label << '\t' << style.title << '\t'
                  << style.modelLine << '\n';
    }
    return kExitOk;
}

int RunTokens(Args& args) {
    const int phone = TakePhone(args);
    const int width = args.TakeInt("--width", kDefaultViewWidth, 0, kMaxViewWidth);
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    const MfcMidiFile& m = MelodyForPhone(input, phone, width);
    // The output is one JSON array of strings on one line, with each key group escaped by
    // WriteJsonString.
    WriteJsonArray(std::cout, phones::KeyPressesFor(m),
                   [](std::ostream& o, const std::string& s) { WriteJsonString(o, s); });
    std::cout << '\n';
    return kExitOk;
}

int RunKeys(Args& args) {
    const int phone = TakePhone(args);
    const auto output = args.TakeValue("-o", "--output");
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    // The keys subcommand has no --width option, so the melody is laid out at the default width.
    const MfcMidiFile& m = MelodyForPhone(input, phone, kDefaultViewWidth);
    if (output) {
        // With -o the phone code writes the file and returns a problem string, empty on success;
        // without -o the key-press text goes to standard output unchanged.
        if (std::string problem = phones::exportKeyPressText(m, *output); !problem.empty()) throw Failure(problem);
    } else {
        std::cout << phones::KeyPressText(m);
    }
    return kExitOk;
}

int RunSheet(Args& args) {
    const int phone = TakePhone(args);
    const int width = args.TakeInt("--width", kDefaultViewWidth, 1, kMaxViewWidth);
    const std::string output = args.TakeRequiredOutput("sheet", "FILE.svg, FILE.png or FILE.pdf");
    // The format is settled from the extension before the melody is loaded, so a wrong file name
    // fails without reading INPUT.
    const SheetFormat format = SheetFormatOf(output);
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    const MfcMidiFile& m = MelodyForPhone(input, phone, width);

    switch (format) {
    case SheetFormat::kSvg: {
        // The sheet's height is known once it is drawn: measure, then draw for
        // real on white paper, as the sheet view does.
        phones::SheetOptions options;
        options.viewWidth = width;
        gdi::RecordingDC measure;
        // Both passes take the same options, so the height measured here fits what the SVG pass
        // draws.
        const int height = phones::drawInstructionSheet(m, measure, options);
        gdi::SvgDC dc(width, height);
        dc.FillRect({0, 0, width, height}, gdi::kWhite);
        phones::drawInstructionSheet(m, dc, options);
        WriteOutputFile(output, dc.svg());
        break;
    }
    case SheetFormat::kPng:
        // PNG and PDF take their width from the melody's viewWidth, which loading set from
        // --width.
        WriteOutputFile(output, SheetPng(m));
        break;
    case SheetFormat::kPdf:
        WriteOutputFile(output, SheetPdf(m));
        break;
    }
    return kExitOk;
}

int RunPrint(Args& args) {
    const int phone = TakePhone(args);
    const int width = args.TakeInt("--width", kDefaultViewWidth, 1, kMaxViewWidth);
    const std::string output = args.TakeRequiredOutput("print", "FILE.pdf");
    // This check runs before loading and ignores case, so 'OUT.PDF' passes; unlike sheet, PNG and
    // SVG names are refused.
    if (ExtensionOf(output) != ".pdf") throw UsageError("prints to PDF only: '" + output + "' must end in .pdf");
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    const MfcMidiFile& m = MelodyForPhone(input, phone, width);
    // The phone style and the width reach PrintedSheetPdf only through the melody.
    WriteOutputFile(output, PrintedSheetPdf(m));
    return kExitOk;
}

} // namespace qv::cli
