// The main window: start-up, menus, the sheet toggle, phone styles, New,
// enabling rules, the messages it forwards to the editor, the status bar and
// the splash.

#include "app/AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/CSdiMultiDoc.h"
#include "app/Commands.h"
#include "formats/Rtttl.h"
#include "views/RtttlImportDialog.h"
#include "settings/Settings.h"
#include "platform/messages/Messages.h"
#include "views/SheetView.h"
#include "views/PianoBar.h"
#include "views/RollView.h"

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolBar>

#include <memory>

using namespace qv;
using test::MakeMelody;
using test::EditorSpy;
using test::RecordingPresenter;

// Qt Test object that drives the main frame held by the CSdiMultiApp it is given. init shows a
// fresh frame and presenter before every slot and every data row, and cleanup tears both down. The
// melody belongs to the application, so it outlives a frame. The stored settings outlive both the
// frame and the test, which is why tests that change a setting put it back. Slots that rebuild the
// frame call destroyMainFrame and then makeFrame, in that order.
class MainFrameTest : public QObject {
    Q_OBJECT
public:
    // Keeps only a reference, so the application passed in must outlive this test object.
    explicit MainFrameTest(CSdiMultiApp& app) : app_(app) {}

private slots:
    // Runs before each test function, and again before each row of a data-driven one, so no row
    // sees another row's window.
    void init();
    void cleanup();

    void startsWithTheEditorAndTheMainMenu();
    void phoneMenusListEveryModelWithTheirOwnLabels();
    // Each _data slot fills the rows that Qt Test runs its partner slot once for, and the partner
    // reads them back with QFETCH.
    void sheetToggle_data();
    void sheetToggle();
    void rtttlExportRefusedWithTooFewNotes();
    void importRtttlDialog_data();
    void importRtttlDialog();
    void phoneStyleIsStoredAndChecked_data();
    void phoneStyleIsStoredAndChecked();
    void firstStartStoresEricsson();
    void autoAdvanceIsAStoredSetting();
    void newMelody_data();
    void newMelody();
    void enablingRules_data();
    void enablingRules();
    void playStateLocksFiveToolbars();
    void messagesForwardedToTheEditor_data();
    void messagesForwardedToTheEditor();
    void statusBarShowsTheNoteCount();
    void openingADocumentLeavesTheSheet();
    void resizeWhileTheSheetIsShownLaysTheNotesOutOnReturn();
    void phoneChoiceRedrawsTheSheet();
    void titleNamesWhatIsLoaded();
    void windowCanBeNarrowerThanThePiano();
    void splashGoesOnKeyOrTimer();

private:
    // Dereferences without a check: valid only between init and cleanup, or after makeFrame once
    // destroyMainFrame has run.
    CMainFrame& frame() { return *app_.mainFrame(); }
    MfcMidiFile& melody() { return app_.melody(); }
    // A failed check here returns from makeFrame only, and the calling slot keeps running, already
    // marked failed.
    void makeFrame();

    CSdiMultiApp& app_;
    // Made in init and reset in cleanup after the frame is gone. Its shown list and answers queue
    // therefore hold only the current test's messages and replies.
    std::unique_ptr<RecordingPresenter> presenter_;
};

void MainFrameTest::openingADocumentLeavesTheSheet() {
    // The temporary directory and the file saved in it are removed when this slot returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tune.qvo"));
    MakeMelody(melody(), 4);
    QVERIFY(app_.document()->onSaveDocument(file));
    // Nine records are enough to open the sheet, and they differ from the four saved, so the
    // reopened file can be told apart.
    MakeMelody(melody(), 9);
    frame().onCommand(cmd::kExportKeyPresses);
    QVERIFY(frame().sheetMode());

    QVERIFY(app_.openDocumentFile(file)); // as the recent-file list, the desktop or a drop do

    QVERIFY(!frame().sheetMode());
    QVERIFY(qobject_cast<RollView*>(frame().shownView()));
    QCOMPARE(frame().activeView(), frame().shownView());
    QVERIFY(!frame().action(cmd::kExportKeyPresses)->isChecked());
    // The four saved records end at lastIndex 3; the nine would end at 8. So the file's melody
    // replaced the one on screen.
    QCOMPARE(melody().lastIndex, 3);
}

void MainFrameTest::resizeWhileTheSheetIsShownLaysTheNotesOutOnReturn() {
    // Sixty records fill several lines, so the layout checked at the end has line breaks to get
    // wrong.
    MakeMelody(melody(), 60);
    // Reloads the editor so its layout matches the sixty notes before the sheet takes over.
    qt::SendMessage(frame().editorView(), msg::kReload, 0, 0);
    frame().onCommand(cmd::kExportKeyPresses);
    // The width the layout had before the window narrowed while the sheet was shown.
    const int wide = melody().viewWidth;
    frame().resize(frame().width() - 400, frame().height());
    // The resize is handled by the event loop, so the check polls until the smaller width is
    // recorded.
    QTRY_VERIFY(melody().viewWidth < wide);
    // Attached after the resize, so it counts only the reload caused by leaving the sheet.
    QSignalSpy editor(frame().editorView(), &RollView::reloaded);

    frame().onCommand(cmd::kExportKeyPresses);

    // Drawn again for the width of now, so a click hits the note drawn there.
    QCOMPARE(editor.size(), 1);
    int right = 0;
    // Finds the rightmost note position of the new layout.
    for (const MfcMidiFile::NPos& p : melody().positions) right = std::max(right, int(p.x));
    // A note may reach one column step past RightLimit, no further.
    QVERIFY(right <= melody().RightLimit() + MfcMidiFile::kColumnStep);
    // Sixty notes at the narrower width need more than three line starts.
    QVERIFY(melody().lineStarts.size() > 3);
}

void MainFrameTest::phoneChoiceRedrawsTheSheet() {
    MakeMelody(melody(), 6);
    frame().onCommand(cmd::kExportKeyPresses);
    QSignalSpy sheet(frame().sheetView(), &SheetView::refreshed);
    // Chooses style 3, or style 4 when 3 is already current, so the command always changes the
    // style and the sheet has a reason to redraw.
    frame().onCommand(cmd::kFirstPhoneStyle + (frame().phoneStyle() == 3 ? 4 : 3));
    QCOMPARE(sheet.size(), 1);
}

// The title names the melody loaded, with "*" while it has unsaved changes,
// and keeps that name when the sheet is toggled.
void MainFrameTest::titleNamesWhatIsLoaded() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tune.qvo"));
    CSdiMultiDoc& document = *app_.document();
    // After New the title is "Quavolo " with a trailing space, unlike the "Untitled - Quavolo" a
    // fresh start shows in startsWithTheEditorAndTheMainMenu.
    frame().onCommand(cmd::kNew);
    QCOMPARE(frame().windowTitle(), QStringLiteral("Quavolo "));
    MakeMelody(melody(), 5);
    document.setModifiedFlag(true);
    QCOMPARE(frame().windowTitle(), QStringLiteral("*Quavolo "));
    QVERIFY(document.onSaveDocument(file));
    // Saving names the file and clears the star at once.
    QCOMPARE(frame().windowTitle(), QStringLiteral("tune.qvo - Quavolo"));
    document.setModifiedFlag(true);
    QCOMPARE(frame().windowTitle(), QStringLiteral("*tune.qvo - Quavolo"));
    // Two toggles go to the sheet and back; the name and the star survive both directions.
    for (int toggle = 0; toggle < 2; ++toggle) {
        frame().onCommand(cmd::kExportKeyPresses);
        QCOMPARE(frame().windowTitle(), QStringLiteral("*tune.qvo - Quavolo"));
    }
    // doFileSave writes to the file already named, so no name is asked and the star goes.
    QVERIFY(document.doFileSave());
    QCOMPARE(frame().windowTitle(), QStringLiteral("tune.qvo - Quavolo"));
    // New first, so the title can only come back from the opened file and not from what was on
    // screen.
    frame().onCommand(cmd::kNew);
    QVERIFY(app_.openDocumentFile(file));
    QCOMPARE(frame().windowTitle(), QStringLiteral("tune.qvo - Quavolo"));
}

// The piano bar scrolls sideways rather than hold the window at its width.
void MainFrameTest::windowCanBeNarrowerThanThePiano() {
    // Below 640 the resize could not take effect, so the hint is checked first.
    QVERIFY(frame().minimumSizeHint().width() < 700);
    frame().resize(640, frame().height());
    // The window system applies the resize later, so the width is polled.
    QTRY_COMPARE(frame().width(), 640);
    QVERIFY(frame().pianoBar()->isVisible());
    QVERIFY(frame().pianoBar()->height() > 0);
}

void MainFrameTest::makeFrame() {
    QVERIFY(test::ShowMainFrame(app_));
}

void MainFrameTest::init() {
    // Made before the frame is shown, so it already exists while the frame starts.
    presenter_ = std::make_unique<RecordingPresenter>();
    // Each test starts from an empty melody that is not marked as loaded from a document, whatever
    // the previous test left.
    MakeMelody(melody(), 0);
    melody().fromDocument = 0;
    makeFrame();
}

void MainFrameTest::cleanup() {
    // The frame goes before the presenter, so the presenter still exists while the frame is
    // destroyed.
    app_.destroyMainFrame();
    presenter_.reset();
}

void MainFrameTest::startsWithTheEditorAndTheMainMenu() {
    QVERIFY(qobject_cast<RollView*>(frame().shownView()));
    QCOMPARE(frame().activeView(), frame().shownView());
    QCOMPARE(frame().windowTitle(), QStringLiteral("Untitled - Quavolo"));

    QStringList titles;
    for (const QAction* a : frame().menuBar()->actions()) titles.append(a->text());
    // Other tests reach menus by position (0 File, 1 Edit, 2 Channels, 3 Export, 4 Setting, last
    // Help), so this order is relied on throughout.
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&Channels", "E&xport", "&Setting", "&Help"}));

    const QMenu* file = frame().menuBar()->actions()[0]->menu();
    QCOMPARE(test::MenuTexts(file),
             QStringList({"&New", "&Open...", "&Save", "Save &As...", "Import MIDI", "Import RTTTL", "&Print...",
                          "Print Pre&view", "P&rint Setup...", "Recent File", "E&xit"}));
    QCOMPARE(frame().action(cmd::kNew)->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    QCOMPARE(frame().action(cmd::kOpen)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(frame().action(cmd::kSave)->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(frame().action(cmd::kPrint)->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));

    const QMenu* edit = frame().menuBar()->actions()[1]->menu();
    QCOMPARE(test::MenuTexts(edit),
             QStringList({"&Undo", "&Redo", "Transpose…", "Fit to target", "Insert Note", "Delete Note", "Whole Note", "Half Note", "Quarter Note", "Eighth Note",
                          "Sixteenth Note", "Thirty-second Note", "Dotted Note", "raise up an octave",
                          "low down an octave", "Default octave", "Change the cursor note (0 is a rest)\t0..7",
                          "Previous note\tLeft", "Next note, or room for a new one\tRight"}));
    const QMenu* channels = frame().menuBar()->actions()[2]->menu();
    // Eighteen entries: Channel 1 to 16 at positions 0 to 15, a separator at 16, and Tracks at 17.
    QCOMPARE(channels->actions().size(), 18);
    QCOMPARE(channels->actions().first()->text(), QStringLiteral("Channel 1"));
    QCOMPARE(channels->actions()[15]->text(), QStringLiteral("Channel 16"));
    QVERIFY(channels->actions()[16]->isSeparator());
    QCOMPARE(channels->actions().last()->text(), QStringLiteral("Tracks…"));
    const QMenu* exportMenu = frame().menuBar()->actions()[3]->menu();
    QCOMPARE(test::MenuTexts(exportMenu),
             QStringList({"Mobile phone style", "Export key-press sequence", "Export RTTTL", "Audio ring tone…"}));

    // Every toolbar button explains itself in a tool tip and in the status bar.
    for (QToolBar* bar : frame().findChildren<QToolBar*>()) {
        for (const QAction* a : bar->actions()) {
            // Entries carrying data are command buttons. Separators and entries without data, such
            // as the Edit menu's key hints, are exempt from the tip rule.
            if (a->isSeparator() || !a->data().isValid()) continue;
            QVERIFY2(!a->toolTip().isEmpty() && !a->statusTip().isEmpty(), qPrintable(a->text()));
        }
    }
}

void MainFrameTest::phoneMenusListEveryModelWithTheirOwnLabels() {
    const QMenu* exportMenu = frame().menuBar()->actions()[3]->menu();
    const QMenu* main = test::SubMenu(exportMenu, QStringLiteral("Mobile phone style"));
    QVERIFY(main);
    const QMenu* popup = frame().phonePopupMenu();

    // The menu-bar labels keep their own spellings, "Gd92" and a trailing space after "Sendo",
    // which differ from the pop-up's labels compared next.
    const QStringList makers = {"Ericsson", "Nokia",   "Motorola", "Sony",   "Siemens",
                                "Panasonica Gd92,GD93", "Samsung", "Alcatel", "Sendo "};
    QCOMPARE(test::MenuTexts(main), makers);
    QCOMPARE(test::MenuTexts(popup), QStringList({"Ericsson", "Nokia", "Motorola", "Sony", "Siemens",
                                                  "Panasonica GD92,GD93", "Samsung", "Alcatel", "Sendo"}));

    QCOMPARE(test::MenuTexts(test::SubMenu(main, "Motorola")),
             QStringList({"V998,L2000i", "V8088,P7689", "T189", "V66,60,120,P280/Ti280,270", "T190,191"}));
    // The pop-up alone lists V121t, so that model can be picked only from the pop-up.
    QCOMPARE(test::MenuTexts(test::SubMenu(popup, "Motorola")),
             QStringList({"V998,L2000i", "V8088,P7689", "T189", "V66,60,120,P280/Ti280,270", "T190,191", "V121t"}));
    QCOMPARE(test::MenuTexts(test::SubMenu(main, "Siemens")), QStringList({"S35i,Sl45", "C35i", "S40", "S45,ME45"}));
    QCOMPARE(test::MenuTexts(test::SubMenu(popup, "Siemens")), QStringList({"S35i,Sl45", "C35i,M35i", "S40", "S45"}));
    QCOMPARE(test::MenuTexts(test::SubMenu(popup, "Samsung")),
             QStringList({"SGH-2488", "N105/400,A200/288", "A400/408,A300/308"}));
    QCOMPARE(test::MenuTexts(test::SubMenu(popup, "Alcatel")), QStringList({"T300,311,511", "T501,T700"}));

    // Both menus choose by the same command ids.
    QCOMPARE(test::SubMenu(popup, "Motorola")->actions().last()->data().toInt(), cmd::kLastPhoneStyle);
    QCOMPARE(main->actions().first()->data().toInt(), cmd::kFirstPhoneStyle);

    // The style button pops the menu up under the Style-and-export bar.
    frame().onCommand(cmd::kPhoneStyleButton);
    QTRY_VERIFY(popup->isVisible());
    const QToolBar* bar = frame().toolBar(CMainFrame::Bar::kStyle);
    // The global position of the bar's bottom-left corner, where the pop-up is expected to open.
    const QPoint corner = bar->mapToGlobal(QPoint(0, bar->height()));
    QCOMPARE(popup->y(), corner.y());
    // Left-aligned with the bar, unless the screen's edge pushes it left.
    QVERIFY(popup->x() == corner.x() || popup->geometry().right() == popup->screen()->geometry().right());
    // Closed here so the open pop-up does not reach the next test's frame.
    frame().phonePopupMenu()->close();
}

void MainFrameTest::sheetToggle_data() {
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("shown");
    // Three records is the largest count refused; four, in the next row, is the smallest accepted.
    QTest::newRow("three records are too few") << 3 << false;
    QTest::newRow("four records make a sheet") << 4 << true;
}

void MainFrameTest::sheetToggle() {
    QFETCH(int, records);
    QFETCH(bool, shown);
    MakeMelody(melody(), records);
    QMenuBar* menu = frame().menuBar();
    const QString title = frame().windowTitle();

    frame().onCommand(cmd::kExportKeyPresses);

    if (!shown) {
        // The refusal is a single information message; the editor stays, and so does the title.
        QCOMPARE(presenter_->shown.size(), std::size_t(1));
        QCOMPARE(presenter_->shown[0].text, std::string(cmd::kTooFewNotesText));
        QCOMPARE(presenter_->shown[0].icon, MessageIcon::Information);
        QVERIFY(!frame().sheetMode());
        QVERIFY(qobject_cast<RollView*>(frame().shownView()));
        QCOMPARE(frame().windowTitle(), title);
        return;
    }
    QVERIFY(presenter_->shown.empty());
    QVERIFY(frame().sheetMode());
    auto* sheet = qobject_cast<SheetView*>(frame().shownView());
    QVERIFY(sheet);
    QCOMPARE(frame().activeView(), sheet);
    // The same menu bar object and the same six menus remain while the sheet is shown.
    QCOMPARE(frame().menuBar(), menu); // there is no menu of the sheet's own
    QCOMPARE(frame().menuBar()->actions().size(), 6);
    QCOMPARE(frame().windowTitle(), title); // the same melody, the same name
    QVERIFY(frame().action(cmd::kExportKeyPresses)->isChecked());
    // The sheet was drawn, with the red box on its first cell.
    QVERIFY(sheet->sheetHeight() > 0);
    // Two points of the red box, read from the sheet's own drawing surface and not from the
    // screen.
    QCOMPARE(sheet->surface().pixelColor(76, 112), QColor(255, 0, 0));
    QCOMPARE(sheet->surface().pixelColor(76 + 49, 112 + 13), QColor(255, 0, 0));

    frame().onCommand(cmd::kExportKeyPresses);
    QVERIFY(!frame().sheetMode());
    QVERIFY(qobject_cast<RollView*>(frame().shownView()));
    QCOMPARE(frame().menuBar(), menu);
    QCOMPARE(frame().windowTitle(), title);
    QVERIFY(!frame().action(cmd::kExportKeyPresses)->isChecked());
    // The conversion took the notation apart; it is laid out again.
    QCOMPARE(int(melody().positions.size()), records);
    QVERIFY(melody().positions.front().x > 0);
}

void MainFrameTest::rtttlExportRefusedWithTooFewNotes() {
    // Three records is below the same limit the sheet uses, so the RTTTL export gives the same
    // refusal.
    MakeMelody(melody(), 3);
    frame().onCommand(cmd::kExportRtttl);
    QCOMPARE(presenter_->shown.size(), std::size_t(1));
    QCOMPARE(presenter_->shown[0].text, std::string(cmd::kTooFewNotesText));
    QCOMPARE(presenter_->shown[0].icon, MessageIcon::Information);
}

void MainFrameTest::importRtttlDialog_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("lastIndex");
    QTest::addColumn<bool>("complained");
    // Four notes (c, d7, a pause and e#.) replace the two-record melody, so lastIndex goes from 1
    // to 3.
    QTest::newRow("a ring tone") << QStringLiteral("Test:d=4,o=6,b=112:\n8c,d7,4p,16e#.") << true << 3 << false;
    // Each refused row leaves the two-record melody as it was, at lastIndex 1.
    QTest::newRow("a note letter that is none") << QStringLiteral("Test:d=4,o=6,b=112:c,h") << false << 1 << true;
    QTest::newRow("nothing pasted") << QString() << false << 1 << true;
    QTest::newRow("blanks only") << QStringLiteral(" \n ") << false << 1 << true;
}

void MainFrameTest::importRtttlDialog() {
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, lastIndex);
    QFETCH(bool, complained);
    MakeMelody(melody(), 2);
    RtttlImportDialog dialog(melody(), &frame());
    dialog.textEdit()->setPlainText(text);

    // accept() checks the text first; on failure the dialog ends up Rejected.
    dialog.accept();

    QCOMPARE(dialog.result(), accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(melody().lastIndex, lastIndex);
    QCOMPARE(presenter_->shown.size(), std::size_t(complained ? 1 : 0));
    if (complained)
        QVERIFY(presenter_->shown[0].text.starts_with(text.trimmed().isEmpty() ? std::string(RtttlImportDialog::kNoTextYet)
                                                                                : "Error in reading RTTTL header!"));
    if (accepted) QCOMPARE(melody().ticksPerQuarter, formats::kRtttlTicksPerQuarter);
}

void MainFrameTest::phoneStyleIsStoredAndChecked_data() {
    QTest::addColumn<int>("id");
    QTest::newRow("Ericsson") << 32855;
    QTest::newRow("Siemens S45 (in a sub-menu)") << 32866;
    QTest::newRow("Motorola V121t (pop-up menu only)") << 32874;
}

void MainFrameTest::phoneStyleIsStoredAndChecked() {
    QFETCH(int, id);
    // The style number is the id's offset from the first phone-style command.
    const int style = id - cmd::kFirstPhoneStyle;
    // Start from some other style so the command has something to change.
    frame().onCommand(style == 1 ? 32857 : 32856);

    frame().onCommand(id);

    QCOMPARE(frame().phoneStyle(), style);
    QCOMPARE(melody().phoneStyle, style);
    QCOMPARE(LoadPhoneStyle(), style);
    // The settings file's path comes from the QUAVOLO_REGISTRY environment variable.
    QFile registry(QString::fromLocal8Bit(qgetenv("QUAVOLO_REGISTRY")));
    QVERIFY(registry.open(QIODevice::ReadOnly));
    // The style is written as eight zero-padded hex digits; style 11, for example, appears as
    // "PhoneStyle"=dword:0000000b.
    QVERIFY(registry.readAll().contains(QStringLiteral("\"PhoneStyle\"=dword:%1").arg(style, 8, 16, QChar(u'0')).toLatin1()));

    // For every style command, every action bound to it, in either menu, is checked only if it is
    // the chosen id.
    for (int other = cmd::kFirstPhoneStyle; other <= cmd::kLastPhoneStyle; ++other)
        for (const QAction* a : frame().actions(other)) QCOMPARE(a->isChecked(), other == id);
    // Makes sure the loop above saw at least one action for id, so it did not pass with nothing to
    // check.
    QVERIFY(!frame().actions(id).isEmpty());

    // The next start reads it back.
    app_.destroyMainFrame();
    makeFrame();
    QCOMPARE(frame().phoneStyle(), style);
    QCOMPARE(melody().phoneStyle, style);
    for (const QAction* a : frame().actions(id)) QVERIFY(a->isChecked());
}

void MainFrameTest::firstStartStoresEricsson() {
    app_.destroyMainFrame();
    // A first start: an empty registry, in which the start registers the components.
    QFile::remove(QString::fromLocal8Bit(qgetenv("QUAVOLO_REGISTRY")));
    app_.registerComponents();
    makeFrame();
    // With nothing stored, the style is 0, the first entry is checked, and 0 is written back at
    // once.
    QCOMPARE(frame().phoneStyle(), 0);
    QVERIFY(frame().action(cmd::kFirstPhoneStyle)->isChecked());
    QFile registry(QString::fromLocal8Bit(qgetenv("QUAVOLO_REGISTRY")));
    QVERIFY(registry.open(QIODevice::ReadOnly));
    QVERIFY(registry.readAll().contains("\"PhoneStyle\"=dword:00000000"));
}

// Setting › "Move to the next note after typing": off at first; on, each digit
// typed moves on as Right does, in the same undo step; the next start keeps it.
void MainFrameTest::autoAdvanceIsAStoredSetting() {
    // Its destructor runs on every return, including the early return of a failed check, so the
    // setting is always switched off again.
    struct BackOff {
        ~BackOff() { StoreAutoAdvance(0); } // the other tests type without it
    } backOff;
    const QMenu* settings = frame().menuBar()->actions()[4]->menu();
    QCOMPARE(test::MenuTexts(settings),
             QStringList({"MIDI device setting", "Move to the next note after typing", "&Check panel"}));
    QAction* setting = frame().action(cmd::kAutoAdvance);
    QVERIFY(setting->isCheckable());
    QVERIFY(!setting->isChecked());

    RollView* editor = frame().editorView();
    QTest::keyClicks(editor, QStringLiteral("53"));
    // With the setting off, both digits land on the same cursor note, so one note remains.
    QCOMPARE(melody().notes.GetCount(), 1); // off: the 3 replaced the 5

    setting->trigger();
    QVERIFY(setting->isChecked());
    QCOMPARE(LoadAutoAdvance(), 1);
    // With it on, 1 replaces the 3 and moves on to a new blank, then 2 fills that blank and moves
    // on again. The result is three notes: 1, 2 and a blank.
    QTest::keyClicks(editor, QStringLiteral("12"));
    QCOMPARE(melody().notes.GetCount(), 3);
    QCOMPARE(melody().notes.GetAt(1).degree, 2);
    QCOMPARE(melody().notes.GetAt(2).degree, kBlankDegree);
    QCOMPARE(editor->cursorNumber(), 3);
    frame().onCommand(cmd::kUndo);
    // One undo takes back the 2 and its move together: two notes remain and the cursor goes from 3
    // to 2.
    QCOMPARE(melody().notes.GetCount(), 2);
    QCOMPARE(editor->cursorNumber(), 2);

    app_.destroyMainFrame();
    makeFrame();
    // The rebuilt frame reads the stored setting back and passes it to the editor.
    QVERIFY(frame().action(cmd::kAutoAdvance)->isChecked());
    QVERIFY(frame().editorView()->autoAdvance());
    frame().action(cmd::kAutoAdvance)->trigger();
    QVERIFY(!frame().editorView()->autoAdvance());
    QCOMPARE(LoadAutoAdvance(), 0);
}

void MainFrameTest::newMelody_data() {
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer"); // to the save question; -1 none asked
    QTest::addColumn<bool>("reset");
    QTest::newRow("unmodified") << false << -1 << true;
    QTest::newRow("modified, not saved") << true << int(MessageAnswer::No) << true;
    QTest::newRow("modified, cancelled") << true << int(MessageAnswer::Cancel) << false;
}

void MainFrameTest::newMelody() {
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, reset);
    MakeMelody(melody(), 5);
    // Marked as loaded from a document, so the reset can be seen when fromDocument returns to 0.
    melody().fromDocument = 1;
    app_.document()->setModifiedFlag(modified);
    const QString title = frame().windowTitle();
    frame().speedCombo()->setCurrentIndex(0);
    // The answer is queued before the command, because the save question is asked during
    // onCommand.
    if (answer >= 0) presenter_->answers.push_back(MessageAnswer(answer));

    frame().onCommand(cmd::kNew);

    QCOMPARE(presenter_->shown.size(), std::size_t(modified ? 1 : 0));
    if (modified) QCOMPARE(presenter_->shown[0].buttons, MessageButtons::YesNoCancel);
    // Cancel leaves everything: the records, the document mark, the title and the modified flag.
    if (!reset) {
        QCOMPARE(melody().lastIndex, 4);
        QCOMPARE(melody().fromDocument, 1);
        QCOMPARE(frame().windowTitle(), title);
        QVERIFY(app_.document()->isModified());
        return;
    }
    QCOMPARE(melody().lastIndex, 0);
    QCOMPARE(melody().fromDocument, 0);
    QCOMPARE(frame().windowTitle(), QStringLiteral("Quavolo "));
    // New also refreshes the status-bar count, not only the melody.
    QCOMPARE(frame().noteCountPane()->text(), QStringLiteral("0"));
    QCOMPARE(frame().speedCombo()->currentText(), QStringLiteral("x1"));
    QCOMPARE(frame().appliedSpeed(), 1);
    QVERIFY(!app_.document()->isModified());
    QCOMPARE(frame().activeView(), frame().editorView());
}

void MainFrameTest::enablingRules_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("inEditor");
    QTest::addColumn<bool>("inSheet");
    QTest::newRow("New") << 57600 << true << false;
    QTest::newRow("Open") << 57601 << true << false;
    QTest::newRow("Save") << 57603 << true << false;
    QTest::newRow("Save As") << 32921 << true << true;
    QTest::newRow("Import MIDI") << 32943 << true << false;
    QTest::newRow("Import RTTTL") << 32936 << true << false;
    QTest::newRow("Export RTTTL") << 32917 << true << false;
    QTest::newRow("Audio ring tone") << 32960 << true << true;
    QTest::newRow("style drop-down") << 32795 << true << false;
    QTest::newRow("channel with notes") << 32779 << true << false;
    // Only the first channel is given notes below, so this channel's command stays off in both
    // views.
    QTest::newRow("channel without notes") << 32780 << false << false;
    QTest::newRow("speed of an imported melody") << 32877 << true << false;
    QTest::newRow("key-press toggle") << 32830 << true << true;
    QTest::newRow("phone model") << 32856 << true << true;
    QTest::newRow("note value") << 32798 << true << false;
    QTest::newRow("insert note") << 32816 << true << false;
    QTest::newRow("About") << 57664 << true << true;
    QTest::newRow("Exit") << 57665 << true << true;
    QTest::newRow("Play") << 32948 << true << true;
    QTest::newRow("Stop") << 32949 << true << true;
    QTest::newRow("MIDI device") << 32940 << true << true;
}

void MainFrameTest::enablingRules() {
    QFETCH(int, id);
    QFETCH(bool, inEditor);
    QFETCH(bool, inSheet);
    MakeMelody(melody(), 4);
    // Thirty notes in the first channel, and a MIDI origin, so the commands that need them are on
    // in the editor.
    melody().channelNoteCounts[0] = 30;
    melody().fromMidi = 1;
    // Enabling is refreshed on request, so it is brought up to date before any action is read.
    frame().updateCommandUi();

    auto shownEnabled = [&] {
        // The speed drop-down is a widget, not an action, so its own enabled state is read.
        if (id == cmd::kSpeedCombo) return frame().speedCombo()->isEnabled();
        const QAction* a = frame().action(id);
        // A command without an action counts as off.
        return a ? a->isEnabled() : false;
    };
    QCOMPARE(frame().isCommandEnabled(id), inEditor);
    QCOMPARE(shownEnabled(), inEditor);

    frame().onCommand(cmd::kExportKeyPresses);
    QVERIFY(frame().sheetMode());
    QCOMPARE(frame().isCommandEnabled(id), inSheet);
    QCOMPARE(shownEnabled(), inSheet);
}

void MainFrameTest::playStateLocksFiveToolbars() {
    using Bar = CMainFrame::Bar;
    const Bar locked[] = {Bar::kFile, Bar::kChannels, Bar::kStyle, Bar::kEdit, Bar::kTempo};

    // A play state of 0 locks the five bars and leaves the player's bar and the menus usable.
    frame().handleMessage(msg::kPlayState, 0, 0);
    for (const Bar bar : locked) QVERIFY(!frame().toolBar(bar)->isEnabled());
    QVERIFY(frame().toolBar(Bar::kPlayer)->isEnabled());
    // The menus stay usable.
    QVERIFY(frame().action(cmd::kExportKeyPresses)->isEnabled());

    // Only the player's own end of playback unlocks them (app_playback_test);
    // an end that no current playback sent changes nothing.
    melody().isPlaying = 1;
    // With a playback marked running, an end message from no current playback returns 0, keeps the
    // bars locked and leaves isPlaying at 1.
    QCOMPARE(frame().handleMessage(msg::kPlayState, 1, 0), std::intptr_t(0));
    for (const Bar bar : locked) QVERIFY(!frame().toolBar(bar)->isEnabled());
    QCOMPARE(int(melody().isPlaying), 1);
    melody().isPlaying = 0;
}

void MainFrameTest::messagesForwardedToTheEditor_data() {
    QTest::addColumn<uint>("msg");
    QTest::addColumn<qulonglong>("wParam");
    QTest::addColumn<qlonglong>("lParam");
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<qlonglong>("result");
    // The forwardedW and forwardedL columns give the parameters the editor must receive.
    QTest::addColumn<uint>("forwarded"); // 0: nothing reaches the editor
    QTest::addColumn<qulonglong>("forwardedW");
    QTest::addColumn<qlonglong>("forwardedL");

    // Playback's own messages, forwarded while a playback is current, are
    // tested in app_playback_test; from no playback they are dropped.
    QTest::newRow("sounding note of no playback") << uint(msg::kPlaybackPosition) << 7ull << 0ll << false << false
                                                  << 0ll << 0u << 0ull << 0ll;
    // The first two piano rows pin the exact mapping: the first is forwarded as a key-down with
    // both parameters 0, the second as a note with its parameters unchanged.
    QTest::newRow("piano key down") << uint(msg::kPianoKey) << 5ull << 0ll << false << false << 1ll
                                    << uint(msg::kPianoKeyDown) << 0ull << 0ll;
    QTest::newRow("piano key held") << uint(msg::kPianoKey) << 52ull << 3ll << false << false << 1ll
                                    << uint(msg::kPianoNote) << 52ull << 3ll;
    // With the sheet shown or a melody playing, the piano key is dropped and the result is 0.
    QTest::newRow("piano key, sheet shown") << uint(msg::kPianoKey) << 5ull << 3ll << true << false << 0ll << 0u
                                            << 0ull << 0ll;
    QTest::newRow("piano key while playing") << uint(msg::kPianoKey) << 5ull << 3ll << false << true << 0ll << 0u
                                             << 0ull << 0ll;
    QTest::newRow("end of no playback") << uint(msg::kPlayState) << 1ull << 0ll << false << false << 0ll << 0u
                                        << 0ull << 0ll;
}

void MainFrameTest::messagesForwardedToTheEditor() {
    QFETCH(uint, msg);
    QFETCH(qulonglong, wParam);
    QFETCH(qlonglong, lParam);
    QFETCH(bool, sheet);
    QFETCH(bool, playing);
    QFETCH(qlonglong, result);
    QFETCH(uint, forwarded);
    QFETCH(qulonglong, forwardedW);
    QFETCH(qlonglong, forwardedL);

    MakeMelody(melody(), 4);
    if (sheet) frame().onCommand(cmd::kExportKeyPresses);
    QCOMPARE(frame().sheetMode(), sheet);
    melody().isPlaying = playing ? 1 : 0;
    // Starts at 0, so the final check sees it become 1 only when the key was taken.
    melody().pianoAddMode = 0;
    EditorSpy spy(frame().editorView());

    // As another part of the program would send it: through the event queue.
    QCOMPARE(qlonglong(qt::SendMessage(&frame(), msg, wParam, lParam)), result);
    // Cleared right away, so the rest of the test and the teardown do not run as if playing.
    melody().isPlaying = 0;

    const std::uint32_t watched[] = {msg::kPlaybackFocus, msg::kPianoKeyDown, msg::kPianoNote,
                                     msg::kPlaybackEnded};
    // Every watched message other than the expected one must be absent, so each row proves both
    // what arrived and that nothing else did.
    for (const std::uint32_t m : watched) {
        const auto got = spy.named(m);
        if (m != forwarded) {
            QVERIFY2(got.empty(), qPrintable(QString::number(m, 16)));
            continue;
        }
        QCOMPARE(got.size(), std::size_t(1));
        QCOMPARE(qulonglong(got[0].wParam), forwardedW);
        QCOMPARE(qlonglong(got[0].lParam), forwardedL);
        // Forwarding leaves the editor as the active view.
        QCOMPARE(frame().activeView(), frame().editorView());
    }
    // The piano's add mode is read with every key taken: "Add" is selected at start.
    if (msg == msg::kPianoKey) QCOMPARE(melody().pianoAddMode, result == 1 ? 1 : 0);
}

void MainFrameTest::statusBarShowsTheNoteCount() {
    const auto* label = frame().findChild<QLabel*>(QStringLiteral("noteNumberLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Note Number       "));
    const QLabel* pane = frame().noteCountPane();
    // The pane must use a bold Liberation Serif font.
    QCOMPARE(pane->font().family(), QStringLiteral("Liberation Serif"));
    QVERIFY(pane->font().bold());
    // A new melody counts no note, at start as after New.
    QCOMPARE(pane->text(), QStringLiteral("0"));
    frame().resize(frame().width() + 10, frame().height()); // lays the blank melody out again
    // Polled until the layout uses the new width of the view area.
    QTRY_COMPARE(melody().viewWidth, frame().viewArea()->width());
    QCOMPARE(pane->text(), QStringLiteral("0"));
    frame().onCommand(cmd::kNew);
    QCOMPARE(pane->text(), QStringLiteral("0"));

    MakeMelody(melody(), 6);
    QVERIFY(melody().shownNoteCount > 1);
    // The melody-changed message returns 0 and copies shownNoteCount into the pane.
    QCOMPARE(qt::SendMessage(&frame(), msg::kMelodyChanged), std::intptr_t(0));
    QCOMPARE(pane->text(), QString::number(melody().shownNoteCount));
}

void MainFrameTest::splashGoesOnKeyOrTimer() {
    CSplashWnd::enableSplashScreen(true);
    // Switched off again even if a check fails, so other tests start without a splash.
    auto enabledAgain = qScopeGuard([] { CSplashWnd::enableSplashScreen(false); });

    // A key press hides it and goes no further.
    CSplashWnd::showSplashScreen(&frame());
    // A QPointer, because the splash may be deleted on its own; the checks accept null as gone.
    QPointer<CSplashWnd> splash = CSplashWnd::current();
    QVERIFY(splash && splash->isVisible());
    const int records = melody().lastIndex;
    // The 5 only dismisses the splash: no record is added, and the single note keeps its blank
    // placeholder degree 8.
    QTest::keyClick(frame().editorView(), Qt::Key_5);
    QVERIFY(!splash || !splash->isVisible());
    QCOMPARE(melody().lastIndex, records);
    QCOMPARE(melody().notes.GetCount(), 1);
    QCOMPARE(melody().notes.GetAt(0).degree, 8); // still the blank placeholder
    // Polled until the splash is no longer current, not merely hidden.
    QTRY_VERIFY(!CSplashWnd::current());

    // Left alone, it goes by itself.
    CSplashWnd::showSplashScreen(&frame());
    splash = CSplashWnd::current();
    QVERIFY(splash && splash->isVisible());
    // Allows the splash's own display time plus 2000 ms for it to go.
    QTRY_VERIFY_WITH_TIMEOUT(!splash || !splash->isVisible(), CSplashWnd::kShowMilliseconds + 2000);
}

QUAVOLO_APP_TEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
