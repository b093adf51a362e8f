#include "app/CMainFrame.h"

#include "app/CSDIDocTemplate.h"
#include "app/CSDIWinApp.h"
#include "app/CSdiMultiDoc.h"
#include "app/CSplashWnd.h"
#include "app/Commands.h"
#include "views/RtttlImportDialog.h"
#include "settings/Settings.h"
#include "formats/MidiImport.h"
#include "model/MfcMidiFile.h"
#include "platform/messages/MessageBox.h"
#include "platform/messages/Messages.h"
#include "platform/qt/MessageBridge.h"
#include "sound/MelodyPlayer.h"
#include "views/SheetView.h"
#include "views/CheckPanel.h"
#include "views/PianoBar.h"
#include "views/RollView.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include <atomic>
#include <thread>

namespace qv {
namespace {

// The first local file among dropped data that the window takes: a melody
// document (.qvo), a MIDI file or an RTTTL text; "" when there is none.
QString DroppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (CMainFrame::kindOfFile(path) != CMainFrame::FileKind::kDocument ||
            path.endsWith(QStringLiteral(".qvo"), Qt::CaseInsensitive))
            return path;
    }
    return {};
}

// The command whose rule says whether a file of this kind may be opened now.
int CommandOpening(CMainFrame::FileKind kind) {
    switch (kind) {
    case CMainFrame::FileKind::kMidi:
        return cmd::kImportMidi;
    case CMainFrame::FileKind::kRtttl:
        return cmd::kImportRtttl;
    case CMainFrame::FileKind::kDocument:
        break;
    }
    return cmd::kOpen;
}

} // namespace

// What the player sends (from its worker and stream threads, or from this
// thread) goes to the window as a synchronous message: across threads the
// sender waits until the window's thread has handled it, so the window never
// waits for the player in return (the player's Stop only asks).
class CMainFrame::PlaybackRelay final : public MessageTarget {
public:
    explicit PlaybackRelay(QObject* window) : window_(window) {}

    // Any thread. After close, sends nothing and answers 0.
    std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        inFlight_.fetch_add(1);
        std::intptr_t result = 0;
        if (!closed_.load()) result = qt::SendMessage(window_, msg, wParam, lParam);
        inFlight_.fetch_sub(1);
        return result;
    }

    // Thread: the window's, when it goes. From now on nothing more is sent; a
    // sender already waiting for the window has its message dropped (it gets
    // 0), so no player thread stays blocked on a window that is going away.
    void close() {
        closed_.store(true);
        while (inFlight_.load() != 0) {
            QCoreApplication::removePostedEvents(window_, QEvent::MetaCall);
            std::this_thread::yield();
        }
    }

private:
    QObject* const window_;
    std::atomic<bool> closed_{false};
    std::atomic<int> inFlight_{0};
};

CMainFrame::CMainFrame(CSDIWinApp& app, CSdiMultiDoc& document, MfcMidiFile& melody)
    : CSDIFrameWnd(app), document_(document), melody_(melody), relay_(std::make_unique<PlaybackRelay>(this)),
      player_(std::make_unique<sound::MelodyPlayer>(melody_, relay_.get())) {
    setObjectName(QStringLiteral("mainFrame"));
    setAcceptDrops(true);
    document_.setDialogParent(this);
    connect(&document_, &CSdiMultiDoc::titleChanged, this, &CSDIFrameWnd::updateFrameTitle);
    connect(&document_, &CSdiMultiDoc::loaded, this, &CMainFrame::onDocumentLoaded);
}

CMainFrame::~CMainFrame() {
    // Playback ends with the window: messages still on their way are
    // dropped, then the player stops its sessions and waits for their
    // workers, which can no longer block on this window.
    player_->Stop();
    relay_->close();
    player_.reset();
    if (QCoreApplication::instance()) qApp->removeEventFilter(this);
    // The panel is hidden as the window's children go: that is no choice of
    // the user's to remember, nor a change to mark.
    if (checkPanel_) {
        checkPanel_->disconnect(this);
        checkPanel_->toggleViewAction()->disconnect(this);
    }
}

bool CMainFrame::create() {
    // 1. The splash, then the frame itself: its views.
    CSplashWnd::showSplashScreen(this);
    if (!createClient()) return false;
    RollView* editor = editorView();
    if (!editor || !sheetView()) return false;
    editor->setMainWindow(this);
    editor->setModifiedCallback([this] { document_.setModifiedFlag(true); });
    editor->setEditStepCallbacks([this] { beginStep(); }, [this] { endStep(); });
    connect(&document_, &CSdiMultiDoc::fileUsed, this, &CMainFrame::markSaved);
    viewArea()->installEventFilter(this);

    // 2..4, 6: menus, bars and the status bar.
    createActions();
    createCheckPanel(); // its toggle goes into the menu
    if (QMenuBar* menu = createMenuBar(101)) setMenuBar(menu);
    createToolBars();
    createStatusBar();
    // 7. The piano-keyboard bar.
    if (!createPianoBar()) return false;
    importRtttl_ = new RtttlImportDialog(melody_, this);
    // The pasted text replaces the melody as a new document, after the
    // question whether to save changes.
    importRtttl_->beforeReplace = [this] {
        if (!newMelody()) return false;
        leaveSheet();
        return true;
    };

    // 5. Settings into the frame and the melody; the width to lay out for.
    phoneStyle_ = LoadPhoneStyle();
    melody_.phoneStyle = phoneStyle_;
    checkPanel_->followPhoneStyle(phoneStyle_);
    melody_.midiDevice = StartupMidiDevice();
    editor->setAutoAdvance(LoadAutoAdvance() != 0);
    melody_.viewWidth = viewArea()->width();
    created_ = true;

    // The lock indicator follows the keyboard's modifier state.
    qApp->installEventFilter(this);

    updateFrameTitle();
    updateCommandUi();
    return true;
}

RollView* CMainFrame::editorView() const {
    if (editorView_) return editorView_;
    const CSDIDocTemplate* t = app().templateForViewClass(RollView::staticMetaObject);
    return t ? qobject_cast<RollView*>(t->view()) : nullptr;
}

SheetView* CMainFrame::sheetView() const {
    if (sheetView_) return sheetView_;
    const CSDIDocTemplate* t = app().templateForViewClass(SheetView::staticMetaObject);
    return t ? qobject_cast<SheetView*>(t->view()) : nullptr;
}

QString CMainFrame::documentTitle() const { return document_.title(); }

QString CMainFrame::frameTitle() const {
    const QString changed = document_.isModified() ? QStringLiteral("*") : QString();
    if (!document_.pathName().isEmpty()) return changed + CSDIFrameWnd::frameTitle();
    switch (titleName_) {
    case TitleName::kFramework:
        break;
    case TitleName::kNew:
        return changed + QStringLiteral("Quavolo ");
    case TitleName::kMidi:
        return changed + importPath() + QStringLiteral("-Quavolo ");
    case TitleName::kRtttl:
        return changed + QStringLiteral("Import RTTTL format-Quavolo ");
    }
    return changed + CSDIFrameWnd::frameTitle();
}

void CMainFrame::showTitle(TitleName name) {
    titleName_ = name;
    updateFrameTitle();
}

// --- Commands -------------------------------------------------------------------

bool CMainFrame::hasHandler(int id) const {
    const cmd::Command* command = cmd::FindCommand(id);
    if (!command) return false;
    switch (command->handler) {
    case cmd::Handler::kEditor:
        return qobject_cast<RollView*>(activeView()) != nullptr;
    case cmd::Handler::kFrame:
    case cmd::Handler::kApp:
    case cmd::Handler::kDocument:
        return true;
    case cmd::Handler::kNone:
        return false;
    }
    return false;
}

bool CMainFrame::commandRuleHolds(int id) const {
    const cmd::Command* command = cmd::FindCommand(id);
    if (!command) return false;
    switch (command->rule) {
    case cmd::Rule::kAlways:
        return true;
    case cmd::Rule::kNotInSheet:
        return !sheetMode_;
    case cmd::Rule::kEditorActive:
        return qobject_cast<RollView*>(activeView()) != nullptr;
    case cmd::Rule::kChannelHasNotes:
        return !sheetMode_ && melody_.channelNoteCounts[std::size_t(id - cmd::kChannel1)] != 0;
    case cmd::Rule::kImportedSpeed:
        return melody_.fromMidi == 1 && !sheetMode_;
    case cmd::Rule::kRecentFileListed:
        return id - cmd::kRecentFile < app().recentFiles().size();
    case cmd::Rule::kCanUndo:
        return !sheetMode_ && !melody_.isPlaying && !toolbarsLocked_ && history_.CanUndo();
    case cmd::Rule::kCanRedo:
        return !sheetMode_ && !melody_.isPlaying && !toolbarsLocked_ && history_.CanRedo();
    case cmd::Rule::kMidiFileHeld:
        return !sheetMode_ && !melody_.isPlaying && import_.IsOpen();
    case cmd::Rule::kMelodyEditable:
        return !sheetMode_ && !melody_.isPlaying && !toolbarsLocked_;
    }
    return false;
}

bool CMainFrame::isCommandEnabled(int id) const {
    // Play stays grey from Play until Stop or the end of playback.
    if (id == cmd::kPlay && playButtonGrey_) return false;
    return hasHandler(id) && commandRuleHolds(id);
}

void CMainFrame::onCommand(int id) {
    const cmd::Command* command = cmd::FindCommand(id);
    if (!command || !isCommandEnabled(id)) return;
    switch (command->handler) {
    case cmd::Handler::kEditor:
        if (auto* editor = qobject_cast<RollView*>(activeView())) editor->onCommand(id);
        break;
    case cmd::Handler::kFrame:
        onFrameCommand(id);
        break;
    case cmd::Handler::kDocument:
        document_.doFileSave();
        break;
    case cmd::Handler::kApp:
        app().onCommand(id);
        break;
    case cmd::Handler::kNone:
        break;
    }
    updateCommandUi();
}

void CMainFrame::updateCommandUi() {
    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
        const int id = it.key();
        const bool enabled = isCommandEnabled(id);
        for (QAction* a : it.value()) {
            a->setEnabled(enabled);
            if (id >= cmd::kFirstPhoneStyle && id <= cmd::kLastPhoneStyle)
                a->setChecked(id - cmd::kFirstPhoneStyle == phoneStyle_);
            else if (id >= cmd::kChannel1 && id <= cmd::kChannel16)
                a->setChecked(id - cmd::kChannel1 + 1 == pressedChannel_);
            else if (id == cmd::kExportKeyPresses)
                a->setChecked(sheetMode_);
            else if (id == cmd::kAutoAdvance)
                a->setChecked(editorView() && editorView()->autoAdvance());
        }
    }
    for (QAction* a : recentActions_) a->setEnabled(isCommandEnabled(a->data().toInt()));
    if (speedCombo_) speedCombo_->setEnabled(isCommandEnabled(cmd::kSpeedCombo));
    if (voiceCombo_) voiceCombo_->setEnabled(isCommandEnabled(cmd::kVoiceCombo));
    // While a melody plays, everything but the player bar is out of reach.
    for (const Bar bar : {Bar::kFile, Bar::kChannels, Bar::kStyle, Bar::kEdit, Bar::kTempo})
        if (QToolBar* b = toolBar(bar)) b->setEnabled(!toolbarsLocked_);
}

QAction* CMainFrame::action(int id) const {
    const auto it = actions_.constFind(id);
    return it == actions_.cend() || it->isEmpty() ? nullptr : it->constFirst();
}

QList<QAction*> CMainFrame::actions(int id) const { return actions_.value(id); }

QToolBar* CMainFrame::toolBar(Bar bar) const { return bars_[int(bar)]; }

// --- Messages -------------------------------------------------------------------

bool CMainFrame::event(QEvent* event) {
    if (qt::DispatchMessageEvent(event, *this)) return true;
    return CSDIFrameWnd::event(event);
}

std::intptr_t CMainFrame::handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    std::intptr_t result = 0;
    switch (msg) {
    case msg::kRange:
        onRange(int(wParam), int(lParam));
        break;
    case msg::kResetMelody:
        onReset();
        break;
    case msg::kMelodyChanged:
        showNoteCount(melody_.shownNoteCount);
        break;
    case msg::kPlayState:
        // The end of a playback that a later Play replaced changes nothing.
        if (wParam != 0 && !player_->IsCurrent(lParam)) return 0;
        onPlayState(wParam);
        break;
    case msg::kNewMelody:
        onFileNew();
        break;
    case msg::kPlaybackPosition:
        if (!player_->IsCurrent(lParam)) return 0;
        // The sheet stays the active view while it is shown: the hidden
        // editor must not take the Edit commands.
        if (!sheetMode_) setActiveView(editorView(), false);
        if (RollView* editor = editorView()) editor->followPlayback(wParam);
        result = 1;
        break;
    case msg::kPianoKey:
        result = onPianoKey(wParam, lParam);
        break;
    default:
        return 0;
    }
    updateCommandUi();
    return result;
}

void CMainFrame::showEditorReloaded(int newMelody) {
    setActiveView(editorView(), false);
    if (RollView* editor = editorView()) editor->reload(newMelody != 0);
}

void CMainFrame::onRange(int start, int end) {
    if (start + end == 0) {
        onDocumentLoaded();
        return;
    }
    import_.SetRange(start, end);
    setActiveView(editorView(), true);
    applyImportRange();
}

// The melody now comes from the document's words: rebuilt from them and shown.
void CMainFrame::onDocumentLoaded() {
    history_.Clear();
    import_.ForgetFile();
    showChannelTips();
    pressedChannel_ = 0;
    titleName_ = TitleName::kFramework; // a document: named by its file
    leaveSheet(); // the sheet would show the melody before
    applyImportRange();
}

// The melody built again from its source (the import, or what the document
// has just read, or its own records) and shown.
void CMainFrame::applyImportRange() {
    const int error = formats::RebuildFromSource(melody_, &import_);
    if (!import_.IsOpen()) {
        showEditorReloaded(0);
        showNoteCount(melody_.shownNoteCount);
        return;
    }
    showImportBuilt(error);
}

// What a build of the import gave (error, the reader's number), shown: the
// editor, the note count, the title, and what went wrong.
void CMainFrame::showImportBuilt(int error) {
    const bool damaged = formats::IsDamage(error);
    const bool nothingRead = melody_.glyphs.IsEmpty();
    if (nothingRead && damaged) {
        // Not a channel without notes: the file broke before any came.
        ShowMessage(formats::DamageText(error) + "\n\n" + import_.Path(), MessageIcon::Error);
        showEditorReloaded(1);
    } else {
        showEditorReloaded(0);
    }
    showNoteCount(melody_.shownNoteCount);
    showTitle(TitleName::kMidi);
    if (melody_.importCut) statusBar()->showMessage(QString::fromUtf8(formats::kImportCutText));
    else if (damaged && !nothingRead)
        statusBar()->showMessage(QStringLiteral("The MIDI file is damaged; what came before the damage was imported."));
}

void CMainFrame::resetMelody() {
    import_.Clear();
    showChannelTips();
    melody_.fromDocument = 0;
    pressedChannel_ = 0;
    melody_.Reset();
}

void CMainFrame::onReset() {
    resetMelody();
    showEditorReloaded(1);
    update();
}

void CMainFrame::onPlayState(std::uintptr_t ended) {
    if (ended == 0) {
        toolbarsLocked_ = true;
        return;
    }
    toolbarsLocked_ = false;
    onStop();
    if (!sheetMode_) setActiveView(editorView(), true);
    if (RollView* editor = editorView()) editor->playbackEnded();
    // A playback that could not start ends here too; say why.
    if (const std::string failure = player_->FailureText(); !failure.empty())
        statusBar()->showMessage(QStringLiteral("The melody cannot be played: ") + QString::fromStdString(failure));
}

bool CMainFrame::pianoAddStyle() const { return pianoBar_ && pianoBar_->Clavora().GetAddStyle(); }

std::intptr_t CMainFrame::onPianoKey(std::uintptr_t key, std::intptr_t noteValue) {
    if (sheetMode_ || melody_.isPlaying) return 0;
    melody_.pianoAddMode = pianoAddStyle() ? 1 : 0;
    RollView* editor = editorView();
    if (!editor) return 1;
    if (noteValue == 0) editor->pianoKeyDown();
    else editor->pianoNote(key, noteValue);
    return 1;
}

void CMainFrame::refreshSheet() {
    sheetView_ = sheetView();
    if (sheetView_) sheetView_->refresh();
}

// A new width: the sheet is drawn again, or the notes are laid out again. The
// melody is not read again from its file or its document words, so edits made
// since it was read survive a resize.
void CMainFrame::onViewAreaResized() {
    melody_.viewWidth = viewArea()->width();
    if (!created_) return;
    if (sheetMode_) {
        // The notation is laid out for the new width when the editor comes back.
        notationStale_ = true;
        refreshSheet();
        return;
    }
    layOutEditorAgain();
}

void CMainFrame::layOutEditorAgain() {
    notationStale_ = false;
    if (melody_.lastIndex > 1) {
        melody_.RebuildNotes();
        melody_.LayoutNotation();
    }
    showEditorReloaded(0);
    showNoteCount(melody_.shownNoteCount);
}

// --- Window events --------------------------------------------------------------

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewArea() && event->type() == QEvent::Resize) {
        onViewAreaResized();
    } else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && numLockPane_ &&
               QGuiApplication::platformName() == QLatin1String("xcb")) {
        // On X11 the lock state travels in the key event's modifier mask.
        constexpr quint32 kNumLockMask = 0x10;
        const auto* key = static_cast<QKeyEvent*>(event);
        numLockPane_->setText(key->nativeModifiers() & kNumLockMask ? QStringLiteral("NUM") : QString());
    }
    return CSDIFrameWnd::eventFilter(watched, event);
}

void CMainFrame::showEvent(QShowEvent* event) {
    CSDIFrameWnd::showEvent(event);
    if (shown_) return;
    shown_ = true;
    editorView_ = qobject_cast<RollView*>(activeView());
    if (editorView_) editorView_->reload(true);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!document_.saveModified()) {
        event->ignore();
        return;
    }
    // The melody stops sounding when its window closes.
    onStop();
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (!path.isEmpty() && isCommandEnabled(CommandOpening(kindOfFile(path)))) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    if (path.isEmpty() || !isCommandEnabled(CommandOpening(kindOfFile(path)))) return;
    event->acceptProposedAction();
    activateWindow();
    // Opening asks questions; let the drag finish first.
    QMetaObject::invokeMethod(
        this, [this, path] { emit openRequested(path); }, Qt::QueuedConnection);
}

} // namespace qv
