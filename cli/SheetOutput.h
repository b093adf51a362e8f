#pragma once
// The instruction sheet as PNG and PDF, drawn with Qt's painter on the
// offscreen platform, so no display is needed. Only a quavolo-cli built with
// the editor's Qt layers draws them; in other builds every function here
// throws Failure saying so. The rest of the tool knows nothing of Qt.
//
// Each function draws the key presses of the melody's phone style at the
// melody's view width, and only reads the melody.

#include <string>

namespace qv {
class MfcMidiFile;
}

namespace qv::cli {

// The sheet as the screen shows it: melody.viewWidth pixels wide, as high as
// the sheet drawn, on white paper. PNG bytes.
std::string SheetPng(const MfcMidiFile& melody);

// The same picture as a single PDF page of that size at 96 pixels an inch.
std::string SheetPdf(const MfcMidiFile& melody);

// The printed form: A4 pages, the sheet mapped from an 800 x 560 window onto
// each as on a printer, 51 rows a page, every page with its heading.
std::string PrintedSheetPdf(const MfcMidiFile& melody);

} // namespace qv::cli
