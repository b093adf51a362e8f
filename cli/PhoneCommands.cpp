// Subcommands for the phones: the model table, key presses and the sheet.

#include "cli/Commands.h"
#include "cli/Json.h"
#include "cli/MelodyInput.h"
#include "model/MfcMidiFile.h"
#include "phones/Converters.h"
#include "phones/InstructionSheet.h"
#include "phones/PhoneStyles.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/gdi/SvgDC.h"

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
    if (error == std::errc() && end == text->data() + text->size()) return index;
    if (const auto named = phones::StyleNamed(*text)) return *named;
    std::string names;
    for (const phones::PhoneStyle& style : phones::AllPhoneStyles()) names += "\n  " + std::string(style.name);
    throw UsageError("unknown phone '" + *text + "'; the phones are:" + names);
}

// Loads INPUT for the chosen phone and converts it.
MfcMidiFile& ConvertedMelody(const MelodyInput& input, int phone, int width) {
    MfcMidiFile& m = LoadTheMelody(input, width);
    m.phoneStyle = phone;
    return m;
}

} // namespace

int RunPhones(Args& args) {
    args.Finish();
    for (const phones::PhoneStyle& style : phones::AllPhoneStyles()) {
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
    MfcMidiFile& m = ConvertedMelody(input, phone, width);
    phones::convertForStyle(m);
    WriteJsonArray(std::cout, m.keyTokens, [](std::ostream& o, const std::string& s) { WriteJsonString(o, s); });
    std::cout << '\n';
    return kExitOk;
}

int RunKeys(Args& args) {
    const int phone = TakePhone(args);
    const auto output = args.TakeValue("-o", "--output");
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    MfcMidiFile& m = ConvertedMelody(input, phone, kDefaultViewWidth);
    if (output) {
        if (std::string problem = phones::exportKeyPressText(m, *output); !problem.empty()) throw Failure(problem);
    } else {
        std::cout << phones::KeyPressText(m);
    }
    return kExitOk;
}

int RunSheet(Args& args) {
    const int phone = TakePhone(args);
    const int width = args.TakeInt("--width", kDefaultViewWidth, 1, kMaxViewWidth);
    const std::string output = args.TakeRequiredOutput("sheet", "FILE.svg");
    const MelodyInput input = TakeMelodyInput(args);
    args.Finish();
    MfcMidiFile& m = ConvertedMelody(input, phone, width);

    // The sheet's height is known once it is drawn: measure, then draw for real
    // on white paper, as the sheet view does.
    gdi::RecordingDC measure;
    const int height = phones::drawInstructionSheet(m, measure);
    gdi::SvgDC dc(width, height);
    dc.FillRect({0, 0, width, height}, gdi::kWhite);
    phones::drawInstructionSheet(m, dc);
    WriteOutputFile(output, dc.svg());
    return kExitOk;
}

} // namespace qv::cli
