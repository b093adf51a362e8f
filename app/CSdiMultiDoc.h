#pragma once
// The program's one document: the melody's file image (a .qvo file), with
// the framework's share of a document: the modified flag, the file it was
// read from or saved to, New, Open, Save and the question whether to save
// changes. The melody itself belongs to the melody object; the main window
// rebuilds it from the words a load leaves (the range message).

#include "model/MelodyDocument.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

class QWidget;

namespace qv {

class MfcMidiFile;

class CSdiMultiDoc : public QObject {
    Q_OBJECT
public:
    explicit CSdiMultiDoc(MfcMidiFile& melody, QObject* parent = nullptr);

    // The parent of the file dialogs.
    void setDialogParent(QWidget* parent);

    bool isModified() const { return modified_; }
    // Any change of the melody sets the flag; a save or New clears it.
    void setModifiedFlag(bool modified = true) {
        setModified(modified);
        unchangedImport_ = false;
    }
    // An import has just replaced the melody: the document is new and
    // unsaved, and modified when the import brought notes.
    void setImported(bool holdsNotes) {
        setModified(holdsNotes);
        unchangedImport_ = true;
    }
    // Whether the melody holds changes that reading it again from its source
    // (its file, or another channel of the imported MIDI file) would lose:
    // modified, and changed since it was imported.
    bool hasChangesSinceRead() const { return modified_ && !unchangedImport_; }
    // The melody is as an import left it (whether modified or not).
    bool isUnchangedImport() const { return unchangedImport_; }
    // A number that changes each time the document becomes another one (New,
    // an import, Open); a save keeps it.
    std::uint64_t generation() const { return generation_; }
    // Undo and redo: the document as it stood at another step of the history
    // (its file, or none, its flags and generation).
    void restoreState(const QString& path, bool modified, bool unchangedImport, std::uint64_t generation);

    // The file the document was read from or last saved to; empty for a new one.
    QString pathName() const { return path_; }
    // The file's name, or "Untitled".
    QString title() const;

    MelodyDocument& image() { return image_; }
    const std::vector<std::uint32_t>& docWords() const { return image_.docWords; }

    // The framework's new-document step: the words are emptied, the flag is
    // cleared and the document has no file. The melody is left alone.
    void onNewDocument();
    // Open: reads path and checks that it holds a melody, then asks whether
    // to save changes, then makes the file's melody the document's (marked as
    // coming from a document). A file that cannot be read or holds no melody
    // is reported, naming it; nothing changes then (melody, path, title,
    // modified flag), as when the user cancels the question.
    bool openDocument(const QString& path);
    // Writes the melody to path, replacing it atomically: a failure is
    // reported and leaves the old file as it was.
    bool onSaveDocument(const QString& path);

    // Save: to the document's file, or to one the user chooses.
    bool doFileSave();
    // Asks whether to save changes when the document is modified, and saves
    // on Yes. False when the user cancels or the save fails: the caller must
    // then not discard the melody.
    bool saveModified();

    // Asks the user where to save (suggested: the proposed file name). Returns
    // the chosen path, or an empty string when cancelled. Replaceable, so the
    // tests answer without a dialog.
    std::function<QString(const QString& suggested)> askSavePath;

signals:
    // The title changed (a new, opened or newly named document, or the
    // modified flag changed).
    void titleChanged();
    // A file was read or written as this document (for the recent-file list).
    void fileUsed(const QString& path);
    // An opened document's words are in the melody, which is to be rebuilt
    // from them now (the main window does it; emitted before the document
    // takes the file's name).
    void loaded();

private:
    QString runSaveDialog(const QString& suggested);
    void setPathName(const QString& path);
    void setModified(bool modified) {
        if (std::exchange(modified_, modified) != modified) emit titleChanged();
    }

    MfcMidiFile& melody_;
    MelodyDocument image_;
    QPointer<QWidget> dialogParent_;
    QString path_;
    bool modified_ = false;
    bool unchangedImport_ = false; // the melody is as an import left it
    std::uint64_t generation_ = 0;
    std::uint64_t lastGeneration_ = 0; // never reused, even after a restore
};

} // namespace qv
