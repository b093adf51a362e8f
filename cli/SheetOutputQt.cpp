// The sheet pictures drawn with Qt's painter, offscreen.

#include "cli/CliArgs.h"
#include "cli/SheetOutput.h"

#include "model/MfcMidiFile.h"
#include "phones/InstructionSheet.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/qt/QtDeviceContext.h"
#include "views/SheetRendering.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <memory>

namespace qv::cli {
namespace {

// The screen the sheet is drawn for: 96 pixels an inch.
constexpr double kScreenDpi = 96.0;

// Only Qt's own warnings and errors worth a user's eye reach standard error
// (not, for example, notes about the runtime directory of an offscreen run).
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) fprintf(stderr, "quavolo-cli: %s\n", qPrintable(message));
}

// A QGuiApplication for the length of one drawing, made only when there is
// none. Its platform is "offscreen" unless the caller chose one with
// QT_QPA_PLATFORM.
class GuiSession {
public:
    GuiSession() {
        if (QCoreApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        previousHandler_ = qInstallMessageHandler(QuietMessages);
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    ~GuiSession() {
        if (!app_) return;
        app_.reset();
        qInstallMessageHandler(previousHandler_);
    }
    GuiSession(const GuiSession&) = delete;
    GuiSession& operator=(const GuiSession&) = delete;

private:
    int argc_ = 1;
    char name_[12] = "quavolo-cli";
    char* argv_[2] = {name_, nullptr};
    QtMessageHandler previousHandler_ = nullptr;
    std::unique_ptr<QGuiApplication> app_;
};

std::string Bytes(const QBuffer& buffer) { return std::string(buffer.data().constData(), std::size_t(buffer.data().size())); }

} // namespace

std::string SheetPng(const MfcMidiFile& melody) {
    const GuiSession session;
    const QImage image = RenderSheetImage(melody, true);
    if (image.isNull()) throw Failure("the sheet is too large to draw as a picture");
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    if (!image.save(&png, "PNG")) throw Failure("the sheet could not be written as PNG");
    return Bytes(png);
}

std::string SheetPdf(const MfcMidiFile& melody) {
    const GuiSession session;
    gdi::RecordingDC measure;
    const int width = std::max(1, int(melody.viewWidth));
    const int height = std::max(1, phones::drawInstructionSheet(melody, measure));

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setCreator(QStringLiteral("Quavolo"));
        writer.setTitle(QStringLiteral("Instruction sheet"));
        writer.setResolution(int(kScreenDpi));
        const QPageSize size(QSizeF(width / kScreenDpi, height / kScreenDpi), QPageSize::Inch, QString(),
                             QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer)) throw Failure("the sheet could not be drawn as PDF");
        painter.fillRect(QRect(0, 0, width, height), Qt::white);
        qt::QtDeviceContext dc(painter);
        phones::drawInstructionSheet(melody, dc);
        if (!painter.end()) throw Failure("the sheet could not be drawn as PDF");
    }
    return Bytes(pdf);
}

std::string PrintedSheetPdf(const MfcMidiFile& melody) {
    const GuiSession session;
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // A4, as a printer's default page, with the printer's usual 10 pt margins.
        QPdfWriter writer(&pdf);
        writer.setCreator(QStringLiteral("Quavolo"));
        writer.setTitle(QStringLiteral("Instruction sheet"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10)));
        if (PrintInstructionSheet(melody, writer, true) == 0) throw Failure("the sheet could not be printed as PDF");
    }
    return Bytes(pdf);
}

} // namespace qv::cli
