// The piano-keyboard bar: the control made by its class id in the bottom bar,
// keys entering notes through the main window, the playing flag, and a start
// that cannot make the control.

#include "app/AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "settings/Components.h"
#include "clavora/ClavoraIds.h"
#include "platform/com/Creation.h"
#include "platform/messages/Messages.h"
#include "platform/midi/RecordingMidi.h"
#include "platform/registry/Registry.h"
#include "views/PianoBar.h"
#include "views/RollView.h"

#include <QAbstractButton>
#include <QMainWindow>

#include <cstring>
#include <memory>

using namespace qv;
using test::MakeMelody;
using test::RecordingPresenter;

class PianoBarTest : public QObject {
    Q_OBJECT
public:
    explicit PianoBarTest(CSdiMultiApp& app) : app_(app) {}

private slots:
    void init();
    void cleanup();

    void barHostsTheControlAtTheBottom();
    void keysEnterNotes_data();
    void keysEnterNotes();
    void keysReachAWindowWhoseTitleShowsChanges();
    void playAndStopTellTheControl();
    void theWrapperCanMakeItsOwnControl();
    void startFailsSayingWhyWhenTheControlCannotBeMade();

private:
    CMainFrame& frame() { return *app_.mainFrame(); }
    MfcMidiFile& melody() { return app_.melody(); }
    QWidget* control() { return frame().pianoBar()->Clavora().Window(); }
    QWidget* child(const char* name) { return control()->findChild<QWidget*>(QString::fromLatin1(name)); }
    void press(const char* key, int holdMs = 0);

    CSdiMultiApp& app_;
    std::unique_ptr<RecordingPresenter> presenter_;
};

void PianoBarTest::init() {
    midi::recording::Install();
    presenter_ = std::make_unique<RecordingPresenter>();
    MakeMelody(melody(), 0);
    melody().fromDocument = 0;
    QVERIFY(test::ShowMainFrame(app_));
    // The bar binds its control once the event loop has run.
    QTRY_VERIFY(frame().pianoBar()->Clavora().IsBound());
}

void PianoBarTest::cleanup() {
    app_.destroyMainFrame();
    presenter_.reset();
}

void PianoBarTest::press(const char* key, int holdMs) {
    QWidget* button = child(key);
    QVERIFY2(button, key);
    QTest::mousePress(button, Qt::LeftButton);
    if (holdMs) QTest::qWait(holdMs);
    QTest::mouseRelease(button, Qt::LeftButton);
}

void PianoBarTest::barHostsTheControlAtTheBottom() {
    PianoBar* bar = frame().pianoBar();
    QVERIFY(bar);
    QCOMPARE(frame().dockWidgetArea(bar), Qt::BottomDockWidgetArea);
    QVERIFY(control());
    QVERIFY(control()->isVisible());
    QVERIFY(bar->isAncestorOf(control()));
    // Template 303's control: 415 × 44 dialog units at (0, 2).
    QCOMPARE(control()->geometry(), bar->MapDialogRect(QRect(0, 2, 415, 44)));
    QVERIFY(frame().pianoAddStyle());
}

void PianoBarTest::keysEnterNotes_data() {
    QTest::addColumn<bool>("modify");
    QTest::addColumn<int>("recordsAfter");
    QTest::addColumn<int>("changedNote");
    QTest::newRow("Add appends a note") << false << 4 << 4;
    QTest::newRow("Modify changes the cursor note") << true << 3 << 1;
}

void PianoBarTest::keysEnterNotes() {
    QFETCH(bool, modify);
    QFETCH(int, recordsAfter);
    QFETCH(int, changedNote);
    MakeMelody(melody(), 3);
    qt::SendMessage(frame().editorView(), msg::kReload, 0, 0);
    if (modify) {
        auto* option = control()->findChild<QAbstractButton*>(QStringLiteral("Option2"));
        QVERIFY(option);
        option->click();
    }
    QCOMPARE(frame().pianoAddStyle(), !modify);

    // White key 9: E of the middle group, held for an eighth (two reports).
    press("KeyButton9", 650);
    QCOMPARE(melody().lastIndex + 1, recordsAfter);
    QCOMPARE(frame().editorView()->cursorNumber(), changedNote);
    const Note& note = melody().notes.GetAt(changedNote - 1);
    QCOMPARE(int(note.degree), 3);
    QVERIFY(app_.document()->isModified());
    // The key sounded on the default output while it was held.
    const auto sent = midi::recording::Messages();
    QVERIFY(std::any_of(sent.begin(), sent.end(), [](const midi::recording::Message& m) {
        return m.bytes == std::vector<std::uint8_t>{0x90, 88, 0x7F};
    }));
}

// The control finds the main window by "Quavolo" in its title; a title that
// names an unsaved import ("*" first) must still be found.
void PianoBarTest::keysReachAWindowWhoseTitleShowsChanges() {
    MakeMelody(melody(), 3);
    qt::SendMessage(frame().editorView(), msg::kReload, 0, 0);
    press("KeyButton9", 0);
    QCOMPARE(melody().lastIndex + 1, 4);
    QVERIFY2(frame().windowTitle().startsWith(u'*'), qPrintable(frame().windowTitle()));
    QVERIFY(frame().windowTitle().contains(QStringLiteral("Quavolo")));

    press("KeyButton10", 0);
    QCOMPARE(melody().lastIndex + 1, 5);
}

void PianoBarTest::playAndStopTellTheControl() {
    MakeMelody(melody(), 4);
    com::Variant isPlay;
    ControlSite* site = frame().pianoBar()->Site(kPianoControlId);
    frame().onCommand(cmd::kPlay);
    QVERIFY(com::SUCCEEDED(site->GetProperty(clavora::DISPID_IsPlay, isPlay)));
    QCOMPARE(isPlay, com::Variant::Bool(true));
    // Keys are ignored by the control itself while the melody plays.
    const int before = melody().lastIndex;
    press("KeyButton3");
    QCOMPARE(melody().lastIndex, before);

    frame().onCommand(cmd::kStop);
    QVERIFY(com::SUCCEEDED(site->GetProperty(clavora::DISPID_IsPlay, isPlay)));
    QCOMPARE(isPlay, com::Variant::Bool(false));
}

void PianoBarTest::theWrapperCanMakeItsOwnControl() {
    QWidget parent;
    PianoControl wrapper;
    QVERIFY(!wrapper.IsBound());
    QVERIFY(!wrapper.GetAddStyle());
    std::string why;
    QVERIFY2(wrapper.Create(QStringLiteral("Piano"), QRect(0, 0, 400, 60), &parent, 77, &why), why.c_str());
    QVERIFY(wrapper.IsBound());
    QCOMPARE(wrapper.Window()->parentWidget(), &parent);
    QCOMPARE(wrapper.Window()->geometry(), QRect(0, 0, 400, 60));
    QVERIFY(wrapper.GetAddStyle());
    // While the melody plays, its keys do nothing.
    wrapper.SetIsPlay(true);
    auto* key = wrapper.Window()->findChild<QWidget*>(QStringLiteral("KeyButton3"));
    QVERIFY(key);
    const std::size_t sent = midi::recording::Messages().size();
    QTest::mouseClick(key, Qt::LeftButton);
    QCOMPARE(midi::recording::Messages().size(), sent);
}

void PianoBarTest::startFailsSayingWhyWhenTheControlCannotBeMade() {
    app_.destroyMainFrame();
    // The class id now leads to a library that is no component.
    const std::string key = "CLSID\\" + com::GuidText(clavora::CLSID_Clavora) + "\\InprocServer32";
    const std::string wrong = std::string(QUAVOLO_LIB_DIR) + "/libquavolo_registry.so";
    reg::HKEY k = nullptr;
    QCOMPARE(reg::RegCreateKeyExA(reg::HKEY_CLASSES_ROOT, key.c_str(), &k), reg::ERROR_SUCCESS);
    reg::RegSetValueExA(k, nullptr, reg::REG_SZ, reinterpret_cast<const std::uint8_t*>(wrong.c_str()),
                        std::uint32_t(wrong.size() + 1));
    reg::RegCloseKey(k);

    QVERIFY(!app_.createMainFrame());
    QVERIFY(!app_.mainFrame());
    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    const std::string& text = presenter_->shown[0].text;
    QVERIFY2(text.find(wrong) != std::string::npos, text.c_str());
    QVERIFY2(text.find("{1EC30C2D-74C5-4888-BAAB-1EFA02988740}") != std::string::npos, text.c_str());
    QCOMPARE(presenter_->shown[0].icon, MessageIcon::Error);

    // Registered again, as the next start does for a library that is gone,
    // or as the user does by hand: the editor starts.
    QVERIFY(com::SUCCEEDED(com::RegisterServer(std::string(QUAVOLO_LIB_DIR) + "/libclavora.so", false)));
    QVERIFY(test::ShowMainFrame(app_));
}

QUAVOLO_APP_TEST_MAIN(PianoBarTest)
#include "PianoBarTest.moc"
