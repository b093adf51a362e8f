/*
 * Runs start-up and the commands that belong to the application. initInstance first tries to hand
 * a --shell-open file to a running editor through shell::SendOpenRequest, and ends if that works.
 * Otherwise it installs the message presenter and settings store, names the settings profile,
 * registers the two templates and the installed components, listens for later shell-open requests,
 * and makes the document and main frame. The File menu, the recent-file list, the frame's
 * openRequested signal and the shell-open server all open files through openDocumentFile. The
 * document's fileUsed signal feeds the recent-file list.
 */
#include "app/CSdiMultiApp.h"

#include "app/Artwork.h"
#include "settings/Components.h"
#include "app/CAboutDlg.h"
#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "app/HelpWindow.h"
#include "app/SettingsTrouble.h"
#include "app/ShellOpen.h"
#include "model/MfcMidiFile.h"
#include "platform/qt/QtMessagePresenter.h"
#include "platform/registry/RegistryStore.h"
#include "views/SheetView.h"
#include "views/RollView.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>
#include <QTimer>

#include <iostream>

#ifndef QUAVOLO_VERSION
// Used as the application version when the build defines none.
#define QUAVOLO_VERSION "0"
#endif

namespace qv {
namespace {

const QString kShellOpenSwitch = QStringLiteral("--shell-open");

} // namespace

CSdiMultiApp::CSdiMultiApp(int& argc, char** argv, MfcMidiFile& melody) : CSDIWinApp(argc, argv), melody_(melody) {}

CSdiMultiApp::~CSdiMultiApp() {
    // Frame before document, because the frame was made with a reference to the document.
    frame_.reset();
    document_.reset();
}

QString CSdiMultiApp::shellOpenArgument(const QStringList& arguments) {
    // Index 0 is the program path. Example: {"app", "--shell-open", "a.qvo"} gives "a.qvo", and
    // {"app", "--shell-open=b.qvo"} gives "b.qvo", since the switch length plus one skips the '='.
    // A trailing switch with nothing after it gives an empty string.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == kShellOpenSwitch) return i + 1 < arguments.size() ? arguments[i + 1] : QString();
        if (arguments[i].startsWith(kShellOpenSwitch + u'=')) return arguments[i].mid(kShellOpenSwitch.size() + 1);
    }
    return {};
}

CSdiMultiApp::Start CSdiMultiApp::initInstance() {
    const QString shellFile = shellOpenArgument(arguments());
    const QString serverName = shell::ServerName();
    // When a running editor accepts the file, this process ends without touching settings or
    // windows. If sending fails, it starts normally and opens the file itself.
    if (!shellFile.isEmpty() && shell::SendOpenRequest(serverName, shellFile)) return Start::kHandedOver;

    qt::InstallMessagePresenter();
    InstallSettingsStore(reg::defaultStorePath());
    setApplicationVersion(QStringLiteral(QUAVOLO_VERSION));
    setDesktopFileName(QStringLiteral("quavolo"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("quavolo"), art::AppIcon()));
    initProfile();
    registerTemplates();
    registerComponents();
    // Failing to listen is not fatal: the program runs, but only without later shell-open
    // requests.
    if (!listenForShellOpen(serverName))
        std::cerr << "quavolo: documents opened from the desktop will start another editor "
                     "(the shell-open socket is taken or cannot be made)\n";
    if (!createMainFrame()) return Start::kFailed;
    // The size it gets back to when the user un-maximises it.
    if (const QScreen* screen = frame_->screen()) frame_->resize(screen->availableSize() * 4 / 5);
    frame_->showMaximized();
    // A zero timer defers the open until the event loop runs with the maximized frame up. The
    // lambda holds its own copy of the path.
    if (!shellFile.isEmpty()) QTimer::singleShot(0, this, [this, shellFile] { onShellOpen(shellFile); });
    return Start::kRun;
}

void CSdiMultiApp::initProfile() {
    setOrganizationName(QString::fromLatin1(kProfileOrganization));
    setApplicationName(QString::fromLatin1(kProfileApplication));
    recent_.load();
}

void CSdiMultiApp::registerTemplates() {
    // A second call adds nothing, so tests can call this alongside initInstance.
    if (!docTemplates().empty()) return;
    // Registered first, so RollView is the first template, the one createClient shows at start and
    // the one appTitle reads. Both factories bind the same melody_.
    addDocTemplate(std::make_unique<CSDIDocTemplate>(
        101,
        QStringLiteral("Quavolo\nQuavolo\nQuavolo\nQuavolo Files (*.qvo)\n.qvo\nQuavolo.Document\nQuavolo Document"),
        RollView::staticMetaObject, [this](QWidget* parent) { return new RollView(melody_, parent); }));
    // A second view of the same melody_, whose document string carries only its first field.
    addDocTemplate(std::make_unique<CSDIDocTemplate>(104, QStringLiteral("Quavolo\n\n\n\n\n\n"),
                                                     SheetView::staticMetaObject,
                                                     [this](QWidget* parent) { return new SheetView(melody_, parent); }));
}

void CSdiMultiApp::registerComponents() {
    RegisterMissingComponents(ComponentDirectory(applicationDirPath().toStdString()), std::cerr);
}

bool CSdiMultiApp::createMainFrame() {
    document_ = std::make_unique<CSdiMultiDoc>(melody_);
    // Every successful open or save adds the path to the recent list and refreshes the menu.
    // frame_ does not exist yet during the first New, hence the check.
    connect(document_.get(), &CSdiMultiDoc::fileUsed, this, [this](const QString& path) {
        recent_.add(path);
        if (frame_) frame_->updateRecentFileMenu();
    });
    // The first New runs before the frame exists, so the frame starts with an empty, unmodified
    // document.
    document_->onNewDocument();
    frame_ = std::make_unique<CMainFrame>(*this, *document_, melody_);
    // On failure both are released, frame first, so the application keeps no half-made main
    // window.
    if (!frame_->create()) {
        frame_.reset();
        document_.reset();
        return false;
    }
    connect(frame_.get(), &CMainFrame::openRequested, this, &CSdiMultiApp::openDocumentFile);
    return true;
}

void CSdiMultiApp::destroyMainFrame() {
    frame_.reset();
    document_.reset();
}

bool CSdiMultiApp::listenForShellOpen(const QString& serverName) {
    // Any earlier server is deleted first, so a second call replaces the listener rather than
    // adding one. On failure server_ ends up null.
    delete server_;
    server_ = new shell::OpenRequestServer(this);
    connect(server_, &shell::OpenRequestServer::openRequested, this, &CSdiMultiApp::onShellOpen);
    if (server_->listen(serverName)) return true;
    delete server_;
    server_ = nullptr;
    return false;
}

bool CSdiMultiApp::openDocumentFile(const QString& path) {
    if (!frame_ || !document_) return false;
    // A file not recognised as a document is imported into the current melody by the frame instead
    // of being opened.
    if (CMainFrame::kindOfFile(path) != CMainFrame::FileKind::kDocument) return frame_->importFile(path);
    const bool opened = document_->openDocument(path);
    // The command states are refreshed whether or not the open succeeded.
    frame_->updateCommandUi();
    return opened;
}

void CSdiMultiApp::onShellOpen(const QString& path) {
    if (!frame_) return;
    // Only the minimized bit is cleared, so a maximized window comes back maximized.
    if (frame_->isMinimized()) frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
    frame_->show();
    frame_->raise();
    frame_->activateWindow();
    openDocumentFile(path);
}

bool CSdiMultiApp::onCommand(int id) {
    // One id per recent-file slot. Example: kRecentFile + 2 opens the third path, index 2.
    if (id >= cmd::kRecentFile && id < cmd::kRecentFile + cmd::kRecentFileCount) {
        onRecentFile(id - cmd::kRecentFile);
        return true;
    }
    switch (id) {
    case cmd::kOpen:
        onFileOpen();
        return true;
    case cmd::kAbout: {
        // A modal dialog on the stack, parented to the frame, or to nothing when there is no
        // frame.
        CAboutDlg about(frame_.get());
        about.exec();
        return true;
    }
    case cmd::kHelp:
        showHelp();
        return true;
    case cmd::kExit:
        if (frame_) frame_->close();
        return true;
    default:
        return false;
    }
}

HelpWindow* CSdiMultiApp::helpWindow() const { return help_; }

void CSdiMultiApp::showHelp() {
    if (!frame_) return;
    // Made once and owned by the frame. help_ is a QPointer, so it becomes null if the frame
    // deletes it, and the next Help makes a new one.
    if (!help_) help_ = new HelpWindow(frame_.get());
    help_->present();
}

void CSdiMultiApp::onFileOpen() {
    QString directory;
    // The dialog starts in the current document's folder. For an untitled document the directory
    // stays empty and the dialog picks one.
    if (document_ && !document_->pathName().isEmpty()) directory = QFileInfo(document_->pathName()).absolutePath();
    const QString path = QFileDialog::getOpenFileName(
        frame_.get(), QStringLiteral("Open"), directory,
        QStringLiteral("Quavolo Files (*.qvo);;RTTTL text (*.rtttl *.rtx *.txt);;All Files (*)"));
    if (!path.isEmpty()) openDocumentFile(path);
}

void CSdiMultiApp::onRecentFile(int index) {
    const QStringList files = recent_.paths();
    if (index < 0 || index >= files.size()) return;
    const QString path = files[index];
    // A file that is gone or unreadable leaves the list; one the user chose
    // not to open (by cancelling the save question) stays.
    if (!openDocumentFile(path) && !QFileInfo(path).isReadable()) {
        recent_.remove(index);
        if (frame_) frame_->updateRecentFileMenu();
    }
}

} // namespace qv
