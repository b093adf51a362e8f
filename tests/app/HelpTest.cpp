// Help: F1 and Help > "help F1" open one help window with the user's guide,
// brought back rather than made again; and the Edit menu shows the keys the
// note editor reads, without taking those keys from it.

#include "app/AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/Commands.h"
#include "app/HelpWindow.h"
#include "platform/messages/Messages.h"
#include "platform/qt/MessageBridge.h"
#include "views/RollView.h"

#include <QMenuBar>
#include <QSet>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <memory>

using namespace qv;
using test::MakeMelody;
using test::RecordingPresenter;

namespace {

// The anchors a document names, and the links it holds, by walking its text.
struct Anchors {
    QSet<QString> names;
    QStringList links;
};
Anchors AnchorsOf(const QTextDocument& document) {
    Anchors found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            for (const QString& name : format.anchorNames()) found.names.insert(name);
            if (!format.anchorHref().isEmpty()) found.links.append(format.anchorHref());
        }
    }
    return found;
}

} // namespace

class HelpTest : public QObject {
    Q_OBJECT
public:
    explicit HelpTest(CSdiMultiApp& app) : app_(app) {}

private slots:
    void init();
    void cleanup();

    void f1OpensOneHelpWindowAndBringsItBack();
    void helpMenuEntryOpensIt();
    void pageHasItsSections_data();
    void pageHasItsSections();
    void pageLinksLeadToItsSections();
    void editMenuShowsTheEditorsKeys();
    void editorKeepsItsKeys();

private:
    CMainFrame& frame() { return *app_.mainFrame(); }
    MfcMidiFile& melody() { return app_.melody(); }
    // Makes the main window the active one (as a user's click does) and
    // presses key in the note editor.
    bool pressInEditor(Qt::Key key);
    HelpWindow* openHelp();

    CSdiMultiApp& app_;
    std::unique_ptr<RecordingPresenter> presenter_;
};

void HelpTest::init() {
    presenter_ = std::make_unique<RecordingPresenter>();
    QVERIFY(test::ShowMainFrame(app_));
    MakeMelody(melody(), 4);
    qt::SendMessage(frame().editorView(), msg::kReload, 0, 0);
}

void HelpTest::cleanup() {
    app_.destroyMainFrame();
    presenter_.reset();
}

bool HelpTest::pressInEditor(Qt::Key key) {
    frame().activateWindow();
    if (!QTest::qWaitForWindowActive(&frame())) return false;
    frame().editorView()->setFocus();
    QTest::keyClick(frame().editorView(), key);
    return true;
}

HelpWindow* HelpTest::openHelp() {
    if (!pressInEditor(Qt::Key_F1)) return nullptr;
    return app_.helpWindow();
}

void HelpTest::f1OpensOneHelpWindowAndBringsItBack() {
    QVERIFY(!app_.helpWindow());
    HelpWindow* help = openHelp();
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    QVERIFY(help->isWindow());
    QVERIFY(!help->isModal());
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(help->browser()->source(), QUrl(QString::fromLatin1(HelpWindow::kPage)));
    // The piano keyboard reports to every window titled with the program's name.
    QVERIFY(!help->windowTitle().contains(QStringLiteral("Quavolo")));

    // F1 again, also after the user closed it: the same window comes back.
    QCOMPARE(openHelp(), help);
    help->close();
    QVERIFY(!help->isVisible());
    QCOMPARE(openHelp(), help);
    QTRY_VERIFY(help->isVisible());
    QCOMPARE(frame().findChildren<HelpWindow*>().size(), 1);

    // The editor stays usable beside it.
    QVERIFY(pressInEditor(Qt::Key_Delete));
    QCOMPARE(melody().lastIndex, 2);
}

void HelpTest::helpMenuEntryOpensIt() {
    const QMenu* helpMenu = frame().menuBar()->actions().last()->menu();
    QCOMPARE(helpMenu->title(), QStringLiteral("&Help"));
    QAction* entry = helpMenu->actions().first();
    QCOMPARE(entry->text(), QStringLiteral("help F1"));
    QCOMPARE(entry->shortcut(), QKeySequence(Qt::Key_F1));
    QVERIFY(frame().isCommandEnabled(cmd::kHelp));
    entry->trigger();
    QVERIFY(app_.helpWindow());
    QTRY_VERIFY(app_.helpWindow()->isVisible());
}

// Each section of the guide, by its anchor and a sentence that must be true
// of the program.
void HelpTest::pageHasItsSections_data() {
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("says");
    QTest::newRow("notes") << "notes" << "Writing notes" << "On the last note, Right makes room for the next one";
    QTest::newRow("values") << "values" << "Note values, octaves and sharps" << "Dotted Note";
    QTest::newRow("changing") << "changing" << "Changing a melody" << "Delete a line";
    QTest::newRow("piano") << "piano" << "The piano keyboard"
                           << "a half note after 2 seconds and a whole note after 2.5 seconds";
    QTest::newRow("playing") << "playing" << "Playing" << "Ring, Piano, Guitar or String";
    QTest::newRow("files") << "files" << "Files: open, save, import and export" << "Nokia MIDI";
    QTest::newRow("phones") << "phones" << "Key presses for a phone" << "Press Keys again to go back to the notes";
    QTest::newRow("check") << "check" << "Will it play there? Checking a melody" << "Setting › Check panel";
    QTest::newRow("keys") << "keys" << "Keys at a glance" << "The Edit menu lists these keys";
    QTest::newRow("cli") << "cli" << "The command-line companion" << "quavolo-cli --help lists its commands";
}

void HelpTest::pageHasItsSections() {
    QFETCH(QString, anchor);
    QFETCH(QString, heading);
    QFETCH(QString, says);
    app_.showHelp();
    QVERIFY(app_.helpWindow());
    const QTextDocument& page = *app_.helpWindow()->browser()->document();
    const QString text = page.toPlainText().simplified();
    QVERIFY2(text.contains(heading), qPrintable(heading));
    QVERIFY2(text.contains(says), qPrintable(says));
    QVERIFY(AnchorsOf(page).names.contains(anchor));
}

void HelpTest::pageLinksLeadToItsSections() {
    app_.showHelp();
    const Anchors anchors = AnchorsOf(*app_.helpWindow()->browser()->document());
    QVERIFY(anchors.links.size() >= 9);
    for (const QString& link : anchors.links) {
        QVERIFY2(link.startsWith(u'#'), qPrintable(link));
        QVERIFY2(anchors.names.contains(link.mid(1)), qPrintable(link));
    }
}

void HelpTest::editMenuShowsTheEditorsKeys() {
    const QMenu* edit = frame().menuBar()->actions()[1]->menu();
    QCOMPARE(frame().action(cmd::kInsertNote)->shortcut(), QKeySequence(Qt::Key_Insert));
    QCOMPARE(frame().action(cmd::kDeleteNote)->shortcut(), QKeySequence(Qt::Key_Delete));
    QStringList informing;
    for (const QAction* a : edit->actions()) {
        if (a->isSeparator() || a->data().isValid()) continue;
        QVERIFY(!a->isEnabled());
        informing.append(a->text());
    }
    QCOMPARE(informing, QStringList({"Change the cursor note (0 is a rest)\t0..7", "Previous note\tLeft",
                                     "Next note, or room for a new one\tRight"}));
}

// The keys the Edit menu shows are still read by the editor itself: they work
// once each, and not while a melody plays (when the editor ignores keys).
void HelpTest::editorKeepsItsKeys() {
    QCOMPARE(melody().lastIndex, 3);
    QVERIFY(pressInEditor(Qt::Key_Insert));
    QCOMPARE(melody().lastIndex, 4);
    QVERIFY(pressInEditor(Qt::Key_Delete));
    QCOMPARE(melody().lastIndex, 3);

    melody().isPlaying = 1;
    auto playingEnds = qScopeGuard([this] { melody().isPlaying = 0; });
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Insert}) {
        QVERIFY(pressInEditor(key));
        QCOMPARE(melody().lastIndex, 3);
    }
}

QUAVOLO_APP_TEST_MAIN(HelpTest)
#include "HelpTest.moc"
