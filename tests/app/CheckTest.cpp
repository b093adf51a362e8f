// Checking the melody in the editor: the Check panel lists what a target
// cannot play and marks those notes, a click goes to the note, and Transpose…
// and Fit to target move the melody as one undoable step each.

#include "app/AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "views/CheckPanel.h"
#include "views/TargetTexts.h"
#include "views/RollView.h"
#include "views/TransposeDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

using namespace qv;
using test::MakeMelody;
using test::OnModal;
using test::RecordingPresenter;

namespace {

// "song:d=4,o=5,b=120:" and count notes: all C5, but C3 at the given note numbers.
QByteArray Tune(int count, std::vector<int> lowNotes = {}, int beats = 120) {
    // Notes are numbered from 1: Tune(3, {2}) gives "song:d=4,o=5,b=120:c,c3,c", the defaults
    // making each plain c a quarter C5.
    QByteArray text = "song:d=4,o=5,b=" + QByteArray::number(beats) + ":";
    for (int n = 1; n <= count; ++n) {
        if (n > 1) text += ',';
        text += std::find(lowNotes.begin(), lowNotes.end(), n) != lowNotes.end() ? "c3" : "c";
    }
    return text;
}

std::vector<NoteEvent> Records(const MfcMidiFile& melody) {
    // A copy of the used records, so a state can be kept and later compared with == against the
    // melody after an edit or undo.
    return {melody.events.begin(), melody.events.begin() + melody.RecordCount()};
}

} // namespace

// Each slot runs on a fresh main frame and a new document made in init(); the application and its
// melody outlive the frames, and the panel's shown state is kept in QSettings across frames.
class CheckTest : public QObject {
    Q_OBJECT
public:
    explicit CheckTest(CSdiMultiApp& app) : app_(app) {}

private slots:
    void init();
    void cleanup();

    void panelListsTheProblemsForTheTarget_data();
    void panelListsTheProblemsForTheTarget();
    void clickOnAProblemGoesToItsNote();
    void aNoteWithoutADigitLeadsToTheNextOne();
    void marksFollowTheProblemsWhileThePanelIsShown();
    void panelFollowsThePhoneStyleUntilTheUserChooses();
    void aHiddenPanelChecksWhenShownAndListsTheFirstProblems();
    void transposeIsOneStep();
    void fitToTarget_data();
    void fitToTarget();
    void notInSheetModeNorWhilePlaying();

private:
    CMainFrame& frame() { return *app_.mainFrame(); }
    RollView& editor() { return *frame().editorView(); }
    CheckPanel& panel() { return *frame().checkPanel(); }
    MfcMidiFile& melody() { return app_.melody(); }

    // Opens the RTTTL text as a user opens a file, and saves it as a document,
    // so that a change shows in the modified flag.
    void open(const QByteArray& rtttl) {
        // Both files go to the same names in the test's folder, so a second open in one test
        // overwrites them.
        const QString path = dir_->filePath(QStringLiteral("song.rtttl"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(rtttl) == rtttl.size());
        file.close();
        // Importing the RTTTL is one undoable step: an undo past the test's own edits takes the
        // melody back to the new document's single record.
        QVERIFY(frame().importFile(path));
        // Saving leaves the document unmodified, so isModified afterwards reports only the test's
        // own edits, and undo back to this point clears it.
        QVERIFY(app_.document()->onSaveDocument(dir_->filePath(QStringLiteral("song.qvo"))));
    }
    void showPanel() {
        // The toggle action flips visibility, so it is triggered only when the panel is hidden; it
        // goes the way the user's menu goes, storing the shown state too.
        if (panel().isHidden()) frame().checkPanel()->toggleViewAction()->trigger();
        QVERIFY(!panel().isHidden());
    }
    // Chooses the target in the panel's combo as the user does.
    void choose(const QString& label) {
        QComboBox* combo = panel().targetCombo();
        const int index = combo->findText(label);
        QVERIFY2(index >= 0, qPrintable(label));
        // setCurrentIndex does not emit activated, which Qt sends only for a user's pick, so it is
        // emitted by hand as the user's choice would emit it.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    QStringList listed() {
        QStringList lines;
        for (int i = 0; i < panel().problemList()->count(); ++i) lines.append(panel().problemList()->item(i)->text());
        return lines;
    }
    QListWidgetItem* item(int row) { return panel().problemList()->item(row); }
    void click(QListWidgetItem* item) {
        QListWidget* list = panel().problemList();
        // An item out of view has a rectangle outside the viewport, so it is scrolled into view
        // before its centre is clicked.
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }

    CSdiMultiApp& app_;
    std::unique_ptr<RecordingPresenter> presenter_;
    std::unique_ptr<QTemporaryDir> dir_;
};

void CheckTest::init() {
    presenter_ = std::make_unique<RecordingPresenter>();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Removes the panel's stored settings, its shown state among them, so each test starts with
    // the panel hidden as on a first run.
    QSettings().remove(QStringLiteral("Check Panel"));
    MakeMelody(melody(), 0);
    melody().fromDocument = 0;
    QVERIFY(test::ShowMainFrame(app_));
    // A new document once the frame is shown gives every test the same undo history to start from.
    frame().onCommand(cmd::kNew);
}

void CheckTest::cleanup() {
    app_.destroyMainFrame();
    presenter_.reset();
    dir_.reset();
}

void CheckTest::panelListsTheProblemsForTheTarget_data() {
    // marked lists the 1-based note numbers the editor highlights; a problem of the whole tune,
    // such as its tempo, marks none, and a warning still marks its note.
    QTest::addColumn<QByteArray>("rtttl");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<std::vector<int>>("marked");
    const QByteArray lowFourth = "song:d=4,o=5,b=120:c,d,e,c3,g";
    QTest::newRow("an octave ESPHome lacks")
        << lowFourth << "ESPHome" << "1 problem for ESPHome"
        << QStringList{"note 4: C3 is below ESPHome's lowest octave 4"} << std::vector<int>{4};
    QTest::newRow("a pitch the Arduino sketch lacks")
        << lowFourth << "Arduino play_rtttl sketch" << "1 problem for the Arduino play_rtttl sketch"
        << QStringList{"note 4: C3 is below the Arduino play_rtttl sketch's lowest pitch C4"} << std::vector<int>{4};
    QTest::newRow("a tempo is the whole tune's")
        << Tune(4, {}, 300) << "ESPHome" << "1 problem for ESPHome"
        << QStringList{"the tempo b=285 is above ESPHome's highest 255"} << std::vector<int>{};
    QTest::newRow("fits") << QByteArray("song:d=4,o=5,b=120:c,d,e,g") << "ESPHome" << "The tune fits ESPHome."
                          << QStringList{} << std::vector<int>{};
    QTest::newRow("a reported limit warns")
        << Tune(51) << "Nokia" << "The tune fits the Nokia composer, with 1 warning."
        << QStringList{"Warning: note 51: users report that the Nokia composer holds 50 notes; the tune has 51"}
        << std::vector<int>{51};
}

void CheckTest::panelListsTheProblemsForTheTarget() {
    QFETCH(QByteArray, rtttl);
    QFETCH(QString, target);
    QFETCH(QString, summary);
    QFETCH(QStringList, lines);
    QFETCH(std::vector<int>, marked);
    // The panel is shown before the tune is opened so that the editor's marks follow the check.
    showPanel();
    open(rtttl);
    choose(target);
    // The list can fill after the choice has been handled, so QTRY polls for it while events run.
    QTRY_COMPARE(listed(), lines);
    QCOMPARE(panel().summaryLabel()->text(), summary);
    QCOMPARE(editor().markedNotes(), marked);
}

// The editor scrolls to a note far down; a problem of the whole tune goes nowhere.
void CheckTest::clickOnAProblemGoesToItsNote() {
    showPanel();
    // 300 notes with only note 280 low, at a tempo over ESPHome's limit: the tempo is listed first
    // as item 0, then note 280 as item 1.
    open(Tune(300, {280}, 300));
    choose(QStringLiteral("ESPHome"));
    QTRY_COMPARE(panel().problemList()->count(), 2);
    QCOMPARE(editor().cursorNumber(), 1);

    click(item(0)); // the tempo
    // A problem of the whole tune leaves the cursor where it was.
    QCOMPARE(editor().cursorNumber(), 1);
    click(item(1));
    QCOMPARE(editor().cursorNumber(), 280);
    // The note far down is scrolled into the editor's viewport, and the editor becomes the active
    // view so that typing goes to it.
    QVERIFY(editor().viewport()->rect().contains(editor().cursorRect()));
    QCOMPARE(frame().activeView(), &editor());
}

// Note 2 is too short to be shown: the cursor goes to note 3.
void CheckTest::aNoteWithoutADigitLeadsToTheNextOne() {
    showPanel();
    MakeMelody(melody(), 4);
    // A duration of 1 tick is below a thirty-second, so note 2 is left out of the notation; notes,
    // layout and editor are refreshed by hand because the record is changed directly.
    melody().events[1].duration = 1;
    melody().RebuildNotes();
    melody().LayoutNotation();
    editor().reload(false);
    choose(QStringLiteral("ESPHome"));
    QTRY_COMPARE(listed(), QStringList{"note 2: a note shorter than a thirty-second is left out"});
    QCOMPARE(melody().positions[1].glyph, '9');
    click(item(0));
    QCOMPARE(editor().cursorNumber(), 3);
}

void CheckTest::marksFollowTheProblemsWhileThePanelIsShown() {
    open("song:d=4,o=5,b=120:c,d,e,c3,g");
    choose(QStringLiteral("ESPHome"));
    // Choosing the target checks the tune even while the panel is hidden, but the editor gets no
    // marks until the panel is shown.
    QTRY_COMPARE(panel().problemNotes(), std::vector<int>{4});
    QVERIFY(editor().markedNotes().empty()); // the panel is hidden

    showPanel();
    QCOMPARE(editor().markedNotes(), std::vector<int>{4});
    QCOMPARE(QSettings().value(QStringLiteral("Check Panel/Shown")).toBool(), true);
    const MfcMidiFile::NPos& fourth = melody().positions[3];
    const QImage shown = editor().viewport()->grab().toImage();
    // The pixel 4 px above and left of note 4's layout point, shifted by the scroll, must be the
    // mark's red; the alpha byte is forced to full so only the colour is compared.
    QCOMPARE(shown.pixel(fourth.x - 4, fourth.y - 4 - editor().verticalScrollBar()->value()) | 0xFF000000,
             qRgb(220, 0, 0));

    // Note 4 becomes a C5: no problem is left; undo brings it back.
    click(item(0));
    // The click put the cursor on note 4, so this key makes it a C5.
    QTest::keyClick(&editor(), Qt::Key_1);
    QTRY_VERIFY(editor().markedNotes().empty());
    frame().onCommand(cmd::kUndo);
    // The undo brings back the low note, and the check marks it again.
    QTRY_COMPARE(editor().markedNotes(), std::vector<int>{4});

    // Hiding the panel drops the marks and stores Shown as false.
    frame().checkPanel()->toggleViewAction()->trigger();
    QVERIFY(editor().markedNotes().empty());
    QCOMPARE(QSettings().value(QStringLiteral("Check Panel/Shown")).toBool(), false);

    // A new window shows the panel as the last one left it.
    showPanel();
    app_.destroyMainFrame();
    // A frame made afresh reads Shown from the settings and opens with the panel visible.
    QVERIFY(test::ShowMainFrame(app_));
    QVERIFY(!panel().isHidden());
}

// A hidden panel leaves the check of each edit until it is shown; a long
// list stops after its first lines and says how many more there are.
void CheckTest::aHiddenPanelChecksWhenShownAndListsTheFirstProblems() {
    open("song:d=4,o=5,b=120:c,d,e,c3,g");
    choose(QStringLiteral("ESPHome"));
    QCOMPARE(panel().problemNotes(), std::vector<int>{4});
    QVERIFY(panel().isHidden());
    editor().showRestored(4);
    QTest::keyClick(&editor(), Qt::Key_1); // note 4 becomes a C5
    // Lets any queued work run, so the unchanged list below shows that no check ran while the
    // panel was hidden.
    QCoreApplication::processEvents();
    QCOMPARE(panel().problemNotes(), std::vector<int>{4}); // not checked while hidden
    showPanel();
    // Showing the panel runs the check left pending from the edit.
    QTRY_VERIFY(panel().problemNotes().empty());

    // The edit is saved first, so the next open starts from an unmodified document.
    QVERIFY(app_.document()->onSaveDocument(dir_->filePath(QStringLiteral("song.qvo"))));
    QByteArray low = "low:d=16,o=3,b=120:c";
    // 150 sixteenth notes in octave 3, each below the lowest octave of ESPHome, still the chosen
    // target, so every note is a problem.
    for (int n = 1; n < 150; ++n) low += ",c";
    open(low);
    QTRY_COMPARE(panel().problems().size(), std::size_t(150));
    QListWidget* list = panel().problemList();
    // Only kMostProblemsListed lines are listed, with one more line counting the rest; the marks
    // are not cut short.
    QCOMPARE(list->count(), int(kMostProblemsListed) + 1);
    QCOMPARE(list->item(list->count() - 1)->text(), QStringLiteral("… and %1 more").arg(150 - kMostProblemsListed));
    QCOMPARE(editor().markedNotes().size(), std::size_t(150)); // every note is still marked
}

void CheckTest::panelFollowsThePhoneStyleUntilTheUserChooses() {
    QComboBox* combo = panel().targetCombo();
    // While the user has not picked a target in the panel, the combo follows the phone style
    // chosen from the Style menu.
    frame().onCommand(cmd::kFirstPhoneStyle + 2);
    QCOMPARE(combo->currentText(), QStringLiteral("Motorola V998,L2000i"));
    QCOMPARE(panel().target().name, std::string_view("motorola-l2000i"));

    choose(QStringLiteral("ESPHome"));
    frame().onCommand(cmd::kFirstPhoneStyle + 4);
    // Once the user has chosen, a style change leaves the combo alone.
    QCOMPARE(combo->currentText(), QStringLiteral("ESPHome"));

    choose(QStringLiteral("Sony")); // the Style menu's phone again
    // Choosing the target that matches the Style menu's phone hands the choice back to the style,
    // so the next style change moves the combo again.
    frame().onCommand(cmd::kFirstPhoneStyle + 1);
    QCOMPARE(combo->currentText(), QStringLiteral("Nokia"));
}

void CheckTest::transposeIsOneStep() {
    open("song:d=4,o=5,b=120:c,d,e,c3,g"); // keys 60, 62, 64, 36, 67
    const std::vector<NoteEvent> before = Records(melody());
    int lowest = 0, highest = 0;
    OnModal<TransposeDialog> dialog([&](TransposeDialog& d) {
        lowest = d.semitonesBox()->minimum();
        highest = d.semitonesBox()->maximum();
        // Two octaves up and one down make +12, and two steps of the box make +14 in all.
        QTest::mouseClick(d.octaveUpButton(), Qt::LeftButton);
        QTest::mouseClick(d.octaveUpButton(), Qt::LeftButton);
        QTest::mouseClick(d.octaveDownButton(), Qt::LeftButton);
        d.semitonesBox()->stepBy(2);
        d.accept();
    });
    frame().onCommand(cmd::kTranspose);
    QVERIFY(dialog.came());
    QCOMPARE(lowest, -36);
    // The box's range keeps every key within 0..127: the lowest key 36 may go down 36, the highest
    // key 67 up 60.
    QCOMPARE(highest, 127 - 67);

    const std::vector<NoteEvent> after = Records(melody());
    QCOMPARE(after.size(), before.size());
    for (std::size_t r = 0; r < after.size(); ++r) QCOMPARE(after[r].key(), before[r].key() + 14);
    // The notes are rebuilt from the moved records, still five of them.
    QCOMPARE(melody().notes.GetCount(), 5);
    QVERIFY(app_.document()->isModified());

    frame().onCommand(cmd::kUndo);
    QVERIFY(Records(melody()) == before);
    // One undo takes back the whole transposition, and as the document was saved before it, it is
    // unmodified again.
    QVERIFY(!app_.document()->isModified());
    frame().onCommand(cmd::kUndo); // the import
    // The second undo takes back the import, leaving the new document's single record.
    QCOMPARE(melody().RecordCount(), 1);
    frame().onCommand(cmd::kRedo);
    frame().onCommand(cmd::kRedo);
    QVERIFY(Records(melody()) == after);

    // Cancel moves nothing.
    OnModal<TransposeDialog> cancel([](TransposeDialog& d) {
        QTest::mouseClick(d.octaveUpButton(), Qt::LeftButton);
        // The octave click only changes the dialog; rejecting it leaves the melody as it was.
        d.reject();
    });
    frame().onCommand(cmd::kTranspose);
    QVERIFY(cancel.came());
    QVERIFY(Records(melody()) == after);
}

void CheckTest::fitToTarget_data() {
    QTest::addColumn<QByteArray>("rtttl");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("semitones"); // 0: the melody stays as it is
    QTest::addColumn<QString>("said");
    // The low c3 needs an octave up to reach ESPHome's lowest octave 4 and the c8 needs one down;
    // c3 and c8 together span too wide for any single move.
    QTest::newRow("an octave up") << QByteArray("song:d=4,o=5,b=120:c,d,e,c3,g") << "ESPHome" << 12
                                  << "Transposed by +12 semitones for ESPHome.";
    QTest::newRow("an octave down") << QByteArray("song:d=4,o=5,b=120:c,d,e,c8,g") << "ESPHome" << -12
                                    << "Transposed by -12 semitones for ESPHome.";
    QTest::newRow("too wide") << QByteArray("song:d=4,o=5,b=120:c3,c8") << "ESPHome" << 0
                              << "No transposition brings every note within reach of ESPHome.";
    QTest::newRow("within reach") << QByteArray("song:d=4,o=5,b=120:c,d") << "ESPHome" << 0
                                  << "Every note is within reach of ESPHome already.";
    // A note budget is only reported in the status bar and moves nothing: 70 notes against
    // Bluejay's 62.
    QTest::newRow("a note budget is only told")
        << Tune(70) << "Bluejay" << 0
        << "Every note is within reach of Bluejay already. Only the first 62 notes fit Bluejay: from note 63 on the "
           "tune would be cut.";
}

void CheckTest::fitToTarget() {
    QFETCH(QByteArray, rtttl);
    QFETCH(QString, target);
    QFETCH(int, semitones);
    QFETCH(QString, said);
    open(rtttl);
    choose(target);
    const std::vector<NoteEvent> before = Records(melody());

    frame().onCommand(cmd::kFitToTarget);
    QCOMPARE(frame().statusBar()->currentMessage(), said);
    const std::vector<NoteEvent> after = Records(melody());
    QCOMPARE(after.size(), before.size());
    for (std::size_t r = 0; r < after.size(); ++r) QCOMPARE(after[r].key(), before[r].key() + semitones);
    // The document is marked modified only when the fit moved the melody.
    QCOMPARE(app_.document()->isModified(), semitones != 0);

    frame().onCommand(cmd::kUndo); // the fit, if any; else the import
    if (semitones != 0) QVERIFY(Records(melody()) == before);
    else QCOMPARE(melody().RecordCount(), 1);
    QVERIFY(!app_.document()->isModified() || semitones == 0);
}

void CheckTest::notInSheetModeNorWhilePlaying() {
    open("song:d=4,o=5,b=120:c,d,e,c3,g");
    // Both commands are offered in the editor with a melody open.
    for (const int id : {cmd::kTranspose, cmd::kFitToTarget}) QVERIFY(frame().isCommandEnabled(id));
    // Export key presses switches to sheet mode; the second call below switches back.
    frame().onCommand(cmd::kExportKeyPresses);
    QVERIFY(frame().sheetMode());
    for (const int id : {cmd::kTranspose, cmd::kFitToTarget}) QVERIFY(!frame().isCommandEnabled(id));
    frame().onCommand(cmd::kExportKeyPresses);
    // The flag is set on the melody directly, and cleared again because the melody is shared with
    // the tests that follow.
    melody().isPlaying = 1;
    for (const int id : {cmd::kTranspose, cmd::kFitToTarget}) QVERIFY(!frame().isCommandEnabled(id));
    melody().isPlaying = 0;
}

// Builds main(): the application around a static melody, stored settings forgotten, no splash, and
// this test object run by QTest::qExec.
QUAVOLO_APP_TEST_MAIN(CheckTest)
#include "CheckTest.moc"
