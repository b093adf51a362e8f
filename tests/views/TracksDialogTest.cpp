// Channels › Tracks…: the table of an imported file's parts, the suggestion,
// the chord rule, and Listen sounding the opening of the selected part on the
// recording MIDI backend (a clock the test moves by hand).

#include "formats/MidiFileBuilder.h"
#include "formats/MidiImport.h"
#include "model/MfcMidiFile.h"
#include "platform/midi/RecordingMidi.h"
#include "views/TracksDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace qv;
namespace recording = qv::midi::recording;
using test::Ev;
using test::Notes;
using test::Track;
using test::TrackName;

namespace {

// Puts a track-name event first, then the given events, so each band track shows a name in the
// dialog's table.
std::vector<Ev> Named(const std::string& name, const std::vector<Ev>& events) {
    std::vector<Ev> named = {TrackName(name)};
    named.insert(named.end(), events.begin(), events.end());
    return named;
}

// Division 120 at 500000 µs a quarter: each note below lasts half a second.
// Track 2 "Bass" plays 40 low notes on channel 3, track 3 "Flute" 40 high ones
// on channel 1 (the suggestion), track 4 a drum on channel 10.
std::string BandFile() {
    // The flute part opens with a program change on channel 1 (status 0xC0) before its notes.
    std::vector<Ev> flute = {{0, {0xC0, 73}}};
    const auto high = Notes(1, 40, 120, 72);
    flute.insert(flute.end(), high.begin(), high.end());
    // Format 1 at division 120. The first track holds only the name "Band" and no notes, so the
    // dialog lists three parts, not four.
    return test::MidiFile(1, 120, {Track({TrackName("Band")}), Track(Named("Bass", Notes(3, 40, 120, 36))),
                                   Track(Named("Flute", flute)), Track(Named("Drums", Notes(10, 40, 120, 36)))});
}

// The keys of the note-ons (velocity above 0) the recording device got, and the last one's time.
std::vector<int> SoundedKeys(std::int64_t* lastTime = nullptr) {
    std::vector<int> keys;
    for (const recording::Message& m : recording::Messages()) {
        // Keeps only three-byte note-on messages (status 0x9n) with a non-zero velocity. A
        // velocity-0 note-on acts as a note-off in MIDI, so it is skipped.
        if (m.bytes.size() != 3 || (m.bytes[0] & 0xF0) != 0x90 || m.bytes[2] == 0) continue;
        keys.push_back(m.bytes[1]);
        // Overwritten on each match, so it ends as the time of the last note-on in recorded order.
        if (lastTime) *lastTime = m.time;
    }
    return keys;
}

bool AllNotesOffSent() {
    const auto messages = recording::Messages();
    return std::any_of(messages.begin(), messages.end(), [](const recording::Message& m) {
        // A control change (0xBn) with controller 0x7B is MIDI's All Notes Off, matched on any
        // channel.
        return m.bytes.size() >= 2 && (m.bytes[0] & 0xF0) == 0xB0 && m.bytes[1] == 0x7B;
    });
}

} // namespace

class TracksDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        recording::Options options;
        // With a manual clock, playback time moves only when the test calls Advance, so the note
        // times it checks are exact.
        options.manualClock = true;
        recording::Install(options);
        melody_ = std::make_unique<MfcMidiFile>();
        import_ = std::make_unique<formats::MidiImport>();
        // OpenBytes returns 0 on success. Each test starts from the band file and may reopen other
        // bytes.
        QCOMPARE(import_->OpenBytes(BandFile(), "band.mid"), 0);
    }

    void cleanup() {
        import_.reset();
        melody_.reset();
    }

    void listsThePartsWithTheSuggestionSelected() {
        TracksDialog dialog(*import_, *melody_);
        QTableWidget* table = dialog.table();
        QCOMPARE(table->rowCount(), 3);
        QStringList flute;
        for (int column = 0; column < table->columnCount(); ++column) flute.append(table->item(1, column)->text());
        // Row 1 is the flute part. Its keys run from 72 to 83. Its span ends at 0:19.5 because the
        // last of 40 half-second notes starts at 39 × 0.5 s.
        QCOMPARE(flute, QStringList({"3", "1", "Flute", "Flute", "40", "1", "72–83", "0:00.0–0:19.5"}));
        QCOMPARE(table->item(2, 3)->text(), QStringLiteral("Drums"));
        QCOMPARE(dialog.suggestionLabel()->text(), QStringLiteral("Suggested melody: track 3, channel 1, Flute"));
        QCOMPARE(table->selectedItems().constFirst()->row(), 1);

        QVERIFY(dialog.choice().has_value());
        // The chord rule starts as kHighest. Combo indexes 1 and 2 give kLowest and kLatest.
        // Selecting row 0 changes the track and channel but keeps the chosen rule.
        QCOMPARE(*dialog.choice(), (formats::PartChoice{3, 1, formats::ChordRule::kHighest}));
        dialog.chordCombo()->setCurrentIndex(1);
        QCOMPARE(dialog.choice()->chord, formats::ChordRule::kLowest);
        dialog.chordCombo()->setCurrentIndex(2);
        QCOMPARE(dialog.choice()->chord, formats::ChordRule::kLatest);
        table->selectRow(0);
        QCOMPARE(*dialog.choice(), (formats::PartChoice{2, 3, formats::ChordRule::kLatest}));
    }

    void drumsAloneAreNotSuggested() {
        // A format-0 file whose only part plays on channel 10, the drum channel.
        QCOMPARE(import_->OpenBytes(test::MidiFile(0, 120, {Track(Notes(10, 30, 60, 36))})), 0);
        TracksDialog dialog(*import_, *melody_);
        QCOMPARE(dialog.table()->rowCount(), 1);
        QVERIFY(dialog.table()->selectedItems().isEmpty());
        QVERIFY(!dialog.choice().has_value());
        QCOMPARE(dialog.suggestionLabel()->text(), QStringLiteral("No part to suggest: the file holds only drums."));
        // With no part selected, both OK and Listen stay disabled.
        QVERIFY(!dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(!dialog.listenButton()->isEnabled());
    }

    void listenSoundsTheOpeningOfTheSelectedPart() {
        melody_->voice = 3; // String: program 40
        TracksDialog dialog(*import_, *melody_);
        QTest::mouseClick(dialog.listenButton(), Qt::LeftButton);
        QVERIFY(dialog.listening());
        QVERIFY(recording::WaitForStarts(1));
        // Thirty seconds lies far past the opening, so the player runs to its end.
        recording::Advance(30'000'000);

        // Half-second notes starting within the first 8 seconds: 16 of them.
        std::int64_t last = -1;
        std::vector<int> expected;
        for (int i = 0; i < 16; ++i) expected.push_back(72 + i % 12);
        QCOMPARE(SoundedKeys(&last), expected);
        // The 16th note starts at 15 × 0.5 s, which is 7 500 000 µs.
        QCOMPARE(last, std::int64_t(7'500'000));
        const auto messages = recording::Messages();
        QVERIFY(std::any_of(messages.begin(), messages.end(), [](const recording::Message& m) {
            // The part sounds with the melody's voice, so a program change to 40 on channel 1 must
            // appear.
            return m.bytes == std::vector<std::uint8_t>{0xC0, 40};
        }));
        // Listening ends after playback finishes, which may come later than the clock advance, so
        // the check retries.
        QTRY_VERIFY(!dialog.listening());
    }

    void listenAgainAnotherRowOrClosingStops_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Listen again") << 0;
        QTest::newRow("another row") << 1;
        QTest::newRow("closing") << 2;
    }

    void listenAgainAnotherRowOrClosingStops() {
        QFETCH(int, how);
        TracksDialog dialog(*import_, *melody_);
        dialog.show();
        QTest::mouseClick(dialog.listenButton(), Qt::LeftButton);
        QVERIFY(recording::WaitForStarts(1));
        recording::Advance(1'000'000);
        QCOMPARE(SoundedKeys().size(), std::size_t(3)); // at 0, 0.5 and 1 s
        switch (how) {
        case 0: QTest::mouseClick(dialog.listenButton(), Qt::LeftButton); break;
        case 1: dialog.table()->selectRow(0); break;
        default: dialog.reject(); break;
        }
        // Each of the three actions turns listening off at once, before the player confirms the
        // stop.
        QVERIFY(!dialog.listening());
        // The stream is silenced (all notes off) once the player has stopped it;
        // later time sounds nothing more.
        QTRY_VERIFY(AllNotesOffSent());
        recording::Advance(10'000'000);
        // Another ten seconds adds no note-on, so the count stays at the three notes sounded
        // before stopping.
        QCOMPARE(SoundedKeys().size(), std::size_t(3));
    }

private:
    std::unique_ptr<MfcMidiFile> melody_;
    std::unique_ptr<formats::MidiImport> import_;
};

QTEST_MAIN(TracksDialogTest)
#include "TracksDialogTest.moc"
