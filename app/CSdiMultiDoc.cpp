/*
 * Keeps the document state around the melody's file image: path, modified flag, import flag and
 * generation. openDocument reads the file into words first and only then asks about unsaved
 * changes, so a bad file leaves everything as it was. After that it resets the document, applies
 * the words to the melody and takes the file's name. doFileSave asks askSavePath for a path when
 * the document has none, then writes through onSaveDocument. saveModified puts both behind the
 * Yes/No/Cancel question.
 */
#include "app/CSdiMultiDoc.h"

#include "model/MfcMidiFile.h"
#include "platform/messages/MessageBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

namespace qv {
namespace {

const QString kDocumentFilter = QStringLiteral("Quavolo Files (*.qvo)");
const QString kDocumentExtension = QStringLiteral("qvo");

} // namespace

CSdiMultiDoc::CSdiMultiDoc(MfcMidiFile& melody, QObject* parent) : QObject(parent), melody_(melody) {
    // By default the save path comes from a real dialog. Replacing askSavePath bypasses it.
    askSavePath = [this](const QString& suggested) { return runSaveDialog(suggested); };
}

void CSdiMultiDoc::setDialogParent(QWidget* parent) { dialogParent_ = parent; }

QString CSdiMultiDoc::title() const {
    return path_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(path_).fileName();
}

void CSdiMultiDoc::setPathName(const QString& path) {
    // Stored as an absolute path, so the comparisons in onSaveDocument and restoreState match
    // however the path was spelled. titleChanged is emitted even when the path is the same.
    path_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    emit titleChanged();
}

void CSdiMultiDoc::restoreState(const QString& path, bool modified, bool unchangedImport,
                                std::uint64_t generation) {
    setModified(modified);
    unchangedImport_ = unchangedImport;
    generation_ = generation;
    // setPathName runs only on a real change, so an undo step that keeps the file sends no extra
    // titleChanged.
    if (path != path_) setPathName(path);
}

void CSdiMultiDoc::onNewDocument() {
    // lastGeneration_ only grows, so a new document never reuses a number, even after restoreState
    // set generation_ back to an older one.
    generation_ = ++lastGeneration_;
    image_.DeleteContents();
    setModified(false);
    unchangedImport_ = false;
    setPathName({});
}

bool CSdiMultiDoc::openDocument(const QString& path) {
    std::vector<std::uint32_t> words;
    if (const std::string problem = MelodyDocument::ReadFile(path.toStdString(), words); !problem.empty()) {
        ShowMessage("The document could not be opened.\n" + problem, MessageIcon::Error);
        return false;
    }
    if (!saveModified()) return false;
    onNewDocument();
    // Set before Apply, whose callback emits loaded.
    melody_.fromDocument = 1;
    image_.Apply(std::move(words), melody_, [this] { emit loaded(); });
    setModified(false);
    setPathName(path);
    emit fileUsed(path_);
    return true;
}

bool CSdiMultiDoc::onSaveDocument(const QString& path) {
    const std::string problem = image_.StoreFile(path.toStdString(), melody_);
    if (!problem.empty()) {
        ShowMessage("The document could not be saved.\n" + problem, MessageIcon::Error);
        return false;
    }
    setModified(false);
    // Only a different path renames the document. Saving to the same file keeps the title without
    // a signal.
    if (QFileInfo(path).absoluteFilePath() != path_) setPathName(path);
    emit fileUsed(path_);
    return true;
}

bool CSdiMultiDoc::doFileSave() {
    QString path = path_;
    if (path.isEmpty()) {
        // The suggestion is the title plus the extension, e.g. "Untitled.qvo". An empty answer, or
        // no askSavePath, counts as cancelled.
        path = askSavePath ? askSavePath(title() + u'.' + kDocumentExtension) : QString();
        if (path.isEmpty()) return false;
    }
    return onSaveDocument(path);
}

bool CSdiMultiDoc::saveModified() {
    if (!modified_) return true;
    const std::string question = "Save changes to " + title().toStdString() + "?";
    switch (ShowMessage(question, MessageIcon::Question, MessageButtons::YesNoCancel)) {
    case MessageAnswer::Yes:
        return doFileSave();
    case MessageAnswer::No:
        return true;
    // Cancel, or any other answer, keeps the melody.
    default:
        return false;
    }
}

QString CSdiMultiDoc::runSaveDialog(const QString& suggested) {
    QFileDialog dialog(dialogParent_, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(kDocumentFilter);
    dialog.setDefaultSuffix(kDocumentExtension);
    // Opens in the folder of the current file when there is one.
    if (!path_.isEmpty()) dialog.setDirectory(QFileInfo(path_).absolutePath());
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace qv
