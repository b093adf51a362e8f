#pragma once
// Printing the instruction sheet from the editor: the printer chosen in Print
// Setup or the print dialog (kept while the main window lives), Print, Print
// without a dialog and Print Preview. Printers are reached through Qt's print
// support (CUPS), and any of them can print to a PDF file instead.
//
// The pages are laid out by views/SheetRendering.h: the sheet as drawn for a
// 96 dpi screen, mapped from 800 x 560 onto the page; 51 rows a page, further
// rows on further pages with their own heading. Every function only reads the
// melody, and reports a printer that cannot print in a message box.
// User-interface thread only.

#include <QObject>

#include <memory>

class QPrinter;
class QWidget;

namespace qv {

class MfcMidiFile;

class SheetPrinting : public QObject {
    Q_OBJECT
public:
    SheetPrinting(MfcMidiFile& melody, QObject* parent = nullptr);
    ~SheetPrinting() override;

    // The printer: the system's default one until Print Setup or the print
    // dialog chooses another; a PDF file (named in the print dialog) when the
    // system has no printer.
    QPrinter& printer();

    // Print Setup: the paper, its orientation and margins. True when accepted.
    bool setup(QWidget* parent);
    // Print: the print dialog (printer, pages, copies), then the pages.
    // Returns the pages printed: 0 when cancelled or when printing failed.
    int print(QWidget* parent);
    // Prints every page on the kept printer without asking; asks as print()
    // does when there is nothing to print on yet (no printer, no file).
    int printDirect(QWidget* parent);
    // Print Preview: the pages as they will be printed, in a window from which
    // they can be printed.
    void preview(QWidget* parent);

    // The pages the sheet takes on the printer's current page.
    int pageCount();

private:
    // Prints the pages the printer's range names; reports a failure.
    int printPages(QPrinter& printer);

    MfcMidiFile& melody_;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace qv
