// The document through the application: saving and opening .qvo files, the
// recent-file list, failures, and documents handed over by the desktop.

#include "app/AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "app/ShellOpen.h"
#include "phones/InstructionSheet.h"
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
    FullDisk() {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        const rlimit none{0, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &none);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace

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

private:
    CMainFrame& frame() { return *app_.mainFrame(); }
    CSdiMultiDoc& document() { return *app_.document(); }
    MfcMidiFile& melody() { return app_.melody(); }
    QString path(const QString& name) const { return dir_->filePath(name); }
    QByteArray saveMelody(const QString& file, int records);

    CSdiMultiApp& app_;
    std::unique_ptr<RecordingPresenter> presenter_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void DocumentTest::init() {
    presenter_ = std::make_unique<RecordingPresenter>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QSettings().remove(QStringLiteral("Recent File List"));
    app_.initProfile();
    MakeMelody(melody(), 0);
    melody().fromDocument = 0;
    QVERIFY(test::ShowMainFrame(app_));
}

void DocumentTest::cleanup() {
    app_.destroyMainFrame();
    presenter_.reset();
    dir_.reset();
}

// Saves a melody of records notes as file and returns the file's bytes.
QByteArray DocumentTest::saveMelody(const QString& file, int records) {
    MakeMelody(melody(), records);
    if (!document().onSaveDocument(path(file))) return {};
    QFile saved(path(file));
    return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
}

void DocumentTest::saveThenOpenRoundTrips() {
    MakeMelody(melody(), 4);
    melody().tempo = 432100.75f;
    document().setModifiedFlag(true);
    QVERIFY(document().onSaveDocument(path("tune.qvo")));
    QVERIFY(!document().isModified());
    QCOMPARE(QFileInfo(path("tune.qvo")).size(), 8 + 24 * 4);
    const std::vector<std::uint32_t> saved = melody().words;
    const auto records = melody().events;

    frame().onCommand(cmd::kNew);
    QCOMPARE(melody().lastIndex, 0);

    QVERIFY(app_.openDocumentFile(path("tune.qvo")));
    QVERIFY(presenter_->shown.empty());
    QCOMPARE(melody().lastIndex, 3);
    for (int k = 0; k < 4; ++k) QCOMPARE(melody().events[std::size_t(k)], records[std::size_t(k)]);
    QCOMPARE(melody().tempo, 432100.0f); // the file keeps whole microseconds
    QCOMPARE(document().docWords(), saved);
    QCOMPARE(melody().fromDocument, 1);
    QCOMPARE(document().pathName(), path("tune.qvo"));
    QCOMPARE(frame().windowTitle(), QStringLiteral("tune.qvo - Quavolo"));
    QCOMPARE(frame().activeView(), frame().editorView());

    // Saved and opened files head the recent-file list, in the settings too.
    QCOMPARE(app_.recentFiles(), QStringList({path("tune.qvo")}));
    QCOMPARE(QSettings().value(QStringLiteral("Recent File List/File1")).toString(), path("tune.qvo"));
    const QMenu* file = frame().menuBar()->actions()[0]->menu();
    const QStringList entries = test::MenuTexts(file).filter(QRegularExpression(QStringLiteral("^&\\d ")));
    QCOMPARE(entries.size(), 1);
    QVERIFY(entries[0].startsWith(QStringLiteral("&1 ")) && entries[0].endsWith(QStringLiteral("/tune.qvo")));
    QVERIFY(frame().isCommandEnabled(cmd::kRecentFile));
    QVERIFY(!frame().isCommandEnabled(cmd::kRecentFile + 1));
}

void DocumentTest::failedSaveKeepsTheOldFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("oldCopy"); // the file is there before, and so is a full disk
    QTest::newRow("folder missing") << QStringLiteral("missing/tune.qvo") << false;
    QTest::newRow("disk full") << QString(255, u'n') << true;
}

void DocumentTest::failedSaveKeepsTheOldFile() {
    QFETCH(QString, file);
    QFETCH(bool, oldCopy);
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
        std::optional<FullDisk> full;
        if (oldCopy) full.emplace();
        QVERIFY(!document().onSaveDocument(path(file)));
    }

    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    QCOMPARE(presenter_->shown[0].icon, MessageIcon::Error);
    QVERIFY(presenter_->shown[0].text.find("could not be saved") != std::string::npos);
    QVERIFY(document().isModified());
    QVERIFY(document().pathName().isEmpty());
    QFile kept(path(file));
    if (!oldCopy) {
        QVERIFY(!kept.exists());
        return;
    }
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), old);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files).size(), 1); // no temporary file left behind
}

void DocumentTest::failedOpenKeepsTheMelody_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents"); // empty: the file does not exist
    QTest::addColumn<QString>("kind");        // what stands at the name instead of a file, if anything
    QTest::addColumn<QString>("why");
    QTest::newRow("missing") << QStringLiteral("gone.qvo") << QByteArray() << QString()
                             << "cannot open: No such file or directory";
    QTest::newRow("shorter than its header") << QStringLiteral("short.qvo") << QByteArray("\x78\0\0\0", 4) << QString()
                                             << "too short";
    // Neither waits for a writer nor reads without end.
    QTest::newRow("FIFO") << QStringLiteral("pipe.qvo") << QByteArray() << "fifo" << "is not a regular file";
    QTest::newRow("link to /dev/zero") << QStringLiteral("zero.qvo") << QByteArray() << "zero"
                                       << "is not a regular file";
    QTest::newRow("directory") << QStringLiteral("folder.qvo") << QByteArray() << "directory" << "is a directory";
}

void DocumentTest::failedOpenKeepsTheMelody() {
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QString, kind);
    QFETCH(QString, why);
    const QByteArray name = QFile::encodeName(path(file));
    if (!contents.isEmpty()) {
        QFile f(path(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(contents);
    }
    if (kind == u"fifo") QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    if (kind == u"zero") QCOMPARE(::symlink("/dev/zero", name.constData()), 0);
    if (kind == u"directory") QVERIFY(QDir(dir_->path()).mkdir(file));
    MakeMelody(melody(), 5);

    QVERIFY(!app_.openDocumentFile(path(file)));

    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    QCOMPARE(presenter_->shown[0].icon, MessageIcon::Error);
    const std::string& said = presenter_->shown[0].text;
    QVERIFY2(said.find("could not be opened") != std::string::npos, said.c_str());
    QVERIFY2(said.find(name.toStdString() + ": ") != std::string::npos, said.c_str());
    QVERIFY2(said.find(why.toStdString()) != std::string::npos, said.c_str());
    QCOMPARE(melody().lastIndex, 4);
    QVERIFY(document().pathName().isEmpty());
    QVERIFY(app_.recentFiles().isEmpty());
}

void DocumentTest::recentFileThatIsGoneLeavesTheList() {
    QVERIFY(!saveMelody("first.qvo", 4).isEmpty());
    QVERIFY(!saveMelody("second.qvo", 5).isEmpty());
    QCOMPARE(app_.recentFiles(), QStringList({path("second.qvo"), path("first.qvo")}));

    // Entry 2 opens the first file.
    frame().onCommand(cmd::kRecentFile + 1);
    QCOMPARE(melody().lastIndex, 3);
    QCOMPARE(app_.recentFiles(), QStringList({path("first.qvo"), path("second.qvo")}));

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

    const int before = melody().viewWidth;
    frame().resize(frame().width() + 150, frame().height());
    QTRY_VERIFY(melody().viewWidth > before);
    QCOMPARE(melody().viewWidth, frame().viewArea()->width());

    QCOMPARE(melody().lastIndex, 5);
}

void DocumentTest::saveAsWritesMidiOrText_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("text");
    QTest::newRow("MIDI file") << QStringLiteral("tune.mid") << false;
    QTest::newRow("text file") << QStringLiteral("keys.txt") << true;
    QTest::newRow(".txt inside the name") << QStringLiteral("keys.txt.mid") << true;
}

void DocumentTest::saveAsWritesMidiOrText() {
    QFETCH(QString, file);
    QFETCH(bool, text);
    QCOMPARE(CMainFrame::savesKeyPressText(path(file)), text);
    MakeMelody(melody(), 5);

    QVERIFY(frame().saveMelodyAs(path(file)));

    QVERIFY(presenter_->shown.empty());
    // The notation the editor shows is whole again after the conversion.
    QCOMPARE(int(melody().positions.size()), 5);
    QVERIFY(melody().glyphs.GetCount() > 0);
    QFile saved(path(file));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    if (text) QCOMPARE(bytes.toStdString(), phones::KeyPressText(melody()));
    else QVERIFY(bytes.startsWith("MThd"));
    // Save As writes no document.
    QVERIFY(document().pathName().isEmpty());
}

void DocumentTest::shellOpenReachesTheRunningEditor() {
    const QString server = QStringLiteral("quavolo-test-%1").arg(QCoreApplication::applicationPid());
    QVERIFY(app_.listenForShellOpen(server));
    // A second editor finds the name taken.
    shell::OpenRequestServer second;
    QVERIFY(!second.listen(server));

    QVERIFY(!saveMelody("shell.qvo", 4).isEmpty());
    frame().onCommand(cmd::kNew);
    QCOMPARE(melody().lastIndex, 0);

    // The sender waits for the editor's answer, so it runs beside the event loop.
    std::atomic<int> delivered{-1};
    std::thread sender([&] { delivered = shell::SendOpenRequest(server, path("shell.qvo"), 5000) ? 1 : 0; });
    QTRY_VERIFY(delivered.load() != -1);
    sender.join();
    QCOMPARE(delivered.load(), 1);

    QTRY_COMPARE(melody().lastIndex, 3);
    QCOMPARE(document().pathName(), path("shell.qvo"));
    QCOMPARE(frame().windowTitle(), QStringLiteral("shell.qvo - Quavolo"));
}

void DocumentTest::shellOpenWithoutAnEditorIsNotDelivered() {
    const QString server = QStringLiteral("quavolo-test-none-%1").arg(QCoreApplication::applicationPid());
    QVERIFY(!shell::SendOpenRequest(server, path("x.qvo"), 500));
}

void DocumentTest::shellOpenArgument_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::newRow("a bare file is not opened") << QStringList({"quavolo", "tune.qvo"}) << QString();
    QTest::newRow("switch and file") << QStringList({"quavolo", "--shell-open", "/m/tune.qvo"})
                                     << QStringLiteral("/m/tune.qvo");
    QTest::newRow("switch with =") << QStringList({"quavolo", "--shell-open=/m/a b.qvo"})
                                   << QStringLiteral("/m/a b.qvo");
    QTest::newRow("switch without a file") << QStringList({"quavolo", "--shell-open"}) << QString();
}

void DocumentTest::shellOpenArgument() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QCOMPARE(CSdiMultiApp::shellOpenArgument(arguments), file);
}

QUAVOLO_APP_TEST_MAIN(DocumentTest)
#include "DocumentTest.moc"
