// The main window's print commands. The instruction sheet is the printable
// thing: from the sheet it is printed as shown; from the note editor the
// melody is converted for the chosen phone and its sheet printed all the same.

#include "app/CMainFrame.h"
#include "views/CommandIds.h"
#include "app/Commands.h"
#include "app/Printing.h"
#include "model/MfcMidiFile.h"
#include "platform/messages/MessageBox.h"

namespace qv {
namespace {

// Fewer records than this make no sheet (as for switching to the sheet).
constexpr int kMinLastIndex = 3;

} // namespace

SheetPrinting& CMainFrame::printing() {
    if (!printing_) printing_ = new SheetPrinting(melody_, this);
    return *printing_;
}

void CMainFrame::onPrintCommand(int id) {
    if (id == cmd::kPrintSetup) {
        printing().setup(this);
        return;
    }
    if (!sheetMode_ && melody_.lastIndex < kMinLastIndex) {
        ShowMessage(cmd::kTooFewNotesText, MessageIcon::Information);
        return;
    }
    switch (id) {
    case cmd::kPrint:
        printing().print(this);
        break;
    case cmd::kPrintDirect:
        printing().printDirect(this);
        break;
    case cmd::kPrintPreview:
        printing().preview(this);
        break;
    default:
        return;
    }
}

} // namespace qv
