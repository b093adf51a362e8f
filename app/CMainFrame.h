#pragma once
// The main window: menu bar, six toolbars, status bar, and the two views (the
// note editor and the instruction sheet) in its view area. It carries out
// every command that no view handles and receives the messages by which the
// note editor, playback and the piano keyboard report to it. It calls its
// views directly (RollView::reload, SheetView::refresh, the piano and
// playback operations) and hears the document's loaded signal; an imported
// MIDI file is kept as one formats::MidiImport.
//
// Commands arrive as triggered QActions whose id is the command id; they go
// to the active view first (the note editor's note commands), then here, then
// to the document (Save) and the application (Open, About, recent files).
// Everything runs on the user-interface thread; other threads reach the frame
// only through synchronous messages (qt::SendMessage).

#include "app/CSDIFrameWnd.h"
#include "formats/MidiImport.h"
#include "model/MelodyHistory.h"
#include "platform/messages/MessageTarget.h"

#include <QHash>
#include <QList>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;

namespace qv {

namespace sound {
class MelodyPlayer;
}

class SheetView;
class CheckPanel;
class PianoBar;
class CSdiMultiDoc;
class RtttlImportDialog;
class MfcMidiFile;
class RollView;
class SheetPrinting;

class CMainFrame : public CSDIFrameWnd, public MessageTarget {
    Q_OBJECT
public:
    // The toolbars, in the order they are made.
    enum class Bar { kFile, kChannels, kStyle, kEdit, kTempo, kPlayer };

    // The import range is given in 526ths of the imported file's events.
    static constexpr int kRangeWidth = formats::kRangeSteps;

    CMainFrame(CSDIWinApp& app, CSdiMultiDoc& document, MfcMidiFile& melody);
    ~CMainFrame() override;

    // Window creation: views, bars, settings. False when a part cannot be
    // made; the frame must then be destroyed.
    bool create();

    // Carries out a command (when it is enabled), routed as described above.
    void onCommand(int id);
    // Whether the command is enabled now: it has a handler and its rule holds.
    bool isCommandEnabled(int id) const;
    // Brings every action's enabled state and check mark, the toolbars and the
    // combos up to date.
    void updateCommandUi();

    std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    // --- State, for the application and the tests ---------------------------
    bool sheetMode() const { return sheetMode_; }
    int phoneStyle() const { return phoneStyle_; }
    // The MIDI file the melody was imported from, or "".
    QString importPath() const { return import_.IsOpen() ? QString::fromStdString(import_.Path()) : QString(); }
    int appliedSpeed() const { return import_.AppliedSpeed(); }
    bool toolbarsLocked() const { return toolbarsLocked_; }
    // The channel whose button is shown pressed, 1..16, or 0 for none.
    int pressedChannel() const { return pressedChannel_; }
    // Playback of the melody (Play, Stop); its messages come back to this
    // window from the player's threads.
    sound::MelodyPlayer& player() const { return *player_; }

    RollView* editorView() const;
    SheetView* sheetView() const;
    // The menu/toolbar action of a command (the first one when the phone-model
    // pop-up has its own), or nullptr.
    QAction* action(int id) const;
    QList<QAction*> actions(int id) const;
    QToolBar* toolBar(Bar bar) const;
    QComboBox* speedCombo() const { return speedCombo_; }
    QComboBox* voiceCombo() const { return voiceCombo_; }
    QLabel* noteCountPane() const { return noteCountPane_; }
    // The phone-model pop-up (the first sub-menu of menu 112).
    QMenu* phonePopupMenu() const { return phonePopup_; }

    // The Check panel (a dock, hidden until the user shows it; the profile
    // remembers whether it is shown).
    CheckPanel* checkPanel() const { return checkPanel_; }

    // The piano-keyboard bar at the bottom, and its control's add mode (false
    // until the bar has bound its control).
    PianoBar* pianoBar() const { return pianoBar_; }
    bool pianoAddStyle() const;

    // Save As without its dialog: a path ending in ".qvo" (in any case) gets
    // the document, which then is that file; any other with ".txt" in it
    // (after its first two characters, in any case) the key presses as text;
    // any other the melody as a MIDI file. Failures are reported, naming the
    // file, and leave any old file as it was; false then.
    bool saveMelodyAs(const QString& path);
    static bool savesDocument(const QString& path);
    static bool savesKeyPressText(const QString& path);

    // What an opened or dropped file is taken for, by its extension (in any
    // case): .mid and .midi a MIDI file to import, .rtttl, .rtx and .txt an
    // RTTTL text to import, anything else a melody document.
    enum class FileKind { kDocument, kMidi, kRtttl };
    static FileKind kindOfFile(const QString& path);
    // Imports a MIDI file or an RTTTL text as Import MIDI and Import RTTTL do,
    // on a new melody: the file is checked first, then the user is asked to
    // save changes. False when the file cannot be used (reported; nothing has
    // changed then), the user cancelled, or path is a document.
    bool importFile(const QString& path);

    // Rebuilds the recent-file entries of the File menu.
    void updateRecentFileMenu();

    // --- Printing (MainFramePrinting.cpp) ------------------------------------
    // The printer the print commands use: chosen in Print Setup or the print
    // dialog, kept while the window lives.
    SheetPrinting& printing();

signals:
    // The user dropped a file on the window: a document, or a MIDI file or
    // RTTTL text to import (see kindOfFile).
    void openRequested(const QString& path);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    QString documentTitle() const override;
    // The name part tells what is loaded (see TitleName), then "Quavolo";
    // "*" before it while the melody has unsaved changes.
    QString frameTitle() const override;
    QMenuBar* createMenuBar(int resourceId) override;

private:
    // Bars (MainFrameBars.cpp).
    void createActions();
    QAction* makeAction(int id);
    void createToolBars();
    void createStatusBar();
    // The piano-keyboard bar; false, having said why, when its control
    // cannot be made.
    bool createPianoBar();
    QMenu* createPhoneMenu(QWidget* parent, bool popupLabels);
    void popUpPhoneMenu();
    // The channel buttons' tool tips: each channel's instruments and note
    // counts in the imported file, or just the channel without one.
    void showChannelTips();

    // Command handlers (MainFrameCommands.cpp).
    bool onFrameCommand(int id);
    void onFileNew();
    void onExportKeyPresses();
    void onPhoneStyle(int id);
    void onImportMidi();
    void onChannel(int id);
    void onTracks();
    bool mayReplaceImport();
    // The imported file's melody built again for this channel (the part
    // chosen in the import, if any): a new, unsaved import.
    void rebuildImport(int channel);
    void onSpeedSelected(int selection);
    void onVoiceSelected(int selection);
    void onImportRtttl();
    void onExportRtttl();
    void onSaveAs();
    void onPlay();
    void onStop();
    void onMidiDevice();
    // Setting › Move to the next note after typing: toggled and stored.
    void onAutoAdvance();
    // The part of Import MIDI after New and the file dialog, for a file
    // opened already (which the frame keeps from now on).
    void importMidi(formats::MidiImport&& opened);
    bool importRtttlFile(const QString& path);
    // The editor, note count and title after an RTTTL import, and in the
    // status bar what the reading assumed.
    void showRtttlImported(const std::vector<std::string>& assumptions);
    void leaveSheet();

    // Printing (MainFramePrinting.cpp): Print, Print without a dialog, Print
    // Preview and Print Setup, of the instruction sheet from either view.
    void onPrintCommand(int id);

    // Checks and transposition (MainFrameCheck.cpp).
    void createCheckPanel();
    void onTranspose();
    void onFitToTarget();
    // Moves every note by semitones as one undoable step and shows the
    // melody, the cursor where it was; false (nothing changed) when a note
    // would leave the MIDI keys.
    bool transposeMelody(int semitones);
    // The editor's marks: the notes the panel finds problems with, while it is shown.
    void showProblemMarks();
    // A problem of note number was clicked: the cursor goes there.
    void onProblemChosen(int number);

    // Messages.
    // The range message (WM_USER+101): start and end in 526ths; (0, 0) as
    // onDocumentLoaded.
    void onRange(int start, int end);
    void onDocumentLoaded();
    void applyImportRange();
    void showImportBuilt(int error);
    void onReset();
    void onPlayState(std::uintptr_t ended);
    std::intptr_t onPianoKey(std::uintptr_t key, std::intptr_t noteValue);
    void onViewAreaResized();
    // The editor's notation laid out again for the view's width, cursor on note 1.
    void layOutEditorAgain();

    // Undo and redo (MainFrameHistory.cpp). Every change of the melody is
    // one step: the editor's operations call beginStep and endStep around
    // themselves, the frame's own changes (imports, channel, speed, tempo)
    // hold a HistoryStep while they run. Steps nest; the outermost counts.
    struct HistoryStep {
        explicit HistoryStep(CMainFrame& frame);
        ~HistoryStep();
        HistoryStep(const HistoryStep&) = delete;
        HistoryStep& operator=(const HistoryStep&) = delete;
        CMainFrame& frame;
    };
    void beginStep();
    void endStep();
    void onUndo();
    void onRedo();
    // The melody and the editor's cursor as they are now, with the window's
    // state of the document (see DocumentState).
    MelodySnapshot snapshot() const;
    void restore(const MelodySnapshot& state);
    // The document was written to (or read from) its file: the history's
    // current state is the one that file holds.
    void markSaved();
    class DocumentState;
    // The last captured DocumentState, shared by every step while it still
    // describes the window.
    mutable std::shared_ptr<const DocumentState> documentState_;
    // Every write of a document file (and every read, which leaves the file
    // as the melody), numbered; and the last of each file, by its path.
    std::uint64_t writes_ = 0;
    QHash<QString, std::uint64_t> lastWriteOf_;

    // Helpers.
    bool newMelody();
    void resetMelody();
    void showEditorReloaded(int newMelody);
    void showNoteCount(int count);
    void showNoteCountText(const QString& text);
    void showSpeedChoice();
    bool commandRuleHolds(int id) const;
    bool hasHandler(int id) const;
    void refreshSheet();

    CSdiMultiDoc& document_;
    MfcMidiFile& melody_;
    // Fresh after New and Open; saved when the document is written.
    MelodyHistory history_;

    // The player's messages reach the window through the relay, which sends
    // them across threads; the relay outlives the player.
    class PlaybackRelay;
    std::unique_ptr<PlaybackRelay> relay_;
    std::unique_ptr<sound::MelodyPlayer> player_;
    bool playButtonGrey_ = false; // from Play until Stop or the end of playback
    PianoBar* pianoBar_ = nullptr;

    // What the title names when the document has no file of its own: the
    // framework's "Untitled" (at start), a new melody ("Quavolo "), the
    // imported MIDI file ("<path>-Quavolo ") or an RTTTL text ("Import RTTTL
    // format-Quavolo "). A document with a file is named by it.
    enum class TitleName { kFramework, kNew, kMidi, kRtttl };
    TitleName titleName_ = TitleName::kFramework;
    void showTitle(TitleName name);

    // The imported MIDI file, its range and speed choice; holds no file when
    // the melody did not come from one.
    formats::MidiImport import_;
    RollView* editorView_ = nullptr; // recorded when the frame is shown
    SheetView* sheetView_ = nullptr;    // recorded when the sheet is switched on
    bool sheetMode_ = false;
    bool notationStale_ = false; // the view was resized while the sheet was shown
    int phoneStyle_ = 0;
    bool created_ = false;
    bool shown_ = false;
    bool toolbarsLocked_ = false;
    int pressedChannel_ = 0;

    QHash<int, QList<QAction*>> actions_;
    QList<QAction*> recentActions_;
    QMenu* fileMenu_ = nullptr;
    QAction* recentAnchor_ = nullptr; // the separator after the recent files
    QMenu* phonePopup_ = nullptr;
    QToolBar* bars_[6] = {};
    QComboBox* speedCombo_ = nullptr;
    QComboBox* voiceCombo_ = nullptr;
    QLabel* noteCountPane_ = nullptr;
    QLabel* numLockPane_ = nullptr;
    RtttlImportDialog* importRtttl_ = nullptr;
    CheckPanel* checkPanel_ = nullptr;
    SheetPrinting* printing_ = nullptr; // made at the first print command
};

} // namespace qv
