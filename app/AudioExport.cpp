/*
 * Carries out the audio ring-tone export from the user-interface thread. ExportAudioRingTone
 * refuses a melody without a note and offers a path beside the document. It runs
 * AudioExportDialog, where the file's extension selects the format and OK stays disabled until one
 * is recognised. It builds a RingToneExport and stops if that object states a refusal.
 * RunRingToneExport then writes the file on a worker thread, polls its progress with a timer, and
 * reports the result in the status bar or a message box.
 */
#include "app/AudioExport.h"

#include "model/MfcMidiFile.h"
#include "platform/messages/MessageBox.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>

#include <atomic>
#include <limits>
#include <thread>

namespace qv {
namespace {

// How long an export runs before its progress bar shows.
constexpr int kShowProgressAfterMs = 500;
// Progress travels between the threads as an integer in thousandths, so it fits a
// std::atomic<int>.
constexpr int kProgressSteps = 1000;

// Uses the view's explicit length, so the text needs no terminating nul.
QString Text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// "Ogg Vorbis (*.ogg)", one filter for each format.
QStringList NameFilters() {
    QStringList filters;
    for (const auto& format : audiofile::kAudioFormats)
        filters.append(Text(format.name) + QStringLiteral(" (*.") + Text(format.extension) + u')');
    return filters;
}

// A voice missing from kVoicePrograms is named by its number, as in "voice 12".
QString VoiceName(int voice) {
    for (const auto& v : sound::kVoicePrograms)
        if (v.voice == voice) return Text(v.name);
    return QStringLiteral("voice %1").arg(voice);
}

// Does nothing when parent is not a main window, so the outcome then goes unshown.
void ShowOutcome(QWidget* parent, const QString& text) {
    if (auto* window = qobject_cast<QMainWindow*>(parent)) window->statusBar()->showMessage(text);
}

} // namespace

AudioExportDialog::AudioExportDialog(const QString& path, const QString& voice, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Audio ring tone"));
    auto* form = new QFormLayout(this);

    path_ = new QLineEdit(path, this);
    path_->setObjectName(QStringLiteral("path"));
    path_->setMinimumWidth(320);
    auto* browse = new QPushButton(QStringLiteral("&Browse…"), this);
    browse->setObjectName(QStringLiteral("browse"));
    auto* file = new QHBoxLayout;
    file->addWidget(path_);
    file->addWidget(browse);
    auto* fileLabel = new QLabel(QStringLiteral("&File:"), this);
    fileLabel->setBuddy(path_);
    form->addRow(fileLabel, file);

    format_ = new QLabel(this);
    format_->setObjectName(QStringLiteral("format"));
    form->addRow(QStringLiteral("Format:"), format_);

    mono_ = new QRadioButton(QStringLiteral("&Mono"), this);
    mono_->setObjectName(QStringLiteral("mono"));
    stereo_ = new QRadioButton(QStringLiteral("&Stereo"), this);
    stereo_->setObjectName(QStringLiteral("stereo"));
    // Stereo is the preselected choice, so channels() gives 2 unless Mono is picked.
    stereo_->setChecked(true);
    auto* channels = new QHBoxLayout;
    channels->addWidget(mono_);
    channels->addWidget(stereo_);
    channels->addStretch();
    form->addRow(QStringLiteral("Channels:"), channels);

    auto* sound = new QLabel(voice + QStringLiteral(", as the melody plays; the loudest peak at -1 dBFS, "
                                                    "the silence before the first note left out"),
                             this);
    sound->setWordWrap(true);
    form->addRow(QStringLiteral("Sound:"), sound);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Export"));
    form->addRow(buttons_);

    connect(browse, &QPushButton::clicked, this, &AudioExportDialog::browse);
    // Each edit of the path re-checks the extension, which keeps the format text and the Export
    // button up to date.
    connect(path_, &QLineEdit::textChanged, this, &AudioExportDialog::showFormat);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Called once here so the initial path sets the label and the button.
    showFormat();
}

QString AudioExportDialog::path() const { return path_->text().trimmed(); }

int AudioExportDialog::channels() const { return mono_->isChecked() ? 1 : 2; }

const audiofile::AudioFormatInfo* AudioExportDialog::format() const {
    const QFileInfo file(path());
    // A path with no file name, or a name like ".ogg" with nothing before the extension, has no
    // format.
    if (file.fileName().isEmpty() || file.completeBaseName().isEmpty()) return nullptr;
    return audiofile::FormatForPath(QFile::encodeName(file.fileName()).toStdString());
}

void AudioExportDialog::showFormat() {
    const audiofile::AudioFormatInfo* info = format();
    if (info)
        format_->setText(Text(info->name) + QStringLiteral(", %1 kHz").arg(info->sampleRate / 1000.0, 0, 'g', 3));
    else
        format_->setText(QStringLiteral("Name a file ending in .wav, .flac, .ogg, .opus or .mp3"));
    // OK is enabled only for a recognised format, so an accepted dialog normally has one.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(info != nullptr);
}

void AudioExportDialog::browse() {
    QFileDialog dialog(this, QStringLiteral("Audio ring tone"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = NameFilters();
    dialog.setNameFilters(filters);
    const QFileInfo current(path());
    const audiofile::AudioFormatInfo* chosen = format();
    // The index is found by pointer difference, so info must be an element of kAudioFormats
    // itself, not a copy.
    const auto filterOf = [&](const audiofile::AudioFormatInfo& info) {
        return filters[qsizetype(&info - audiofile::kAudioFormats)];
    };
    // A bare name gets the extension of the filter shown.
    const auto suffixFor = [&](const QString& filter) {
        for (const auto& info : audiofile::kAudioFormats)
            if (filterOf(info) == filter) dialog.setDefaultSuffix(Text(info.extension));
    };
    // With no recognised extension in the path, the third entry of kAudioFormats is preselected.
    const QString filter = filterOf(chosen ? *chosen : audiofile::kAudioFormats[2]);
    dialog.selectNameFilter(filter);
    suffixFor(filter);
    // Selecting another filter resets the default suffix, so a bare name typed afterwards gets
    // that filter's extension.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, suffixFor);
    if (!current.fileName().isEmpty()) {
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // A cancelled dialog or an empty selection leaves the path as it was.
    path_->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

// The worker lambda captures these locals by reference. worker.join below runs before they go out
// of scope, and result and problem are read only after that join.
sound::ExportResult RunRingToneExport(QWidget* parent, const sound::RingToneExport& ringTone, const QString& path) {
    std::atomic<int> done{0}; // kProgressSteps-ths of the work
    std::atomic<bool> cancel{false};
    std::atomic<bool> finished{false};
    sound::ExportResult result = sound::ExportResult::kFailed;
    std::string problem;
    const std::string file = QFile::encodeName(path).toStdString();
    std::thread worker([&] {
        result = ringTone.WriteFile(
            file,
            [&](double share) {
                // The share of work done is scaled to steps: 0.25 stores 250. Returning false asks
                // WriteFile to stop.
                done = int(share * kProgressSteps);
                return !cancel;
            },
            &problem);
        finished = true;
    });

    // Shown by hand: a modal progress dialog lets input through while it
    // waits to show itself, and the windows must take none until it does.
    QProgressDialog progress(QStringLiteral("Exporting the audio ring tone…"), QStringLiteral("Cancel"), 0,
                             kProgressSteps, parent);
    progress.setWindowTitle(QStringLiteral("Audio ring tone"));
    // The maximum duration keeps the dialog from ever showing itself. The timer decides when it
    // appears.
    progress.setMinimumDuration(std::numeric_limits<int>::max());
    // With no auto close or reset, the dialog stays as it is until closed below.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QObject::connect(&progress, &QProgressDialog::canceled, [&cancel] { cancel = true; });

    QEventLoop loop;
    QElapsedTimer running;
    running.start();
    QTimer poll;
    // Polls every 20 ms. After 500 ms it shows the bar and ends the first loop, which ignores user
    // input, so the second loop can run with input until the worker finishes.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!progress.isVisible() && running.elapsed() >= kShowProgressAfterMs) {
            progress.setWindowModality(Qt::WindowModal);
            progress.show();
            loop.quit(); // on, taking input again
        }
        // The bar stops one step short of its maximum, and after Cancel it no longer moves.
        if (!cancel) progress.setValue(std::min(done.load(), kProgressSteps - 1));
        if (finished) loop.quit();
    });
    poll.start(20);
    // A fast export can finish before either loop starts, or before the bar shows; then the
    // matching exec is skipped.
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) loop.exec();
    poll.stop();
    // Joined before the dialog closes and before result is read, so the worker's writes are
    // complete.
    worker.join();
    progress.close();

    const QString name = QDir::toNativeSeparators(path);
    switch (result) {
    case sound::ExportResult::kDone:
        ShowOutcome(parent, QStringLiteral("The audio ring tone is saved as ") + name);
        break;
    case sound::ExportResult::kCancelled:
        ShowOutcome(parent, QStringLiteral("The audio ring tone was cancelled; nothing was saved."));
        break;
    case sound::ExportResult::kFailed:
        // Only a failure to make the audio names the file; a failure to save shows just the
        // reported problem.
        ShowMessage("The audio ring tone could not be made.\n" + file + ": " + problem, MessageIcon::Error);
        break;
    case sound::ExportResult::kFileFailed:
        ShowMessage("The audio ring tone could not be saved.\n" + problem, MessageIcon::Error);
        break;
    }
    return result;
}

sound::ExportResult ExportAudioRingTone(QWidget* parent, const MfcMidiFile& melody, const QString& documentPath) {
    // A melody with no sounding note counts as a failure and opens no dialog.
    if (!sound::SoundsANote(melody)) {
        ShowMessage("The melody holds no note to export as an audio ring tone.", MessageIcon::Information);
        return sound::ExportResult::kFailed;
    }
    const QFileInfo document(documentPath);
    // Without a document path, the user's music folder and the name "ringtone" are offered.
    const QString folder = documentPath.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::MusicLocation)
                               : document.absolutePath();
    const QString name = documentPath.isEmpty() ? QStringLiteral("ringtone") : document.completeBaseName();
    AudioExportDialog dialog(QDir(folder).filePath(name + QStringLiteral(".ogg")), VoiceName(melody.voice), parent);
    // format() is checked again, since the path could still lack a known extension after
    // acceptance.
    if (dialog.exec() != QDialog::Accepted || !dialog.format()) return sound::ExportResult::kCancelled;

    const sound::RingToneExport ringTone(melody, {.format = dialog.format()->format, .channels = dialog.channels()});
    // A non-empty Refusal means the export cannot be made with these settings, so no thread is
    // started.
    if (!ringTone.Refusal().empty()) {
        ShowMessage("The audio ring tone could not be made.\n" + ringTone.Refusal(), MessageIcon::Error);
        return sound::ExportResult::kFailed;
    }
    return RunRingToneExport(parent, ringTone, dialog.path());
}

} // namespace qv
