// Undo and redo in the editor: every editing operation is one step that
// undo takes back exactly and redo makes again; the modified flag follows the
// history; imports are one step; New starts afresh; nothing while playing.

#include "app/AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "views/RollView.h"
#include "views/RollViewGeometry.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace qv;
using test::MakeMelody;
using test::RecordingPresenter;

namespace {

// What undo must bring back: records, notes and the cursor.
struct State {
    std::vector<NoteEvent> records;
    NoteList notes;
    int cursor = 0;
    bool operator==(const State&) const = default;
};

} // namespace

class UndoTest : public QObject {
    Q_OBJECT
public:
    explicit UndoTest(CSdiMultiApp& app) : app_(app) {}

private slots:
    void init();
    void cleanup();

    void everyEditIsOneStep_data();
    void everyEditIsOneStep();
    void modifiedFlagFollowsTheHistory();
    void importIsOneStepAndNewStartsAfresh();
    void disabledWhileNothingToDoOrPlaying();

private:
    CMainFrame& frame() { return *app_.mainFrame(); }
    RollView& editor() { return *frame().editorView(); }
    MfcMidiFile& melody() { return app_.melody(); }
    State state() {
        State s;
        s.records.assign(melody().events.begin(), melody().events.begin() + melody().RecordCount());
        s.notes = melody().notes;
        s.cursor = editor().cursorNumber();
        return s;
    }
    // A melody of records quarter notes C D E F# G# A# C..., shown with the
    // cursor on note number.
    void showMelody(int records, int number = 2) {
        MakeMelody(melody(), records);
        editor().reload(false);
        for (int n = 1; n < number; ++n) QTest::keyClick(&editor(), Qt::Key_Right);
        QCOMPARE(editor().cursorNumber(), number);
    }

    CSdiMultiApp& app_;
    std::unique_ptr<RecordingPresenter> presenter_;
};

void UndoTest::init() {
    presenter_ = std::make_unique<RecordingPresenter>();
    MakeMelody(melody(), 0);
    melody().fromDocument = 0;
    QVERIFY(test::ShowMainFrame(app_));
    frame().onCommand(cmd::kNew);
}

void UndoTest::cleanup() {
    app_.destroyMainFrame();
    presenter_.reset();
}

using Edit = std::function<void(CMainFrame&, RollView&)>;
Q_DECLARE_METATYPE(Edit)

void UndoTest::everyEditIsOneStep_data() {
    QTest::addColumn<int>("note");
    QTest::addColumn<Edit>("edit");
    const auto command = [](int id) { return Edit([id](CMainFrame& f, RollView&) { f.onCommand(id); }); };
    const auto key = [](Qt::Key k) { return Edit([k](CMainFrame&, RollView& e) { QTest::keyClick(&e, k); }); };
    QTest::newRow("digit") << 2 << key(Qt::Key_5);
    QTest::newRow("rest") << 2 << key(Qt::Key_0);
    QTest::newRow("sharp") << 2 << command(cmd::kSharp);
    QTest::newRow("flat") << 4 << command(cmd::kFlat);
    QTest::newRow("half note") << 2 << command(cmd::kHalfNote);
    QTest::newRow("sixteenth") << 2 << command(cmd::kSixteenthNote);
    QTest::newRow("dotted") << 2 << command(cmd::kDottedNote);
    QTest::newRow("octave up") << 2 << command(cmd::kOctaveUp);
    QTest::newRow("octave down") << 2 << command(cmd::kOctaveDown);
    QTest::newRow("insert") << 2 << key(Qt::Key_Insert);
    QTest::newRow("delete") << 2 << key(Qt::Key_Delete);
    QTest::newRow("row delete") << 2 << Edit([](CMainFrame&, RollView& e) {
        const QPoint button(e.viewport()->width() - 55, roll::kFirstRowTop + 15);
        QTest::mouseClick(e.viewport(), Qt::LeftButton, {}, button);
    });
    // A black key, an octave and a note value: several commands, one step.
    QTest::newRow("piano entry") << 2 << Edit([](CMainFrame&, RollView& e) { e.pianoNote(52, 5); });
}

void UndoTest::everyEditIsOneStep() {
    QFETCH(int, note);
    QFETCH(Edit, edit);
    showMelody(40, note);
    const State before = state();
    edit(frame(), editor());
    const State after = state();
    QVERIFY(after.records != before.records || after.notes != before.notes);
    QVERIFY(frame().isCommandEnabled(cmd::kUndo));

    frame().onCommand(cmd::kUndo);
    QCOMPARE(state(), before);
    QVERIFY(!frame().isCommandEnabled(cmd::kUndo));
    QVERIFY(frame().isCommandEnabled(cmd::kRedo));

    frame().onCommand(cmd::kRedo);
    QCOMPARE(state(), after);
    QVERIFY(!frame().isCommandEnabled(cmd::kRedo));
}

void UndoTest::modifiedFlagFollowsTheHistory() {
    QTemporaryDir dir;
    CSdiMultiDoc& document = *app_.document();
    showMelody(8);
    QTest::keyClick(&editor(), Qt::Key_5);
    QVERIFY(document.onSaveDocument(dir.filePath(QStringLiteral("tune.qvo"))));
    QVERIFY(!document.isModified());

    QTest::keyClick(&editor(), Qt::Key_Delete);
    QVERIFY(frame().windowTitle().startsWith(u'*'));
    frame().onCommand(cmd::kUndo);
    QVERIFY(!document.isModified());
    QVERIFY(!frame().windowTitle().startsWith(u'*'));
    frame().onCommand(cmd::kUndo); // before the save
    QVERIFY(document.isModified());
    frame().onCommand(cmd::kRedo);
    QVERIFY(!document.isModified());
    frame().onCommand(cmd::kRedo);
    QVERIFY(document.isModified());
}

void UndoTest::importIsOneStepAndNewStartsAfresh() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tune.rtttl"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("tune:d=4,o=5,b=120:c,d,e,f,g,a,b");
    file.close();

    showMelody(8);
    QTest::keyClick(&editor(), Qt::Key_5);
    QVERIFY(app_.document()->onSaveDocument(dir.filePath(QStringLiteral("mine.qvo"))));
    const State before = state();
    QVERIFY(frame().importFile(path));
    QCOMPARE(melody().RecordCount(), 7);
    frame().onCommand(cmd::kUndo);
    QCOMPARE(state(), before);
    QVERIFY(!app_.document()->isModified());
    QVERIFY(frame().isCommandEnabled(cmd::kUndo)); // the digit before the import

    frame().onCommand(cmd::kNew);
    QVERIFY(!frame().isCommandEnabled(cmd::kUndo));
    QVERIFY(!frame().isCommandEnabled(cmd::kRedo));
}

void UndoTest::disabledWhileNothingToDoOrPlaying() {
    QVERIFY(!frame().isCommandEnabled(cmd::kUndo));
    QVERIFY(!frame().isCommandEnabled(cmd::kRedo));
    QVERIFY(!frame().action(cmd::kUndo)->isEnabled());
    showMelody(8);
    QTest::keyClick(&editor(), Qt::Key_5);
    frame().updateCommandUi();
    QVERIFY(frame().action(cmd::kUndo)->isEnabled());

    const State edited = state();
    melody().isPlaying = 1;
    QVERIFY(!frame().isCommandEnabled(cmd::kUndo));
    frame().onCommand(cmd::kUndo);
    QCOMPARE(state(), edited);
    melody().isPlaying = 0;

    // The keys: Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo.
    QCOMPARE(frame().action(cmd::kUndo)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(frame().action(cmd::kRedo)->shortcuts(),
             QList<QKeySequence>({QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}));
}

QUAVOLO_APP_TEST_MAIN(UndoTest)
#include "UndoTest.moc"
