// The sheet pictures of a quavolo-cli built without Qt: they cannot be drawn.

#include "cli/CliArgs.h"
#include "cli/SheetOutput.h"

namespace qv::cli {
namespace {

[[noreturn]] void CannotDraw(const char* kind) {
    throw Failure(std::string("this quavolo-cli was built without Qt and cannot draw ") + kind +
                  "; draw the sheet as FILE.svg instead");
}

} // namespace

std::string SheetPng(const MfcMidiFile&) { CannotDraw("PNG"); }
std::string SheetPdf(const MfcMidiFile&) { CannotDraw("PDF"); }
std::string PrintedSheetPdf(const MfcMidiFile&) { CannotDraw("PDF"); }

} // namespace qv::cli
