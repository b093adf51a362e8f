// Export › Audio ring tone: the dialog (the file offered, the format its
// extension names, the channels, Browse), the file it writes, the progress bar
// whose Cancel leaves no file, and the failures it reports. Modal dialogs are
// driven from a timer while the command waits in them.

#include "app/AppTestSupport.h"

#include "app/AudioExport.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "sound/AudioFileReading.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>

#include <memory>

using namespace qv;
using test::MakeMelody;
using test::OnModal;
using test::RecordingPresenter;

namespace {

// The dialog's widgets are found by object name ("path", "mono", "format", "browse"), so a widget
// renamed in the dialog makes findChild return null here and stops every test that uses it.
QLineEdit* PathEdit(AudioExportDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("path")); }
QPushButton* ExportButton(AudioExportDialog& dialog) {
    // The Export button is the button box's Ok-role button; findChild without a name takes the
    // first QDialogButtonBox in the dialog.
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
}

// Fills in the dialog as the user would and presses Export.
void Answer(AudioExportDialog& dialog, const QString& path, bool mono) {
    PathEdit(dialog)->setText(path);
    // Stereo needs no click: it is the dialog's starting choice, as dialogOffersTheDocumentsName
    // checks with two channels.
    if (mono) QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("mono")), Qt::LeftButton);
    QTest::mouseClick(ExportButton(dialog), Qt::LeftButton);
}

} // namespace

// QtTest runs each private slot as a test between init() and cleanup(), and each *_data slot fills
// the rows its namesake runs once per row; the application and its melody are shared by all of
// them, so init() puts back what a test changes.
class AudioExportTest : public QObject {
    Q_OBJECT
public:
    explicit AudioExportTest(CSdiMultiApp& app) : app_(app) {}

private slots:
    void init();
    void cleanup();

    void dialogNamesTheFormatOfTheExtension_data();
    void dialogNamesTheFormatOfTheExtension();
    void dialogOffersTheDocumentsName_data();
    void dialogOffersTheDocumentsName();
    void browseStartsFromTheFileShown();
    void exportWritesTheChosenFile_data();
    void exportWritesTheChosenFile();
    void cancelOnTheProgressBarLeavesNoFile();
    void failuresAreShownAndLeaveNoFile();
    void aMelodyWithoutANoteIsRefusedAtOnce();

private:
    CMainFrame& frame() { return *app_.mainFrame(); }
    MfcMidiFile& melody() { return app_.melody(); }
    QString path(const QString& name) const { return dir_->filePath(name); }
    // Hidden files are listed too, so a hidden file left in the folder by an export still makes
    // the comparison with the expected list fail.
    QStringList files() const { return QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
    // records quarter notes at 120 ticks a quarter and quarter µs a quarter.
    void makeMelody(int records, float quarter) {
        // Each record is a quarter note, so at 120 ticks a quarter each lasts quarter µs: 5
        // records at 500000 sound for 2.5 s, and 400 at 2000000 for 800 s.
        MakeMelody(melody(), records);
        melody().ticksPerQuarter = 120;
        melody().SetTempo(quarter);
    }

    CSdiMultiApp& app_;
    std::unique_ptr<RecordingPresenter> presenter_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void AudioExportTest::init() {
    // A new presenter for each test: shown starts empty, and any question nobody queued an answer
    // for gets No or Cancel.
    presenter_ = std::make_unique<RecordingPresenter>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Each test starts from the empty melody, which the export refuses at once, as
    // aMelodyWithoutANoteIsRefusedAtOnce relies on; tests that export call makeMelody first.
    MakeMelody(melody(), 0);
    melody().voice = 2;
    QVERIFY(test::ShowMainFrame(app_));
}

void AudioExportTest::cleanup() {
    // The frame goes first, while the test's presenter is still installed; resetting dir_ then
    // removes the temporary folder with whatever the test wrote in it.
    app_.destroyMainFrame();
    presenter_.reset();
    dir_.reset();
}

// The format follows only the last extension, in any case ("a.b.wav", "TONE.OPUS"); a name with no
// base, a path ending in a slash, an unknown or missing extension, or nothing at all gets the hint
// and leaves Export disabled. Opus alone is offered at 48 kHz.
void AudioExportTest::dialogNamesTheFormatOfTheExtension_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("exports");
    const QString none = QStringLiteral("Name a file ending in .wav, .flac, .ogg, .opus or .mp3");
    QTest::newRow("Ogg Vorbis") << "tone.ogg" << "Ogg Vorbis, 44.1 kHz" << true;
    QTest::newRow("Opus, in capitals") << "/tmp/TONE.OPUS" << "Opus, 48 kHz" << true;
    QTest::newRow("MP3") << "tone.mp3" << "MP3, 44.1 kHz" << true;
    QTest::newRow("WAV") << "a.b.wav" << "WAV, 44.1 kHz" << true;
    QTest::newRow("FLAC") << "tone.flac" << "FLAC, 44.1 kHz" << true;
    QTest::newRow("another kind") << "tone.aiff" << none << false;
    QTest::newRow("no extension") << "tone" << none << false;
    QTest::newRow("no name") << "/tmp/.ogg" << none << false;
    QTest::newRow("a folder") << "/tmp/music.ogg/" << none << false;
    QTest::newRow("nothing") << "" << none << false;
}

void AudioExportTest::dialogNamesTheFormatOfTheExtension() {
    QFETCH(QString, file);
    QFETCH(QString, format);
    QFETCH(bool, exports);
    // The dialog starts with first.ogg; setting the text replaces it, so what is checked follows
    // the typed name alone.
    AudioExportDialog dialog(QStringLiteral("first.ogg"), QStringLiteral("Buzzer"));
    PathEdit(dialog)->setText(file);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("format"))->text(), format);
    QCOMPARE(ExportButton(dialog)->isEnabled(), exports);
    // format() is null in exactly the rows where Export is disabled.
    QCOMPARE(dialog.format() != nullptr, exports);
}

void AudioExportTest::dialogOffersTheDocumentsName_data() {
    QTest::addColumn<bool>("saved");
    QTest::newRow("untitled") << false;
    QTest::newRow("saved as song.qvo") << true;
}

// A saved document offers its own folder and base name with .ogg (song.qvo gives song.ogg); an
// untitled one offers ringtone.ogg in the user's music folder.
void AudioExportTest::dialogOffersTheDocumentsName() {
    QFETCH(bool, saved);
    makeMelody(5, 500000);
    melody().voice = 4;
    if (saved) QVERIFY(app_.document()->onSaveDocument(path(QStringLiteral("song.qvo"))));
    QString offered, sound;
    int channels = 0;
    // The hand only reads the dialog and rejects it, so the call below returns kCancelled and
    // shows no message.
    OnModal<AudioExportDialog> look([&](AudioExportDialog& dialog) {
        offered = dialog.path();
        channels = dialog.channels();
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("dBFS"))) sound = label->text();
        dialog.reject();
    });
    // Called directly rather than through onCommand so that its result can be compared; the hand's
    // 5 ms timer fires inside the dialog's modal loop while this call waits.
    QCOMPARE(ExportAudioRingTone(&frame(), melody(), app_.document()->pathName()), sound::ExportResult::kCancelled);
    QVERIFY(look.came());
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    QCOMPARE(offered, saved ? path(QStringLiteral("song.ogg")) : QDir(music).filePath(QStringLiteral("ringtone.ogg")));
    QCOMPARE(channels, 2);
    QVERIFY2(sound.startsWith(QStringLiteral("Buzzer, as the melody plays")), qPrintable(sound));
    QVERIFY(presenter_->shown.empty());
}

void AudioExportTest::browseStartsFromTheFileShown() {
    QStringList filters;
    QString filter, suffix, folder;
    // The file dialog opened by Browse is a second modal, caught by its own hand while the click
    // below waits in it; the file picked there replaces the path.
    OnModal<QFileDialog> browse([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        filter = dialog.selectedNameFilter();
        suffix = dialog.defaultSuffix();
        folder = dialog.directory().absolutePath();
        dialog.selectFile(path(QStringLiteral("chosen.flac")));
        static_cast<QDialog&>(dialog).accept();
    });
    AudioExportDialog dialog(path(QStringLiteral("tone.opus")), QStringLiteral("Ring"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("browse")), Qt::LeftButton);

    QVERIFY(browse.came());
    // Every format is offered in this order, the selected filter and default suffix follow the
    // file shown (tone.opus), and the dialog opens in that file's folder.
    QCOMPARE(filters, QStringList({"WAV (*.wav)", "FLAC (*.flac)", "Ogg Vorbis (*.ogg)", "Opus (*.opus)", "MP3 (*.mp3)"}));
    QCOMPARE(filter, QStringLiteral("Opus (*.opus)"));
    QCOMPARE(suffix, QStringLiteral("opus"));
    QCOMPARE(folder, QDir(dir_->path()).absolutePath());
    QCOMPARE(dialog.path(), path(QStringLiteral("chosen.flac")));
    // Choosing a file through Browse updates the format label just as typing does.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("format"))->text(), QStringLiteral("FLAC, 44.1 kHz"));
}

void AudioExportTest::exportWritesTheChosenFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("mono");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    // The expected format is libsndfile's major type: Opus is written in an Ogg container, so it
    // reads as SF_FORMAT_OGG, at 48 kHz.
    QTest::newRow("Opus, mono") << "tone.opus" << true << int(SF_FORMAT_OGG) << 48000;
    QTest::newRow("WAV, stereo") << "tone.wav" << false << int(SF_FORMAT_WAV) << 44100;
}

void AudioExportTest::exportWritesTheChosenFile() {
    QFETCH(QString, file);
    QFETCH(bool, mono);
    QFETCH(int, format);
    QFETCH(int, rate);
    makeMelody(5, 500000); // 2.5 s
    melody().voice = 4;
    OnModal<AudioExportDialog> answer([&](AudioExportDialog& dialog) { Answer(dialog, path(file), mono); });
    frame().onCommand(cmd::kExportAudio);

    QVERIFY(answer.came());
    QVERIFY(presenter_->shown.empty());
    // Exactly the chosen file is left: no temporary or partial file remains beside it.
    QCOMPARE(files(), QStringList({file}));
    const auto audio = test::ReadAudioFile(path(file).toStdString());
    QVERIFY(audio);
    QCOMPARE(audio->format, format);
    QCOMPARE(audio->channels, mono ? 1 : 2);
    QCOMPARE(audio->sampleRate, rate);
    // The notes take 2.5 s; the file may run up to 2.1 s past them but never shorter.
    QVERIFY2(audio->seconds() > 2.5 && audio->seconds() < 2.5 + 2.1, qPrintable(QString::number(audio->seconds())));
    QCOMPARE(frame().statusBar()->currentMessage(),
             QStringLiteral("The audio ring tone is saved as ") + QDir::toNativeSeparators(path(file)));
}

void AudioExportTest::cancelOnTheProgressBarLeavesNoFile() {
    // 400 quarters at 2 s each make 800 s of sound, long enough that rendering is still under way
    // when the progress bar is shown.
    makeMelody(400, 2000000); // over 13 minutes: seconds to render
    bool barShown = false, barModal = false;
    // Both hands poll at once; each casts the active modal widget to its own type, so this one
    // acts only after the export dialog has closed and the bar is up.
    OnModal<QProgressDialog> cancel([&](QProgressDialog& bar) {
        barShown = bar.isVisible();
        // The bar must be window-modal over the frame, not application-modal or without a parent.
        barModal = bar.windowModality() == Qt::WindowModal && bar.parentWidget() == &frame();
        QTest::mouseClick(bar.findChild<QPushButton*>(), Qt::LeftButton);
    });
    OnModal<AudioExportDialog> answer([&](AudioExportDialog& dialog) { Answer(dialog, path("long.ogg"), false); });
    frame().onCommand(cmd::kExportAudio);

    QVERIFY(answer.came());
    QVERIFY(cancel.came());
    QVERIFY(barShown);
    QVERIFY(barModal);
    QVERIFY(presenter_->shown.empty());
    // Cancel removes what was written: no file and no message box, only the note in the status
    // bar.
    QCOMPARE(files(), QStringList());
    QCOMPARE(frame().statusBar()->currentMessage(),
             QStringLiteral("The audio ring tone was cancelled; nothing was saved."));
}

void AudioExportTest::failuresAreShownAndLeaveNoFile() {
    makeMelody(5, 500000);
    // The folder gone does not exist, so the file cannot be created there.
    const QString gone = path(QStringLiteral("gone/tone.ogg"));
    OnModal<AudioExportDialog> answer([&](AudioExportDialog& dialog) { Answer(dialog, gone, false); });
    frame().onCommand(cmd::kExportAudio);

    QVERIFY(answer.came());
    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    // The message names the path and ends with the system's error text for the missing folder.
    QCOMPARE(presenter_->shown[0].text, "The audio ring tone could not be saved.\n" + gone.toStdString() +
                                            ": cannot create a file beside it: No such file or directory");
    QCOMPARE(presenter_->shown[0].icon, MessageIcon::Error);
    QCOMPARE(files(), QStringList());

    // A melody too long for a WAV file is refused before anything is made.
    presenter_->shown.clear();
    // 4998 records of 480 ticks, four quarters at 2 s each, make 4998 × 8 = 39,984 s, about 11 h 6
    // min, past the WAV limit the message names.
    makeMelody(4998, 2000000);
    for (int r = 0; r <= melody().lastIndex; ++r) melody().events[std::size_t(r)].duration = 480;
    OnModal<AudioExportDialog> wav([&](AudioExportDialog& dialog) { Answer(dialog, path("long.wav"), false); });
    frame().onCommand(cmd::kExportAudio);
    QVERIFY(wav.came());
    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    QCOMPARE(presenter_->shown[0].text, std::string("The audio ring tone could not be made.\nit would sound for up to "
                                                    "11:06:26, longer than a WAV file can hold (6:45:47)"));
    // The refusal comes before any file is made.
    QCOMPARE(files(), QStringList());
}

void AudioExportTest::aMelodyWithoutANoteIsRefusedAtOnce() {
    // This hand rejects the dialog only if it appears; the empty melody from init() must stop the
    // command before any dialog opens.
    OnModal<AudioExportDialog> never([](AudioExportDialog& dialog) { dialog.reject(); });
    frame().onCommand(cmd::kExportAudio);
    QVERIFY(!never.came());
    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    QCOMPARE(presenter_->shown[0].text, std::string("The melody holds no note to export as an audio ring tone."));
    QCOMPARE(files(), QStringList());
}

// Builds main(): the application around a static melody, stored settings forgotten, no splash, and
// this test object run by QTest::qExec.
QUAVOLO_APP_TEST_MAIN(AudioExportTest)
#include "AudioExportTest.moc"
