// The main window's undo and redo: the melody's history of changes.

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "model/MfcMidiFile.h"
#include "views/CheckPanel.h"
#include "views/RollView.h"

#include <array>
#include <vector>

namespace qv {

// What a step keeps of the window beyond the melody: the document's file and
// flags, what the title names, the imported MIDI file with its channel
// buttons, range and speed, and the document's words. Undoing an import thus
// brings back the document before it, not only its notes.
//
// The file's name belongs to the document's generation, not to one step: a
// Save As names every step since the document became this one, so undoing an
// edit after a Save As keeps the new name; undoing the import that began the
// generation brings back the name before it.
class CMainFrame::DocumentState final : public SnapshotExtra {
public:
    struct File {
        QString path;
        std::uint64_t savedState = 0; // the history's state last written to it; 0 for none
        std::uint64_t write = 0;      // which write (CMainFrame::writes_) that was
    };

    DocumentState(const CMainFrame& frame, std::shared_ptr<File> sameFile)
        : file(sameFile ? std::move(sameFile) : std::make_shared<File>(File{frame.document_.pathName()})),
          generation(frame.document_.generation()), unchangedImport(frame.document_.isUnchangedImport()),
          titleName(frame.titleName_), import(frame.import_), pressedChannel(frame.pressedChannel_),
          currentChannel(frame.melody_.currentChannel), channelNoteCounts(frame.melody_.channelNoteCounts),
          rangeStart(frame.melody_.rangeStart), rangeEnd(frame.melody_.rangeEnd),
          docWords(frame.document_.docWords()) {}

    // Whether the frame still stands as captured.
    bool Describes(const CMainFrame& frame) const {
        return generation == frame.document_.generation() && file->path == frame.document_.pathName() &&
               unchangedImport == frame.document_.isUnchangedImport() && titleName == frame.titleName_ &&
               SameImport(frame.import_) && pressedChannel == frame.pressedChannel_ &&
               currentChannel == frame.melody_.currentChannel &&
               channelNoteCounts == frame.melody_.channelNoteCounts && rangeStart == frame.melody_.rangeStart &&
               rangeEnd == frame.melody_.rangeEnd && docWords == frame.document_.docWords();
    }

    // The flag whether the melody is as imported is not a change of its own.
    bool Same(const SnapshotExtra& other) const override {
        const auto& o = static_cast<const DocumentState&>(other);
        return generation == o.generation && titleName == o.titleName && SameImport(o.import) &&
               pressedChannel == o.pressedChannel && currentChannel == o.currentChannel &&
               channelNoteCounts == o.channelNoteCounts && rangeStart == o.rangeStart && rangeEnd == o.rangeEnd &&
               docWords == o.docWords;
    }

    std::vector<Block> Blocks() const override {
        std::vector<Block> blocks{
            {this, sizeof *this + docWords.size() * sizeof(std::uint32_t) + import.Path().size()},
            {file.get(), sizeof(File) + std::size_t(file->path.size()) * sizeof(QChar)}};
        if (import.FileIdentity()) blocks.push_back({import.FileIdentity(), import.FileSize()});
        return blocks;
    }

    const std::shared_ptr<File> file; // shared by the generation's states
    const std::uint64_t generation;
    const bool unchangedImport;
    const TitleName titleName;
    const formats::MidiImport import;
    const int pressedChannel;
    const int currentChannel;
    const decltype(MfcMidiFile::channelNoteCounts) channelNoteCounts;
    const float rangeStart;
    const float rangeEnd;
    const std::vector<std::uint32_t> docWords;

private:
    bool SameImport(const formats::MidiImport& other) const {
        return import.FileIdentity() == other.FileIdentity() && import.Path() == other.Path() &&
               import.IsOpen() == other.IsOpen() && import.RangeStart() == other.RangeStart() &&
               import.RangeEnd() == other.RangeEnd() && import.AppliedSpeed() == other.AppliedSpeed();
    }
};

CMainFrame::HistoryStep::HistoryStep(CMainFrame& f) : frame(f) { frame.beginStep(); }

CMainFrame::HistoryStep::~HistoryStep() { frame.endStep(); }

MelodySnapshot CMainFrame::snapshot() const {
    const RollView* editor = editorView();
    MelodySnapshot state = MelodySnapshot::Capture(melody_, editor ? editor->cursorNumber() : 1);
    if (!documentState_ || !documentState_->Describes(*this)) {
        // A new generation gets a file of its own; within one, the name is shared.
        std::shared_ptr<DocumentState::File> file;
        if (documentState_ && documentState_->generation == document_.generation()) {
            file = documentState_->file;
            if (file->path != document_.pathName()) {
                file->path = document_.pathName();
                file->savedState = 0;
            }
        }
        documentState_ = std::make_shared<DocumentState>(*this, std::move(file));
    }
    state.extra = documentState_;
    return state;
}

void CMainFrame::beginStep() { history_.Begin(snapshot()); }

void CMainFrame::endStep() {
    if (history_.End(snapshot())) updateCommandUi();
    if (checkPanel_) checkPanel_->melodyChanged();
}

void CMainFrame::markSaved() {
    history_.MarkSaved();
    (void)snapshot(); // brings documentState_ up to date with the file's name
    DocumentState::File& file = *documentState_->file;
    file.savedState = history_.CurrentState();
    file.write = ++writes_;
    lastWriteOf_[file.path] = file.write;
}

void CMainFrame::onUndo() {
    if (!history_.CanUndo() || melody_.isPlaying) return;
    restore(history_.Undo(snapshot()));
}

void CMainFrame::onRedo() {
    if (!history_.CanRedo() || melody_.isPlaying) return;
    restore(history_.Redo(snapshot()));
}

void CMainFrame::restore(const MelodySnapshot& state) {
    state.Restore(melody_);
    const auto* document = static_cast<const DocumentState*>(state.extra.get());
    if (document) {
        import_ = document->import;
        pressedChannel_ = document->pressedChannel;
        melody_.currentChannel = document->currentChannel;
        melody_.channelNoteCounts = document->channelNoteCounts;
        melody_.rangeStart = document->rangeStart;
        melody_.rangeEnd = document->rangeEnd;
        document_.image().docWords = document->docWords;
        titleName_ = document->titleName;
        // As saved: the last save, or the melody its own file still holds
        // (no later save, of another document, wrote over that file).
        const DocumentState::File& file = *document->file;
        const bool saved = history_.AtSaved() || (file.savedState == history_.CurrentState() &&
                                                  lastWriteOf_.value(file.path) == file.write);
        document_.restoreState(file.path, !saved, document->unchangedImport, document->generation);
        documentState_ = std::static_pointer_cast<const DocumentState>(state.extra);
    } else {
        document_.setModifiedFlag(!history_.AtSaved());
    }
    setActiveView(editorView(), false);
    if (RollView* editor = editorView()) editor->showRestored(state.cursorNumber);
    if (checkPanel_) checkPanel_->melodyChanged();
    showNoteCount(melody_.shownNoteCount);
    showSpeedChoice();
    updateFrameTitle();
    updateCommandUi();
}

} // namespace qv
