// The main window's print commands: printing the sheet from either view to a
// PDF file, the preview's pages, the notes-too-few rule and a printer that
// cannot print.

#include "app/AppTestSupport.h"

#include "app/CMainFrame.h"
#include "views/CommandIds.h"
#include "app/Commands.h"
#include "app/Printing.h"
#include "views/SheetView.h"
#include "views/RollView.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

using namespace qv;
using test::MakeMelody;
using test::RecordingPresenter;

namespace {

// Counts page objects by scanning the raw PDF bytes for "/Type /Page" and skipping "/Type /Pages",
// the page-tree node. Returns -1 if the file cannot be opened or does not start with the PDF
// header.
int PdfPageCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = file.readAll();
    if (!pdf.startsWith("%PDF-")) return -1;
    int pages = 0;
    const QByteArray key = "/Type /Page";
    for (qsizetype at = pdf.indexOf(key); at >= 0; at = pdf.indexOf(key, at + 1))
        if (at + key.size() < pdf.size() && pdf[at + key.size()] != 's') ++pages;
    return pages;
}

// Runs work on the modal dialog of type Dialog once it is up.
template <typename Dialog>
void WhenDialogShows(std::function<void(Dialog*)> work) {
    // The timer is created before the command runs because each print command opens its dialog
    // with a blocking modal loop, so only a timer firing inside that loop can reach the dialog. It
    // has no parent and deletes itself with deleteLater once the dialog is found.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, work] {
        // qobject_cast yields null for any other modal widget, so polling goes on every 20 ms
        // until a Dialog is the active modal widget.
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            // The timer is stopped before work runs, so a later tick cannot run work a second
            // time.
            timer->stop();
            timer->deleteLater();
            work(dialog);
        }
    });
    timer->start();
}

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT
public:
    explicit PrintingTest(CSdiMultiApp& app) : app_(app) {}

private slots:
    // This runs before each test. A fresh presenter records message boxes, the melody starts
    // empty, and the PDF is removed so page counts and existence checks see only this test's
    // output.
    void init() {
        presenter_ = std::make_unique<RecordingPresenter>();
        MakeMelody(melody(), 0);
        melody().fromDocument = 0;
        QVERIFY(test::ShowMainFrame(app_));
        QVERIFY(dir_.isValid());
        pdf_ = dir_.filePath(QStringLiteral("sheet.pdf"));
        QFile::remove(pdf_);
    }

    void cleanup() {
        app_.destroyMainFrame();
        presenter_.reset();
    }

    // The four print commands must be enabled in the note editor and again after kExportKeyPresses
    // switches to the sheet.
    void commandsAreEnabledInBothViews() {
        MakeMelody(melody(), 8);
        const int ids[] = {cmd::kPrint, cmd::kPrintDirect, cmd::kPrintPreview, cmd::kPrintSetup};
        for (const int id : ids) QVERIFY(frame().isCommandEnabled(id));
        frame().onCommand(cmd::kExportKeyPresses);
        QVERIFY(frame().sheetMode());
        for (const int id : ids) QVERIFY(frame().isCommandEnabled(id));
    }

    // With 20 records the sheet fits one page and with 300 it spills over. The last row prints 300
    // records from the note editor.
    void printsEveryPageFromEitherView_data() {
        QTest::addColumn<bool>("fromSheet");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("paged");
        QTest::newRow("sheet, one page") << true << 20 << false;
        QTest::newRow("sheet, rows past the first page") << true << 300 << true;
        QTest::newRow("note editor") << false << 300 << true;
    }

    void printsEveryPageFromEitherView() {
        QFETCH(bool, fromSheet);
        QFETCH(int, records);
        QFETCH(bool, paged);
        MakeMelody(melody(), records);
        if (fromSheet) frame().onCommand(cmd::kExportKeyPresses);
        QCOMPARE(frame().sheetMode(), fromSheet);
        // Sending the frame's printer to a PDF file lets the test count the pages printed.
        QPrinter& printer = frame().printing().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf_);

        // kPrintDirect prints without a dialog.
        frame().onCommand(cmd::kPrintDirect);

        // An empty presenter means no error and no too-few-notes message was shown.
        QVERIFY(presenter_->shown.empty());
        const int pages = frame().printing().pageCount();
        QCOMPARE(pages > 1, paged);
        QCOMPARE(PdfPageCount(pdf_), pages);
        QCOMPARE(frame().sheetMode(), fromSheet);
        if (!fromSheet) {
            // The editor's notation is laid out again after the conversion.
            QCOMPARE(frame().activeView(), frame().editorView());
            QCOMPARE(int(melody().positions.size()), records);
            QVERIFY(melody().positions.front().x > 0);
        }
    }

    void printDialogOffersEveryPage() {
        MakeMelody(melody(), 300);
        QPrinter& printer = frame().printing().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf_);
        const int pages = frame().printing().pageCount();
        QVERIFY(pages > 1);
        int maxPage = -1;
        // maxPage is captured by reference, and the lambda runs while onCommand below is still
        // inside the dialog's loop.
        WhenDialogShows<QPrintDialog>([&maxPage](QPrintDialog* dialog) {
            maxPage = dialog->maxPage();
            dialog->accept();
        });
        frame().onCommand(cmd::kPrint);
        // The dialog's page range must reach the last page, and accepting it prints every page.
        QCOMPARE(maxPage, pages);
        QCOMPARE(PdfPageCount(pdf_), pages);
    }

    void previewShowsEveryPage() {
        MakeMelody(melody(), 300);
        frame().onCommand(cmd::kExportKeyPresses);
        const int pages = frame().printing().pageCount();
        QVERIFY(pages > 1);
        int shownPages = -1;
        WhenDialogShows<QPrintPreviewDialog>([&shownPages](QPrintPreviewDialog* dialog) {
            // If no preview widget is found, shownPages stays -1 and the comparison fails.
            if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) shownPages = preview->pageCount();
            // Rejecting closes the preview without printing.
            dialog->reject();
        });
        frame().onCommand(cmd::kPrintPreview);
        QCOMPARE(shownPages, pages);
        QVERIFY(presenter_->shown.empty());
    }

    void tooFewNotesFromTheEditor() {
        MakeMelody(melody(), 3);
        QPrinter& printer = frame().printing().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf_);
        frame().onCommand(cmd::kPrintDirect);
        // Three records are too few to print, so exactly one message is shown.
        QCOMPARE(presenter_->shown.size(), std::size_t(1));
        QCOMPARE(presenter_->shown[0].text, std::string(cmd::kTooFewNotesText));
        // Because init removed the file, its absence shows nothing was written.
        QVERIFY(!QFile::exists(pdf_));
    }

    void printerThatCannotPrintIsReported() {
        MakeMelody(melody(), 20);
        QPrinter& printer = frame().printing().printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The subdirectory "missing" is never created, so the PDF cannot be opened, and the error
        // message must name this path.
        const QString missing = dir_.filePath(QStringLiteral("missing/sheet.pdf"));
        printer.setOutputFileName(missing);
        frame().onCommand(cmd::kPrintDirect);
        QCOMPARE(presenter_->shown.size(), std::size_t(1));
        QCOMPARE(presenter_->shown[0].icon, MessageIcon::Error);
        QVERIFY(QString::fromStdString(presenter_->shown[0].text).contains(missing));
    }

private:
    // The frame is valid only between init and cleanup, which destroys it.
    CMainFrame& frame() { return *app_.mainFrame(); }
    MfcMidiFile& melody() { return app_.melody(); }

    CSdiMultiApp& app_;
    std::unique_ptr<RecordingPresenter> presenter_;
    // The directory lives as long as the test object, so every test writes to the same pdf_ path.
    QTemporaryDir dir_;
    QString pdf_;
};

QUAVOLO_APP_TEST_MAIN(PrintingTest)
#include "PrintingTest.moc"
