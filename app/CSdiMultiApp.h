#pragma once
// The application object: starts the program (templates, settings profile,
// the shell-open listener, the first New that makes the document, the main
// window and its views), opens documents, and carries out the framework's
// commands that no window handles (Open, the recent files, Help, About, Exit).

#include "app/CSDIWinApp.h"
#include "app/RecentFileList.h"

#include <QPointer>

#include <memory>

namespace qv {

class CMainFrame;
class CSdiMultiDoc;
class HelpWindow;
class MfcMidiFile;

namespace shell {
class OpenRequestServer;
}

class CSdiMultiApp : public CSDIWinApp {
    Q_OBJECT
public:
    // The profile the framework keeps its settings (the recent files) in.
    static constexpr const char* kProfileOrganization = "Local AppWizard-Generated Applications";
    static constexpr const char* kProfileApplication = "Quavolo";

    CSdiMultiApp(int& argc, char** argv, MfcMidiFile& melody);
    ~CSdiMultiApp() override;

    enum class Start {
        kRun,        // the main window is up; run the event loop
        kHandedOver, // --shell-open gave the file to a running editor; end
        kFailed,     // the main window could not be made; end with failure
    };
    // Start-up. A file named on the command line is opened only when it comes
    // with --shell-open; otherwise the program starts with a new melody.
    Start initInstance();

    // The pieces of start-up, for the tests as well.
    void initProfile();
    void registerTemplates();
    // Registers the components installed beside the program (the note player,
    // the piano keyboard) whose registration is missing or stale; problems go
    // to standard error.
    void registerComponents();
    // The first New: the document, the main window and its views. False when
    // the main window cannot be made.
    bool createMainFrame();
    void destroyMainFrame();
    // Listens for shell-open requests on serverName; false when another
    // editor already listens there or the socket cannot be made.
    bool listenForShellOpen(const QString& serverName);

    // The framework's open: asks whether to save changes, runs the
    // new-document step (the melody stays until the file has been read), then
    // reads the file. A MIDI file or an RTTTL text is imported instead
    // (CMainFrame::importFile). False when the user cancelled or the file
    // could not be read (which has been reported).
    bool openDocumentFile(const QString& path);
    // A shell-open request: the main window comes to the front and opens path.
    void onShellOpen(const QString& path);
    // Help (F1): the help window, made at the first call, comes to the front.
    void showHelp();

    bool onCommand(int id) override;
    QStringList recentFiles() const override { return recent_.paths(); }

    CMainFrame* mainFrame() const { return frame_.get(); }
    CSdiMultiDoc* document() const { return document_.get(); }
    MfcMidiFile& melody() const { return melody_; }
    // The help window, or nullptr before the first Help (or after the main
    // window, which owns it, has gone).
    HelpWindow* helpWindow() const;

    // The file after --shell-open (or --shell-open=FILE), or "".
    static QString shellOpenArgument(const QStringList& arguments);

private:
    void onFileOpen();
    void onRecentFile(int index);

    MfcMidiFile& melody_;
    RecentFileList recent_;
    std::unique_ptr<CSdiMultiDoc> document_; // destroyed after the frame
    std::unique_ptr<CMainFrame> frame_;
    shell::OpenRequestServer* server_ = nullptr;
    QPointer<HelpWindow> help_;
};

} // namespace qv
