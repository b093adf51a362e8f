// The piano control loaded the way the editor loads it: created by class id
// from the registry, its window made in a host widget, its keys pressed with
// the mouse. Notes go through the real note player onto the recording MIDI
// backend; reports go to windows titled "...Quavolo...".

#include "clavora/ClavoraIds.h"
#include "platform/com/ControlWindow.h"
#include "platform/com/Creation.h"
#include "platform/com/Dispatch.h"
#include "platform/messages/Messages.h"
#include "platform/midi/RecordingMidi.h"
#include "platform/qt/MessageBridge.h"
#include "platform/registry/Registry.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

using namespace qv;
using com::ComPtr;
using com::HRESULT;
using com::Variant;

namespace {

// Tests the Clavora piano control through the same registry, class-factory and window-creation
// path the editor uses. initTestCase points the registry at a temporary file unless
// QUAVOLO_REGISTRY is already set, installs the recording MIDI backend and registers the
// note-player and piano libraries. init then shows two HostWindows and builds a fresh control and
// its window through makeControl. Tests drive the keys with QTest mouse events, then compare the
// recorded note words from NoteWords and each host's kept reports. Properties and the Split method
// are reached through the Invoke, Get and Put wrappers over IDispatch. cleanup releases the
// control before the host, whose destruction takes the control window with it.
const QString kClavoraPath = QStringLiteral(QUAVOLO_LIB_DIR "/libclavora.so");
const QString kSonettePath = QStringLiteral(QUAVOLO_LIB_DIR "/libsonette.so");
// Text form of the class id, used only to build the registry paths that the registration tests
// read and remove.
const char* const kClsid = "{1EC30C2D-74C5-4888-BAAB-1EFA02988740}";

// A top-level window that keeps every piano-key report it is sent.
class HostWindow : public QWidget, public MessageTarget {
public:
    // The title decides whether the control's reports reach this window: other_, titled with
    // lower-case "quavolo", never receives any.
    explicit HostWindow(const QString& title) {
        setWindowTitle(title);
        resize(640, 80);
    }

    // Only piano-key messages are kept, as "wParam:lParam"; for example wParam 9 and lParam 2 give
    // "9:2". Returning 1 marks the message handled, and every other message is left unhandled with
    // 0.
    std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (msg != msg::kPianoKey) return 0;
        reports.append(QStringLiteral("%1:%2").arg(wParam).arg(lParam));
        return 1;
    }

    // "code:value" of each report, in order, blank-separated.
    QString reportText() const { return reports.join(' '); }

    // Public so tests can count and slice the reports directly, as
    // holdStepsCycleFromWholeBackToThirtySecond does.
    QStringList reports;

protected:
    // When the bridge recognises a message event, it delivers it to handleMessage and QWidget
    // never sees it; all other events take the normal widget path.
    bool event(QEvent* e) override { return qt::DispatchMessageEvent(e, *this) || QWidget::event(e); }
};

// The note-on and note-off messages the recording output got, as the 24-bit
// short-message words ("7F5890" is key 0x58 on at velocity 127), in order.
QString NoteWords() {
    QStringList words;
    for (const midi::recording::Message& m : midi::recording::Messages()) {
        // Skips everything except three-byte note-on (0x9n) and note-off (0x8n) messages on any
        // channel.
        if (m.bytes.size() != 3 || ((m.bytes[0] & 0xF0) != 0x90 && (m.bytes[0] & 0xF0) != 0x80)) continue;
        // The bytes are printed in reverse order: status 0x90, key 0x48 and velocity 0x7F give
        // "7F4890".
        words.append(QString::asprintf("%02X%02X%02X", m.bytes[2], m.bytes[1], m.bytes[0]));
    }
    return words.join(' ');
}

// HKEY_CLASSES_ROOT\path's value (name null: the default value): its text,
// "<no key>" or "<no value>".
QString RegistryText(const QString& path, const char* name = nullptr) {
    reg::HKEY key = nullptr;
    if (reg::RegOpenKeyExA(reg::HKEY_CLASSES_ROOT, path.toUtf8().constData(), &key) != reg::ERROR_SUCCESS)
        return QStringLiteral("<no key>");
    char text[1024] = {};
    // The size is one less than the buffer, so the terminating zero from the initialiser survives
    // even a value that fills it.
    std::uint32_t type = 0, size = sizeof text - 1;
    const int rc = reg::RegQueryValueExA(key, name, &type, reinterpret_cast<std::uint8_t*>(text), &size);
    reg::RegCloseKey(key);
    // A key that exists but has no value of that name gives "<no value>", which the Control and
    // Programmable rows rely on.
    if (rc != reg::ERROR_SUCCESS) return QStringLiteral("<no value>");
    return QString::fromUtf8(text);
}

// Everything written to standard error (file descriptor 2) while it lives.
class StderrCapture {
public:
    // stderr is flushed first so that earlier buffered output goes to the real descriptor, not to
    // the capture. saved_ keeps a duplicate of descriptor 2 for restoring it later.
    StderrCapture() : file_(std::tmpfile()) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(::fileno(file_), 2);
    }
    // Restores descriptor 2 even when a failed check returns before finish is called.
    ~StderrCapture() {
        finish();
        std::fclose(file_);
    }
    // Descriptor 2 is restored only once; saved_ set to -1 guards this. Each call then reads the
    // whole temporary file from its start, so a second call returns the same text.
    QString finish() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, 2);
            ::close(saved_);
            saved_ = -1;
        }
        QByteArray text;
        std::rewind(file_);
        char buffer[512];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, qsizetype(n));
        return QString::fromUtf8(text);
    }

private:
    std::FILE* file_;
    int saved_ = -1;
};

// Runs a function when the scope ends, whatever a failed check skips.
class AtExit {
public:
    // The function runs in the destructor, so it still runs when a QVERIFY or QCOMPARE returns
    // from the test early.
    explicit AtExit(std::function<void()> f) : f_(std::move(f)) {}
    ~AtExit() { f_(); }

private:
    std::function<void()> f_;
};

// Moves the arguments into DispParams and hands result through unchanged; callers check the
// returned HRESULT themselves.
HRESULT Invoke(com::IDispatch* control, com::DISPID id, std::uint16_t flags, std::vector<Variant> args,
               Variant* result = nullptr) {
    com::DispParams params{std::move(args)};
    return control->Invoke(id, flags, params, result);
}

// On failure, it prints a warning with the HRESULT text and returns a default Variant, so the
// caller's comparison fails visibly instead of crashing.
Variant Get(com::IDispatch* control, com::DISPID id) {
    Variant v;
    const HRESULT hr = Invoke(control, id, com::DISPATCH_PROPERTYGET, {}, &v);
    if (com::FAILED(hr)) qWarning("get %x: %s", unsigned(id), com::HResultText(hr).c_str());
    return v;
}

// A property put always carries exactly one argument, the new value.
HRESULT Put(com::IDispatch* control, com::DISPID id, Variant value) {
    return Invoke(control, id, com::DISPATCH_PROPERTYPUT, {std::move(value)});
}

} // namespace

// Each test function runs between init and cleanup, so each one starts with a new control, new
// windows and no reports.
class ClavoraTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysSoundTheirPitchAndReportTheirCode_data();
    void keysSoundTheirPitchAndReportTheirCode();
    void holdingAKeyStepsTheNoteValueEveryHalfSecond();
    void holdStepsCycleFromWholeBackToThirtySecond();
    void reportsReachEveryWindowTitledQuavolo();
    void isPlaySilencesTheKeys();
    void aKeyHeldWhenPlayingStartsStillStops();
    void addStyleFollowsTheOptionButtons();
    void split_data();
    void split();
    void automationErrors();
    void pressedKeyLooksPressed();
    void keysFillTheControlAndFollowItsSize();
    void windowSizeComesFromTheRectangleOrTheExtents();
    void windowCreationRefusals();
    void theWindowKeepsItsObjectAlive();
    void theObjectOutlivesItsWindow();
    void keysStaySilentWithoutTheNotePlayer();
    void registrationWritesTheControlKeys_data();
    void registrationWritesTheControlKeys();
    void unregistrationRemovesTheKeys();

private:
    // Makes a control object and its window in host_; null on failure.
    ComPtr<com::IDispatch> makeControl(QPointer<QWidget>& window, int width = 622, int height = 71,
                                       std::span<const com::ControlProperty> properties = {});
    // Looks up a descendant of the control window by object name; returns null once the window is
    // gone.
    QWidget* child(const char* name) const { return window_ ? window_->findChild<QWidget*>(name) : nullptr; }
    // The timer inside the control window that steps the note value while a key is held.
    QTimer* holdTimer() const { return window_ ? window_->findChild<QTimer*>("Timer1") : nullptr; }

    // Receives the control's window as a child, so destroying it also destroys that window.
    std::unique_ptr<HostWindow> host_;
    std::unique_ptr<HostWindow> other_; // its title has "quavolo" in lower case only
    // The control object created in init and released first in cleanup.
    ComPtr<com::IDispatch> control_;
    // Becomes null by itself when the control window is deleted, which cleanup and the lifetime
    // tests rely on.
    QPointer<QWidget> window_;
    // Its registry.reg becomes the registry for the whole run when QUAVOLO_REGISTRY is empty; the
    // directory goes away with the test object.
    QTemporaryDir registryDir_;
};

void ClavoraTest::initTestCase() {
    // Never the user's own registry.
    if (qEnvironmentVariableIsEmpty("QUAVOLO_REGISTRY"))
        qputenv("QUAVOLO_REGISTRY", registryDir_.filePath("registry.reg").toUtf8());
    // Installed before any library is registered or loaded, so note output from the control goes
    // to the recording backend.
    midi::recording::Install();
    for (const QString& library : {kSonettePath, kClavoraPath}) {
        std::string why;
        // The second argument false registers the library, and true unregisters it, as
        // unregistrationRemovesTheKeys shows. On failure, why explains the reason.
        QVERIFY2(com::RegisterServer(library.toStdString(), false, &why) == com::S_OK, why.c_str());
    }
}

void ClavoraTest::init() {
    // Called before every test as well, since each test compares NoteWords against only its own
    // notes.
    midi::recording::Install();
    host_ = std::make_unique<HostWindow>(QStringLiteral("Quavolo test host"));
    other_ = std::make_unique<HostWindow>(QStringLiteral("Notes - quavolo"));
    host_->show();
    other_->show();
    // Keys need an exposed host before mouse events reach them.
    QVERIFY(QTest::qWaitForWindowExposed(host_.get()));
    control_ = makeControl(window_);
    QVERIFY(control_);
    QVERIFY(window_);
}

void ClavoraTest::cleanup() {
    // The control reference is dropped before its host window, so the window alone keeps the
    // object alive until the host is destroyed.
    control_.reset();
    host_.reset(); // takes the control's window with it
    other_.reset();
    // Proves the window was actually destroyed rather than left behind.
    QVERIFY(!window_);
}

ComPtr<com::IDispatch> ClavoraTest::makeControl(QPointer<QWidget>& window, int width, int height,
                                                 std::span<const com::ControlProperty> properties) {
    ComPtr<com::IDispatch> control;
    std::string why;
    // Fails with REGDB_E_CLASSNOTREG when the class is unregistered, as
    // unregistrationRemovesTheKeys checks.
    if (const HRESULT hr = com::CreateInstance(clavora::CLSID_Clavora, nullptr, com::IID_IDispatch, control.put(), &why);
        com::FAILED(hr)) {
        qWarning("cannot create the control: %s", why.c_str());
        return {};
    }
    ComPtr<com::IControlWindow> windowMaker;
    if (com::FAILED(control.As(com::IID_IControlWindow, windowMaker))) return {};
    QWidget* made = nullptr;
    // Parent host_, object name "piano", position (0, 3), the given size, id 1048 and extra
    // properties; windowCreationRefusals reads back the name and the id.
    if (com::FAILED(windowMaker->CreateControlWindow(host_.get(), "piano", 0, 3, width, height, 1048, properties,
                                                     &made)))
        return {};
    // The caller's pointer is set only on success, so it is left as it was after any failure.
    window = made;
    return control;
}

// White keys 0..20 sound MIDI keys 72..107 and report their index; black keys
// 0..14 sound the sharps between and report 50 + their index. Each press
// reports the key going down (0) and a thirty-second (1) at once.
void ClavoraTest::keysSoundTheirPitchAndReportTheirCode_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("reports");
    // White key i sounds 72 plus its semitone offset; for example, KeyButton3 is F, so 72 + 5 = 77
    // = 0x4D.
    QTest::newRow("lowest C") << "KeyButton0" << "7F4890 004880" << "0:0 0:1";
    QTest::newRow("lowest F") << "KeyButton3" << "7F4D90 004D80" << "3:0 3:1";
    QTest::newRow("middle octave's E") << "KeyButton9" << "7F5890 005880" << "9:0 9:1";
    QTest::newRow("highest B") << "KeyButton20" << "7F6B90 006B80" << "20:0 20:1";
    QTest::newRow("lowest C sharp") << "BlackButton0" << "7F4990 004980" << "50:0 50:1";
    // BlackButton7 is the third sharp of the second octave, F sharp: 72 + 12 + 6 = 90 = 0x5A, and
    // it reports 50 + 7 = 57.
    QTest::newRow("middle octave's F sharp") << "BlackButton7" << "7F5A90 005A80" << "57:0 57:1";
    QTest::newRow("highest A sharp") << "BlackButton14" << "7F6A90 006A80" << "64:0 64:1";
}

void ClavoraTest::keysSoundTheirPitchAndReportTheirCode() {
    QFETCH(QString, key);
    QFETCH(QString, notes);
    QFETCH(QString, reports);
    QWidget* pressed = child(key.toLatin1().constData());
    QVERIFY(pressed);
    QTest::mousePress(pressed, Qt::RightButton); // any button plays
    // Both reports already arrive on the press, before the release.
    QCOMPARE(host_->reportText(), reports);
    QTest::mouseRelease(pressed, Qt::RightButton);
    // The note-on comes at velocity 0x7F, and the note-off comes only with the release, at
    // velocity 0.
    QCOMPARE(NoteWords(), notes);
    // The release itself sends no report.
    QCOMPARE(host_->reportText(), reports);
    QCOMPARE(other_->reportText(), QString());
}

void ClavoraTest::holdingAKeyStepsTheNoteValueEveryHalfSecond() {
    QWidget* key = child("KeyButton9");
    QTest::mousePress(key, Qt::LeftButton);
    QCOMPARE(NoteWords(), QStringLiteral("7F5890"));
    QCOMPARE(host_->reportText(), QStringLiteral("9:0 9:1"));
    QVERIFY(holdTimer()->isActive());
    QCOMPARE(holdTimer()->interval(), 500);

    // A 1200 ms wait covers ticks at 500 and 1000 ms only, so exactly two steps follow the
    // thirty-second.
    QTest::qWait(1200);
    QCOMPARE(host_->reportText(), QStringLiteral("9:0 9:1 9:2 9:3"));
    QCOMPARE(NoteWords(), QStringLiteral("7F5890")); // still sounding

    QTest::mouseRelease(key, Qt::LeftButton);
    QCOMPARE(NoteWords(), QStringLiteral("7F5890 005880"));
    QVERIFY(!holdTimer()->isActive());
    QCOMPARE(other_->reportText(), QString());
}

// After the whole note (6) the value starts again at a thirty-second (1).
void ClavoraTest::holdStepsCycleFromWholeBackToThirtySecond() {
    QWidget* key = child("BlackButton3");
    QTest::mousePress(key, Qt::LeftButton);
    // The interval is shortened only after the press, which has already sent 0 and 1, so ten
    // reports arrive within about 50 ms.
    holdTimer()->setInterval(5);
    // Polls while running the event loop, so the timer can fire.
    QTRY_VERIFY(host_->reports.size() >= 10);
    QTest::mouseRelease(key, Qt::LeftButton);
    QCOMPARE(host_->reports.mid(0, 10).join(' '), QStringLiteral("53:0 53:1 53:2 53:3 53:4 53:5 53:6 53:1 53:2 53:3"));
    const qsizetype sent = host_->reports.size();
    QTest::qWait(30);
    // Waits long enough for several 5 ms ticks, so a timer left running would show up as extra
    // reports.
    QCOMPARE(host_->reports.size(), sent); // nothing after the key came up
}

// Hidden windows count too; the word must match in case.
void ClavoraTest::reportsReachEveryWindowTitledQuavolo() {
    // This window is never shown, yet it still receives the reports.
    HostWindow second(QStringLiteral("Untitled - Quavolo"));
    QTest::mouseClick(child("KeyButton2"), Qt::LeftButton);
    QCOMPARE(host_->reportText(), QStringLiteral("2:0 2:1"));
    QCOMPARE(second.reportText(), QStringLiteral("2:0 2:1"));
    QCOMPARE(other_->reportText(), QString());
}

void ClavoraTest::isPlaySilencesTheKeys() {
    QCOMPARE(Get(control_.get(), clavora::DISPID_IsPlay), Variant::Bool(false));
    QCOMPARE(Put(control_.get(), clavora::DISPID_IsPlay, Variant::Bool(true)), com::S_OK);
    QCOMPARE(Get(control_.get(), clavora::DISPID_IsPlay), Variant::Bool(true));

    QTest::mousePress(child("KeyButton9"), Qt::LeftButton);
    // With IsPlay true, a press does not start the hold timer.
    QVERIFY(!holdTimer()->isActive());
    QTest::mouseRelease(child("KeyButton9"), Qt::LeftButton);
    QCOMPARE(NoteWords(), QString());
    QCOMPARE(host_->reportText(), QString());

    // Setting IsPlay back to false makes the keys play again.
    QCOMPARE(Put(control_.get(), clavora::DISPID_IsPlay, Variant::Bool(false)), com::S_OK);
    QTest::mouseClick(child("KeyButton9"), Qt::LeftButton);
    QCOMPARE(NoteWords(), QStringLiteral("7F5890 005880"));
    QCOMPARE(host_->reportText(), QStringLiteral("9:0 9:1"));
}

// Play pressed (by its shortcut) while a piano key is held: the key's note
// and its reports still end when it comes up.
void ClavoraTest::aKeyHeldWhenPlayingStartsStillStops() {
    QTest::mousePress(child("BlackButton14"), Qt::LeftButton);
    // IsPlay changes between the press and the release of the same key.
    QCOMPARE(Put(control_.get(), clavora::DISPID_IsPlay, Variant::Bool(true)), com::S_OK);
    QTest::mouseRelease(child("BlackButton14"), Qt::LeftButton);
    // The held key still gets its note-off at release, and the timer stops with it.
    QCOMPARE(NoteWords(), QStringLiteral("7F6A90 006A80"));
    QVERIFY(!holdTimer()->isActive());
}

void ClavoraTest::addStyleFollowsTheOptionButtons() {
    // Option1 and Option2 are the radio buttons; their texts identify which is Add and which is
    // Modify.
    auto* add = qobject_cast<QRadioButton*>(child("Option1"));
    auto* modify = qobject_cast<QRadioButton*>(child("Option2"));
    QVERIFY(add && modify);
    QCOMPARE(add->text(), QStringLiteral("Add"));
    QCOMPARE(modify->text(), QStringLiteral("Modify"));
    QVERIFY(add->isChecked());
    QCOMPARE(Get(control_.get(), clavora::DISPID_AddStyle), Variant::Bool(true));

    QTest::mouseClick(modify, Qt::LeftButton);
    QCOMPARE(Get(control_.get(), clavora::DISPID_AddStyle), Variant::Bool(false));
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(Get(control_.get(), clavora::DISPID_AddStyle), Variant::Bool(true));

    // Writing it selects the option, numbers read as booleans.
    QCOMPARE(Put(control_.get(), clavora::DISPID_AddStyle, Variant::Bool(false)), com::S_OK);
    QVERIFY(modify->isChecked());
    // Any nonzero number, such as -1, reads as true and selects Add.
    QCOMPARE(Put(control_.get(), clavora::DISPID_AddStyle, Variant::Int(-1)), com::S_OK);
    QVERIFY(add->isChecked());
}

void ClavoraTest::split_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("separator"); // invalid: left out
    QTest::addColumn<QStringList>("parts");
    // With no separator argument, Split divides at blanks.
    QTest::newRow("blank by default") << "a b" << QVariant() << QStringList{"a", "b"};
    // Adjacent separators produce an empty part, but a trailing separator adds none.
    QTest::newRow("adjacent blanks, trailing blank") << "a  b " << QVariant(" ") << QStringList{"a", "", "b"};
    QTest::newRow("empty text") << "" << QVariant() << QStringList{""};
    // A lone separator gives a single empty part, while a leading separator gives an empty first
    // part.
    QTest::newRow("only a separator") << "," << QVariant(",") << QStringList{""};
    QTest::newRow("leading separator") << ",a" << QVariant(",") << QStringList{"", "a"};
    QTest::newRow("no separator in the text") << "abc" << QVariant(",") << QStringList{"abc"};
    // Matches are found left to right without overlap: "a--b---c" splits after "a" and "b",
    // leaving "-c".
    QTest::newRow("longer separator") << "a--b---c" << QVariant("--") << QStringList{"a", "b", "-c"};
    QTest::newRow("case matters") << "aXbxc" << QVariant("x") << QStringList{"aXb", "c"};
    QTest::newRow("empty separator") << "a b" << QVariant("") << QStringList{"a b"};
    // The integer 0 is matched as the text "0".
    QTest::newRow("number as separator") << "1020304" << QVariant(0) << QStringList{"1", "2", "3", "4"};
}

void ClavoraTest::split() {
    QFETCH(QString, text);
    QFETCH(QVariant, separator);
    QFETCH(QStringList, parts);
    std::vector<Variant> args{Variant::Text(text.toStdString())};
    // Only the integer row passes a number; other valid separators pass text; an invalid QVariant
    // passes no second argument.
    if (separator.typeId() == QMetaType::Int) args.push_back(Variant::Int(separator.toInt()));
    else if (separator.isValid()) args.push_back(Variant::Text(separator.toString().toStdString()));

    Variant result;
    QCOMPARE(Invoke(control_.get(), clavora::DISPID_Split, com::DISPATCH_METHOD, std::move(args), &result), com::S_OK);
    // Each returned part must be a string (VT_BSTR).
    QVERIFY(result.isArray());
    QStringList got;
    for (const Variant& part : result.array) {
        QCOMPARE(part.vt, com::VT_BSTR);
        got.append(QString::fromStdString(part.text));
    }
    QCOMPARE(got, parts);
}

void ClavoraTest::automationErrors() {
    struct Case {
        const char* what;
        com::DISPID id;
        std::uint16_t flags;
        std::vector<Variant> args;
        HRESULT expected;
    };
    const Case cases[] = {
        {"Split of a boolean", clavora::DISPID_Split, com::DISPATCH_METHOD, {Variant::Bool(true)}, com::DISP_E_TYPEMISMATCH},
        {"Split without text", clavora::DISPID_Split, com::DISPATCH_METHOD, {}, com::DISP_E_BADPARAMCOUNT},
        {"IsPlay put as text", clavora::DISPID_IsPlay, com::DISPATCH_PROPERTYPUT, {Variant::Text("yes")},
         com::DISP_E_TYPEMISMATCH},
        {"AddStyle put without a value", clavora::DISPID_AddStyle, com::DISPATCH_PROPERTYPUT, {},
         com::DISP_E_BADPARAMCOUNT},
        {"a member it lacks", 0x60030005, com::DISPATCH_METHOD, {}, com::DISP_E_MEMBERNOTFOUND},
    };
    for (const Case& c : cases) {
        Variant result;
        // Only the HRESULT is checked; result is not inspected.
        QVERIFY2(Invoke(control_.get(), c.id, c.flags, c.args, &result) == c.expected, c.what);
    }
    QCOMPARE(Get(control_.get(), clavora::DISPID_IsPlay), Variant::Bool(false)); // the bad put changed nothing

    // Names match regardless of case, so "split" and "ADDSTYLE" resolve like "IsPlay".
    const std::string names[] = {"split", "ADDSTYLE", "IsPlay"};
    com::DISPID ids[3] = {};
    QCOMPARE(control_->GetIDsOfNames(names, ids), com::S_OK);
    QCOMPARE(ids[0], clavora::DISPID_Split);
    QCOMPARE(ids[1], clavora::DISPID_AddStyle);
    QCOMPARE(ids[2], clavora::DISPID_IsPlay);
}

void ClavoraTest::pressedKeyLooksPressed() {
    for (const char* name : {"KeyButton9", "BlackButton14"}) {
        QWidget* key = child(name);
        const QImage up = key->grab().toImage();
        QTest::mousePress(key, Qt::LeftButton);
        QVERIFY2(key->grab().toImage() != up, name);
        QTest::mouseRelease(key, Qt::LeftButton);
        // The release must restore exactly the same pixels, not just some other look.
        QVERIFY2(key->grab().toImage() == up, name);
    }
}

// White keys share the keyboard evenly without gaps; each black key lies on
// top, across the gap after a C, D, F, G or A; all of it follows the size the
// host gives.
void ClavoraTest::keysFillTheControlAndFollowItsSize() {
    int lastWidth = 0;
    // The second size is larger, so the key width check below must see growth.
    for (const QSize size : {QSize(622, 71), QSize(900, 90)}) {
        window_->resize(size);
        QWidget* keyboard = child("KeyButton0")->parentWidget();
        // The keyboard has to take more than 80% of the control's width.
        QVERIFY(keyboard->width() > size.width() * 8 / 10);
        QString gaps;
        for (int i = 0; i < 21; ++i) {
            QWidget* white = child(QStringLiteral("KeyButton%1").arg(i).toLatin1().constData());
            QCOMPARE(white->height(), keyboard->height());
            // Each white key is within one pixel of an even share; a 600-pixel keyboard gives 28 ±
            // 1.
            QVERIFY(qAbs(white->width() - keyboard->width() / 21) <= 1);
            QVERIFY(white->width() >= 20);
            // The last white key ends on the keyboard's last pixel, and every other white key ends
            // one pixel before the next begins, so there are no gaps or overlaps.
            if (i == 20) QCOMPARE(white->geometry().right(), keyboard->width() - 1);
            else QCOMPARE(white->geometry().right() + 1, child(QStringLiteral("KeyButton%1").arg(i + 1).toLatin1().constData())->x());
        }
        for (int j = 0; j < 15; ++j) {
            QWidget* black = child(QStringLiteral("BlackButton%1").arg(j).toLatin1().constData());
            QVERIFY(black->height() < keyboard->height() * 3 / 4);
            // The white key whose right edge the black key straddles.
            for (int i = 0; i < 20; ++i) {
                QWidget* next = child(QStringLiteral("KeyButton%1").arg(i + 1).toLatin1().constData());
                // The black key spans the left edge of white key i + 1, so i % 7 names the white
                // key before it. For example, BlackButton0 over KeyButton1's edge adds 'C'.
                if (black->x() < next->x() && next->x() < black->x() + black->width()) {
                    gaps += QStringLiteral("CDEFGAB")[i % 7];
                    // The black key must be on top where it overlaps the white key, so it receives
                    // clicks there.
                    QCOMPARE(keyboard->childAt(next->x(), 2), black);
                }
            }
        }
        // There are three octaves of C D F G A, so no black key follows an E or a B.
        QCOMPARE(gaps, QStringLiteral("CDFGACDFGACDFGA"));
        QVERIFY(child("KeyButton0")->width() > lastWidth);
        lastWidth = child("KeyButton0")->width();
    }
}

void ClavoraTest::windowSizeComesFromTheRectangleOrTheExtents() {
    // At 96 dpi, 21960 × 96 / 2540 = 829.98, which rounds to 830, and 2328 × 96 / 2540 = 87.99,
    // which rounds to 88.
    const int fromExtentX = int(std::lround(21960 * host_->logicalDpiX() / 2540.0));
    const int fromExtentY = int(std::lround(2328 * host_->logicalDpiY() / 2540.0));
    const std::vector<com::ControlProperty> extents{{"_extentx", Variant::Int(21960)}, {"_extenty", Variant::Int(2328)}};
    // The mixed-case names and the number in text form must work the same as the lower-case
    // integer properties.
    const std::vector<com::ControlProperty> textExtents{{"_ExtentX", Variant::Text("21960")},
                                                        {"_ExtentY", Variant::Text("2328")}};
    const std::vector<com::ControlProperty> badType{{"_extentx", Variant::Bool(true)}};
    const std::vector<com::ControlProperty> negative{{"_extenty", Variant::Int(-5)}};
    const std::vector<com::ControlProperty> unknown{{"BackColor", Variant::Int(5)}};
    struct Case {
        const char* what;
        int width, height;
        const std::vector<com::ControlProperty>* properties;
        HRESULT expected;
        QSize size;
    };
    const Case cases[] = {
        {"the rectangle wins", 700, 60, &extents, com::S_OK, {700, 60}},
        {"extents without a rectangle", 0, 0, &extents, com::S_OK, {fromExtentX, fromExtentY}},
        {"extents as text", 0, -1, &textExtents, com::S_OK, {fromExtentX, fromExtentY}},
        {"neither", 0, 0, &unknown, com::S_OK, {622, 71}},
        {"an extent of the wrong type", 0, 0, &badType, com::E_INVALIDARG, {}},
        {"a negative extent, even with a rectangle", 622, 71, &negative, com::E_INVALIDARG, {}},
    };
    for (const Case& c : cases) {
        ComPtr<com::IDispatch> control;
        QCOMPARE(com::CreateInstance(clavora::CLSID_Clavora, nullptr, com::IID_IDispatch, control.put()), com::S_OK);
        ComPtr<com::IControlWindow> maker;
        QCOMPARE(control.As(com::IID_IControlWindow, maker), com::S_OK);
        QWidget* made = nullptr;
        QVERIFY2(maker->CreateControlWindow(host_.get(), "", 5, 7, c.width, c.height, 1, *c.properties, &made) ==
                     c.expected,
                 c.what);
        // A refusal must leave made null, and success must yield a window.
        QVERIFY2((made != nullptr) == (c.expected == com::S_OK), c.what);
        if (!made) continue;
        QVERIFY2(made->geometry() == QRect(QPoint(5, 7), c.size), c.what);
        QCOMPARE(made->parentWidget(), host_.get());
        // Deleted at once, so windows from earlier cases do not pile up in host_.
        delete made;
    }
}

void ClavoraTest::windowCreationRefusals() {
    ComPtr<com::IControlWindow> maker;
    QCOMPARE(control_.As(com::IID_IControlWindow, maker), com::S_OK);
    // Preset to a non-null value to prove that a refusal writes null.
    QWidget* made = reinterpret_cast<QWidget*>(1);
    // control_ already has its window from init, so a second window is refused.
    QCOMPARE(maker->CreateControlWindow(host_.get(), "", 0, 0, 100, 50, 1, {}, &made), com::E_UNEXPECTED);
    QVERIFY(!made);
    // With a null parent, the call is refused before anything else.
    QCOMPARE(maker->CreateControlWindow(nullptr, "", 0, 0, 100, 50, 1, {}, &made), com::E_INVALIDARG);
    QCOMPARE(window_->objectName(), QStringLiteral("piano"));
    QCOMPARE(window_->property("controlId").toInt(), 1048);
}

// The host lets go of the control but keeps its window: the keys still play,
// and when the window goes (a key still held) the note stops and the library
// has nothing left alive.
void ClavoraTest::theWindowKeepsItsObjectAlive() {
    // RTLD_NOLOAD returns a handle only to the copy already loaded, found by its canonical path;
    // AtExit releases this extra reference.
    void* library = ::dlopen(QFileInfo(kClavoraPath).canonicalFilePath().toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD);
    QVERIFY(library);
    AtExit close([library] { ::dlclose(library); });
    auto canUnloadNow = reinterpret_cast<HRESULT (*)()>(::dlsym(library, "DllCanUnloadNow"));
    QVERIFY(canUnloadNow);

    control_.reset();
    // S_FALSE shows the window still holds the object after the host's reference is gone.
    QCOMPARE(canUnloadNow(), com::S_FALSE);
    QTest::mouseClick(child("KeyButton1"), Qt::LeftButton);
    QCOMPARE(host_->reportText(), QStringLiteral("1:0 1:1"));

    QTest::mousePress(child("KeyButton2"), Qt::LeftButton);
    delete window_.data();
    // KeyButton1 sounds 74 (0x4A) and KeyButton2 sounds 76 (0x4C). KeyButton2's note-off comes
    // from the window's destruction, since no release reached it.
    QCOMPARE(NoteWords(), QStringLiteral("7F4A90 004A80 7F4C90 004C80"));
    // With the window gone, nothing from the library remains alive.
    QCOMPARE(canUnloadNow(), com::S_OK);
    QTest::mouseRelease(host_.get(), Qt::LeftButton); // the test's own record of the button
}

// The window goes first, a key still held: the note stops; the object still
// answers, keeps what it was told and can make a new window.
void ClavoraTest::theObjectOutlivesItsWindow() {
    QTest::mousePress(child("KeyButton9"), Qt::LeftButton);
    // The window is deleted while KeyButton9 is still held down.
    delete window_.data();
    QTest::mouseRelease(host_.get(), Qt::LeftButton); // the test's own record of the button
    QCOMPARE(NoteWords(), QStringLiteral("7F5890 005880"));

    // The object keeps answering and storing properties with no window at all.
    QCOMPARE(Put(control_.get(), clavora::DISPID_AddStyle, Variant::Bool(false)), com::S_OK);
    QCOMPARE(Get(control_.get(), clavora::DISPID_AddStyle), Variant::Bool(false));
    QCOMPARE(Put(control_.get(), clavora::DISPID_IsPlay, Variant::Bool(true)), com::S_OK);
    QCOMPARE(Get(control_.get(), clavora::DISPID_IsPlay), Variant::Bool(true));

    ComPtr<com::IControlWindow> maker;
    QCOMPARE(control_.As(com::IID_IControlWindow, maker), com::S_OK);
    QWidget* made = nullptr;
    // A new window is allowed once the old one is gone, unlike in windowCreationRefusals.
    QCOMPARE(maker->CreateControlWindow(host_.get(), "", 0, 0, 622, 71, 1, {}, &made), com::S_OK);
    window_ = made;
    // The new window starts from the stored AddStyle value of false, so Modify is checked.
    QVERIFY(qobject_cast<QRadioButton*>(child("Option2"))->isChecked());
}

// Sonette.PlayNote is not registered: a key press sounds nothing, reports
// nothing and says why once; once it is registered the next press plays.
void ClavoraTest::keysStaySilentWithoutTheNotePlayer() {
    // true unregisters the note player; AtExit registers it again even if a check fails.
    QCOMPARE(com::RegisterServer(kSonettePath.toStdString(), true), com::S_OK);
    AtExit reregister([] { com::RegisterServer(kSonettePath.toStdString(), false); });

    StderrCapture capture;
    // Two presses, so the test can confirm the reason is given only once.
    for (int press = 0; press < 2; ++press) {
        QTest::mousePress(child("KeyButton0"), Qt::LeftButton);
        // With no note player, the hold timer never starts.
        QVERIFY(!holdTimer()->isActive());
        QTest::mouseRelease(child("KeyButton0"), Qt::LeftButton);
    }
    const QString said = capture.finish();
    QCOMPARE(host_->reportText(), QString());
    QCOMPARE(NoteWords(), QString());
    // The class name appears exactly once across both presses.
    QCOMPARE(said.count(QStringLiteral("Sonette.PlayNote")), 1);
    QVERIFY2(said.contains(QString::fromStdString(com::HResultText(com::CO_E_CLASSSTRING))), qPrintable(said));
    // The user, who sees no standard error, is told once, on screen.
    QList<QMessageBox*> boxes;
    // The box is found among the top-level widgets by its object name.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->objectName() == u"notePlayerMissing") boxes.append(box);
    QCOMPARE(boxes.size(), 1);
    QVERIFY(boxes[0]->isVisible());
    QVERIFY2(boxes[0]->text().contains(QStringLiteral("Sonette.PlayNote")), qPrintable(boxes[0]->text()));
    // Closed, so it does not linger into later tests.
    boxes[0]->close();

    // Registered again now, before AtExit runs, so the next press can play.
    QCOMPARE(com::RegisterServer(kSonettePath.toStdString(), false), com::S_OK);
    QTest::mouseClick(child("KeyButton0"), Qt::LeftButton);
    QCOMPARE(host_->reportText(), QStringLiteral("0:0 0:1"));
    QCOMPARE(NoteWords(), QStringLiteral("7F4890 004880"));
}

void ClavoraTest::registrationWritesTheControlKeys_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // empty: the default value
    QTest::addColumn<QString>("expected");
    const QString clsid = QStringLiteral("CLSID\\") + kClsid;
    // The ProgID's CLSID key holds the class id in text form.
    QTest::newRow("ProgID") << "Piano.Clavora\\CLSID" << "" << kClsid;
    QTest::newRow("class") << clsid << "" << "Piano.Clavora";
    QTest::newRow("class's ProgID") << clsid + "\\ProgID" << "" << "Piano.Clavora";
    // %MODULE% is replaced by the library's canonical path in the test itself.
    QTest::newRow("library") << clsid + "\\InprocServer32" << "" << "%MODULE%";
    QTest::newRow("threading") << clsid + "\\InprocServer32" << "ThreadingModel" << "Apartment";
    // The Control key exists but has no default value.
    QTest::newRow("control") << clsid + "\\Control" << "" << "<no value>";
    QTest::newRow("toolbox image") << clsid + "\\ToolboxBitmap32" << "" << "%MODULE%, 30000";
    QTest::newRow("misc status") << clsid + "\\MiscStatus" << "" << "0";
    QTest::newRow("misc status, content aspect") << clsid + "\\MiscStatus\\1" << "" << "131473";
    QTest::newRow("type library of the class") << clsid + "\\TypeLib" << "" << "{B9118B40-5D5D-4171-B036-A4198B45DE5C}";
    QTest::newRow("version") << clsid + "\\Version" << "" << "1.0";
    QTest::newRow("programmable") << clsid + "\\Programmable" << "" << "<no value>";
    QTest::newRow("type library") << "TypeLib\\{B9118B40-5D5D-4171-B036-A4198B45DE5C}\\1.0\\0\\linux" << ""
                                  << "%MODULE%";
    QTest::newRow("interface") << "Interface\\{4A33FF23-46B7-11D7-B33E-444553540000}" << "" << "_Clavora";
    QTest::newRow("event interface") << "Interface\\{4A33FF24-46B7-11D7-B33E-444553540000}" << "" << "__Clavora";
}

void ClavoraTest::registrationWritesTheControlKeys() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // The canonical path is used because that is the form the registry value is compared against.
    expected.replace(QStringLiteral("%MODULE%"), QFileInfo(kClavoraPath).canonicalFilePath());
    const QByteArray name = value.toUtf8();
    // An empty value column queries the default value by passing a null name.
    QCOMPARE(RegistryText(key, value.isEmpty() ? nullptr : name.constData()), expected);
}

void ClavoraTest::unregistrationRemovesTheKeys() {
    // AtExit is set up before unregistering, so the library is registered again whatever check
    // fails.
    AtExit reregister([] { com::RegisterServer(kClavoraPath.toStdString(), false); });
    QCOMPARE(com::RegisterServer(kClavoraPath.toStdString(), true), com::S_OK);
    for (const QString& key : {QStringLiteral("Piano.Clavora"), QStringLiteral("CLSID\\") + kClsid,
                              QStringLiteral("TypeLib\\{B9118B40-5D5D-4171-B036-A4198B45DE5C}"),
                              QStringLiteral("Interface\\{4A33FF23-46B7-11D7-B33E-444553540000}"),
                              QStringLiteral("Interface\\{4A33FF24-46B7-11D7-B33E-444553540000}")})
        QVERIFY2(RegistryText(key) == QStringLiteral("<no key>"), qPrintable(key));
    // Only the control's own keys go; the shared CLSID root key stays.
    QVERIFY(RegistryText(QStringLiteral("CLSID")) != QStringLiteral("<no key>"));

    ComPtr<com::IDispatch> control;
    // Without its keys, the class cannot be created, and the out pointer stays empty.
    QCOMPARE(com::CreateInstance(clavora::CLSID_Clavora, nullptr, com::IID_IDispatch, control.put()),
             com::REGDB_E_CLASSNOTREG);
    QVERIFY(!control);
    com::CLSID clsid;
    // Without its keys, the ProgID no longer resolves.
    QCOMPARE(com::CLSIDFromProgID(clavora::kClavoraProgId, &clsid), com::CO_E_CLASSSTRING);

    QCOMPARE(com::RegisterServer(kClavoraPath.toStdString(), false), com::S_OK);
    // After registering again, the ProgID resolves to the same class id.
    QCOMPARE(com::CLSIDFromProgID(clavora::kClavoraProgId, &clsid), com::S_OK);
    QCOMPARE(clsid, clavora::CLSID_Clavora);
}

QTEST_MAIN(ClavoraTest)
#include "ClavoraTest.moc"
