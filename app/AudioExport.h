#pragma once
// Export › Audio ring tone: the dialog that asks for the file (its extension
// chooses the format) and the channels, and the run that renders the file on a
// worker thread while a progress bar with Cancel shows (once it has taken half
// a second). A cancelled or failed export leaves no file.

#include "sound/RingToneExport.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qv {

class MfcMidiFile;

class AudioExportDialog : public QDialog {
    Q_OBJECT
public:
    // path: the file offered first; voice: the name of the voice it sounds in.
    AudioExportDialog(const QString& path, const QString& voice, QWidget* parent = nullptr);

    QString path() const;
    int channels() const; // 1 or 2
    // The format the file's extension names, or nullptr (OK is disabled then).
    const audiofile::AudioFormatInfo* format() const;

private:
    void browse();
    void showFormat();

    QLineEdit* path_ = nullptr;
    QLabel* format_ = nullptr;
    QRadioButton* mono_ = nullptr;
    QRadioButton* stereo_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

// The whole command on the user-interface thread: refuses a melody without a
// note, asks with the dialog (offering the document's name, or "ringtone", as
// Ogg Vorbis), then writes the file. documentPath: "" when the melody has no
// file. Problems are shown in a message naming the file; the outcome goes to
// parent's status bar when it is a main window.
sound::ExportResult ExportAudioRingTone(QWidget* parent, const MfcMidiFile& melody, const QString& documentPath);

// The writing part: runs export to path on a worker thread and waits for it,
// with the progress bar (window-modal over parent) once it takes long. No
// input reaches the windows before the bar shows. Reports as above.
sound::ExportResult RunRingToneExport(QWidget* parent, const sound::RingToneExport& ringTone, const QString& path);

} // namespace qv
