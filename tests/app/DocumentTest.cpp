// The document through the application: saving and opening .qvo files, the
// recent-file list, failures, and documents handed over by the desktop.

#include "app/AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "settings/Settings.h"
#include "app/SettingsTrouble.h"
#include "app/ShellOpen.h"
#include "phones/InstructionSheet.h"
#include "platform/registry/RegistryStore.h"
#include "views/RollView.h"

#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;
using test::MakeMelody;
using test::RecordingPresenter;

namespace {

// Writes of this process fail as on a full disk (EFBIG) while it lives.
class FullDisk {
public:
    // Only the soft limit drops to zero; the hard limit stays, so the destructor may raise the
    // soft limit again. old_ keeps both values for that.
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        const rlimit none{0, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
        // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with EFBIG instead. The handler in place before is kept so it can be
        // put back.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    // Puts back the limit and the handler, so tests after this one can write files again.
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // Copying is refused so that no second object puts back the same saved limit and handler.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace

// Every test function works on the one CSdiMultiApp passed in, held by reference. Its melody,
// document and settings carry over from test to test, which is why init resets what the checks
// rely on.
class DocumentTest : public QObject {
    Q_OBJECT
public:
    explicit DocumentTest(CSdiMultiApp& app) : app_(app) {}

private slots:
    void init();
    void cleanup();

    void saveThenOpenRoundTrips();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void failedOpenKeepsTheMelody_data();
    void failedOpenKeepsTheMelody();
    void recentFileThatIsGoneLeavesTheList();
    void resizeKeepsEditsOfAnOpenedDocument();
    void saveAsWritesMidiOrText_data();
    void saveAsWritesMidiOrText();
    void shellOpenReachesTheRunningEditor();
    void shellOpenWithoutAnEditorIsNotDelivered();
    void shellOpenArgument_data();
    void shellOpenArgument();
    void settingsTroubleIsToldOnce();

private:
    CMainFrame& frame() { return *app_.mainFrame(); }
    CSdiMultiDoc& document() { return *app_.document(); }
    MfcMidiFile& melody() { return app_.melody(); }
    QString path(const QString& name) const { return dir_->filePath(name); }
    QByteArray saveMelody(const QString& file, int records);

    CSdiMultiApp& app_;
    // Receives the messages the app would show in boxes. shown records each one with its text,
    // icon and buttons, and answers gives replies in order. A fresh one per test keeps the counts
    // per test.
    std::unique_ptr<RecordingPresenter> presenter_;
    // Made in init so each test writes into its own empty folder. Reset in cleanup, it goes away
    // with its files.
    std::unique_ptr<QTemporaryDir> dir_;
};

void DocumentTest::init() {
    presenter_ = std::make_unique<RecordingPresenter>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Emptied so that recentFiles() and the File menu hold only what this test saved or opened,
    // which the exact list comparisons need.
    QSettings().remove(QStringLiteral("Recent File List"));
    app_.initProfile();
    // The shared melody is cleared to no notes and marked as not read from a document, so
    // leftovers of an earlier test cannot pass a check.
    MakeMelody(melody(), 0);
    melody().fromDocument = 0;
    QVERIFY(test::ShowMainFrame(app_));
}

void DocumentTest::cleanup() {
    // The frame goes first; init builds a new one through ShowMainFrame.
    app_.destroyMainFrame();
    presenter_.reset();
    dir_.reset();
}

// Saves a melody of records notes as file and returns the file's bytes.
QByteArray DocumentTest::saveMelody(const QString& file, int records) {
    MakeMelody(melody(), records);
    // Returns empty after a failed save or a failed read; callers check isEmpty before using the
    // bytes.
    if (!document().onSaveDocument(path(file))) return {};
    QFile saved(path(file));
    return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
}

void DocumentTest::saveThenOpenRoundTrips() {
    MakeMelody(melody(), 4);
    // The fraction is there on purpose: the value reads back as 432100, so .75 is dropped, not
    // rounded up to 432101.
    melody().SetTempo(432100.75f);
    document().setModifiedFlag(true);
    QVERIFY(document().onSaveDocument(path("tune.qvo")));
    QVERIFY(!document().isModified());
    // Eight header bytes plus 24 per record, so four notes give 8 + 24 * 4 = 104 bytes.
    QCOMPARE(QFileInfo(path("tune.qvo")).size(), 8 + 24 * 4);
    // words and events are copied before New clears the melody, so they can be compared with what
    // the open brings back.
    const std::vector<std::uint32_t> saved = melody().words;
    const auto records = melody().events;

    // New empties the melody first, so lastIndex 3 afterwards can only come from the file.
    frame().onCommand(cmd::kNew);
    QCOMPARE(melody().lastIndex, 0);

    QVERIFY(app_.openDocumentFile(path("tune.qvo")));
    QVERIFY(presenter_->shown.empty());
    // lastIndex is the index of the last record: four notes give 3.
    QCOMPARE(melody().lastIndex, 3);
    for (int k = 0; k < 4; ++k) QCOMPARE(melody().events[std::size_t(k)], records[std::size_t(k)]);
    QCOMPARE(melody().Tempo(), 432100.0f); // the file keeps whole microseconds
    QCOMPARE(document().docWords(), saved);
    QCOMPARE(melody().fromDocument, 1);
    QCOMPARE(document().pathName(), path("tune.qvo"));
    QCOMPARE(frame().windowTitle(), QStringLiteral("tune.qvo - Quavolo"));
    QCOMPARE(frame().activeView(), frame().editorView());

    // Saved and opened files head the recent-file list, in the settings too.
    QCOMPARE(app_.recentFiles(), QStringList({path("tune.qvo")}));
    QCOMPARE(QSettings().value(QStringLiteral("Recent File List/File1")).toString(), path("tune.qvo"));
    // The first menu of the menu bar is taken as the File menu. Recent entries are its texts that
    // start with an ampersand, a digit and a blank, such as "&1 .../tune.qvo".
    const QMenu* file = frame().menuBar()->actions()[0]->menu();
    const QStringList entries = test::MenuTexts(file).filter(QRegularExpression(QStringLiteral("^&\\d ")));
    QCOMPARE(entries.size(), 1);
    QVERIFY(entries[0].startsWith(QStringLiteral("&1 ")) && entries[0].endsWith(QStringLiteral("/tune.qvo")));
    // kRecentFile is the command of the first recent entry and kRecentFile + 1 that of the second.
    // With one file listed, the second has nothing behind it and stays disabled.
    QVERIFY(frame().isCommandEnabled(cmd::kRecentFile));
    QVERIFY(!frame().isCommandEnabled(cmd::kRecentFile + 1));
}

void DocumentTest::failedSaveKeepsTheOldFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("oldCopy"); // the file is there before, and so is a full disk
    // No folder "missing" exists, so the save fails at once and no file may appear.
    QTest::newRow("folder missing") << QStringLiteral("missing/tune.qvo") << false;
    // This row first writes an old file under the name, then saves while writes are limited to
    // zero bytes.
    QTest::newRow("disk full") << QString(255, u'n') << true;
}

void DocumentTest::failedSaveKeepsTheOldFile() {
    QFETCH(QString, file);
    QFETCH(bool, oldCopy);
    // The old file is written before FullDisk is emplaced, since under the limit this write would
    // fail too. An empty result marks a failed write and is caught just below.
    const QByteArray old = oldCopy ? [&] {
        QFile f(path(file));
        if (!f.open(QIODevice::WriteOnly)) return QByteArray();
        f.write("old contents");
        return QByteArray("old contents");
    }() : QByteArray();
    if (oldCopy) QVERIFY(!old.isEmpty());
    MakeMelody(melody(), 4);
    document().setModifiedFlag(true);

    {
        // The limit lives only inside this block. Leaving the block lifts it before the checks and
        // the later tests, which read and write files.
        std::optional<FullDisk> full;
        if (oldCopy) full.emplace();
        QVERIFY(!document().onSaveDocument(path(file)));
    }

    // Exactly one message is shown, an error about the failed save. The document stays modified
    // and gets no path.
    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    QCOMPARE(presenter_->shown[0].icon, MessageIcon::Error);
    QVERIFY(presenter_->shown[0].text.find("could not be saved") != std::string::npos);
    QVERIFY(document().isModified());
    QVERIFY(document().pathName().isEmpty());
    QFile kept(path(file));
    // Without the folder nothing may be created; with the full disk the old bytes must still be
    // there unchanged.
    if (!oldCopy) {
        QVERIFY(!kept.exists());
        return;
    }
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 1); // no temporary file left behind
}

namespace {

// Each word goes out as four bytes, least significant first. 120 becomes the bytes 0x78, 0, 0, 0,
// the same header start the short row writes by hand.
QByteArray Words(std::initializer_list<quint32> words) {
    QByteArray bytes;
    for (const quint32 w : words)
        for (int i = 0; i < 4; ++i) bytes.append(char((w >> (8 * i)) & 0xFF));
    return bytes;
}

// 3000 bytes of noise, the same every run.
QByteArray RandomBytes() {
    QByteArray bytes;
    // A fixed seed and a linear congruential step modulo 2^32 give the same bytes on every run.
    // Only the top byte of each state is kept.
    quint32 state = 12345;
    for (int i = 0; i < 3000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.append(char(state >> 24));
    }
    return bytes;
}

} // namespace

void DocumentTest::failedOpenKeepsTheMelody_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents"); // empty: the file does not exist
    QTest::addColumn<QString>("kind");        // what stands at the name instead of a file, if anything
    QTest::addColumn<QString>("complaint");
    // A header with time base 120 and tempo 500000. The rows after it add records of six words
    // each.
    const QByteArray header = Words({120, 500000});
    QTest::newRow("missing") << QStringLiteral("gone.qvo") << QByteArray() << QString()
                             << "cannot open: No such file or directory";
    // Four bytes, half of the eight-byte header.
    QTest::newRow("shorter than its header") << QStringLiteral("short.qvo") << QByteArray("\x78\0\0\0", 4)
                                             << QString() << "not a Quavolo melody file: it is too short";
    QTest::newRow("random bytes") << QStringLiteral("noise.qvo") << RandomBytes() << QString()
                                  << "not a Quavolo melody file";
    QTest::newRow("a text named .qvo") << QStringLiteral("notes.qvo")
                                       << QByteArray("Shopping list:\n- milk\n- bread\n- a new ring tone\n")
                                       << QString() << "not a Quavolo melody file";
    // The header with a time base of 0, followed by one record of zeros.
    QTest::newRow("time base 0") << QStringLiteral("t0.qvo") << Words({0, 500000, 0, 0, 0, 0, 0, 0}) << QString()
                                 << "time base 0";
    QTest::newRow("tempo 0") << QStringLiteral("tempo0.qvo") << Words({120, 0, 0, 0, 0, 0, 0, 0}) << QString()
                             << "tempo is 0";
    // Two records follow the header. The on word of the second record is no message, and the
    // complaint calls it note 2 and gives the value in hex.
    QTest::newRow("a note word that is no message")
        << QStringLiteral("word.qvo") << header + Words({0, 0, 0x7F4890, 120, 0, 0x4890, 0, 0, 0x12345678, 60, 0, 0})
        << QString() << "note 2 holds 0x12345678";
    // One record. Its on word carries 0x80 where the first record of the row above carries 0x48;
    // that is the key above 127 the row names. The complaint pads the value to eight hex digits.
    QTest::newRow("a key above 127") << QStringLiteral("key.qvo") << header + Words({0, 0, 0x7F8090, 120, 0, 0x8090})
                                     << QString() << "note 1 holds 0x007F8090";
    // Neither waits for a writer nor reads without end.
    QTest::newRow("FIFO") << QStringLiteral("pipe.qvo") << QByteArray() << "fifo" << "is not a regular file";
    // A symlink to /dev/zero never ends if read to its end.
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero.qvo") << QByteArray() << "zero"
                                       << "is not a regular file";
    // A folder carrying the .qvo name.
    QTest::newRow("directory") << QStringLiteral("folder.qvo") << QByteArray() << "directory" << "is a directory";
}

// A file that cannot be read, or holds no melody, is refused before anything
// is asked or given up: the melody, its file, its title and its changes stay.
void DocumentTest::failedOpenKeepsTheMelody() {
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QString, kind);
    QFETCH(QString, complaint);
    // encodeName gives the byte form of the path for mkfifo and symlink. The same bytes are then
    // looked for in the message.
    const QByteArray name = QFile::encodeName(path(file));
    // Rows without contents write no file, so "missing" finds nothing at the name and the special
    // kinds below can create theirs.
    if (!contents.isEmpty()) {
        QFile f(path(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    if (kind == u"fifo") QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    if (kind == u"zero") QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
    if (kind == u"directory") QVERIFY(QDir(dir_->path()).mkdir(file));
    // A real five-note document is saved and opened first. Its path, title and recent entry must
    // survive the failed open.
    const QByteArray mine = saveMelody("mine.qvo", 5);
    QVERIFY(!mine.isEmpty());
    QVERIFY(app_.openDocumentFile(path("mine.qvo")));
    // Six notes, lastIndex 5, differ from the five in the file, so a reread would show.
    MakeMelody(melody(), 6); // an edit not saved yet
    melody().fromDocument = 1;
    document().setModifiedFlag(true);
    const QString title = frame().windowTitle();
    // Earlier messages are dropped, so the count below holds only what the failed open shows.
    presenter_->shown.clear();

    QVERIFY(!app_.openDocumentFile(path(file)));

    QCOMPARE(presenter_->shown.size(), std::size_t(1)); // no question whether to save first
    QCOMPARE(presenter_->shown[0].icon, MessageIcon::Error);
    const std::string said = presenter_->shown[0].text;
    // The message must say the file could not be opened, name the path followed by ": " and give
    // the reason of the row.
    QVERIFY2(said.find("could not be opened") != std::string::npos, said.c_str());
    QVERIFY2(said.find(name.toStdString() + ": ") != std::string::npos, said.c_str());
    QVERIFY2(said.find(complaint.toStdString()) != std::string::npos, said.c_str());
    QCOMPARE(melody().lastIndex, 5);
    QCOMPARE(melody().fromDocument, 1);
    QCOMPARE(document().pathName(), path("mine.qvo"));
    QVERIFY(document().isModified());
    QCOMPARE(frame().windowTitle(), title);
    QCOMPARE(app_.recentFiles(), QStringList({path("mine.qvo")}));
    // Saving now writes the user's melody, where it came from.
    QVERIFY(document().doFileSave());
    QFile saved(path("mine.qvo"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.size(), 8 + 24 * 6);
}

void DocumentTest::recentFileThatIsGoneLeavesTheList() {
    QVERIFY(!saveMelody("first.qvo", 4).isEmpty());
    QVERIFY(!saveMelody("second.qvo", 5).isEmpty());
    // The newest save heads the list.
    QCOMPARE(app_.recentFiles(), QStringList({path("second.qvo"), path("first.qvo")}));

    // Entry 2 opens the first file.
    frame().onCommand(cmd::kRecentFile + 1);
    // first.qvo holds four notes, so lastIndex is 3.
    QCOMPARE(melody().lastIndex, 3);
    // Opening moves first.qvo to the top, so entry 2 now names second.qvo.
    QCOMPARE(app_.recentFiles(), QStringList({path("first.qvo"), path("second.qvo")}));

    // Entry 2 now points at a file that is gone. One message is shown, the entry is dropped, and
    // nothing is left under entry 2.
    QVERIFY(QFile::remove(path("second.qvo")));
    frame().onCommand(cmd::kRecentFile + 1);
    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    QCOMPARE(app_.recentFiles(), QStringList({path("first.qvo")}));
    QVERIFY(!frame().isCommandEnabled(cmd::kRecentFile + 1));
}

void DocumentTest::resizeKeepsEditsOfAnOpenedDocument() {
    QVERIFY(!saveMelody("tune.qvo", 4).isEmpty());
    QVERIFY(app_.openDocumentFile(path("tune.qvo")));
    QCOMPARE(melody().lastIndex, 3);
    // The user adds two notes; the melody still counts as read from a document.
    MakeMelody(melody(), 6);
    melody().fromDocument = 1;

    // The width is read before the resize. QTRY_VERIFY waits because the new width arrives through
    // events.
    const int before = melody().viewWidth;
    frame().resize(frame().width() + 150, frame().height());
    QTRY_VERIFY(melody().viewWidth > before);
    // The melody's width follows the width of the view area.
    QCOMPARE(melody().viewWidth, frame().viewArea()->width());

    // Still six notes: the resize keeps the edit and does not reload tune.qvo, which would give
    // lastIndex 3.
    QCOMPARE(melody().lastIndex, 5);
}

void DocumentTest::saveAsWritesMidiOrText_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::newRow("MIDI file") << QStringLiteral("tune.mid") << "midi";
    QTest::newRow("text file") << QStringLiteral("keys.txt") << "text";
    // keys.txt.mid counts as text: a .txt inside the name wins over .mid.
    QTest::newRow(".txt inside the name") << QStringLiteral("keys.txt.mid") << "text";
    QTest::newRow("document") << QStringLiteral("copy.qvo") << "document";
    // The .qvo match ignores case.
    QTest::newRow("document, capitals") << QStringLiteral("COPY.QVO") << "document";
    // A .qvo name is a document even with .txt inside it.
    QTest::newRow("document with .txt inside") << QStringLiteral("keys.txt.qvo") << "document";
}

void DocumentTest::saveAsWritesMidiOrText() {
    QFETCH(QString, file);
    QFETCH(QString, kind);
    // Both naming rules are checked before anything is written, so a wrong row fails here first.
    QCOMPARE(CMainFrame::savesKeyPressText(path(file)), kind == u"text");
    QCOMPARE(CMainFrame::savesDocument(path(file)), kind == u"document");
    MakeMelody(melody(), 5);
    melody().SetTempo(400000.0f);
    document().setModifiedFlag(true);
    // The records are copied so they can be compared with the document after it is reopened.
    const auto records = melody().events;

    QVERIFY(frame().saveMelodyAs(path(file)));

    QVERIFY(presenter_->shown.empty());
    // The notation the editor shows is whole again after the conversion.
    QCOMPARE(int(melody().positions.size()), 5);
    QVERIFY(melody().glyphs.GetCount() > 0);
    QFile saved(path(file));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    if (kind == u"text") QCOMPARE(bytes.toStdString(), phones::KeyPressText(melody()));
    if (kind == u"midi") QVERIFY(bytes.startsWith("MThd"));
    if (kind != u"document") {
        // MIDI and key presses are exports: the document stays as it was.
        QVERIFY(document().pathName().isEmpty());
        QVERIFY(document().isModified());
        return;
    }
    // The document is that file now, saved, and it opens as the same melody.
    QCOMPARE(QFileInfo(document().pathName()).fileName(), file);
    QVERIFY(!document().isModified());
    QCOMPARE(frame().windowTitle(), file + QStringLiteral(" - Quavolo"));
    QCOMPARE(bytes.size(), 8 + 24 * 5);
    // New and then a fresh open show that the bytes come back as five notes at tempo 400000.
    frame().onCommand(cmd::kNew);
    QCOMPARE(melody().lastIndex, 0);
    QVERIFY(app_.openDocumentFile(path(file)));
    QCOMPARE(melody().lastIndex, 4);
    QCOMPARE(melody().Tempo(), 400000.0f);
    for (int k = 0; k < 5; ++k) QCOMPARE(melody().events[std::size_t(k)], records[std::size_t(k)]);
}

void DocumentTest::shellOpenReachesTheRunningEditor() {
    // The process id keeps the server name apart from other test processes running at the same
    // time.
    const QString server = QStringLiteral("quavolo-test-%1").arg(QCoreApplication::applicationPid());
    QVERIFY(app_.listenForShellOpen(server));
    // A second editor finds the name taken.
    shell::OpenRequestServer second;
    // A second server cannot listen under a name already taken.
    QVERIFY(!second.listen(server));

    QVERIFY(!saveMelody("shell.qvo", 4).isEmpty());
    frame().onCommand(cmd::kNew);
    QCOMPARE(melody().lastIndex, 0);

    // The sender waits for the editor's answer, so it runs beside the event loop.
    std::atomic<int> delivered{-1};
    // delivered is -1 until the thread ends, then 1 or 0. It is atomic because the sender thread
    // writes it and this thread reads it.
    std::thread sender([&] { delivered = shell::SendOpenRequest(server, path("shell.qvo"), 5000) ? 1 : 0; });
    // QTRY_VERIFY runs the event loop while it waits, so the editor can take the request and
    // answer it. The thread is joined only after that.
    QTRY_VERIFY(delivered.load() != -1);
    sender.join();
    QCOMPARE(delivered.load(), 1);

    // The file opens after the answer is sent, so it is waited for too.
    QTRY_COMPARE(melody().lastIndex, 3);
    QCOMPARE(document().pathName(), path("shell.qvo"));
    QCOMPARE(frame().windowTitle(), QStringLiteral("shell.qvo - Quavolo"));
}

void DocumentTest::shellOpenWithoutAnEditorIsNotDelivered() {
    const QString server = QStringLiteral("quavolo-test-none-%1").arg(QCoreApplication::applicationPid());
    // No editor listens on this name; the send gives up within 500 ms and reports false.
    QVERIFY(!shell::SendOpenRequest(server, path("x.qvo"), 500));
}

void DocumentTest::shellOpenArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    // Without the switch, a file argument alone is not taken as a shell open.
    QTest::newRow("a bare file is not opened") << QStringList({"quavolo", "tune.qvo"}) << QString();
    QTest::newRow("switch and file") << QStringList({"quavolo", "--shell-open", "/m/tune.qvo"})
                                     << QStringLiteral("/m/tune.qvo");
    QTest::newRow("switch with =") << QStringList({"quavolo", "--shell-open=/m/a b.qvo"})
                                   << QStringLiteral("/m/a b.qvo");
    // The switch with nothing after it yields an empty path.
    QTest::newRow("switch without a file") << QStringList({"quavolo", "--shell-open"}) << QString();
}

void DocumentTest::shellOpenArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QCOMPARE(CSdiMultiApp::shellOpenArgument(arguments), file);
}

// A damaged settings file: its good keys still count, a copy is kept, and the
// user is told once, in a box that names the copy.
void DocumentTest::settingsTroubleIsToldOnce() {
    const QString file = path(QStringLiteral("registry.reg"));
    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("Quavolo Registry 1\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\qv]\n"
                  "\"PhoneStyle\"=dword:00000005\n\"Bad\"=dword:??\n");
    damaged.close();
    // The damaged file becomes the settings store. The store in place before is kept and installed
    // again at the end.
    const auto previous = InstallSettingsStore(file.toStdString());

    for (int i = 0; i < 3; ++i) QCOMPARE(LoadPhoneStyle(), 5);
    // Nothing may be shown while the reads run.
    QVERIFY(presenter_->shown.empty()); // never inside the registry call
    // The warning arrives later through the event loop, so it is waited for.
    QTRY_COMPARE(presenter_->shown.size(), std::size_t(1));
    // Storing still works on the damaged store.
    StorePhoneStyle(7);
    QCOMPARE(LoadPhoneStyle(), 7);
    // A short wait gives a second message the chance to show, which the count below would catch.
    QTest::qWait(20);
    reg::installStore(previous);

    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    const std::string said = presenter_->shown[0].text;
    QVERIFY2(said.find("line 4: a dword needs") != std::string::npos, said.c_str());
    QVERIFY2(said.find("kept the damaged file as " + file.toStdString() + ".corrupt-") != std::string::npos,
             said.c_str());
    QCOMPARE(presenter_->shown[0].icon, MessageIcon::Warning);
    // Exactly one copy with the .corrupt- name lies next to the file.
    QCOMPARE(QDir(dir_->path()).entryList({QStringLiteral("registry.reg.corrupt-*")}).size(), 1);
}

QUAVOLO_APP_TEST_MAIN(DocumentTest)
#include "DocumentTest.moc"
