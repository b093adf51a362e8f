// Undo and redo in the editor: every editing operation is one step that
// undo takes back exactly and redo makes again; the modified flag follows the
// history; imports are one step; New starts afresh; nothing while playing.

#include "app/AppTestSupport.h"
#include "app/TestMidiFiles.h"

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "views/RollView.h"
#include "views/RollViewGeometry.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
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
    void undoingAnImportBringsBackTheDocument();
    void saveAsNamesTheStepsSinceTheImport();
    void aFileWrittenOverSinceIsNoLongerAsSaved();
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

    static QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        return path;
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

// The document's file, the title, the imported MIDI file and its channel
// buttons come back with the notes.
void UndoTest::undoingAnImportBringsBackTheDocument() {
    QTemporaryDir dir;
    const QString rtttl = writeFile(dir, QStringLiteral("tune.rtttl"), "tune:d=4,o=5,b=120:c,d,e,f,g,a,b");
    const QString midi = writeFile(dir, QStringLiteral("three.mid"), test::ThreeChannelFile());
    CSdiMultiDoc& document = *app_.document();
    showMelody(8);
    QTest::keyClick(&editor(), Qt::Key_5);
    const QString mine = dir.filePath(QStringLiteral("mine.qvo"));
    QVERIFY(document.onSaveDocument(mine));
    const QString savedTitle = frame().windowTitle();
    const State saved = state();

    QVERIFY(frame().importFile(midi));
    QCOMPARE(frame().pressedChannel(), 2);
    const QString midiTitle = frame().windowTitle();
    frame().onCommand(cmd::kChannel1 + 2);
    QCOMPARE(frame().pressedChannel(), 3);
    presenter_->answers = {MessageAnswer::No}; // "Save changes?" before the RTTTL import
    QVERIFY(frame().importFile(rtttl));
    QVERIFY(frame().importPath().isEmpty());

    frame().onCommand(cmd::kUndo); // channel 3 of the MIDI file, as imported
    QCOMPARE(frame().importPath(), midi);
    QCOMPARE(frame().pressedChannel(), 3);
    QCOMPARE(frame().windowTitle(), midiTitle);
    QVERIFY(document.pathName().isEmpty());
    QVERIFY(frame().isCommandEnabled(cmd::kChannel1 + 1));
    // The file is still there to read, and the melody is as imported: another
    // channel asks nothing.
    const std::size_t shown = presenter_->shown.size();
    frame().onCommand(cmd::kChannel1 + 1);
    QCOMPARE(presenter_->shown.size(), shown);
    QCOMPARE(frame().pressedChannel(), 2);
    QCOMPARE(melody().events[0].key(), 60);

    frame().onCommand(cmd::kUndo); // channel 3
    frame().onCommand(cmd::kUndo); // channel 2, the import
    frame().onCommand(cmd::kUndo); // before the import: mine.qvo as saved
    QCOMPARE(state(), saved);
    QCOMPARE(document.pathName(), QFileInfo(mine).absoluteFilePath());
    QCOMPARE(frame().windowTitle(), savedTitle);
    QVERIFY(!document.isModified());
    QVERIFY(frame().importPath().isEmpty());
    QCOMPARE(frame().pressedChannel(), 0);
    QVERIFY(!frame().isCommandEnabled(cmd::kChannel1 + 1));

    frame().onCommand(cmd::kRedo); // the import again: a new, unsaved document
    QVERIFY(document.pathName().isEmpty());
    QCOMPARE(frame().importPath(), midi);
    QCOMPARE(frame().pressedChannel(), 2);
    QCOMPARE(frame().windowTitle(), midiTitle);
}

// A name given by Save As holds for every step since the document became
// this one; undoing the import that began it brings the name before back.
void UndoTest::saveAsNamesTheStepsSinceTheImport() {
    QTemporaryDir dir;
    const QString rtttl = writeFile(dir, QStringLiteral("tune.rtttl"), "tune:d=4,o=5,b=120:c,d,e,f,g,a,b");
    CSdiMultiDoc& document = *app_.document();
    showMelody(8);
    QTest::keyClick(&editor(), Qt::Key_5);
    const QString first = QFileInfo(dir.filePath(QStringLiteral("first.qvo"))).absoluteFilePath();
    QVERIFY(document.onSaveDocument(first));

    QVERIFY(frame().importFile(rtttl));
    QTest::keyClick(&editor(), Qt::Key_3);
    const QString second = QFileInfo(dir.filePath(QStringLiteral("second.qvo"))).absoluteFilePath();
    QVERIFY(document.onSaveDocument(second));
    QTest::keyClick(&editor(), Qt::Key_4);

    frame().onCommand(cmd::kUndo); // the 4: as saved in second.qvo
    QCOMPARE(document.pathName(), second);
    QVERIFY(!document.isModified());
    frame().onCommand(cmd::kUndo); // the 3: still second.qvo, changed
    QCOMPARE(document.pathName(), second);
    QVERIFY(frame().windowTitle().startsWith(u'*'));
    frame().onCommand(cmd::kUndo); // the import
    QCOMPARE(document.pathName(), first);
    QVERIFY(!document.isModified());
    frame().onCommand(cmd::kRedo);
    frame().onCommand(cmd::kRedo);
    QCOMPARE(document.pathName(), second);
}

// Undoing back to a melody its file held says it is saved only while the
// file still holds it: an import saved over the same file makes it changed.
void UndoTest::aFileWrittenOverSinceIsNoLongerAsSaved() {
    QTemporaryDir dir;
    const QString rtttl = writeFile(dir, QStringLiteral("tune.rtttl"), "tune:d=4,o=5,b=120:c,d,e,f,g,a,b");
    CSdiMultiDoc& document = *app_.document();
    showMelody(8);
    QTest::keyClick(&editor(), Qt::Key_5);
    const QString mine = QFileInfo(dir.filePath(QStringLiteral("mine.qvo"))).absoluteFilePath();
    QVERIFY(document.onSaveDocument(mine));

    QVERIFY(frame().importFile(rtttl));
    QVERIFY(document.onSaveDocument(mine)); // the import, over the first melody's file
    frame().onCommand(cmd::kUndo);
    QCOMPARE(document.pathName(), mine);
    QVERIFY(document.isModified());
    QVERIFY(frame().windowTitle().startsWith(u'*'));
    frame().onCommand(cmd::kRedo); // what mine.qvo holds now
    QVERIFY(!document.isModified());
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
