/*
 * Prints the instruction sheet through one printer that is made on first use and kept, so choices
 * from Print Setup or the print dialog carry over to later prints. Print opens the print dialog,
 * limited to the sheet's page count, before printing; Print Direct skips it; Preview draws each
 * page on request. All three end in printPages, which prints the chosen range and reports when
 * nothing was printed.
 */
#include "app/Printing.h"

#include "model/MfcMidiFile.h"
#include "platform/messages/MessageBox.h"
#include "views/SheetRendering.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace qv {

SheetPrinting::SheetPrinting(MfcMidiFile& melody, QObject* parent) : QObject(parent), melody_(melody) {}

SheetPrinting::~SheetPrinting() = default;

// Made on the first call only, so every later call gets the same printer and its settings.
QPrinter& SheetPrinting::printer() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setDocName(QStringLiteral("Quavolo instruction sheet"));
        printer_->setCreator(QStringLiteral("Quavolo"));
    }
    return *printer_;
}

// The layout comes from the melody's view width and the printer's page size and resolution; its
// view width then sets the page count.
int SheetPrinting::pageCount() {
    QPrinter& p = printer();
    const PrintLayout layout =
        LayoutPrintedSheet(melody_.viewWidth, p.width(), p.height(), p.logicalDpiX(), p.logicalDpiY());
    return PrintedPageCount(melody_, layout.viewWidth);
}

bool SheetPrinting::setup(QWidget* parent) {
    QPageSetupDialog dialog(&printer(), parent);
    dialog.setWindowTitle(QStringLiteral("Print Setup"));
    return dialog.exec() == QDialog::Accepted;
}

int SheetPrinting::print(QWidget* parent) {
    QPrinter& p = printer();
    // The dialog opens on all pages, whatever range an earlier print chose.
    p.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&p, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted) return 0;
    return printPages(p);
}

int SheetPrinting::printDirect(QWidget* parent) {
    QPrinter& p = printer();
    // PDF output with no file name has nowhere to write, so the dialog is shown to ask for one.
    if (p.outputFormat() == QPrinter::PdfFormat && p.outputFileName().isEmpty()) return print(parent);
    p.setPrintRange(QPrinter::AllPages);
    return printPages(p);
}

void SheetPrinting::preview(QWidget* parent) {
    QPrintPreviewDialog dialog(&printer(), parent);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter* p) { printPages(*p); });
    dialog.exec();
}

int SheetPrinting::printPages(QPrinter& p) {
    // The printer's from and to pages are passed only for a page range; otherwise both are 0.
    const bool range = p.printRange() == QPrinter::PageRange;
    const int printed =
        PrintInstructionSheet(melody_, p, IsTallScreen(), range ? p.fromPage() : 0, range ? p.toPage() : 0);
    if (printed == 0) {
        // The message says "to" and the file name for file output, and "on" and the printer name
        // otherwise.
        const bool toFile = !p.outputFileName().isEmpty();
        const QString where = toFile ? p.outputFileName() : p.printerName();
        ShowMessage(QStringLiteral("The instruction sheet could not be printed %1 \"%2\".")
                        .arg(toFile ? QStringLiteral("to") : QStringLiteral("on"), where)
                        .toStdString(),
                    MessageIcon::Error);
    }
    return printed;
}

} // namespace qv
