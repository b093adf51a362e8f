// Choosing the part of an imported MIDI file in the editor: Channels ›
// Tracks… imports the chosen track and channel as one undoable step, and the
// channel buttons' tool tips name the instruments of each channel.

#include "app/AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "formats/MidiFileBuilder.h"
#include "platform/messages/Messages.h"
#include "views/TracksDialog.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

using namespace qv;
using test::Ev;
using test::Notes;
using test::RecordingPresenter;

namespace {

std::vector<Ev> Part(const std::string& name, int program, const std::vector<Ev>& notes) {
    std::vector<Ev> events = {test::TrackName(name)};
    if (program >= 0) events.push_back({0, {0xC0 + notes.front().bytes[0] % 16, program}});
    events.insert(events.end(), notes.begin(), notes.end());
    return events;
}

// Track 1 "Flute" (30 notes from key 72) and track 2 "Clarinet" (6 notes
// from key 60) on channel 1, track 3 "Bass" on channel 2, track 4 drums.
std::string BandFile() {
    return test::MidiFile(1, 120, {test::Track(Part("Flute", 73, Notes(1, 30, 120, 72))),
                                   test::Track(Part("Clarinet", 71, Notes(1, 6, 120, 60))),
                                   test::Track(Part("Bass", 33, Notes(2, 25, 120, 36))),
                                   test::Track(Part("Drums", -1, Notes(10, 40, 60, 36)))});
}

std::vector<int> Keys(const MfcMidiFile& melody) {
    std::vector<int> keys;
    for (int r = 0; r < melody.RecordCount(); ++r) keys.push_back(melody.events[std::size_t(r)].key());
    return keys;
}

// Picks a row and a chord rule in the dialog, then OK.
std::function<void(TracksDialog&)> Choose(int row, int chordRule) {
    return [row, chordRule](TracksDialog& dialog) {
        dialog.table()->selectRow(row);
        dialog.chordCombo()->setCurrentIndex(chordRule);
        dialog.accept();
    };
}

} // namespace

class TracksTest : public QObject {
    Q_OBJECT
public:
    explicit TracksTest(CSdiMultiApp& app) : app_(app) {}

private slots:
    void init() {
        presenter_ = std::make_unique<RecordingPresenter>();
        test::MakeMelody(melody(), 0);
        melody().fromDocument = 0;
        QVERIFY(test::ShowMainFrame(app_));
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("band.mid"));
        QFile file(path_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const std::string bytes = BandFile();
        file.write(bytes.data(), qint64(bytes.size()));
    }

    void cleanup() {
        app_.destroyMainFrame();
        presenter_.reset();
    }

    void onlyAnImportedFileHasTracks() {
        QVERIFY(!frame().isCommandEnabled(cmd::kTracks));
        QVERIFY(frame().importFile(path_));
        QVERIFY(frame().isCommandEnabled(cmd::kTracks));
        QVERIFY(frame().action(cmd::kTracks)->isEnabled());
        frame().onCommand(cmd::kExportKeyPresses);
        QVERIFY2(!frame().isCommandEnabled(cmd::kTracks), "not while the key presses are shown");
        frame().onCommand(cmd::kExportKeyPresses);
        melody().isPlaying = 1;
        QVERIFY2(!frame().isCommandEnabled(cmd::kTracks), "not while playing");
        melody().isPlaying = 0;
        newMelody();
        QVERIFY(!frame().isCommandEnabled(cmd::kTracks));
    }

    void channelTipsNameTheInstruments() {
        QVERIFY(frame().importFile(path_));
        QCOMPARE(frame().action(cmd::kChannel1)->toolTip(), QStringLiteral("Channel 1\nFlute: 30 notes\nClarinet: 6 notes"));
        QCOMPARE(frame().action(cmd::kChannel1 + 1)->toolTip(), QStringLiteral("Channel 2\nElectric Bass (finger): 25 notes"));
        QCOMPARE(frame().action(cmd::kChannel1 + 9)->toolTip(), QStringLiteral("Channel 10\nDrums: 40 notes"));
        QCOMPARE(frame().action(cmd::kChannel1 + 2)->toolTip(), QStringLiteral("Channel 3"));
        newMelody();
        QCOMPARE(frame().action(cmd::kChannel1)->toolTip(), QStringLiteral("Channel 1"));
    }

    void thePartChosenIsImportedAsOneUndoableStep() {
        QVERIFY(frame().importFile(path_));
        const std::vector<int> flute = Keys(melody());
        QCOMPARE(flute.front(), 72); // the channel import: the last long track on channel 1

        {
            test::OnModal<TracksDialog> hand([](TracksDialog& dialog) {
                QCOMPARE(dialog.table()->selectedItems().constFirst()->row(), 0); // the flute is suggested
                Choose(1, 1)(dialog);
            });
            frame().onCommand(cmd::kTracks);
            QVERIFY(hand.came());
        }
        QCOMPARE(Keys(melody()), std::vector<int>({60, 61, 62, 63, 64, 65}));
        QCOMPARE(frame().pressedChannel(), 1);
        QVERIFY(frame().action(cmd::kChannel1)->isChecked());
        QCOMPARE(frame().noteCountPane()->text(), QStringLiteral("6"));

        frame().onCommand(cmd::kUndo);
        QCOMPARE(Keys(melody()), flute);
        // The import is back as it was too: building its range again gives
        // the channel's melody, not the part undone.
        frame().handleMessage(msg::kRange, 0, formats::kRangeSteps);
        QCOMPARE(Keys(melody()), flute);
        frame().onCommand(cmd::kRedo);
        QCOMPARE(Keys(melody()).front(), 60);

        // Another channel's part presses its button; the channel button
        // itself goes back to the channel import. The melody is as imported
        // again: nobody is asked.
        const std::size_t asked = presenter_->shown.size();
        {
            test::OnModal<TracksDialog> hand(Choose(2, 0));
            frame().onCommand(cmd::kTracks);
            QVERIFY(hand.came());
        }
        QCOMPARE(Keys(melody()).front(), 36);
        QCOMPARE(presenter_->shown.size(), asked);
        QCOMPARE(frame().pressedChannel(), 2);
        frame().onCommand(cmd::kChannel1);
        QCOMPARE(Keys(melody()), flute);
    }

    void cancelOrKeepingChangesImportsNothing() {
        QVERIFY(frame().importFile(path_));
        const std::vector<int> flute = Keys(melody());
        {
            test::OnModal<TracksDialog> hand([](TracksDialog& dialog) {
                dialog.table()->selectRow(1);
                dialog.reject();
            });
            frame().onCommand(cmd::kTracks);
            QVERIFY(hand.came());
        }
        QCOMPARE(Keys(melody()), flute);

        // A changed melody is replaced only when the user says so (No here).
        app_.document()->setModifiedFlag(true);
        {
            test::OnModal<TracksDialog> hand(Choose(1, 0));
            frame().onCommand(cmd::kTracks);
            QVERIFY(hand.came());
        }
        QCOMPARE(Keys(melody()), flute);
        QVERIFY(!presenter_->shown.empty());
        QCOMPARE(presenter_->shown.back().text,
                 std::string("Changes will be lost,please save it to a file.\r\n Do you want to continue ?"));
    }

private:
    CMainFrame& frame() { return *app_.mainFrame(); }
    // New, not saving the imported melody.
    void newMelody() {
        presenter_->answers.push_back(MessageAnswer::No);
        frame().onCommand(cmd::kNew);
        QCOMPARE(melody().fromMidi, 0);
    }
    MfcMidiFile& melody() { return app_.melody(); }

    CSdiMultiApp& app_;
    std::unique_ptr<RecordingPresenter> presenter_;
    QTemporaryDir dir_;
    QString path_;
};

QUAVOLO_APP_TEST_MAIN(TracksTest)
#include "TracksTest.moc"
