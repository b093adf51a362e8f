// The main window's own commands.

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "views/ImportRtttl.h"
#include "views/Rtttf.h"
#include "app/Settings.h"
#include "formats/MidiImport.h"
#include "formats/MidiWriter.h"
#include "model/MfcMidiFile.h"
#include "phones/InstructionSheet.h"
#include "platform/messages/MessageBox.h"
#include "platform/messages/Messages.h"
#include "platform/midifile/MidiReader.h"
#include "views/C8View.h"
#include "views/RollView.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>

namespace qv {
namespace {

constexpr std::string_view kTooFewNotes = "Too few notes!";
// Fewer records than this cannot be shown as key presses or RTTTL.
constexpr int kMinLastIndex = 3;

bool IsChannel(int channel) { return channel >= 1 && channel <= 16; }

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
    case kExportRtttl:
        onExportRtttl();
        return true;
    case kSaveAs:
        onSaveAs();
        return true;
    default:
        return false;
    }
}

void CMainFrame::showNoteCountText(const QString& text) {
    if (noteCountPane_) noteCountPane_->setText(text);
}

void CMainFrame::showNoteCount(int count) { showNoteCountText(QString::number(count)); }

void CMainFrame::setSpeedChoice(int selection) {
    appliedSpeed_ = selection;
    if (speedCombo_) speedCombo_->setCurrentIndex(selection);
}

// New: asks whether to save changes first; false when the user cancelled, and
// then nothing has changed.
bool CMainFrame::newMelody() {
    if (!document_.saveModified()) return false;
    document_.onNewDocument();
    resetMelody();
    setWindowTitle(QStringLiteral("Quavolo "));
    showEditorReloaded(1);
    setSpeedChoice(1);
    showNoteCountText(QStringLiteral("0"));
    return true;
}

void CMainFrame::onFileNew() { newMelody(); }

void CMainFrame::onExportKeyPresses() {
    if (melody_.lastIndex < kMinLastIndex) {
        ShowMessage(kTooFewNotes, MessageIcon::Information);
        return;
    }
    if (sheetMode_) {
        switchToView(RollView::staticMetaObject);
        melody_.LayoutNotation();
        pressedChannel_ = IsChannel(melody_.currentChannel) ? melody_.currentChannel : 0;
    } else {
        switchToView(C8View::staticMetaObject);
        refreshSheet();
    }
    setWindowTitle(importPath_ + QStringLiteral("-Quavolo "));
    sheetMode_ = !sheetMode_;
}

void CMainFrame::onPhoneStyle(int id) {
    phoneStyle_ = id - cmd::kFirstPhoneStyle;
    melody_.phoneStyle = phoneStyle_;
    // When the setting cannot be stored the choice still holds for this run.
    StorePhoneStyle(phoneStyle_);
}

void CMainFrame::onImportMidi() {
    if (!newMelody()) return;
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Import MIDI"), QStandardPaths::writableLocation(QStandardPaths::MusicLocation),
        QStringLiteral("MIDI files (*.mid);;All files (*)"));
    pressedChannel_ = 0;
    if (path.isEmpty()) return;

    const int error = formats::CountChannels(melody_, path.toStdString());
    if (error == midifile::kMidiCannotOpen || error == midifile::kMidiTooLarge || error == midifile::kMidiNotMidi) {
        // Nothing of the file could be used: say so rather than show an empty melody.
        ShowMessage(formats::MidiErrorText(error), MessageIcon::Error);
        return;
    }
    importPath_ = path;
    pressedChannel_ = IsChannel(melody_.currentChannel) ? melody_.currentChannel : 0;
    channelIndex_ = melody_.currentChannel - 1;
    applyImportRange();
    sheetMode_ = false;
    document_.image().docWords = melody_.words;
    setSpeedChoice(1);
}

void CMainFrame::onChannel(int id) {
    if (document_.isModified() && (melody_.fromDocument || melody_.fromMidi)) {
        if (ShowMessage("Changes will be lost,please save it to a file.\n Do you want to continue ?",
                        MessageIcon::Information, MessageButtons::YesNo) != MessageAnswer::Yes)
            return;
        document_.setModifiedFlag(false);
    }
    pressedChannel_ = 0;
    melody_.currentChannel = id - cmd::kChannel1 + 1;
    channelIndex_ = melody_.currentChannel - 1;
    handleMessage(msg::kRange, std::uintptr_t(rangeStart_), rangeEnd_);
    pressedChannel_ = melody_.currentChannel;
    setSpeedChoice(1);
}

void CMainFrame::onSpeedSelected(int selection) {
    if (!isCommandEnabled(cmd::kSpeedCombo)) {
        setSpeedChoice(appliedSpeed_);
        return;
    }
    appliedSpeed_ = formats::ApplyImportSpeed(melody_, appliedSpeed_, selection);
    showEditorReloaded(0);
    updateCommandUi();
}

void CMainFrame::onVoiceSelected(int selection) { melody_.voice = selection; }

void CMainFrame::onImportRtttl() {
    if (importRtttl_->exec() != QDialog::Accepted) return;
    showEditorReloaded(0);
    showNoteCount(melody_.shownNoteCount);
    setWindowTitle(QStringLiteral("Import RTTTL format-Quavolo "));
}

void CMainFrame::onExportRtttl() {
    if (melody_.lastIndex < kMinLastIndex) {
        ShowMessage(kTooFewNotes, MessageIcon::Information);
        return;
    }
    Rtttf dialog(melody_, this);
    dialog.exec();
    // Building the text took the notation apart; put it back.
    melody_.LayoutNotation();
}

void CMainFrame::onSaveAs() {
    const QString midiFilter = QStringLiteral("Nokia MIDI (*.mid)");
    const QString textFilter = QStringLiteral("text Files (*.txt)");
    QFileDialog dialog(this, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({midiFilter, textFilter});
    dialog.setDefaultSuffix(QStringLiteral("mid"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, textFilter](const QString& filter) {
        dialog.setDefaultSuffix(filter == textFilter ? QStringLiteral("txt") : QStringLiteral("mid"));
    });
    if (!document_.pathName().isEmpty()) dialog.setDirectory(QFileInfo(document_.pathName()).absolutePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    saveMelodyAs(dialog.selectedFiles().constFirst());
}

bool CMainFrame::savesKeyPressText(const QString& path) { return path.indexOf(QStringLiteral(".txt")) >= 2; }

bool CMainFrame::saveMelodyAs(const QString& path) {
    const std::string file = path.toStdString();
    if (savesKeyPressText(path)) {
        const std::string problem = phones::exportKeyPressText(melody_, file);
        // The conversion took the notation apart; put it back for the editor.
        if (!sheetMode_) melody_.LayoutNotation();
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
