// The main window's own commands.

#include "app/AudioExport.h"
#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "views/RtttlImportDialog.h"
#include "views/RtttlExportDialog.h"
#include "settings/Settings.h"
#include "formats/MidiImport.h"
#include "formats/MidiWriter.h"
#include "formats/Rtttl.h"
#include "model/MfcMidiFile.h"
#include "phones/InstructionSheet.h"
#include "platform/files/ReadFile.h"
#include "platform/messages/MessageBox.h"
#include "platform/messages/Messages.h"
#include "platform/qt/MessageBridge.h"
#include "sound/MelodyPlayer.h"
#include "views/SheetView.h"
#include "views/CheckPanel.h"
#include "views/PianoBar.h"
#include "views/MidiDevice.h"
#include "views/RollView.h"
#include "views/TracksDialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>
#include <QStatusBar>

#include <memory>
#include <utility>
#include <vector>

namespace qv {
namespace {

// Fewer records than this cannot be shown as key presses or RTTTL.
constexpr int kMinLastIndex = 3;

bool IsChannel(int channel) { return channel >= 1 && channel <= 16; }

// Whether an imported melody brought anything worth saving: a note or a rest
// with a length.
bool HoldsNotes(const MfcMidiFile& melody) {
    for (int r = 0; r < melody.RecordCount(); ++r) {
        const NoteEvent& record = melody.events[std::size_t(r)];
        if (!record.isRest() || record.duration != 0) return true;
    }
    return false;
}

// Opens path as a MIDI file: reads it, the one read of the disk for this
// import. Returns why it cannot be imported, naming it, or "" when it can be;
// a damaged file can: what comes before the damage is imported.
std::string OpenMidiFile(const QString& path, formats::MidiImport& import) {
    const std::string name = path.toStdString();
    import.Open(name);
    if (import.IsOpen()) return {};
    return "The file " + name + " cannot be imported:\n" + import.ErrorText();
}

// Reads an RTTTL text file into text; returns "" or what went wrong, naming the file.
std::string ReadRtttlFile(const QString& path, std::string& text) {
    const files::ReadProblem problem =
        files::ReadFileBytes(QFile::encodeName(path).toStdString(), formats::kMaxRtttlFileSize, text);
    if (!problem) return {};
    if (problem.kind == files::ReadProblem::kTooLarge)
        return "The file " + path.toStdString() + " is too large for an RTTTL text.";
    return "The file " + path.toStdString() + " cannot be read:\n" + problem.Cause();
}

// The status bar's word on what an RTTTL import assumed: the first
// assumption and how many more there are.
QString AssumedLine(const std::vector<std::string>& assumptions) {
    QString line = QStringLiteral("Import RTTTL: ") + QString::fromStdString(assumptions.front());
    if (assumptions.size() > 1) line += QStringLiteral(" (+%1 more)").arg(assumptions.size() - 1);
    return line;
}

} // namespace

bool CMainFrame::onFrameCommand(int id) {
    using namespace cmd;
    if (id >= kFirstPhoneStyle && id <= kLastPhoneStyle) {
        onPhoneStyle(id);
        return true;
    }
    if (id >= kChannel1 && id <= kChannel16) {
        onChannel(id);
        return true;
    }
    switch (id) {
    case kNew:
        onFileNew();
        return true;
    case kUndo:
        onUndo();
        return true;
    case kRedo:
        onRedo();
        return true;
    case kTranspose: // MainFrameCheck.cpp
        onTranspose();
        return true;
    case kFitToTarget:
        onFitToTarget();
        return true;
    case kExportKeyPresses:
        onExportKeyPresses();
        return true;
    case kPhoneStyleButton:
        popUpPhoneMenu();
        return true;
    case kImportMidi:
        onImportMidi();
        return true;
    case kImportRtttl:
        onImportRtttl();
        return true;
    case kTracks:
        onTracks();
        return true;
    case kExportRtttl:
        onExportRtttl();
        return true;
    case kExportAudio: // AudioExport.cpp
        ExportAudioRingTone(this, melody_, document_.pathName());
        return true;
    case kSaveAs:
        onSaveAs();
        return true;
    case kPlay:
        onPlay();
        return true;
    case kStop:
        onStop();
        return true;
    case kMidiDevice:
        onMidiDevice();
        return true;
    case kAutoAdvance:
        onAutoAdvance();
        return true;
    // Printing (MainFramePrinting.cpp).
    case kPrint:
    case kPrintDirect:
    case kPrintPreview:
    case kPrintSetup:
        onPrintCommand(id);
        return true;
    default:
        return false;
    }
}

void CMainFrame::showNoteCountText(const QString& text) {
    if (noteCountPane_) noteCountPane_->setText(text);
}

// A new melody's blank placeholder is no note: it counts 0, as after New.
void CMainFrame::showNoteCount(int count) {
    const bool blank = melody_.notes.GetCount() == 1 && melody_.notes.GetAt(0).degree == kBlankDegree;
    showNoteCountText(QString::number(blank ? 0 : count));
}

void CMainFrame::showSpeedChoice() {
    if (speedCombo_) speedCombo_->setCurrentIndex(import_.AppliedSpeed());
}

// New: asks whether to save changes first; false when the user cancelled, and
// then nothing has changed.
bool CMainFrame::newMelody() {
    if (!document_.saveModified()) return false;
    document_.onNewDocument();
    resetMelody();
    showTitle(TitleName::kNew);
    showEditorReloaded(1);
    showSpeedChoice();
    showNoteCountText(QStringLiteral("0"));
    return true;
}

void CMainFrame::onFileNew() {
    if (newMelody()) history_.Clear();
}

void CMainFrame::onExportKeyPresses() {
    if (melody_.lastIndex < kMinLastIndex) {
        ShowMessage(cmd::kTooFewNotesText, MessageIcon::Information);
        return;
    }
    if (sheetMode_) {
        switchToView(RollView::staticMetaObject);
        if (notationStale_) layOutEditorAgain();
        else melody_.LayoutNotation();
        pressedChannel_ = IsChannel(melody_.currentChannel) ? melody_.currentChannel : 0;
    } else {
        switchToView(SheetView::staticMetaObject);
        refreshSheet();
    }
    sheetMode_ = !sheetMode_;
    updateFrameTitle(); // the same name part: the melody is the same
}

void CMainFrame::onAutoAdvance() {
    RollView* editor = editorView();
    if (!editor) return;
    editor->setAutoAdvance(!editor->autoAdvance());
    // When the setting cannot be stored the choice still holds for this run.
    StoreAutoAdvance(editor->autoAdvance() ? 1 : 0);
}

void CMainFrame::onPhoneStyle(int id) {
    phoneStyle_ = id - cmd::kFirstPhoneStyle;
    melody_.phoneStyle = phoneStyle_;
    // When the setting cannot be stored the choice still holds for this run.
    StorePhoneStyle(phoneStyle_);
    if (checkPanel_) checkPanel_->followPhoneStyle(phoneStyle_);
    if (sheetMode_) refreshSheet();
}

void CMainFrame::onImportMidi() {
    const HistoryStep step(*this);
    if (!newMelody()) return;
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Import MIDI"), QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
        QStringLiteral("MIDI files (*.mid);;All files (*)"));
    pressedChannel_ = 0;
    if (path.isEmpty()) return;
    // Nothing of such a file could be used: say so rather than show an empty melody.
    formats::MidiImport opened;
    if (const std::string problem = OpenMidiFile(path, opened); !problem.empty()) {
        ShowMessage(problem, MessageIcon::Error);
        return;
    }
    importMidi(std::move(opened));
}

void CMainFrame::importMidi(formats::MidiImport&& opened) {
    leaveSheet();
    import_ = std::move(opened);
    showChannelTips();
    const int error = import_.Import(melody_);
    pressedChannel_ = IsChannel(melody_.currentChannel) ? melody_.currentChannel : 0;
    showImportBuilt(error);
    document_.image().docWords = melody_.words;
    document_.setImported(HoldsNotes(melody_));
    showSpeedChoice();
}

CMainFrame::FileKind CMainFrame::kindOfFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"mid" || suffix == u"midi") return FileKind::kMidi;
    if (suffix == u"rtttl" || suffix == u"rtx" || suffix == u"txt") return FileKind::kRtttl;
    return FileKind::kDocument;
}

bool CMainFrame::importFile(const QString& path) {
    const HistoryStep step(*this);
    bool imported = false;
    switch (kindOfFile(path)) {
    case FileKind::kMidi: {
        formats::MidiImport opened;
        if (const std::string problem = OpenMidiFile(path, opened); !problem.empty()) {
            ShowMessage(problem, MessageIcon::Error);
            return false;
        }
        if (!newMelody()) return false;
        pressedChannel_ = 0;
        importMidi(std::move(opened));
        imported = true;
        break;
    }
    case FileKind::kRtttl:
        imported = importRtttlFile(path);
        break;
    case FileKind::kDocument:
        return false;
    }
    updateCommandUi();
    return imported;
}

bool CMainFrame::importRtttlFile(const QString& path) {
    std::string text;
    if (const std::string problem = ReadRtttlFile(path, text); !problem.empty()) {
        ShowMessage(problem, MessageIcon::Error);
        return false;
    }
    const auto report = [&path](const std::string& problem) {
        std::string message(formats::kRtttlReadError);
        message += "\n\n" + path.toStdString() + ": " + problem;
        ShowMessage(message);
    };
    // The text is read on a new melody. Check it first, so a text that cannot
    // be read costs the user nothing.
    formats::RtttlReading reading;
    if (formats::CheckRtttl(text, 1, reading) != formats::RtttlResult::Ok) {
        report(reading.problem);
        return false;
    }
    if (!newMelody()) return false;
    leaveSheet();
    formats::ParseRtttl(melody_, text, 1, reading);
    showRtttlImported(reading.assumptions);
    return true;
}

// Import forces the editor: the sheet, when shown, goes.
void CMainFrame::leaveSheet() {
    if (!sheetMode_) return;
    switchToView(RollView::staticMetaObject);
    sheetMode_ = false;
    notationStale_ = false; // what comes next is laid out for the width of now
}

// Changes to a melody that came from a file are lost when the import is built
// again; false when the user would rather keep them.
bool CMainFrame::mayReplaceImport() {
    if (document_.hasChangesSinceRead() && (melody_.fromDocument || melody_.fromMidi)) {
        if (ShowMessage("Changes will be lost,please save it to a file.\r\n Do you want to continue ?",
                        MessageIcon::Information, MessageButtons::YesNo) != MessageAnswer::Yes)
            return false;
    }
    return true;
}

// Another channel of the imported file replaces the melody: a new import, as
// unsaved as the first (a document saved from the first keeps its notes).
void CMainFrame::onChannel(int id) {
    if (!mayReplaceImport()) return;
    const HistoryStep step(*this);
    import_.ChoosePart(std::nullopt);
    rebuildImport(id - cmd::kChannel1 + 1);
}

// The chosen part replaces the melody as another channel does, asked the same.
void CMainFrame::onTracks() {
    TracksDialog dialog(import_, melody_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::optional<formats::PartChoice> part = dialog.choice();
    if (!part) return;
    if (!mayReplaceImport()) return;
    const HistoryStep step(*this);
    import_.ChoosePart(part);
    rebuildImport(part->channel);
}

void CMainFrame::rebuildImport(int channel) {
    document_.onNewDocument();
    pressedChannel_ = 0;
    melody_.currentChannel = channel;
    onRange(import_.RangeStart(), import_.RangeEnd());
    pressedChannel_ = melody_.currentChannel;
    document_.image().docWords = melody_.words;
    document_.setImported(HoldsNotes(melody_));
    showSpeedChoice();
}

void CMainFrame::onSpeedSelected(int selection) {
    if (!isCommandEnabled(cmd::kSpeedCombo)) {
        showSpeedChoice();
        return;
    }
    const HistoryStep step(*this);
    import_.ApplySpeed(melody_, selection);
    showEditorReloaded(0);
    updateCommandUi();
}

void CMainFrame::onVoiceSelected(int selection) { melody_.voice = selection; }

// The player sets isPlaying and starts its worker; the window greys Play and,
// through the play-state message, the toolbars that could change the melody.
void CMainFrame::onPlay() {
    if (melody_.lastIndex <= 0) return;
    if (!player_->Play()) return;
    playButtonGrey_ = true;
    if (pianoBar_) pianoBar_->Clavora().SetIsPlay(true);
    statusBar()->clearMessage(); // an earlier playback's failure
    qt::SendMessage(this, msg::kPlayState, 0, 0);
}

// Only asks: the playback ends, and the toolbars come back, when the player
// reports the end with the play-state message.
void CMainFrame::onStop() {
    player_->Stop();
    playButtonGrey_ = false;
    if (pianoBar_) pianoBar_->Clavora().SetIsPlay(false);
}

void CMainFrame::onMidiDevice() {
    MidiDevice dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    // This run keeps the device it started with.
    if (StartupMidiDevice() != melody_.midiDevice)
        statusBar()->showMessage(QStringLiteral("The MIDI device you chose plays from the next start of Quavolo."));
}

void CMainFrame::onImportRtttl() {
    const HistoryStep step(*this);
    if (importRtttl_->exec() != QDialog::Accepted) return;
    showRtttlImported(importRtttl_->assumptions());
}

void CMainFrame::showRtttlImported(const std::vector<std::string>& assumptions) {
    document_.setImported(HoldsNotes(melody_));
    showEditorReloaded(0);
    showNoteCount(melody_.shownNoteCount);
    showTitle(TitleName::kRtttl);
    if (assumptions.empty()) statusBar()->clearMessage();
    else statusBar()->showMessage(AssumedLine(assumptions));
}

void CMainFrame::onExportRtttl() {
    if (melody_.lastIndex < kMinLastIndex) {
        ShowMessage(cmd::kTooFewNotesText, MessageIcon::Information);
        return;
    }
    const float tempo = melody_.Tempo();
    const HistoryStep step(*this);
    RtttlExportDialog dialog(melody_, this);
    dialog.exec();
    // The speed choice stays: an imported melody played at half speed still is.
    if (RollView* editor = editorView()) editor->viewport()->update();
    // A tempo chosen with "Change" is the melody's own now: saved and played.
    if (melody_.Tempo() != tempo) document_.setModifiedFlag(true);
}

void CMainFrame::onSaveAs() {
    // Each filter with the extension a bare name gets under it.
    const std::pair<QString, QString> kinds[] = {
        {QStringLiteral("Quavolo Document (*.qvo)"), QStringLiteral("qvo")},
        {QStringLiteral("Nokia MIDI (*.mid)"), QStringLiteral("mid")},
        {QStringLiteral("text Files (*.txt)"), QStringLiteral("txt")},
    };
    QFileDialog dialog(this, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const auto& kind : kinds) filters.append(kind.first);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(kinds[0].second);
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &kinds](const QString& filter) {
        for (const auto& kind : kinds)
            if (kind.first == filter) dialog.setDefaultSuffix(kind.second);
    });
    if (!document_.pathName().isEmpty()) dialog.setDirectory(QFileInfo(document_.pathName()).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    saveMelodyAs(dialog.selectedFiles().constFirst());
}

bool CMainFrame::savesDocument(const QString& path) {
    return path.endsWith(QStringLiteral(".qvo"), Qt::CaseInsensitive);
}

bool CMainFrame::savesKeyPressText(const QString& path) {
    return !savesDocument(path) && path.indexOf(QStringLiteral(".txt"), 2, Qt::CaseInsensitive) >= 0;
}

bool CMainFrame::saveMelodyAs(const QString& path) {
    // The document itself, which from now on is that file.
    if (savesDocument(path)) return document_.onSaveDocument(path);
    const std::string file = path.toStdString();
    if (savesKeyPressText(path)) {
        const std::string problem = phones::exportKeyPressText(melody_, file);
        if (!problem.empty()) ShowMessage("The key presses could not be saved.\n" + problem, MessageIcon::Error);
        return problem.empty();
    }
    formats::MidiWriteNotes notes;
    const std::string problem = formats::WriteMidiFile(melody_, file, &notes);
    if (!problem.empty()) {
        ShowMessage("The MIDI file could not be saved.\n" + problem, MessageIcon::Error);
        return false;
    }
    if (!notes.empty()) {
        std::string text = "The MIDI file was saved with these changes:";
        for (const std::string& note : notes) text += "\n" + note;
        ShowMessage(text, MessageIcon::Information);
    }
    return true;
}

} // namespace qv
