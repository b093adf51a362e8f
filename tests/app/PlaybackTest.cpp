// Playback from the main window and the choice of the MIDI device: Play and
// Stop with the toolbars they lock, the editor following the sounding note,
// playbacks that cannot start, the voice combo, and the MIDI device dialog
// with the setting it stores. Sound goes to the recording MIDI backend on a
// clock the tests move by hand.

#include "app/AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/Commands.h"
#include "settings/Settings.h"
#include "platform/messages/Messages.h"
#include "platform/midi/MidiErrors.h"
#include "platform/midi/RecordingMidi.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStore.h"
#include "sound/MelodyPlayer.h"
#include "views/MidiDevice.h"
#include "views/RollView.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <climits>
#include <memory>
#include <thread>

using namespace qv;
using test::MakeMelody;
using test::EditorSpy;
using test::MessageSpy;
using test::RecordingPresenter;
namespace recording = qv::midi::recording;

namespace {

// MakeMelody's records are quarter notes: at the default tempo each lasts
// half a second on the virtual clock. The clock is moved a little past a
// record's start to be sure it has sounded.
constexpr std::int64_t kRecordMicroseconds = 500000;
// One millisecond on the virtual clock. The loop in playFollowsEveryRecordToTheEnd stops 2 ms
// short of each record's start to show that nothing sounds early. Other tests add one margin to a
// whole number of records so that the last one has surely ended, e.g. 3 * 500000 + 1000 = 1501000
// for three records.
constexpr std::int64_t kMargin = 1000;

using Bar = CMainFrame::Bar;
// These toolbars must all go disabled while a melody plays and come back afterwards. The player
// bar is left out because it stays enabled in both states, and the two helpers below check it
// separately.
constexpr Bar kLockedBars[] = {Bar::kFile, Bar::kChannels, Bar::kStyle, Bar::kEdit, Bar::kTempo};

// The position of a name in names is the device number that the stored setting and
// melody().midiDevice refer to. For example, with {"Synth", "", "Port B"}, device 2 is "Port B".
// The manual clock means recorded time moves only through recording::Advance.
recording::Options Devices(std::vector<std::string> names) {
    recording::Options options;
    options.devices = std::move(names);
    options.manualClock = true;
    return options;
}

// Keeps only the wParam of each spied message, in arrival order, so a run of focus messages
// compares as a plain vector such as {1, 2, 3, 4}.
std::vector<std::uintptr_t> WParams(const std::vector<MessageSpy::Message>& messages) {
    std::vector<std::uintptr_t> values;
    for (const auto& m : messages) values.push_back(m.wParam);
    return values;
}

// Reads the whole registry file named by the QUAVOLO_REGISTRY environment variable. If the file
// cannot be opened it returns an empty string, so a contains() check on it simply fails.
QString RegistryText() {
    QFile file(QString::fromLocal8Bit(qgetenv("QUAVOLO_REGISTRY")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Each test gets a fresh, shown main window from init, and cleanup destroys it. The application is
// held by reference, so it outlives every test and carries the melody from one test to the next.
class PlaybackTest : public QObject {
    Q_OBJECT
public:
    explicit PlaybackTest(CSdiMultiApp& app) : app_(app) {}

private slots:
    void init();
    void cleanup();

    // QtTest runs each test slot once for every row its matching _data slot adds, and fetches the
    // columns by name with QFETCH.
    void playFollowsEveryRecordToTheEnd_data();
    void playFollowsEveryRecordToTheEnd();
    void playRefusedWithoutTwoRecords_data();
    void playRefusedWithoutTwoRecords();
    void stopThenPlayAgain_data();
    void stopThenPlayAgain();
    void messagesOfAnotherPlaybackAreIgnored();
    void closingTheWindowEndsPlayback();
    void failureToStartEndsPlayback_data();
    void failureToStartEndsPlayback();
    void voiceComboChoosesTheProgram_data();
    void voiceComboChoosesTheProgram();

    void deviceDialogSelection_data();
    void deviceDialogSelection();
    void okWithNoSelectionStoresNone();
    void cancelWritesNothing();
    void okThatCannotBeStoredSaysSo();
    void chosenDevicePlaysFromTheNextStart();

private:
    // Only valid while a main window exists: after makeFrame has succeeded and before
    // destroyMainFrame runs.
    CMainFrame& frame() { return *app_.mainFrame(); }
    MfcMidiFile& melody() { return app_.melody(); }
    // This is a void function because QVERIFY returns from the function it fails in, and that only
    // compiles in one that returns nothing.
    void makeFrame();
    bool toolbarsEnabled();
    bool toolbarsDisabled();

    CSdiMultiApp& app_;
    // Captures the message boxes the application would show. Tests read shown[i].text and
    // shown[i].icon from it instead of waiting on a real dialog.
    std::unique_ptr<RecordingPresenter> presenter_;
};

void PlaybackTest::makeFrame() {
    QVERIFY(test::ShowMainFrame(app_));
}

// The presenter is created first so that messages raised while the window starts are captured. The
// recording backend is installed before the device setting and the window, so the window's player
// sends to it.
void PlaybackTest::init() {
    presenter_ = std::make_unique<RecordingPresenter>();
    recording::Install(Devices({"Recording output"}));
    // Resets the stored device to 0 for every test. A window reads this setting only when it is
    // made (see chosenDevicePlaysFromTheNextStart), so it must be written before makeFrame.
    QVERIFY(StoreMidiDevice(0));
    MakeMelody(melody(), 0);
    melody().fromDocument = 0;
    // voiceComboChoosesTheProgram expects the combo to open on index 2, and this value is where
    // that comes from.
    melody().voice = 2;
    makeFrame();
}

void PlaybackTest::cleanup() {
    // A test that failed half-way may leave a playback running; the window
    // ends it as it goes.
    app_.destroyMainFrame();
    // Destroying the window must itself clear the playing flag, even when a test left a playback
    // running.
    QCOMPARE(int(melody().isPlaying), 0);
    presenter_.reset();
}

// True only when every locked bar and the player bar are all enabled, which is the state outside
// playback.
bool PlaybackTest::toolbarsEnabled() {
    for (const Bar bar : kLockedBars)
        if (!frame().toolBar(bar)->isEnabled()) return false;
    return frame().toolBar(Bar::kPlayer)->isEnabled();
}

// True when every locked bar is disabled while the player bar stays enabled, which is the state
// during playback.
bool PlaybackTest::toolbarsDisabled() {
    for (const Bar bar : kLockedBars)
        if (frame().toolBar(bar)->isEnabled()) return false;
    return frame().toolBar(Bar::kPlayer)->isEnabled();
}

void PlaybackTest::playFollowsEveryRecordToTheEnd_data() {
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<int>("records");
    QTest::newRow("two records, notes shown") << false << 2;
    // The sheet needs four records.
    QTest::newRow("four records, key presses shown") << true << 4;
}

void PlaybackTest::playFollowsEveryRecordToTheEnd() {
    QFETCH(bool, sheet);
    QFETCH(int, records);
    MakeMelody(melody(), records);
    if (sheet) frame().onCommand(cmd::kExportKeyPresses);
    QCOMPARE(frame().sheetMode(), sheet);
    // Captured before Play so that, after the end, the test can check that playback neither
    // changed nor reactivated the view.
    QWidget* shown = frame().shownView();
    EditorSpy editor(frame().editorView());
    MessageSpy window(&frame());

    frame().onCommand(cmd::kPlay);
    QCOMPARE(int(melody().isPlaying), 1);
    QVERIFY(toolbarsDisabled());
    QVERIFY(!frame().action(cmd::kPlay)->isEnabled());
    QVERIFY(frame().action(cmd::kStop)->isEnabled());
    // Polled rather than compared at once, because the stream may start only after onCommand has
    // returned.
    QTRY_COMPARE(recording::StartedStreams(), 1);

    // Record 0 sounds at once, each next one when the clock reaches it.
    std::vector<std::uintptr_t> followed{1};
    // Focus messages carry one-based record numbers, so record 0 sounding produces wParam 1.
    QTRY_COMPARE(WParams(editor.named(msg::kPlaybackFocus)), followed);
    // For four records the clock goes to 498000 (nothing new), then 500000 (focus 2), then 998000,
    // then 1000000 (focus 3), and so on. Each step proves a record sounds at its start and not
    // before.
    for (int record = 1; record < records; ++record) {
        recording::Advance(kRecordMicroseconds - 2 * kMargin);
        // Gives the player time to send a message too early. Without this wait, the unchanged
        // comparison on the next line would prove nothing.
        QTest::qWait(20);
        QCOMPARE(WParams(editor.named(msg::kPlaybackFocus)), followed);
        recording::Advance(2 * kMargin);
        followed.push_back(std::uintptr_t(record + 1));
        QTRY_COMPARE(WParams(editor.named(msg::kPlaybackFocus)), followed);
        QVERIFY(toolbarsDisabled());
        QCOMPARE(int(melody().isPlaying), 1);
    }
    QVERIFY(editor.named(msg::kPlaybackEnded).empty());

    // The end of the last record ends playback.
    recording::Advance(kRecordMicroseconds);
    // Another full record length finishes the last record, and exactly one end must follow.
    QTRY_COMPARE(editor.named(msg::kPlaybackEnded).size(), std::size_t(1));
    QVERIFY(toolbarsEnabled());
    QCOMPARE(int(melody().isPlaying), 0);
    QVERIFY(frame().action(cmd::kPlay)->isEnabled());
    // The view shown stays the active one: with the sheet shown, the hidden
    // editor takes no Edit command.
    QCOMPARE(frame().activeView(), shown);
    QCOMPARE(frame().isCommandEnabled(cmd::kDeleteNote), !sheet);
    // Lets the player finish completely before the window's PlayState messages are counted, so
    // none can still arrive after the check.
    QVERIFY(frame().player().WaitFor(std::chrono::seconds(5)));
    QCOMPARE(WParams(window.named(msg::kPlayState)), std::vector<std::uintptr_t>({0, 1}));
    QCOMPARE(WParams(editor.named(msg::kPlaybackFocus)), followed);
    // A normal end leaves the status bar empty. A failed start, in failureToStartEndsPlayback,
    // leaves its reason there instead.
    QVERIFY(frame().statusBar()->currentMessage().isEmpty());
    // The editor follows unseen while the key presses are shown.
    QCOMPARE(frame().shownView(), shown);
    QCOMPARE(frame().sheetMode(), sheet);
}

void PlaybackTest::playRefusedWithoutTwoRecords_data() {
    QTest::addColumn<int>("records");
    QTest::newRow("empty melody") << 0;
    QTest::newRow("one record") << 1;
}

// A melody with fewer than two records is refused before anything starts: the window receives no
// PlayState message and no stream is opened.
void PlaybackTest::playRefusedWithoutTwoRecords() {
    QFETCH(int, records);
    MakeMelody(melody(), records);
    MessageSpy window(&frame());

    frame().onCommand(cmd::kPlay);
    // Leaves time for a start that might have been asynchronous, so the absence checks that follow
    // mean something.
    QTest::qWait(20);
    QCOMPARE(int(melody().isPlaying), 0);
    QVERIFY(toolbarsEnabled());
    QVERIFY(frame().action(cmd::kPlay)->isEnabled());
    QVERIFY(window.named(msg::kPlayState).empty());
    QCOMPARE(recording::StartedStreams(), 0);
}

void PlaybackTest::stopThenPlayAgain_data() {
    QTest::addColumn<bool>("waitForTheEnd");
    QTest::newRow("after the first has ended") << true;
    QTest::newRow("at once") << false;
}

// Stop only asks the player; the window comes back when the player reports
// the end. A second Play, even before that, starts counting from 1 again.
void PlaybackTest::stopThenPlayAgain() {
    QFETCH(bool, waitForTheEnd);
    MakeMelody(melody(), 4);
    EditorSpy editor(frame().editorView());

    frame().onCommand(cmd::kPlay);
    QTRY_COMPARE(WParams(editor.named(msg::kPlaybackFocus)), std::vector<std::uintptr_t>({1}));
    recording::Advance(kRecordMicroseconds + kMargin);
    QTRY_COMPARE(WParams(editor.named(msg::kPlaybackFocus)), std::vector<std::uintptr_t>({1, 2}));

    // Stop clears the flag and re-enables Play at once, before the player has reported its end.
    frame().onCommand(cmd::kStop);
    QCOMPARE(int(melody().isPlaying), 0);
    QVERIFY(frame().action(cmd::kPlay)->isEnabled());
    // In the at-once row, the second Play is issued while the first playback's end may still be on
    // its way.
    if (waitForTheEnd) {
        QTRY_COMPARE(editor.named(msg::kPlaybackEnded).size(), std::size_t(1));
        QVERIFY(toolbarsEnabled());
    }

    // Cleared so that the second run's focus messages are compared from scratch.
    editor.messages.clear();
    frame().onCommand(cmd::kPlay);
    QCOMPARE(int(melody().isPlaying), 1);
    QVERIFY(toolbarsDisabled());
    // Counts streams across both runs, so the second Play makes 2.
    QTRY_COMPARE(recording::StartedStreams(), 2);
    QTRY_COMPARE(WParams(editor.named(msg::kPlaybackFocus)), std::vector<std::uintptr_t>({1}));
    // The first playback, stopped, ends nothing of the second.
    QTest::qWait(50);
    QVERIFY(toolbarsDisabled());
    QCOMPARE(int(melody().isPlaying), 1);
    QVERIFY(editor.named(msg::kPlaybackEnded).empty());

    // 4 * 500000 + 1000 = 2001000 on the clock covers all four records of the second run and the
    // end after them.
    recording::Advance(4 * kRecordMicroseconds + kMargin);
    QTRY_COMPARE(editor.named(msg::kPlaybackEnded).size(), std::size_t(1));
    QCOMPARE(WParams(editor.named(msg::kPlaybackFocus)), std::vector<std::uintptr_t>({1, 2, 3, 4}));
    QVERIFY(toolbarsEnabled());
    QCOMPARE(int(melody().isPlaying), 0);
}

void PlaybackTest::messagesOfAnotherPlaybackAreIgnored() {
    MakeMelody(melody(), 3);
    EditorSpy editor(frame().editorView());
    frame().onCommand(cmd::kPlay);
    QTRY_COMPARE(WParams(editor.named(msg::kPlaybackFocus)), std::vector<std::uintptr_t>({1}));

    // Sent with a session value other than the running playback's. The window answers 0 to both
    // messages and changes nothing.
    constexpr std::intptr_t kOtherSession = 1000;
    QCOMPARE(qt::SendMessage(&frame(), msg::kPlaybackPosition, 3, kOtherSession), std::intptr_t(0));
    QCOMPARE(qt::SendMessage(&frame(), msg::kPlayState, 1, kOtherSession), std::intptr_t(0));
    QCOMPARE(WParams(editor.named(msg::kPlaybackFocus)), std::vector<std::uintptr_t>({1}));
    QVERIFY(editor.named(msg::kPlaybackEnded).empty());
    QVERIFY(toolbarsDisabled());
    QCOMPARE(int(melody().isPlaying), 1);

    // Ends the real playback and waits for its end, so cleanup finds nothing running.
    frame().onCommand(cmd::kStop);
    QTRY_VERIFY(toolbarsEnabled());
}

// The window goes while the player's worker waits in a message to it: the
// window must neither hang nor leave a note sounding.
void PlaybackTest::closingTheWindowEndsPlayback() {
    MakeMelody(melody(), 3);
    frame().onCommand(cmd::kPlay);
    // No events are handled meanwhile, so the first note's message waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The window must accept closing even though the player's message to it is still pending.
    QVERIFY(frame().close());
    // Closing alone clears the flag, before the window is destroyed.
    QCOMPARE(int(melody().isPlaying), 0);
    app_.destroyMainFrame();

    const std::vector<recording::Message> sent = recording::Messages();
    QVERIFY(!sent.empty());
    QCOMPARE(sent.front().bytes, std::vector<std::uint8_t>({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7}));
    QCOMPARE(sent.back().bytes, std::vector<std::uint8_t>({0xB0, 123, 0}));
    // Searches the whole log rather than a fixed position, since only the first and last messages
    // are pinned by the checks above.
    const auto off = std::find_if(sent.begin(), sent.end(), [](const recording::Message& m) {
        return m.bytes == std::vector<std::uint8_t>({0x80, 72, 0});
    });
    QVERIFY(off != sent.end());
}

void PlaybackTest::failureToStartEndsPlayback_data() {
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("openError");
    QTest::addColumn<int>("reported");
    // Only one device is installed, so device 3 fails before opening. In the second row the
    // backend's own open error is reported unchanged.
    QTest::newRow("no device has the number") << 3 << 0 << midi::kMidiBadDevice;
    QTest::newRow("the device does not open") << 0 << midi::kMidiNoSoundfont << midi::kMidiNoSoundfont;
}

// Nothing stays stuck: the window comes back as after a finished playback
// and the status bar says why.
void PlaybackTest::failureToStartEndsPlayback() {
    QFETCH(int, device);
    QFETCH(int, openError);
    QFETCH(int, reported);
    recording::Options options = Devices({"Recording output"});
    options.openError = openError;
    // Replaces the backend installed by init, so that this open error applies to the Play below.
    recording::Install(options);
    MakeMelody(melody(), 3);
    // Set on the melody directly, bypassing the stored setting, which is read only when a window
    // starts.
    melody().midiDevice = device;
    EditorSpy editor(frame().editorView());

    frame().onCommand(cmd::kPlay);
    // The end still arrives even though no record sounded. That end is what gives the window its
    // toolbars back.
    QTRY_COMPARE(editor.named(msg::kPlaybackEnded).size(), std::size_t(1));
    QVERIFY(toolbarsEnabled());
    QCOMPARE(int(melody().isPlaying), 0);
    QVERIFY(frame().action(cmd::kPlay)->isEnabled());
    QVERIFY(editor.named(msg::kPlaybackFocus).empty());
    QCOMPARE(recording::StartedStreams(), 0);
    const QString shown = frame().statusBar()->currentMessage();
    // The status bar shows MidiErrorText for the expected code, not necessarily for the code the
    // backend was given.
    QVERIFY2(shown.contains(QString::fromStdString(midi::MidiErrorText(reported))), qPrintable(shown));

    // The next Play clears the old reason.
    recording::Install(Devices({"Recording output"}));
    melody().midiDevice = 0;
    frame().onCommand(cmd::kPlay);
    // Play clears the old reason itself, before the stream has started.
    QVERIFY(frame().statusBar()->currentMessage().isEmpty());
    QTRY_COMPARE(recording::StartedStreams(), 1);
    // 3 * 500000 + 1000 = 1501000 finishes all three records. The spy saw the failed run's end
    // too, hence the count of 2.
    recording::Advance(3 * kRecordMicroseconds + kMargin);
    QTRY_COMPARE(editor.named(msg::kPlaybackEnded).size(), std::size_t(2));
    QVERIFY(frame().statusBar()->currentMessage().isEmpty());
}

void PlaybackTest::voiceComboChoosesTheProgram_data() {
    QTest::addColumn<int>("voice");
    QTest::addColumn<int>("program");
    QTest::newRow("Ring") << 0 << 24;
    QTest::newRow("Piano") << 1 << 0;
    QTest::newRow("Guitar") << 2 << 16;
    QTest::newRow("String") << 3 << 40;
    QTest::newRow("Buzzer") << 4 << 80;
    QTest::newRow("Phone") << 5 << 81;
}

void PlaybackTest::voiceComboChoosesTheProgram() {
    QFETCH(int, voice);
    QFETCH(int, program);
    QComboBox* combo = frame().voiceCombo();
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(combo->itemText(voice), QStringList({"Ring", "Piano", "Guitar", "String", "Buzzer", "Phone"})[voice]);

    // Chosen from the keyboard, as the user would, from the entry beside it.
    const bool up = voice == 0;
    combo->setCurrentIndex(up ? 1 : voice - 1);
    melody().voice = -1;
    combo->setFocus();
    QTest::keyClick(combo, up ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), voice);
    QCOMPARE(melody().voice, voice);

    MakeMelody(melody(), 2);
    frame().onCommand(cmd::kPlay);
    QTRY_COMPARE(recording::StartedStreams(), 1);
    // 2 * 500000 + 1000 = 1001000 finishes both records, and the toolbars coming back marks the
    // end.
    recording::Advance(2 * kRecordMicroseconds + kMargin);
    QTRY_VERIFY(toolbarsEnabled());
    std::vector<std::vector<std::uint8_t>> programs;
    for (const recording::Message& m : recording::Messages())
        if (!m.bytes.empty() && (m.bytes[0] & 0xF0) == 0xC0) programs.push_back(m.bytes);
    QCOMPARE(programs, std::vector<std::vector<std::uint8_t>>({{0xC0, std::uint8_t(program)}}));
}

// --- The MIDI device dialog --------------------------------------------------------

namespace {
// Kept apart from -1, which is a stored setting meaning that no device was chosen.
constexpr int kMissing = INT_MIN; // no "MidiDevice" setting at all
}

void PlaybackTest::deviceDialogSelection_data() {
    QTest::addColumn<QStringList>("devices"); // "" a device whose name cannot be read
    QTest::addColumn<int>("stored");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<int>("storedOnOk");

    const QStringList three{"Synth", "Port A", "Port B"};
    QTest::newRow("third of three") << three << 2 << three << 2 << 2;
    QTest::newRow("first of three") << three << 0 << three << 0 << 0;
    // A stored -1 makes the dialog select the last device, and OK stores that device.
    QTest::newRow("none chosen: the last") << three << -1 << three << 2 << 2;
    QTest::newRow("no setting yet: the first") << three << kMissing << three << 0 << 0;
    // With three devices, nothing is selected for device 5, and OK then stores -1.
    QTest::newRow("a number no device has") << three << 5 << three << -1 << -1;
    // The unnamed device is left out of the list, so device 2 shows at row 1. OK still stores 2,
    // which shows that rows map back to device numbers.
    QTest::newRow("unreadable name left out") << QStringList{"Synth", "", "Port B"} << 2
                                              << QStringList{"Synth", "Port B"} << 1 << 2;
    // The stored device is the one left out, so no row is selected and OK stores -1.
    QTest::newRow("the unreadable one stored") << QStringList{"Synth", "", "Port B"} << 1
                                               << QStringList{"Synth", "Port B"} << -1 << -1;
    QTest::newRow("no devices") << QStringList{} << -1 << QStringList{} << -1 << -1;
}

void PlaybackTest::deviceDialogSelection() {
    QFETCH(QStringList, devices);
    QFETCH(int, stored);
    QFETCH(QStringList, listed);
    QFETCH(int, selectedRow);
    QFETCH(int, storedOnOk);

    std::vector<std::string> names;
    for (const QString& name : devices) names.push_back(name.toStdString());
    recording::Install(Devices(names));
    if (stored == kMissing) {
        // A first start: the key is not there (the components' keys are).
        reg::RegDeleteTreeA(reg::HKEY_LOCAL_MACHINE, kMidiDeviceKey);
        QVERIFY(!RegistryText().contains(QStringLiteral("MidiDevice")));
    } else {
        QVERIFY(StoreMidiDevice(stored));
    }

    MidiDevice dialog(&frame());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("MIDI device setting"));
    // A missing setting is created with device 0.
    QVERIFY(RegistryText().contains(QStringLiteral("\"MidiDevice\"=dword:")));
    if (stored == kMissing) QCOMPARE(LoadMidiDevice(), 0);

    QStringList shown;
    for (int i = 0; i < dialog.deviceList()->count(); ++i) shown.append(dialog.deviceList()->item(i)->text());
    QCOMPARE(shown, listed);
    const QList<QListWidgetItem*> selected = dialog.deviceList()->selectedItems();
    // Gives the row of the first selected item, or -1 when nothing is selected.
    QCOMPARE(selected.isEmpty() ? -1 : dialog.deviceList()->row(selected.constFirst()), selectedRow);

    // Accepted directly, without being shown; the stored value is what gets checked.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(LoadMidiDevice(), storedOnOk);
}

void PlaybackTest::okWithNoSelectionStoresNone() {
    recording::Install(Devices({"Synth", "Port A", "Port B"}));
    QVERIFY(StoreMidiDevice(1));
    {
        MidiDevice dialog(&frame());
        QCOMPARE(dialog.selectedDevice(), 1);
        // With no row selected, OK stores kNoMidiDevice. Reopening then selects the last device,
        // as the "none chosen" data row also shows.
        dialog.deviceList()->clearSelection();
        dialog.accept();
    }
    QCOMPARE(LoadMidiDevice(), kNoMidiDevice);

    {
        MidiDevice again(&frame());
        QCOMPARE(again.selectedDevice(), 2);
        QCOMPARE(again.deviceList()->currentRow(), 2);
    }

    // Playback starts on device 0 then.
    app_.destroyMainFrame();
    makeFrame();
    // A new window maps the "no device" setting to device 0 for playback.
    QCOMPARE(melody().midiDevice, 0);
}

void PlaybackTest::cancelWritesNothing() {
    recording::Install(Devices({"Synth", "Port A", "Port B"}));
    QVERIFY(StoreMidiDevice(1));
    MidiDevice dialog(&frame());
    dialog.deviceList()->setCurrentRow(2);
    QCOMPARE(dialog.selectedDevice(), 2);
    // Escape rejects the dialog, so the row-2 choice is dropped and setting 1 stays.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(LoadMidiDevice(), 1);
}

// A setting that cannot be written is not passed off as stored: the user is
// told, and the dialog stays for another choice or Cancel.
void PlaybackTest::okThatCannotBeStoredSaysSo() {
    recording::Install(Devices({"Synth", "Port A", "Port B"}));
    auto store = std::make_shared<reg::MemoryRegistryStore>();
    const std::shared_ptr<reg::RegistryStore> previous = reg::installStore(store);
    // The guard puts the previous store back even when a QVERIFY below returns early.
    auto restore = qScopeGuard([&previous] { reg::installStore(previous); });
    // Written while the store is still writable; after that, every write is refused.
    QVERIFY(StoreMidiDevice(1));
    store->setWritable(false);

    MidiDevice dialog(&frame());
    // Shown so that isVisible() can prove the failed OK did not close the dialog.
    dialog.show();
    dialog.deviceList()->setCurrentRow(2);
    dialog.accept();
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(LoadMidiDevice(), 1);
    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(presenter_->shown[0].text).contains(QStringLiteral("could not be stored")));
    QCOMPARE(presenter_->shown[0].icon, MessageIcon::Error);
    // Closes the dialog before the guard restores the real store.
    dialog.reject();
}

// The command runs the dialog; this run keeps playing on the device it started
// with, and the status bar says when the new one applies.
void PlaybackTest::chosenDevicePlaysFromTheNextStart() {
    recording::Install(Devices({"Synth", "Port A", "Port B"}));
    QCOMPARE(melody().midiDevice, 0);
    QVERIFY(frame().isCommandEnabled(cmd::kMidiDevice));

    bool ran = false;
    QTimer::singleShot(0, this, [&ran] {
        auto* dialog = qobject_cast<MidiDevice*>(QApplication::activeModalWidget());
        if (!dialog) return;
        ran = true;
        dialog->deviceList()->setCurrentRow(2);
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        if (buttons) QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    // Blocks until the timer's click has closed the dialog.
    frame().onCommand(cmd::kMidiDevice);
    QVERIFY(ran);
    QCOMPARE(LoadMidiDevice(), 2);
    QVERIFY(frame().statusBar()->currentMessage().contains(QStringLiteral("next start")));
    // The running window keeps the device it started with; only the stored setting changed.
    QCOMPARE(melody().midiDevice, 0);

    MakeMelody(melody(), 2);
    frame().onCommand(cmd::kPlay);
    QTRY_COMPARE(recording::StartedStreams(), 1);
    recording::Advance(2 * kRecordMicroseconds + kMargin);
    QTRY_VERIFY(toolbarsEnabled());
    const std::vector<recording::Message> sent = recording::Messages();
    QVERIFY(!sent.empty());
    // Every message of this playback goes to device 0, even though device 2 is now stored.
    for (const recording::Message& m : sent) QCOMPARE(m.device, 0);

    app_.destroyMainFrame();
    makeFrame();
    // A new window reads the stored setting, so device 2 applies from this start.
    QCOMPARE(melody().midiDevice, 2);
}

QUAVOLO_APP_TEST_MAIN(PlaybackTest)
#include "PlaybackTest.moc"
