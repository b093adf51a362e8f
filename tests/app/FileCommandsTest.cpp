// The main window's file commands: Export RTTTL and Import RTTTL with their
// dialogs, Save As, Import MIDI with the channel and speed choices, and MIDI
// and RTTTL files opened or dropped on the window. Modal dialogs are driven
// from a timer while the command waits in them.

#include "app/AppTestSupport.h"
#include "app/TestMidiFiles.h"

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "formats/MidiWriter.h"
#include "formats/Rtttl.h"
#include "phones/InstructionSheet.h"
#include "platform/messages/Messages.h"
#include "views/RtttlImportDialog.h"
#include "views/RollView.h"
#include "views/RtttlExportDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv;
using test::MakeMelody;
using test::OnModal;
using test::RecordingPresenter;
using test::ThreeChannelFile;

namespace {

// A file dialog answered with path (accepted), or cancelled when path is empty.
void Answer(QFileDialog& dialog, const QString& path) {
    // An empty path cancels the dialog, so the command goes on as after Cancel.
    if (path.isEmpty()) {
        dialog.reject();
        return;
    }
    dialog.selectFile(path);
    static_cast<QDialog&>(dialog).accept(); // as the Open or Save button does
}

// Finds a standard button through the dialog's QDialogButtonBox. It is null when the dialog has no
// such box.
QPushButton* DialogButton(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

// The key of the first record; the melody must hold at least one.
int FirstKey(const MfcMidiFile& melody) { return melody.events[0].key(); }

// The SHA-256 of a file's bytes; empty when it cannot be read.
QByteArray FileHash(const QString& path) {
    QFile file(path);
    // Callers check that a hash is not empty before comparing, so two unreadable files never count
    // as equal.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Four entries: 8c, d7, 4p and 16e#. An import gives lastIndex 3, and at o=6 the first entry, c,
// becomes key 72, as openingFiles checks.
constexpr auto kGoodRtttl = "Test:d=4,o=6,b=112:8c,d7,4p,16e#.";

} // namespace

class FileCommandsTest : public QObject {
    Q_OBJECT
public:
    explicit FileCommandsTest(CSdiMultiApp& app) : app_(app) {}

private slots:
    void init();
    void cleanup();

    void exportDialogStartsFromTheMelody_data();
    void exportDialogStartsFromTheMelody();
    void exportDialogChange_data();
    void exportDialogChange();
    void exportDialogCopiesTheText();
    void exportDialogWritesTheChosenDialect();
    void exportDialogWritesForAPlayer_data();
    void exportDialogWritesForAPlayer();
    void importRtttlSelectsTheWrongNote();
    void importRtttlSaysWhatWasAssumed_data();
    void importRtttlSaysWhatWasAssumed();
    void exportCommandLaysTheNotesOutAgain();

    void importRtttlKeepsTheDialogOpenUntilTheTextReads();
    void importRtttlStartsEmptyAndCancels();
    void importRtttlAsksBeforeReplacingUnsavedEdits();
    void importsMakeANewUnsavedDocument_data();
    void importsMakeANewUnsavedDocument();
    void otherMelodiesTurnTheChannelsOff_data();
    void otherMelodiesTurnTheChannelsOff();

    void saveAsRule_data();
    void saveAsRule();
    void saveAsDialogWritesTheChosenKind_data();
    void saveAsDialogWritesTheChosenKind();
    void saveAsFailureChangesNothing();
    void saveAsShowsWhatTheMidiFileCouldNotHold();

    void importMidiSelectsTheFirstChannel();
    void importMidiStopsEarly_data();
    void importMidiStopsEarly();
    void channelCommand_data();
    void channelCommand();
    void speedChoiceHalvesAndRestoresOnce();

    void openingFiles_data();
    void openingFiles();
    void midiImportSaysWhatWentWrong_data();
    void midiImportSaysWhatWentWrong();
    void openingWhatIsNoFile_data();
    void openingWhatIsNoFile();
    void openDialogOffersRtttlText();
    void droppedFiles_data();
    void droppedFiles();

private:
    CMainFrame& frame() { return *app_.mainFrame(); }
    CSdiMultiDoc& document() { return *app_.document(); }
    MfcMidiFile& melody() { return app_.melody(); }
    QString path(const QString& name) const { return dir_->filePath(name); }
    QString writeFile(const QString& name, const QByteArray& bytes);
    // Imports ThreeChannelFile through the command and its dialog.
    QString importThreeChannels();
    // Replaces the melody as the user would: "dialog" (Import RTTTL with a
    // good text), "rtttl" or "midi" (a file opened), "import midi" (Import
    // MIDI of ThreeChannelFile), "document" (song.qvo opened) or "new".
    bool bringIn(const QString& how);
    // As the user picks a speed in the combo.
    void chooseSpeed(int index) {
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice.
        // It is emitted by hand so the frame's handler runs.
        frame().speedCombo()->setCurrentIndex(index);
        emit frame().speedCombo()->activated(index);
    }
    // Channels count from 1, so channel 3 is the command kChannel1 + 2.
    QAction* channelAction(int channel) const { return app_.mainFrame()->action(cmd::kChannel1 + channel - 1); }
    bool channelEnabled(int channel) const { return channelAction(channel)->isEnabled(); }
    bool channelChecked(int channel) const { return channelAction(channel)->isChecked(); }

    CSdiMultiApp& app_;
    // Receives the messages the app would show in boxes and hands out queued answers in order.
    std::unique_ptr<RecordingPresenter> presenter_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void FileCommandsTest::init() {
    presenter_ = std::make_unique<RecordingPresenter>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Cleared so that checks of the recent list see only what this test did.
    QSettings().remove(QStringLiteral("Recent File List"));
    app_.initProfile();
    // The shared app keeps its melody between tests, so it is emptied and marked as not read from
    // a document.
    MakeMelody(melody(), 0);
    melody().fromDocument = 0;
    QVERIFY(test::ShowMainFrame(app_));
}

void FileCommandsTest::cleanup() {
    app_.destroyMainFrame();
    presenter_.reset();
    dir_.reset();
}

// Returns the file's path, or empty when the file cannot be created or written in full; callers
// check for that.
QString FileCommandsTest::writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return file.fileName();
}

QString FileCommandsTest::importThreeChannels() {
    const QString file = writeFile(QStringLiteral("three.mid"), ThreeChannelFile());
    // OnModal runs the lambda once a QFileDialog opens modally, and came() tells whether one did.
    OnModal<QFileDialog> answer([&](QFileDialog& dialog) { Answer(dialog, file); });
    frame().onCommand(cmd::kImportMidi);
    // Empty when no file dialog came up, so callers can check the result.
    return answer.came() ? file : QString();
}

bool FileCommandsTest::bringIn(const QString& how) {
    if (how == u"dialog") {
        OnModal<RtttlImportDialog> run([&](RtttlImportDialog& dialog) {
            // Latin-1 is enough because kGoodRtttl holds only ASCII.
            dialog.textEdit()->setPlainText(QString::fromLatin1(kGoodRtttl));
            QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        });
        frame().onCommand(cmd::kImportRtttl);
        return run.came();
    }
    if (how == u"rtttl") return app_.openDocumentFile(writeFile(QStringLiteral("tune.rtttl"), kGoodRtttl));
    if (how == u"midi") return app_.openDocumentFile(writeFile(QStringLiteral("three.mid"), ThreeChannelFile()));
    if (how == u"import midi") return !importThreeChannels().isEmpty();
    // Works only after the caller has saved song.qvo.
    if (how == u"document") return app_.openDocumentFile(path(QStringLiteral("song.qvo")));
    if (how == u"new") {
        frame().onCommand(cmd::kNew);
        return true;
    }
    // An unknown value returns false, so a misspelled row fails at QVERIFY(bringIn(how)).
    return false;
}

// --- Export RTTTL -------------------------------------------------------------

void FileCommandsTest::exportDialogStartsFromTheMelody_data() {
    QTest::addColumn<float>("tempo");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("bpmShown");
    // 60,000,000 / 500000 = 120 bpm. The header and the combo both show 125, the nearest tempo in
    // the table.
    QTest::newRow("120 bpm, nearest 125") << 500000.0f << "ring:d=4,o=6,b=125:" << "125";
    // 60,000,000 / 508474 is about 118, and the nearest table tempo is 112.
    QTest::newRow("118 bpm, nearest 112") << 508474.0f << "ring:d=4,o=6,b=112:" << "112";
    QTest::newRow("800 bpm, a table tempo") << 75000.0f << "ring:d=4,o=6,b=800:" << "800";
    // 60,000,000 / 60000 = 1000. The header keeps 1000, but the combo shows 900.
    QTest::newRow("1000 bpm, above the table") << 60000.0f << "ring:d=4,o=6,b=1000:" << "900";
    // 2500000 gives 24 bpm. The header keeps 24, and the combo shows 25.
    QTest::newRow("24 bpm, below the table") << 2500000.0f << "ring:d=4,o=6,b=24:" << "25";
}

void FileCommandsTest::exportDialogStartsFromTheMelody() {
    QFETCH(float, tempo);
    QFETCH(QString, header);
    QFETCH(QString, bpmShown);
    MakeMelody(melody(), 4);
    melody().SetTempo(tempo);

    RtttlExportDialog dialog(melody(), &frame());

    QCOMPARE(dialog.windowTitle(), QStringLiteral("RTTTL"));
    QCOMPARE(dialog.font().pointSize(), 12);
    QCOMPARE(dialog.font().family(), QStringLiteral("DejaVu Sans")); // what "Comic Sans MS" stands for
    QCOMPARE(dialog.nameEdit()->text(), QStringLiteral("ring"));
    QCOMPARE(dialog.nameEdit()->size(), QSize(70, 30));
    QCOMPARE(dialog.textEdit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The four notes of the melody read C, D, E, F# in the default dialect: capitals, each
    // followed by a comma.
    QCOMPARE(dialog.textEdit()->toPlainText(), header + QStringLiteral("C,D,E,F#,"));
    QVERIFY(dialog.bpmCombo()->isEditable());
    // The combo lists the 32 tempos of kRtttlTempos in order and can be edited.
    QCOMPARE(dialog.bpmCombo()->count(), 32);
    for (int i = 0; i < 32; ++i)
        QCOMPARE(dialog.bpmCombo()->itemText(i).toInt(), formats::kRtttlTempos[std::size_t(i)]);
    // The selected entry follows the melody's tempoIndex.
    QCOMPARE(dialog.bpmCombo()->currentIndex(), melody().tempoIndex);
    QCOMPARE(dialog.bpmCombo()->currentText(), bpmShown);
    QCOMPARE(dialog.changeButton()->text(), QStringLiteral("Change"));
    QVERIFY(DialogButton(dialog, QDialogButtonBox::Ok));
    QVERIFY(presenter_->shown.empty());
}

void FileCommandsTest::exportDialogChange_data() {
    QTest::addColumn<QString>("bpm");
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("tempo");
    QTest::addColumn<QString>("header"); // empty: the text stays as it was
    // 125 bpm becomes 60,000,000 / 125 = 480000 microseconds.
    QTest::newRow("125 from the table") << "125" << "ring" << 480000.0f << "ring:d=4,o=6,b=125:";
    // 60,000,000 / 112 = 535714.28..., kept as 535714.
    QTest::newRow("a new name") << "112" << "tune" << 535714.0f << "tune:d=4,o=6,b=112:";
    // 130 bpm is kept as 461538, while the header shows 125, the nearest table tempo. In the next
    // row 134 goes to 140.
    QTest::newRow("130, the nearest in the text") << "130" << "ring" << 461538.0f << "ring:d=4,o=6,b=125:";
    QTest::newRow("134, the nearest in the text") << "134" << "ring" << 447761.0f << "ring:d=4,o=6,b=140:";
    // The blanks are trimmed. 90 bpm gives 666666, with the fraction .67 dropped, not rounded.
    QTest::newRow("blanks around the number") << " 90 " << "ring" << 666666.0f << "ring:d=4,o=6,b=90:";
    // Input that is refused leaves the tempo at 500000 and the text unchanged, the new name
    // included. One message asks for a whole number.
    QTest::newRow("not a number") << "fast" << "tune" << 500000.0f << "";
    QTest::newRow("zero") << "0" << "ring" << 500000.0f << "";
    QTest::newRow("negative") << "-5" << "ring" << 500000.0f << "";
    QTest::newRow("nothing") << "" << "ring" << 500000.0f << "";
}

void FileCommandsTest::exportDialogChange() {
    QFETCH(QString, bpm);
    QFETCH(QString, name);
    QFETCH(float, tempo);
    QFETCH(QString, header);
    MakeMelody(melody(), 4);
    RtttlExportDialog dialog(melody(), &frame());
    // The text is kept to show that refused input leaves it as it was.
    const QString before = dialog.textEdit()->toPlainText();
    dialog.nameEdit()->setText(name);
    // setEditText puts typed text into the editable combo rather than choosing an item.
    dialog.bpmCombo()->setEditText(bpm);

    QTest::mouseClick(dialog.changeButton(), Qt::LeftButton);

    QCOMPARE(melody().Tempo(), tempo);
    if (header.isEmpty()) {
        QCOMPARE(dialog.textEdit()->toPlainText(), before);
        QCOMPARE(presenter_->shown.size(), std::size_t(1));
        QVERIFY(presenter_->shown[0].text.find("whole number") != std::string::npos);
        return;
    }
    QVERIFY(presenter_->shown.empty());
    QCOMPARE(dialog.textEdit()->toPlainText(), header + QStringLiteral("C,D,E,F#,"));
}

void FileCommandsTest::exportDialogCopiesTheText() {
    MakeMelody(melody(), 4);
    RtttlExportDialog dialog(melody(), &frame());
    // Something else goes onto the clipboard first, so the check proves that Copy wrote the text.
    QApplication::clipboard()->setText(QStringLiteral("something else"));
    QTest::mouseClick(dialog.copyButton(), Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ring:d=4,o=6,b=125:C,D,E,F#,"));
    // The text can be selected from the keyboard.
    QVERIFY(dialog.textEdit()->textInteractionFlags() & Qt::TextSelectableByKeyboard);
}

void FileCommandsTest::importRtttlSelectsTheWrongNote() {
    QString selected;
    bool stayedOpen = false;
    OnModal<RtttlImportDialog> run([&](RtttlImportDialog& dialog) {
        // The second line is "  d, 16x#6 ,e". Counting from 1, two blanks, then d, comma and blank
        // put the bad entry at column 6. The selection holds it without the blanks around it.
        dialog.textEdit()->setPlainText(QStringLiteral("t\u00e9st:d=4,o=6,b=112:8c,\n  d, 16x#6 ,e"));
        QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        selected = dialog.textEdit()->textCursor().selectedText();
        // Read while the dialog is up. reject then ends the modal loop so the command returns.
        stayedOpen = dialog.isVisible();
        dialog.reject();
    });
    frame().onCommand(cmd::kImportRtttl);
    QVERIFY(run.came());
    QVERIFY(stayedOpen);
    QCOMPARE(selected, QStringLiteral("16x#6"));
    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    QVERIFY(presenter_->shown[0].text.find("(line 2, column 6)") != std::string::npos);
}

// After an import the status bar says what the reading assumed: the first
// assumption and how many more; nothing when the text left nothing open, not
// even a message that was there before.
void FileCommandsTest::importRtttlSaysWhatWasAssumed_data() {
    QTest::addColumn<bool>("pasted"); // else opened as a file
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lastIndex");
    QTest::addColumn<QString>("status");
    // The first tune has four notes, c, d, e and 8f.6, which gives lastIndex 3. The second tune is
    // not read.
    const QString tunes = QStringLiteral("first:d=4,o=5,b=125:c,d,e,8f.6\n\nsecond:d=8,o=6,b=100:g,a,b\n");
    QTest::newRow("two tunes, pasted") << true << tunes << 3
                                       << "Import RTTTL: 2 tunes in the text: the first was read (+1 more)";
    QTest::newRow("two tunes, a file") << false << tunes << 3
                                       << "Import RTTTL: 2 tunes in the text: the first was read (+1 more)";
    // Three notes give lastIndex 2. With no b=, the reading takes 63.
    QTest::newRow("no b=") << true << QStringLiteral("t:d=4,o=6:c,d,e") << 2
                           << "Import RTTTL: no b= in the header: 63 assumed";
    // With b=63 given, nothing is assumed and the status bar stays blank.
    QTest::newRow("nothing assumed") << true << QStringLiteral("t:d=4,o=6,b=63:c,d,e") << 2 << "";
}

void FileCommandsTest::importRtttlSaysWhatWasAssumed() {
    QFETCH(bool, pasted);
    QFETCH(QString, text);
    QFETCH(int, lastIndex);
    QFETCH(QString, status);
    // An earlier message is shown first, so the empty row proves that the import clears it.
    frame().statusBar()->showMessage(QStringLiteral("an earlier message"));
    if (pasted) {
        OnModal<RtttlImportDialog> run([&](RtttlImportDialog& dialog) {
            dialog.textEdit()->setPlainText(text);
            QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
        });
        frame().onCommand(cmd::kImportRtttl);
        QVERIFY(run.came());
    } else {
        QVERIFY(app_.openDocumentFile(writeFile(QStringLiteral("tunes.rtttl"), text.toUtf8())));
    }
    QVERIFY(presenter_->shown.empty());
    QCOMPARE(melody().lastIndex, lastIndex);
    QCOMPARE(frame().statusBar()->currentMessage(), status);
}

void FileCommandsTest::exportDialogWritesTheChosenDialect() {
    MakeMelody(melody(), 4);
    RtttlExportDialog dialog(melody(), &frame());
    QCOMPARE(dialog.dialectCombo()->currentText(), QStringLiteral("Quavolo"));
    // Index 1 writes lower case without the trailing comma; back at index 0 the default text
    // returns.
    dialog.dialectCombo()->setCurrentIndex(1);
    QCOMPARE(dialog.textEdit()->toPlainText(), QStringLiteral("ring:d=4,o=6,b=125:c,d,e,f#"));
    dialog.dialectCombo()->setCurrentIndex(0);
    QCOMPARE(dialog.textEdit()->toPlainText(), QStringLiteral("ring:d=4,o=6,b=125:C,D,E,F#,"));
}

// With a player chosen, the text is the one that player reads (its own dot
// and name length), with its problems beneath; no text when one of them
// keeps it from playing the tune. The melody: C6, a dotted D7, E6, F#6.
void FileCommandsTest::exportDialogWritesForAPlayer_data() {
    QTest::addColumn<QString>("player");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("summary"); // empty: no player, nothing beneath the text
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("any player") << "Any player" << "ring" << "ring:d=4,o=6,b=125:C,D.7,E,F#," << "" << QStringList{};
    QTest::newRow("the dot after the octave") << "ESPHome" << "ring" << "ring:d=4,o=6,b=125:c,d7.,e,f#"
                                              << "The tune fits ESPHome." << QStringList{};
    QTest::newRow("the dot before the octave") << "Arduino play_rtttl sketch" << "ring"
                                               << "ring:d=4,o=6,b=125:c,d.7,e,f#"
                                               << "The tune fits the Arduino play_rtttl sketch." << QStringList{};
    // ESPHome allows 15 characters, so "a very long ring name" is cut to its first 15, "a very
    // long rin".
    QTest::newRow("a name cut short") << "ESPHome" << "a very long ring name" << "a very long rin:d=4,o=6,b=125:c,d7.,e,f#"
                                      << "1 problem for ESPHome"
                                      << QStringList{"the name \"a very long ring name\" is longer than ESPHome's 15 "
                                                     "characters; it is written as \"a very long rin\""};
    // D7 lies above C#7, so CircuitPython gets no text, and both problems are listed.
    QTest::newRow("a pitch it cannot play")
        << "CircuitPython" << "ring" << ""
        << "2 problems for CircuitPython \u2013 no text: CircuitPython cannot play the tune."
        << QStringList{"note 2: D7 is above CircuitPython's highest pitch C#7",
                       "note 2: CircuitPython plays dotted notes shorter than written"};
}

void FileCommandsTest::exportDialogWritesForAPlayer() {
    QFETCH(QString, player);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, summary);
    QFETCH(QStringList, problems);
    MakeMelody(melody(), 4);
    // The second record becomes key 86 with 180 ticks, the dotted D7 of the comment above.
    // RebuildNotes and LayoutNotation follow so the notes and the notation match the changed
    // record.
    melody().events[1] = NoteEvent{0, 0, NoteOnWord(86), 180, 0, NoteOffWord(86)};
    melody().RebuildNotes();
    melody().LayoutNotation();
    // 480000 microseconds is 125 bpm, the b=125 in every text.
    melody().SetTempo(480000.0f);
    RtttlExportDialog dialog(melody(), &frame());
    // Shown, because isVisible stays false for the summary and the problem list while their window
    // is hidden.
    dialog.show();
    QCOMPARE(dialog.forCombo()->currentText(), QStringLiteral("Any player"));
    dialog.nameEdit()->setText(name);
    // findText gives -1 for a name not in the combo, which the check of the current text then
    // catches.
    dialog.forCombo()->setCurrentIndex(dialog.forCombo()->findText(player));
    QCOMPARE(dialog.forCombo()->currentText(), player);

    QCOMPARE(dialog.textEdit()->toPlainText(), text);
    QCOMPARE(dialog.copyButton()->isEnabled(), !text.isEmpty());
    // The dialect can be chosen only while the summary is empty, which here is only "Any player".
    QCOMPARE(dialog.dialectCombo()->isEnabled(), summary.isEmpty());
    QCOMPARE(dialog.playerSummary()->isVisible(), !summary.isEmpty());
    if (!summary.isEmpty()) QCOMPARE(dialog.playerSummary()->text(), summary);
    QCOMPARE(dialog.playerProblems()->isVisible(), !problems.isEmpty());
    QStringList listed;
    // Problems are collected in list order and compared with the row's list.
    for (int i = 0; i < dialog.playerProblems()->count(); ++i) listed.append(dialog.playerProblems()->item(i)->text());
    QCOMPARE(listed, problems);
}

// After the dialog: the notation is whole again, a changed tempo is a change
// to save, and a halved speed stays chosen.
void FileCommandsTest::exportCommandLaysTheNotesOutAgain() {
    MakeMelody(melody(), 5);
    // fromMidi and updateCommandUi enable the speed combo. Choosing 0 then halves ticksPerQuarter
    // to 60.
    melody().fromMidi = 1;
    frame().updateCommandUi();
    chooseSpeed(0);
    QCOMPARE(melody().ticksPerQuarter, 60);
    QVERIFY(!document().isModified());

    bool changed = false;
    OnModal<RtttlExportDialog> run([&](RtttlExportDialog& dialog) {
        // Index 14 is 125 bpm here. Change turns it into 480000 microseconds, and that marks the
        // document modified.
        dialog.bpmCombo()->setCurrentIndex(14);
        QTest::mouseClick(dialog.changeButton(), Qt::LeftButton);
        changed = dialog.textEdit()->toPlainText().startsWith(QStringLiteral("ring:d=4,o=6,b=125:"));
        QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    frame().onCommand(cmd::kExportRtttl);

    QVERIFY(run.came());
    QVERIFY(changed);
    QCOMPARE(melody().Tempo(), 480000.0f);
    QVERIFY(document().isModified());
    QCOMPARE(int(melody().positions.size()), 5);
    QVERIFY(melody().glyphs.GetCount() > 0);
    // After the dialog the halved speed is still chosen, and ticks stay at 60.
    QCOMPARE(frame().speedCombo()->currentText(), QStringLiteral("x0.5"));
    QCOMPARE(frame().appliedSpeed(), 0);
    QCOMPARE(melody().ticksPerQuarter, 60);
}

// --- Import RTTTL -------------------------------------------------------------

void FileCommandsTest::importRtttlKeepsTheDialogOpenUntilTheTextReads() {
    MakeMelody(melody(), 2);
    // Counts the reloads of the editor view. The bool argument tells a blank reload from one with
    // notes.
    QSignalSpy spy(frame().editorView(), &RollView::reloaded);
    bool startedEmpty = false, openAfterEmpty = false, openAfterBadHeader = false;
    QString group;
    // Starts at 99, so a lambda that never ran cannot pass the count check.
    std::size_t messagesWhenEmpty = 99;
    OnModal<RtttlImportDialog> run([&](RtttlImportDialog& dialog) {
        startedEmpty = dialog.textEdit()->toPlainText().isEmpty();
        if (auto* box = dialog.findChild<QGroupBox*>()) group = box->title();
        QPushButton* ok = DialogButton(dialog, QDialogButtonBox::Ok);
        // OK on an empty box keeps the dialog open and shows kNoTextYet as the only message.
        QTest::mouseClick(ok, Qt::LeftButton);
        openAfterEmpty = dialog.isVisible();
        messagesWhenEmpty = presenter_->shown.size();
        dialog.textEdit()->setPlainText(QStringLiteral("no header at all"));
        // A text with no header keeps the dialog open. A second message starts with the header
        // error and adds detail after it.
        QTest::mouseClick(ok, Qt::LeftButton);
        openAfterBadHeader = dialog.isVisible();
        dialog.textEdit()->setPlainText(QString::fromLatin1(kGoodRtttl));
        // The good text closes the dialog and imports its four notes.
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    frame().onCommand(cmd::kImportRtttl);

    QVERIFY(run.came());
    QVERIFY(startedEmpty);
    QCOMPARE(group, QStringLiteral("Copy/paste RTTTL code to the textbox"));
    QVERIFY(openAfterEmpty);
    QCOMPARE(messagesWhenEmpty, std::size_t(1)); // an empty box says so
    QCOMPARE(presenter_->shown[0].text, std::string(RtttlImportDialog::kNoTextYet));
    QVERIFY(openAfterBadHeader);
    QCOMPARE(presenter_->shown.size(), std::size_t(2));
    QVERIFY(presenter_->shown[1].text.starts_with("Error in reading RTTTL header!\n"));
    QVERIFY(presenter_->shown[1].text.size() > std::string("Error in reading RTTTL header!\n").size());

    QCOMPARE(melody().lastIndex, 3);
    // An import sets ticksPerQuarter to the RTTTL value.
    QCOMPARE(melody().ticksPerQuarter, formats::kRtttlTicksPerQuarter);
    QCOMPARE(frame().windowTitle(), QStringLiteral("*Import RTTTL format-Quavolo "));
    QCOMPARE(frame().noteCountPane()->text(), QString::number(melody().shownNoteCount));
    QCOMPARE(frame().activeView(), frame().editorView());
    // New first (a blank editor), then the imported notes.
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    // An import has no path and counts as modified.
    QVERIFY(document().pathName().isEmpty());
    QVERIFY(document().isModified());
}

void FileCommandsTest::importRtttlAsksBeforeReplacingUnsavedEdits() {
    MakeMelody(melody(), 5);
    document().setModifiedFlag(true);
    // Answers are used in order: Cancel to the first question, No to the second.
    presenter_->answers = {MessageAnswer::Cancel, MessageAnswer::No};
    bool openAfterCancel = false;
    int notesAfterCancel = -1;
    OnModal<RtttlImportDialog> run([&](RtttlImportDialog& dialog) {
        dialog.textEdit()->setPlainText(QString::fromLatin1(kGoodRtttl));
        QPushButton* ok = DialogButton(dialog, QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton); // Cancel: the edits and the pasted text both stay
        openAfterCancel = dialog.isVisible();
        // Read while the dialog is still up. lastIndex 4 means the five notes are untouched.
        notesAfterCancel = melody().lastIndex;
        QTest::mouseClick(ok, Qt::LeftButton); // No: the edits are given up
    });
    frame().onCommand(cmd::kImportRtttl);

    QVERIFY(run.came());
    QVERIFY(openAfterCancel);
    QCOMPARE(notesAfterCancel, 4);
    QCOMPARE(presenter_->shown.size(), std::size_t(2));
    // Both questions offer Yes, No and Cancel.
    for (const test::ShownMessage& asked : presenter_->shown)
        QCOMPARE(asked.buttons, MessageButtons::YesNoCancel);
    QCOMPARE(melody().lastIndex, 3);
    QCOMPARE(melody().ticksPerQuarter, formats::kRtttlTicksPerQuarter);
}

// However a tune comes in, it is a new document: saving asks for a name and
// never writes over the document that was open before.
void FileCommandsTest::importsMakeANewUnsavedDocument_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Import RTTTL") << "dialog";
    QTest::newRow("RTTTL file opened") << "rtttl";
    QTest::newRow("MIDI file opened") << "midi";
    QTest::newRow("Import MIDI") << "import midi";
}

void FileCommandsTest::importsMakeANewUnsavedDocument() {
    QFETCH(QString, how);
    MakeMelody(melody(), 5);
    // song.qvo is saved and opened so it is the document in place. Its hash is taken to catch any
    // write over it.
    QVERIFY(document().onSaveDocument(path(QStringLiteral("song.qvo"))));
    QVERIFY(app_.openDocumentFile(path(QStringLiteral("song.qvo"))));
    const QByteArray before = FileHash(path(QStringLiteral("song.qvo")));
    QVERIFY(!before.isEmpty());

    QVERIFY(bringIn(how));
    QVERIFY(presenter_->shown.empty());
    QVERIFY(melody().lastIndex > 0);
    QVERIFY(document().pathName().isEmpty());
    QVERIFY(document().isModified());
    QCOMPARE(melody().fromDocument, 0);

    QStringList asked;
    // The hook takes the place of the Save As dialog and records the suggested name. The empty
    // path it returns counts as a cancel.
    document().askSavePath = [&asked](const QString& suggested) {
        asked.append(suggested);
        return QString(); // the user cancels the Save As dialog
    };
    // Save on a document with no path asks for one, suggesting Untitled.qvo, instead of writing
    // song.qvo.
    frame().onCommand(cmd::kSave);
    QCOMPARE(asked, QStringList({QStringLiteral("Untitled.qvo")}));
    QCOMPARE(FileHash(path(QStringLiteral("song.qvo"))), before);
    QVERIFY(document().isModified());
}

// A melody that is not the imported MIDI file's leaves no way back to that
// file: no channel button, channel menu entry or speed choice brings it back.
void FileCommandsTest::otherMelodiesTurnTheChannelsOff_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Import RTTTL") << "dialog";
    QTest::newRow("RTTTL file opened") << "rtttl";
    QTest::newRow("document opened") << "document";
    QTest::newRow("New") << "new";
}

void FileCommandsTest::otherMelodiesTurnTheChannelsOff() {
    QFETCH(QString, how);
    MakeMelody(melody(), 5);
    // song.qvo is saved for the "document" row of bringIn.
    QVERIFY(document().onSaveDocument(path(QStringLiteral("song.qvo"))));
    // After Import MIDI of ThreeChannelFile, channel 3 and the speed combo are enabled.
    QVERIFY(!importThreeChannels().isEmpty());
    QVERIFY(channelEnabled(3));
    QVERIFY(frame().speedCombo()->isEnabled());
    presenter_->answers = {MessageAnswer::No}; // to the question whether to save the import

    QVERIFY(bringIn(how));
    const auto records = melody().events;
    const int lastIndex = melody().lastIndex;

    // All sixteen channels must be disabled and unchecked.
    for (int channel = 1; channel <= 16; ++channel) {
        QVERIFY(!channelEnabled(channel));
        QVERIFY(!channelChecked(channel));
    }
    QVERIFY(!frame().speedCombo()->isEnabled());
    QVERIFY(frame().importPath().isEmpty());
    // Channel 3 and speed 0 are tried anyway. The unchanged events and lastIndex show that neither
    // reached the melody.
    frame().onCommand(cmd::kChannel1 + 2);
    chooseSpeed(0);
    QCOMPARE(melody().lastIndex, lastIndex);
    QVERIFY(melody().events == records);
}

void FileCommandsTest::importRtttlStartsEmptyAndCancels() {
    MakeMelody(melody(), 5);
    const QString title = frame().windowTitle();
    OnModal<RtttlImportDialog> first([&](RtttlImportDialog& dialog) {
        // Text is typed and the dialog then rejected.
        dialog.textEdit()->setPlainText(QStringLiteral("left behind:d=4,o=6,b=63:c"));
        dialog.reject();
    });
    frame().onCommand(cmd::kImportRtttl);
    QVERIFY(first.came());

    bool startedEmpty = false;
    OnModal<RtttlImportDialog> second([&](RtttlImportDialog& dialog) {
        // The second dialog starts empty, so the text of the first was not kept.
        startedEmpty = dialog.textEdit()->toPlainText().isEmpty();
        QTest::mouseClick(DialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    frame().onCommand(cmd::kImportRtttl);
    QVERIFY(second.came());
    QVERIFY(startedEmpty);
    // Five notes and the old title remain after both cancels.
    QCOMPARE(melody().lastIndex, 4);
    QCOMPARE(frame().windowTitle(), title);
    QVERIFY(presenter_->shown.empty());
}

// --- Save As ----------------------------------------------------------------

void FileCommandsTest::saveAsRule_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("text");
    QTest::newRow("a text file") << "/home/me/keys.txt" << true;
    QTest::newRow("a MIDI file") << "/home/me/tune.mid" << false;
    QTest::newRow(".txt inside a MIDI name") << "/home/me/a.txt.mid" << true;
    // The whole path is searched, so a folder's .txt counts as well.
    QTest::newRow(".txt in a folder's name") << "/home/me/old.txt/tune.mid" << true;
    // Counting from 0, a ".txt" that starts at index 2 or later counts: in "ab.txt.mid" it starts
    // at 2. In "a.txt.mid" it starts at 1 and in ".txt" at 0, and neither counts.
    QTest::newRow(".txt from the third character") << "ab.txt.mid" << true;
    QTest::newRow(".txt at the second character") << "a.txt.mid" << false;
    QTest::newRow(".txt at the first character") << ".txt" << false;
    // The .txt match ignores case.
    QTest::newRow("capitals") << "/home/me/KEYS.TXT" << true;
    QTest::newRow("no .txt at all") << "/home/me/txt" << false;
}

void FileCommandsTest::saveAsRule() {
    QFETCH(QString, file);
    QFETCH(bool, text);
    QCOMPARE(CMainFrame::savesKeyPressText(file), text);
}

void FileCommandsTest::saveAsDialogWritesTheChosenKind_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::newRow("key presses") << "keys.txt" << "text";
    QTest::newRow("MIDI") << "tune.mid" << "midi";
    QTest::newRow("document") << "copy.qvo" << "document";
}

void FileCommandsTest::saveAsDialogWritesTheChosenKind() {
    QFETCH(QString, file);
    QFETCH(QString, kind);
    MakeMelody(melody(), 5);
    QStringList filters;
    bool saving = false, confirmsOverwrite = false;
    OnModal<QFileDialog> answer([&](QFileDialog& dialog) {
        // The filters and modes are read before the dialog is answered.
        filters = dialog.nameFilters();
        saving = dialog.acceptMode() == QFileDialog::AcceptSave;
        confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
        Answer(dialog, path(file));
    });
    frame().onCommand(cmd::kSaveAs);

    QVERIFY(answer.came());
    // The document filter comes first, then MIDI, then text.
    QCOMPARE(filters, QStringList({"Quavolo Document (*.qvo)", "Nokia MIDI (*.mid)", "text Files (*.txt)"}));
    QVERIFY(saving);
    QVERIFY(confirmsOverwrite);
    QVERIFY(presenter_->shown.empty());
    QFile saved(path(file));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const std::string bytes = saved.readAll().toStdString();
    if (kind == u"text") QCOMPARE(bytes, phones::KeyPressText(melody()));
    if (kind == u"midi") QCOMPARE(bytes, formats::MidiFileBytes(melody()));
    if (kind == u"document") {
        // 8 + 24 * 5 = 128 bytes, and the document takes the new path.
        QCOMPARE(bytes.size(), std::size_t(8 + 24 * 5));
        QCOMPARE(document().pathName(), path(file));
    }
}

void FileCommandsTest::saveAsFailureChangesNothing() {
    MakeMelody(melody(), 5);
    // A title set by hand must come through the failures unchanged.
    frame().setWindowTitle(QStringLiteral("tune.qvo - Quavolo"));
    const auto records = melody().events;
    // Neither folder exists. Each save fails with one error that names the path, creates no
    // folder, and leaves the melody, its notation, the modified flag and the title as they were.
    for (const QString& name : {QStringLiteral("gone/keys.txt"), QStringLiteral("gone/tune.mid")}) {
        presenter_->shown.clear();
        QVERIFY(!frame().saveMelodyAs(path(name)));
        QCOMPARE(presenter_->shown.size(), std::size_t(1));
        QCOMPARE(presenter_->shown[0].icon, MessageIcon::Error);
        QVERIFY2(presenter_->shown[0].text.find(path(name).toStdString()) != std::string::npos,
                 presenter_->shown[0].text.c_str());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("gone"))));
        QVERIFY(melody().events == records);
        QCOMPARE(melody().lastIndex, 4);
        QVERIFY(melody().glyphs.GetCount() > 0);
        QVERIFY(!document().isModified());
        QCOMPARE(frame().windowTitle(), QStringLiteral("tune.qvo - Quavolo"));
    }
}

void FileCommandsTest::saveAsShowsWhatTheMidiFileCouldNotHold() {
    MakeMelody(melody(), 4);
    // 20000000 is above 16777215, the largest 24-bit value. The file is still written, and one
    // information message names the value.
    melody().SetTempo(20000000.0f); // more than 24 bits of microseconds
    QVERIFY(frame().saveMelodyAs(path(QStringLiteral("slow.mid"))));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("slow.mid"))));
    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    QCOMPARE(presenter_->shown[0].icon, MessageIcon::Information);
    QVERIFY(presenter_->shown[0].text.find("20000000") != std::string::npos);
}

// --- Import MIDI, channels and speed -----------------------------------------

void FileCommandsTest::importMidiSelectsTheFirstChannel() {
    MakeMelody(melody(), 5);
    QSignalSpy spy(frame().editorView(), &RollView::reloaded);
    QStringList filters;
    const QString file = writeFile(QStringLiteral("three.mid"), ThreeChannelFile());
    OnModal<QFileDialog> answer([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        Answer(dialog, file);
    });
    frame().onCommand(cmd::kImportMidi);

    QVERIFY(answer.came());
    QCOMPARE(filters, QStringList({"MIDI files (*.mid)", "All files (*)"}));
    QVERIFY(presenter_->shown.empty());
    QCOMPARE(frame().importPath(), file);
    // An import title is an asterisk, the full path, then "-Quavolo " with a trailing blank.
    QCOMPARE(frame().windowTitle(), QStringLiteral("*") + file + QStringLiteral("-Quavolo "));
    // Of the two channels enabled, 2 and 3, channel 2 is read and pressed.
    QCOMPARE(melody().currentChannel, 2);
    QCOMPARE(frame().pressedChannel(), 2);
    QCOMPARE(FirstKey(melody()), 60);
    QVERIFY(melody().lastIndex > 3);
    for (int channel = 1; channel <= 16; ++channel) {
        QCOMPARE(channelEnabled(channel), channel == 2 || channel == 3);
        QCOMPARE(channelChecked(channel), channel == 2);
    }
    QVERIFY(!frame().sheetMode());
    QVERIFY(!frame().action(cmd::kExportKeyPresses)->isChecked());
    // The document's words match the melody's after the import.
    QVERIFY(document().docWords() == melody().words);
    QVERIFY(!melody().words.empty());
    // Speed 1, shown as "x1", is the unhalved speed.
    QCOMPARE(frame().appliedSpeed(), 1);
    QCOMPARE(frame().speedCombo()->currentText(), QStringLiteral("x1"));
    QVERIFY(frame().speedCombo()->isEnabled());
    QCOMPARE(frame().noteCountPane()->text(), QString::number(melody().shownNoteCount));
    // New first (a blank editor), then the imported notes.
    QVERIFY(spy.size() >= 2);
    // More reloads may come in between, so only the first and the last are checked.
    QCOMPARE(spy.front().at(0).toBool(), true);
    QCOMPARE(spy.back().at(0).toBool(), false);
}

void FileCommandsTest::importMidiStopsEarly_data() {
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer"); // to the save question; -1 none asked
    QTest::addColumn<QString>("file"); // chosen in the dialog; empty: cancelled
    QTest::addColumn<bool>("dialogShown");
    QTest::addColumn<bool>("renewed");
    QTest::addColumn<QString>("complaint");
    // Cancel to the save question stops before the file dialog, and nothing changes.
    QTest::newRow("save question cancelled") << true << int(MessageAnswer::Cancel) << "" << false << false << "";
    // Without changes no question is asked. The melody is renewed even when the file dialog is
    // then cancelled.
    QTest::newRow("file dialog cancelled") << false << -1 << "" << true << true << "";
    // notes.mid holds RTTTL text. The error must name the chosen path.
    QTest::newRow("not a MIDI file") << false << -1 << "notes.mid" << true << true << "not a MIDI file";
    QTest::newRow("changes discarded, file cancelled") << true << int(MessageAnswer::No) << "" << true << true << "";
}

void FileCommandsTest::importMidiStopsEarly() {
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(QString, file);
    QFETCH(bool, dialogShown);
    QFETCH(bool, renewed);
    QFETCH(QString, complaint);
    MakeMelody(melody(), 5);
    document().setModifiedFlag(modified);
    frame().setWindowTitle(QStringLiteral("tune.qvo - Quavolo"));
    if (answer >= 0) presenter_->answers.push_back(MessageAnswer(answer));
    // An empty chosen path makes Answer cancel the dialog.
    const QString chosen = file.isEmpty() ? QString() : writeFile(file, "ring:d=4,o=6,b=63:c,d,e");

    // When no dialog appears, the lambda never runs and came() stays false.
    OnModal<QFileDialog> dialog([&](QFileDialog& d) { Answer(d, chosen); });
    frame().onCommand(cmd::kImportMidi);

    QCOMPARE(dialog.came(), dialogShown);
    QVERIFY(frame().importPath().isEmpty());
    QCOMPARE(frame().pressedChannel(), 0);
    const std::size_t asked = answer >= 0 ? 1 : 0;
    QCOMPARE(presenter_->shown.size(), asked + (complaint.isEmpty() ? 0 : 1));
    if (!complaint.isEmpty()) {
        const test::ShownMessage& said = presenter_->shown.back();
        QVERIFY2(said.text.find(complaint.toStdString()) != std::string::npos, said.text.c_str());
        QVERIFY(said.text.find(chosen.toStdString()) != std::string::npos);
        QCOMPARE(said.icon, MessageIcon::Error);
    }
    if (!renewed) {
        QCOMPARE(melody().lastIndex, 4);
        QCOMPARE(frame().windowTitle(), QStringLiteral("tune.qvo - Quavolo"));
        QVERIFY(document().isModified());
        return;
    }
    // Renewed means a blank melody, the title "Quavolo " and no channel enabled.
    QCOMPARE(melody().lastIndex, 0);
    QCOMPARE(frame().windowTitle(), QStringLiteral("Quavolo "));
    for (int channel = 1; channel <= 16; ++channel) QVERIFY(!channelEnabled(channel));
}

void FileCommandsTest::channelCommand_data() {
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer"); // -1: no question expected
    QTest::addColumn<int>("channel"); // read afterwards
    // With no changes there is no question, and channel 3 is read.
    QTest::newRow("unchanged melody") << false << -1 << 3;
    // No keeps channel 2 with its edits. Yes gives the edits up for channel 3.
    QTest::newRow("changes kept") << true << int(MessageAnswer::No) << 2;
    QTest::newRow("changes given up") << true << int(MessageAnswer::Yes) << 3;
}

void FileCommandsTest::channelCommand() {
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(int, channel);
    const QString file = importThreeChannels();
    QVERIFY(!file.isEmpty());
    QCOMPARE(melody().currentChannel, 2);
    // The speed is halved first, so the rows can show whether the halving survives.
    chooseSpeed(0);
    QCOMPARE(frame().appliedSpeed(), 0);
    document().setModifiedFlag(modified);
    if (answer >= 0) presenter_->answers.push_back(MessageAnswer(answer));
    const auto records = melody().events;
    const int ticks = melody().ticksPerQuarter;
    // Another channel is built from what the import read: the file is not read again.
    QVERIFY(QFile::remove(file));

    // The click goes to the toolbar button for channel 3, as a user would press it.
    QTest::mouseClick(frame().toolBar(CMainFrame::Bar::kChannels)->widgetForAction(frame().action(cmd::kChannel1 + 2)),
                      Qt::LeftButton);

    if (answer < 0) {
        QVERIFY(presenter_->shown.empty());
    } else {
        QCOMPARE(presenter_->shown.size(), std::size_t(1));
        QCOMPARE(presenter_->shown[0].text,
                 std::string("Changes will be lost,please save it to a file.\r\n Do you want to continue ?"));
        QCOMPARE(presenter_->shown[0].buttons, MessageButtons::YesNo);
        QCOMPARE(presenter_->shown[0].icon, MessageIcon::Information);
    }
    QCOMPARE(melody().currentChannel, channel);
    QCOMPARE(frame().pressedChannel(), channel);
    for (int c = 1; c <= 16; ++c) QCOMPARE(channelChecked(c), c == channel);
    // Channel 2 afterwards means the answer was No.
    if (channel == 2) {
        // No: everything as it was, the halved speed included.
        QVERIFY(melody().events == records);
        QCOMPARE(melody().ticksPerQuarter, ticks);
        QVERIFY(document().isModified());
        QCOMPARE(frame().appliedSpeed(), 0);
        QCOMPARE(frame().speedCombo()->currentText(), QStringLiteral("x0.5"));
        return;
    }
    // Channel 3 starts at key 72 and brings back 120 ticks and speed x1.
    QCOMPARE(FirstKey(melody()), 72);
    QCOMPARE(melody().ticksPerQuarter, 120);
    // Another channel is a new import: unsaved, and no edits of its own yet.
    QVERIFY(document().isModified());
    // Modified as a fresh import, with no edits since it was read.
    QVERIFY(!document().hasChangesSinceRead());
    QVERIFY(document().pathName().isEmpty());
    QCOMPARE(frame().appliedSpeed(), 1);
    QCOMPARE(frame().speedCombo()->currentText(), QStringLiteral("x1"));
    QCOMPARE(frame().windowTitle(), QStringLiteral("*") + file + QStringLiteral("-Quavolo "));
}

void FileCommandsTest::speedChoiceHalvesAndRestoresOnce() {
    QVERIFY(!importThreeChannels().isEmpty());
    QSignalSpy spy(frame().editorView(), &RollView::reloaded);
    // Each speed is chosen twice. A repeated 0 stays at 60 instead of halving again to 30, and a
    // repeated 1 stays at 120.
    const int steps[] = {0, 0, 1, 1};
    const int expected[] = {60, 60, 120, 120};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        chooseSpeed(steps[i]);
        QCOMPARE(melody().ticksPerQuarter, expected[i]);
        QCOMPARE(frame().appliedSpeed(), steps[i]);
    }
    // One reload per choice, repeats included: four in all.
    QCOMPARE(std::size_t(spy.size()), std::size(steps));
    // The first word follows ticksPerQuarter back to 120.
    QVERIFY(melody().words[0] == 120); // the words follow
}

// --- Opening and dropping files -----------------------------------------------

void FileCommandsTest::openingFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer"); // to the save question; -1 none asked
    QTest::addColumn<QString>("title"); // after; empty: nothing changed
    QTest::addColumn<QString>("complaint");
    const QByteArray good(kGoodRtttl);
    QTest::newRow("RTTTL file") << "tune.rtttl" << good << false << -1 << "*Import RTTTL format-Quavolo " << "";
    QTest::newRow("RTX file, capitals") << "TUNE.RTX" << good << false << -1 << "*Import RTTTL format-Quavolo "
                                        << "";
    // The CRLF breaks inside the text still read. The melody was modified, and No gives it up.
    QTest::newRow("text file with line breaks") << "tune.txt" << QByteArray("Test:d=4,o=6,b=112:\r\n8c,d7,\r\n4p,16e#.")
                                                << true << int(MessageAnswer::No) << "*Import RTTTL format-Quavolo "
                                                << "";
    QTest::newRow("save question cancelled") << "tune.rtttl" << good << true << int(MessageAnswer::Cancel) << ""
                                             << "";
    // The bad entry "h" is found before the save question, so nothing is asked even though the
    // melody was modified.
    QTest::newRow("bad RTTTL, not even asked to save") << "bad.rtttl" << QByteArray("Test:d=4,o=6,b=112:c,h") << true
                                                       << -1 << "" << "Error in reading RTTTL header!\n\n";
    // An empty file fails with the header error.
    QTest::newRow("empty RTTTL file") << "empty.txt" << QByteArray() << false << -1 << ""
                                      << "Error in reading RTTTL header!\n\n";
    QTest::newRow("MIDI file") << "three.mid" << ThreeChannelFile() << false << -1 << "*<path>-Quavolo " << "";
    QTest::newRow("MIDI file, .midi") << "three.midi" << ThreeChannelFile() << false << -1 << "*<path>-Quavolo "
                                      << "";
    // "MThx" is not the "MThd" a MIDI file starts with.
    QTest::newRow("not a MIDI file") << "bad.mid" << QByteArray("MThx, not quite") << true << -1 << ""
                                       << "not a MIDI file";
    // With no file name, the test opens missing.mid, which is never written.
    QTest::newRow("missing MIDI file") << "" << QByteArray() << false << -1 << ""
                                       << "cannot open or read the MIDI file: No such file or directory";
}

void FileCommandsTest::openingFiles() {
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(QString, title);
    QFETCH(QString, complaint);
    const QString opened = file.isEmpty() ? path(QStringLiteral("missing.mid")) : writeFile(file, contents);
    QVERIFY(!opened.isEmpty());
    // The expected title takes the written file's path for <path>, since the temporary folder is
    // known only at run time.
    title.replace(QStringLiteral("<path>"), opened);
    MakeMelody(melody(), 5);
    document().setModifiedFlag(modified);
    frame().setWindowTitle(QStringLiteral("tune.qvo - Quavolo"));
    if (answer >= 0) presenter_->answers.push_back(MessageAnswer(answer));

    const bool done = app_.openDocumentFile(opened);

    // A non-empty expected title means the open must succeed.
    QCOMPARE(done, !title.isEmpty());
    const std::size_t asked = answer >= 0 ? 1 : 0;
    QCOMPARE(presenter_->shown.size(), asked + (complaint.isEmpty() ? 0 : 1));
    // The save question offers Yes, No and Cancel.
    if (asked) QCOMPARE(presenter_->shown[0].buttons, MessageButtons::YesNoCancel);
    if (!complaint.isEmpty()) {
        const std::string said = presenter_->shown.back().text;
        QVERIFY2(said.find(complaint.toStdString()) != std::string::npos, said.c_str());
        QVERIFY2(said.find(opened.toStdString()) != std::string::npos, said.c_str());
    }
    // A failed open leaves the five notes, the title and the modified flag as they were.
    if (title.isEmpty()) {
        QCOMPARE(melody().lastIndex, 4);
        QCOMPARE(frame().windowTitle(), QStringLiteral("tune.qvo - Quavolo"));
        QCOMPARE(document().isModified(), modified);
        return;
    }
    QCOMPARE(frame().windowTitle(), title);
    QVERIFY(document().isModified()); // a new melody, not saved anywhere yet
    QVERIFY(document().pathName().isEmpty());
    // Imported files are not added to the recent list.
    QVERIFY(app_.recentFiles().isEmpty()); // imported files are no documents
    // A MIDI file presses channel 2 and keeps its path. RTTTL gives four notes at RTTTL ticks,
    // with key 72 first.
    if (CMainFrame::kindOfFile(opened) == CMainFrame::FileKind::kMidi) {
        QCOMPARE(frame().pressedChannel(), 2);
        QCOMPARE(frame().importPath(), opened);
        return;
    }
    QCOMPARE(melody().lastIndex, 3);
    QCOMPARE(melody().ticksPerQuarter, formats::kRtttlTicksPerQuarter);
    QCOMPARE(FirstKey(melody()), 72);
    QVERIFY(frame().importPath().isEmpty());
    QCOMPARE(frame().noteCountPane()->text(), QString::number(melody().shownNoteCount));
}

void FileCommandsTest::midiImportSaysWhatWentWrong_data() {
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("message"); // in a message box; empty: none
    QTest::addColumn<QString>("status");  // in the status bar
    QByteArray damaged = ThreeChannelFile();
    // In a standard MIDI file the first track's four-byte big-endian length starts at byte 18,
    // after the 14-byte MThd chunk and the MTrk tag. 0x7F in its top byte claims at least
    // 0x7F000000 bytes.
    damaged[18] = char(0x7F); // the first track claims far more bytes than there are
    QTest::newRow("damaged before any note")
        << damaged << "This MIDI file is damaged: a chunk runs past the end of the file" << "";
    // Too many notes is told in the status bar, not in a box.
    QTest::newRow("more notes than a melody holds") << test::MidiFile({{1, 60, 5200}}) << ""
                                                    << "Only the first 5000 notes were imported";
    QTest::newRow("a good file") << ThreeChannelFile() << "" << "";
}

void FileCommandsTest::midiImportSaysWhatWentWrong() {
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    QFETCH(QString, status);
    const QString file = writeFile(QStringLiteral("song.mid"), contents);

    // The return value is not checked; the message and the status bar are.
    app_.openDocumentFile(file);

    if (message.isEmpty()) {
        QVERIFY(presenter_->shown.empty());
    } else {
        QCOMPARE(presenter_->shown.size(), std::size_t(1));
        const std::string said = presenter_->shown[0].text;
        QVERIFY2(said.starts_with(message.toStdString()), said.c_str());
        QVERIFY2(said.find(file.toStdString()) != std::string::npos, said.c_str());
        QCOMPARE(presenter_->shown[0].icon, MessageIcon::Error);
        // A file damaged before any note leaves nothing to save.
        QVERIFY(!document().isModified()); // nothing came in worth saving
    }
    QCOMPARE(frame().statusBar()->currentMessage(), status);
}

// A name that holds no readable file changes nothing and says so, naming it:
// the editor neither waits on a FIFO nor reads a device without end.
void FileCommandsTest::openingWhatIsNoFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("complaint");
    QTest::newRow("FIFO named .rtttl") << "pipe.rtttl" << "fifo"
                                       << "cannot be read:\nnot a regular file (a FIFO, device or socket)";
    QTest::newRow("RTTTL linked to /dev/zero") << "zero.rtttl" << "zero"
                                               << "cannot be read:\nnot a regular file (a FIFO, device or socket)";
    QTest::newRow("folder named .txt") << "folder.txt" << "directory" << "cannot be read:\nIs a directory";
    QTest::newRow("RTTTL text over 1 MiB") << "big.rtx" << "oversize" << "is too large for an RTTTL text";
    QTest::newRow("FIFO named .mid") << "pipe.mid" << "fifo" << "cannot open or read the MIDI file: not a regular file";
    QTest::newRow("MIDI linked to /dev/zero") << "zero.midi" << "zero"
                                              << "cannot open or read the MIDI file: not a regular file";
}

void FileCommandsTest::openingWhatIsNoFile() {
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, complaint);
    const QString opened = path(file);
    const QByteArray name = QFile::encodeName(opened);
    if (kind == u"fifo") QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    if (kind == u"zero") QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
    if (kind == u"directory") QVERIFY(QDir(dir_->path()).mkdir(file));
    // resize grows the file to one byte over kMaxRtttlFileSize without writing data.
    if (kind == u"oversize") {
        QFile big(opened);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64(formats::kMaxRtttlFileSize) + 1));
    }
    MakeMelody(melody(), 5);
    // The modified flag and the title set here must survive the failed open.
    document().setModifiedFlag(true);
    frame().setWindowTitle(QStringLiteral("tune.qvo - Quavolo"));

    QVERIFY(!app_.openDocumentFile(opened));

    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    QCOMPARE(presenter_->shown[0].icon, MessageIcon::Error);
    const std::string said = presenter_->shown[0].text;
    QVERIFY2(said.find(complaint.toStdString()) != std::string::npos, said.c_str());
    QVERIFY2(said.find(opened.toStdString()) != std::string::npos, said.c_str());
    QCOMPARE(melody().lastIndex, 4);
    QVERIFY(document().isModified());
    QCOMPARE(frame().windowTitle(), QStringLiteral("tune.qvo - Quavolo"));
}

void FileCommandsTest::openDialogOffersRtttlText() {
    const QString file = writeFile(QStringLiteral("tune.rtttl"), kGoodRtttl);
    QStringList filters;
    OnModal<QFileDialog> answer([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        Answer(dialog, file);
    });
    frame().onCommand(cmd::kOpen);

    QVERIFY(answer.came());
    QVERIFY(filters.contains(QStringLiteral("Quavolo Files (*.qvo)")));
    QVERIFY(filters.contains(QStringLiteral("RTTTL text (*.rtttl *.rtx *.txt)")));
    // The .qvo filter comes first, so the dialog starts with it.
    QCOMPARE(filters.first(), QStringLiteral("Quavolo Files (*.qvo)"));
    // An RTTTL file picked there is imported, giving four notes.
    QCOMPARE(frame().windowTitle(), QStringLiteral("*Import RTTTL format-Quavolo "));
    QCOMPARE(melody().lastIndex, 3);
}

void FileCommandsTest::droppedFiles_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<bool>("taken");
    QTest::newRow("RTTTL text") << "tune.rtttl" << QByteArray(kGoodRtttl) << false << true;
    QTest::newRow("MIDI file") << "three.mid" << ThreeChannelFile() << false << true;
    QTest::newRow("while the sheet is shown") << "tune.rtttl" << QByteArray(kGoodRtttl) << true << false;
    QTest::newRow("a file of another kind") << "tune.wav" << QByteArray("RIFF") << false << false;
}

void FileCommandsTest::droppedFiles() {
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(bool, sheet);
    QFETCH(bool, taken);
    MakeMelody(melody(), 5);
    // kExportKeyPresses switches to the sheet, and drops are refused while it shows.
    if (sheet) frame().onCommand(cmd::kExportKeyPresses);
    QCOMPARE(frame().sheetMode(), sheet);
    const QString title = frame().windowTitle();
    const QString dropped = writeFile(file, contents);
    // The drop carries the file as a local URL.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    const QPoint at = frame().rect().center();

    // The events go straight to the frame, so whether each was accepted is known when sendEvent
    // returns.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame(), &enter);
    QCOMPARE(enter.isAccepted(), taken);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&frame(), &drop);
    QCOMPARE(drop.isAccepted(), taken);

    if (!taken) {
        // A refused drop must not open anything later either. The short wait gives a stray open
        // time to show.
        QTest::qWait(50);
        QCOMPARE(melody().lastIndex, 4);
        QCOMPARE(frame().windowTitle(), title);
        QVERIFY(presenter_->shown.empty());
        return;
    }
    // Opened once the drop is over.
    const QString expected = CMainFrame::kindOfFile(dropped) == CMainFrame::FileKind::kMidi
                                 ? QStringLiteral("*") + dropped + QStringLiteral("-Quavolo ")
                                 : QStringLiteral("*Import RTTTL format-Quavolo ");
    // The open happens once the drop is over, so the title is polled.
    QTRY_COMPARE(frame().windowTitle(), expected);
    QVERIFY(presenter_->shown.empty());
    QVERIFY(melody().lastIndex > 0);
}

QUAVOLO_APP_TEST_MAIN(FileCommandsTest)
#include "FileCommandsTest.moc"
