// The note editor driven as a user drives it: keys, clicks, the pop-up menu,
// piano and player messages, and the pixels it shows.

#include "views/RollView.h"

#include "views/CommandIds.h"
#include "model/MelodyTestUtil.h"
#include "platform/messages/MessageBox.h"
#include "platform/messages/Messages.h"
#include "platform/qt/MessageBridge.h"
#include "views/RollViewGeometry.h"
#include "views/RowButtonImage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace qv;

namespace {

// The tests read the picture in two places: the view's surface, and the viewport as grabbed on
// screen. Where the surface holds yellow (255,255,0) the screen shows blue (0,0,255), and where it
// holds black the screen shows white. Each pair are RGB complements, so the expected values come
// in pairs.
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QRgb kNoteGrey = qRgb(100, 100, 100);

// Stands in for the main window: keeps every message the editor sends.
class SpyWindow : public MessageTarget {
public:
    // Records every message in arrival order and answers 0 to each, so the view always gets the
    // same reply however it uses the result.
    std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        received.push_back({msg, wParam, lParam});
        return 0;
    }
    // Adds the bool from each comparison as 0 or 1. This counts the messages with the given id
    // among all received so far.
    int count(std::uint32_t msg) const {
        int n = 0;
        for (const auto& m : received) n += m.msg == msg;
        return n;
    }
    struct Message {
        std::uint32_t msg;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    // Persists until a test clears it, so tests clear it after their setup keys and count only the
    // messages from the action under test.
    std::vector<Message> received;
};

// The loops run over QRect's inclusive right and bottom edges, and valid() skips points off the
// image, so a box partly outside the image is allowed. Alpha is masked off on both sides, so only
// the RGB channels are compared, whatever the image format.
bool AnyPixel(const QImage& image, const QRect& area, QRgb colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.valid(x, y) && (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    return false;
}

// Forces alpha to 0xFF so the result compares equal to qRgb constants, which carry full alpha,
// even where the image's own alpha differs.
QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) | 0xFF000000; }

} // namespace

// Qt Test runs init before and cleanup after every test function, so each test starts with a new
// melody, a new window holding a new view, an empty spy and a zero modification count.
class RollViewTest : public QObject {
    Q_OBJECT

private:
    // The view is given a reference to this melody, so the melody must outlive the window that
    // owns the view.
    std::unique_ptr<MfcMidiFile> melody_;
    std::unique_ptr<QWidget> window_;
    // Owned by window_ as a Qt child widget and destroyed with it, never deleted directly.
    RollView* view_ = nullptr;
    SpyWindow spy_;
    // Incremented by the view's modified callback, which init installs.
    int modified_ = 0;

    // Keys as a user types them: digits, '#' and 'b' as typed or chosen,
    // R/L/U/N for Right/Left/Up/Down, I/D for Insert/Delete, H for Half Note,
    // Q for Quarter Note, '.' for Dotted Note, '+' for an octave up.
    void press(const QString& keys) {
        // Letters map to keys or commands, so 'N' stands for Down because 'D' is Delete. Value,
        // octave and accidental letters call onCommand directly instead of sending a keystroke.
        // Any other character, such as a digit, goes to the view as typed text.
        for (const QChar c : keys) {
            switch (c.toLatin1()) {
            case 'R': QTest::keyClick(view_, Qt::Key_Right); break;
            case 'L': QTest::keyClick(view_, Qt::Key_Left); break;
            case 'U': QTest::keyClick(view_, Qt::Key_Up); break;
            case 'N': QTest::keyClick(view_, Qt::Key_Down); break;
            case 'I': QTest::keyClick(view_, Qt::Key_Insert); break;
            case 'D': QTest::keyClick(view_, Qt::Key_Delete); break;
            case 'H': view_->onCommand(cmd::kHalfNote); break;
            case 'Q': view_->onCommand(cmd::kQuarterNote); break;
            case '.': view_->onCommand(cmd::kDottedNote); break;
            case '+': view_->onCommand(cmd::kOctaveUp); break;
            case '#': view_->onCommand(cmd::kSharp); break;
            case 'b': view_->onCommand(cmd::kFlat); break;
            default: QTest::keyClicks(view_, QString(c)); break;
            }
        }
    }

    // The notes' degrees, the blank placeholder as '_'.
    QString degrees() const {
        // Degree n becomes the character '0' + n, so a rest (degree 0) shows as '0', and
        // kBlankDegree shows as '_'.
        QString s;
        for (const Note& n : melody_->notes) s += n.degree == kBlankDegree ? QChar('_') : QChar('0' + n.degree);
        return s;
    }

    // A melody of count quarter notes, shown as the main window shows a rebuilt one.
    void loadQuarters(int count) {
        // Note i gets key 60 + i % 12 and 120 ticks, so the pitches repeat every 12 notes; for
        // example note index 13 gets key 61. The notes and their layout are rebuilt from these
        // records before the reload message asks the view to show them. The reload must answer 1.
        for (int i = 0; i < count; ++i) melody_->events[std::size_t(i)] = test::Record(60 + i % 12, 120);
        melody_->lastIndex = count - 1;
        melody_->RebuildNotes();
        melody_->LayoutNotation();
        QCOMPARE(view_->handleMessage(msg::kReload, 0, 0), std::intptr_t(1));
    }

    // The client point on note number's digit.
    QPoint onNote(int number) const {
        // Numbers start at 1. The offset of 5 lands inside the digit's cell, and the scroll value
        // is subtracted because positions are in notation coordinates while clicks use viewport
        // coordinates.
        const auto& pos = melody_->positions[std::size_t(number - 1)];
        return QPoint(pos.x + 5, pos.y + 5 - view_->verticalScrollBar()->value());
    }

    QPoint onRowButton(int row) const {
        // Rows are 50 pixels apart from roll::kFirstRowTop, with the button near the right edge.
        // At a width of 800 the x is 745, which is 5 pixels inside the button image drawn from x =
        // 740.
        return QPoint(melody_->viewWidth - 55, roll::kFirstRowTop + 50 * row + 15 - view_->verticalScrollBar()->value());
    }

    // Grabbing the viewport makes it paint, and painting also draws into the surface, so some
    // tests call this only for that effect.
    QImage screen() const { return view_->viewport()->grab().toImage(); }

    // Takes a 1-based note number, like onNote and cursorNumber.
    const NoteEvent& record(int number) const { return melody_->events[std::size_t(number - 1)]; }

private slots:
    void init() {
        melody_ = std::make_unique<MfcMidiFile>();
        // The view width is set before Reset, and row layout depends on it: 23 notes fill a row at
        // 800.
        melody_->viewWidth = 800;
        melody_->Reset();
        window_ = std::make_unique<QWidget>();
        // The window is placed at the origin and the layout has no margins, so the view fills the
        // window and the coordinates used in the tests are the view's own.
        window_->resize(800, 600);
        window_->move(0, 0);
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        view_ = new RollView(*melody_, window_.get());
        layout->addWidget(view_);
        // The spy is a member of the single test object, so it is cleared by assignment here
        // rather than by being rebuilt.
        spy_ = SpyWindow();
        modified_ = 0;
        view_->setMainWindow(&spy_);
        view_->setModifiedCallback([this] { ++modified_; });
        window_->show();
        // Painting, grabbing and clicks need a shown, exposed window. The focus set next makes the
        // key clicks reach the view.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        view_->setFocus();
        // The first reload is sent with wParam 1, unlike loadQuarters, and must answer 1 on the
        // new melody.
        QCOMPARE(view_->handleMessage(msg::kReload, 1, 0), std::intptr_t(1));
    }

    void cleanup() {
        // The window is destroyed before the melody because the view, its child, writes to the
        // melody as it is destroyed (see destroyingTheViewResetsTheMelody).
        window_.reset();
        melody_.reset();
        // Sets the message presenter back to null after each test.
        SetMessagePresenter(nullptr);
    }

    void newMelodyShowsCaretInBlankCell() {
        // A new melody has a single blank position at (40,20) with a space glyph, and the cursor
        // is on it.
        QCOMPARE(melody_->positions.size(), std::size_t(1));
        QCOMPARE(melody_->positions[0], (MfcMidiFile::NPos{' ', 40, 20}));
        QCOMPARE(view_->cursorNumber(), 1);

        const QImage shown = screen();
        const QImage& surface = view_->surface();
        // The two points are opposite corners of the caret cell: yellow on the surface and blue on
        // screen. The point (49,28), just outside the cell, is plain paper.
        for (const QPoint p : {QPoint(40, 20), QPoint(47, 35)}) {
            QCOMPARE(Rgb(surface, p.x(), p.y()), kYellow);
            QCOMPARE(Rgb(shown, p.x(), p.y()), kBlue);
        }
        // Beside the caret: blank paper.
        QCOMPARE(Rgb(surface, 49, 28), kBlack);
        QCOMPARE(Rgb(shown, 49, 28), kWhite);
    }

    void rowFramesAndButtonShowInverted() {
        // The grab comes first so that the frames exist on the surface before it is read.
        const QImage shown = screen(); // painting draws the frames into the surface
        const QImage& surface = view_->surface();
        // The row frame's top-left corner, its top edge, and the number cell's right edge.
        for (const QPoint p : {QPoint(10, 12), QPoint(400, 12), QPoint(24, 30), QPoint(10, 49)}) {
            QCOMPARE(Rgb(surface, p.x(), p.y()), kYellow);
            QCOMPARE(Rgb(shown, p.x(), p.y()), kBlue);
        }
        QCOMPARE(Rgb(shown, 400, 30), kWhite);
        // The button keeps its own colours on screen.
        const QImage& button = RowButtonImage();
        // The button's top-left corner sits 60 pixels in from the 800-pixel right edge and 10
        // below the frame top. The sampled pixels must equal the image's own pixels, not their
        // complements.
        const QPoint at(800 - 60, 12 + 10);
        for (const QPoint p : {QPoint(0, 0), QPoint(18, 9), QPoint(35, 17)})
            QCOMPARE(Rgb(shown, at.x() + p.x(), at.y() + p.y()), Rgb(button, p.x(), p.y()));
    }

    // The surface grows with the notation: the last of 5000 notes is drawn.
    void longMelodyIsDrawnToItsLastNote() {
        // Fills the melody to its record limit, so the layout runs to well over 6000 pixels of
        // height.
        loadQuarters(MfcMidiFile::kMaxRecords);
        const MfcMidiFile::NPos last = melody_->positions.back();
        QVERIFY(last.y > 6000); // below the surface the editor starts with
        // The surface must reach 30 pixels past the last note's y, enough to hold its glyph.
        QVERIFY(view_->surface().deviceIndependentSize().height() > last.y + 30);
        view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
        const int scroll = view_->verticalScrollBar()->value();
        // After scrolling to the bottom, the last note's 12×16 glyph box must hold note grey on
        // screen.
        QVERIFY(AnyPixel(screen(), QRect(last.x, last.y - scroll, 12, 16), kNoteGrey));
    }

    // Run alone under QT_SCALE_FACTOR=2 too: the surface holds the screen's
    // pixels, its geometry stays in the notation's.
    void surfaceFollowsTheDevicePixelRatio() {
        press("5R3");
        const QImage& surface = view_->surface();
        // The surface's pixel ratio follows the view's and never drops below 1.
        QCOMPARE(surface.devicePixelRatio(), std::max<qreal>(1.0, view_->devicePixelRatioF()));
        if (qgetenv("QT_SCALE_FACTOR") == "2") QCOMPARE(surface.devicePixelRatio(), 2.0);
        // The surface width in pixels is its logical width times the ratio; for example, 800 at
        // ratio 2 gives 1600.
        QCOMPARE(surface.width(), qRound(surface.deviceIndependentSize().width() * surface.devicePixelRatio()));
        // The grab is scaled back to the viewport's logical size, so the logical glyph box at
        // (40,20) can be checked at any ratio.
        QVERIFY(AnyPixel(screen().scaled(view_->viewport()->size()), QRect(40, 20, 12, 16), kNoteGrey));
    }

    // Once the cursor has left a note, nothing of its highlight stays beside it.
    void noHighlightStaysBehindTheCursor_data() {
        // Each row ends with the cursor on some note, after moves in either direction.
        QTest::addColumn<QString>("keys");
        QTest::newRow("a note, then Right") << "5R";
        QTest::newRow("two notes, then Right") << "5R3R";
        QTest::newRow("back to note 1") << "5R3L";
        QTest::newRow("back and on") << "5R3RLR";
    }

    void noHighlightStaysBehindTheCursor() {
        QFETCH(QString, keys);
        press(keys);
        const int at = view_->cursorNumber();
        const QImage& surface = view_->surface();
        // Every note except the cursor's is checked: a 28×22 box around its glyph, from 6 left and
        // 5 above, must hold no yellow on the surface.
        for (int number = 1; number <= int(melody_->positions.size()); ++number) {
            if (number == at) continue;
            const auto& p = melody_->positions[std::size_t(number - 1)];
            QVERIFY2(!AnyPixel(surface, QRect(p.x - 6, p.y - 5, 28, 22), kYellow),
                     qPrintable(QStringLiteral("note %1").arg(number)));
        }
    }

    void notesShowGreyAndCursorWhiteOnBlue() {
        press("5R3");
        const QImage shown = screen();
        // Glyphs are 30 pixels apart, so note 1 is at x 40 and note 2 at x 70. After "5R3" the
        // cursor is on note 2.
        const QRect first(40, 20, 12, 16), second(70, 20, 12, 16);
        QVERIFY(AnyPixel(shown, first, kNoteGrey));
        QVERIFY(!AnyPixel(shown, first, kBlue));
        QVERIFY(AnyPixel(shown, second, kBlue));
        QVERIFY(AnyPixel(shown, second, kWhite));
        QCOMPARE(view_->cursorRect(), roll::HitBox(70, 20));
    }

    void typedDigitBecomesQuarterNote() {
        press("5");
        QCOMPARE(melody_->lastIndex, 0);
        // In Note the fields are duration, degree, octave and sharp, so this is a quarter (120) of
        // degree 5 in octave 7 with no sharp.
        QCOMPARE(melody_->notes.GetAt(0), (Note{120, 5, 7, 0}));
        // G in the base octave: key 12 * 6 + 8 - 1 = 79.
        QCOMPARE(record(1), (NoteEvent{0, 0, NoteOnWord(79), 120, 0, NoteOffWord(79)}));
        // One digit sends exactly one message, kMelodyChanged with wParam 0, and calls the
        // modified callback once. The cursor stays on the note it edited.
        QCOMPARE(spy_.count(msg::kMelodyChanged), 1);
        QCOMPARE(spy_.received.size(), std::size_t(1));
        QCOMPARE(spy_.received[0].wParam, std::uintptr_t(0));
        QCOMPARE(modified_, 1);
        QCOMPARE(view_->cursorNumber(), 1);
    }

    void cursorAndEditKeys_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("degrees");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("lastIndex");
        QTest::addColumn<int>("notifications");

        // Read each row as "after the setup keys, the key gives these degrees, this cursor, this
        // lastIndex and this many notifications". Insert adds a rest ('0') after the cursor and
        // moves onto it.
        QTest::newRow("Insert puts a rest after the note") << "5" << "I" << "50" << 2 << 1 << 1;
        QTest::newRow("Insert between two notes") << "1R2L" << "I" << "102" << 2 << 2 << 1;
        // The placeholder never counts as an edit. Insert, Delete, Right and Left on it send no
        // notification.
        QTest::newRow("Insert on the placeholder") << "5R" << "I" << "5_" << 2 << 1 << 0;
        QTest::newRow("Delete the first of two") << "1R2L" << "D" << "2" << 1 << 0 << 1;
        QTest::newRow("Delete the last steps back") << "1R2R3" << "D" << "12" << 2 << 1 << 1;
        // Deleting the only note leaves it in place with lastIndex 0, yet one notification is
        // still sent.
        QTest::newRow("Delete the only note") << "5" << "D" << "5" << 1 << 0 << 1;
        QTest::newRow("Delete on the placeholder") << "5R" << "D" << "5_" << 2 << 1 << 0;
        QTest::newRow("Right past the end makes a placeholder") << "5" << "R" << "5_" << 2 << 1 << 0;
        QTest::newRow("Right on the placeholder stays") << "5R" << "R" << "5_" << 2 << 1 << 0;
        QTest::newRow("Left off the placeholder removes it") << "5R" << "L" << "5" << 1 << 0 << 0;
        QTest::newRow("Left on the first note stays") << "5" << "L" << "5" << 1 << 0 << 0;
        QTest::newRow("a digit on the placeholder") << "5R" << "3" << "53" << 2 << 1 << 1;
    }

    void cursorAndEditKeys() {
        QFETCH(QString, typed);
        QFETCH(QString, key);
        press(typed);
        // The spy is cleared after the setup keys, so the count covers only the key under test.
        spy_.received.clear();
        press(key);
        QTEST(degrees(), "degrees");
        QTEST(view_->cursorNumber(), "cursor");
        QTEST(melody_->lastIndex, "lastIndex");
        QTEST(spy_.count(msg::kMelodyChanged), "notifications");
        // The note count is always lastIndex + 1, and a placeholder counts as a note, as in "5_"
        // with lastIndex 1.
        QCOMPARE(melody_->notes.GetCount(), melody_->lastIndex + 1);
    }

    void insertedRestRecord() {
        press("5I");
        // The inserted rest takes the current quarter value and octave 7. Its record carries
        // 0x7F0000 and an off word of 0 instead of note words, and its glyph is '0'.
        QCOMPARE(melody_->notes.GetAt(1), (Note{120, 0, 7, 0}));
        QCOMPARE(record(2), (NoteEvent{0, 0, 0x7F0000, 120, 0, 0}));
        QCOMPARE(melody_->positions[1].glyph, '0');
    }

    void rowButtonDeletesRow_data() {
        QTest::addColumn<int>("noteCount");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("firstKept");  // index of the first note that stays
        QTest::addColumn<int>("keptCount");
        QTest::addColumn<int>("notifications");

        // 23 notes fill a row of an 800-pixel view.
        QTest::newRow("single row: nothing") << 3 << 0 << 0 << 3 << 0;
        // With 30 notes, row 0 holds notes 1–23. Deleting it keeps indices 23–29 (7 notes);
        // deleting row 1 keeps the first 23.
        QTest::newRow("two rows: the first") << 30 << 0 << 23 << 7 << 1;
        QTest::newRow("two rows: the second") << 30 << 1 << 0 << 23 << 1;
    }

    void rowButtonDeletesRow() {
        QFETCH(int, noteCount);
        QFETCH(int, row);
        QFETCH(int, firstKept);
        QFETCH(int, keptCount);
        loadQuarters(noteCount);
        // A snapshot of the notes taken before the click, so the kept notes can be compared with
        // the matching slice of it.
        const std::vector<Note> before(melody_->notes.begin(), melody_->notes.end());
        // The cursor is put on note 3 first, to show where the delete leaves it.
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, onNote(3));
        QCOMPARE(view_->cursorNumber(), 3);
        spy_.received.clear();

        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, onRowButton(row));
        const std::vector<Note> after(melody_->notes.begin(), melody_->notes.end());
        // The remaining notes must equal the kept slice exactly, in order.
        QCOMPARE(after, std::vector<Note>(before.begin() + firstKept, before.begin() + firstKept + keptCount));
        QCOMPARE(melody_->lastIndex, keptCount - 1);
        QTEST(spy_.count(msg::kMelodyChanged), "notifications");
        // Only a real deletion (more than one row) moves the cursor to note 1 and marks the melody
        // modified once. With a single row nothing changes, and the cursor stays on note 3.
        if (noteCount > 23) {
            QCOMPARE(view_->cursorNumber(), 1);
            QCOMPARE(modified_, 1);
        } else {
            QCOMPARE(view_->cursorNumber(), 3);
        }
    }

    void rowButtonHoverShowsHandAndTip() {
        QMouseEvent onButton(QEvent::MouseMove, onRowButton(0), view_->viewport()->mapToGlobal(onRowButton(0)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // The move event is sent straight to the viewport with no buttons down, so the cursor
        // shape can be checked at once.
        QApplication::sendEvent(view_->viewport(), &onButton);
        QCOMPARE(view_->viewport()->cursor().shape(), Qt::PointingHandCursor);

        QHelpEvent tip(QEvent::ToolTip, onRowButton(0), view_->viewport()->mapToGlobal(onRowButton(0)));
        QApplication::sendEvent(view_->viewport(), &tip);
        // The tooltip request over the button shows this text.
        QCOMPARE(QToolTip::text(), QString("Delete a line"));

        const QPoint away(300, 300);
        QMouseEvent offButton(QEvent::MouseMove, away, view_->viewport()->mapToGlobal(away), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view_->viewport(), &offButton);
        // Away from the button the cursor is an arrow again, and the tooltip event is left
        // unaccepted.
        QCOMPARE(view_->viewport()->cursor().shape(), Qt::ArrowCursor);
        QHelpEvent noTip(QEvent::ToolTip, away, view_->viewport()->mapToGlobal(away));
        QApplication::sendEvent(view_->viewport(), &noTip);
        QVERIFY(!noTip.isAccepted());
    }

    void leftClickSelectsDigitsOnly() {
        press("1R2R3");
        // A click on note 2's digit moves the cursor and its highlight there.
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, onNote(2));
        QCOMPARE(view_->cursorNumber(), 2);
        QCOMPARE(view_->cursorRect(), roll::HitBox(70, 20));
        QCOMPARE(Rgb(view_->surface(), 70, 20), kYellow);
        // Note 3 is at x 100; it had the highlight before the click.
        QCOMPARE(Rgb(view_->surface(), 100, 20), kBlack); // the old highlight is gone
        // Empty paper selects nothing.
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, QPoint(400, 300));
        QCOMPARE(view_->cursorNumber(), 2);
        // The clicks sent no messages: the three received came from the three digits.
        QCOMPARE(spy_.received.size(), std::size_t(3)); // the three digits only
    }

    void rightClickSelectsOrAppendsPlaceholder() {
        press("5");
        // A right click on empty paper appends a placeholder with the current quarter value and
        // selects it.
        QTest::mouseClick(view_->viewport(), Qt::RightButton, {}, QPoint(400, 300));
        QCOMPARE(degrees(), QString("5_"));
        QCOMPARE(view_->cursorNumber(), 2);
        QCOMPARE(melody_->lastIndex, 1);
        QCOMPARE(melody_->notes.GetAt(1).duration, 120);

        // With a placeholder present, it is selected again instead of a second one.
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, onNote(1));
        QCOMPARE(view_->cursorNumber(), 1);
        // A right click on empty paper with a placeholder already present selects it again; no
        // second one is added.
        QTest::mouseClick(view_->viewport(), Qt::RightButton, {}, QPoint(400, 300));
        QCOMPARE(degrees(), QString("5_"));
        QCOMPARE(view_->cursorNumber(), 2);

        // On a note, that note.
        QTest::mouseClick(view_->viewport(), Qt::RightButton, {}, onNote(1));
        QCOMPARE(view_->cursorNumber(), 1);
    }

    void keyboardMenuRunsChosenCommand() {
        QStringList texts;
        QPoint menuAt;
        // The context menu event doesn't return while the menu is open, so this zero timer is what
        // reads the menu's entries and position and then chooses the fourth entry ("3") with
        // Return.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (const QAction* a : menu->actions()) texts << a->text();
            menuAt = menu->pos();
            menu->setActiveAction(menu->actions().at(3));
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // A keyboard context menu request, as from the menu key, rather than a mouse one.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), view_->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(view_, &event);

        // The menu lists the eight degrees, the two accidentals, Insert and Delete, in this order.
        QCOMPARE(texts, QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "#", "b", "Insert", "Delete"}));
        // A keyboard request places the menu at (5,5) of the viewport.
        QCOMPARE(menuAt, view_->viewport()->mapToGlobal(QPoint(5, 5)));
        // Choosing "3" writes degree 3 into the note under the cursor and notifies once.
        QCOMPARE(melody_->notes.GetAt(0), (Note{120, 3, 7, 0}));
        QCOMPARE(spy_.count(msg::kMelodyChanged), 1);
    }

    void pianoKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("degree");
        QTest::addColumn<int>("sharp");
        QTest::addColumn<int>("octave");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("midiKey");

        // Codes 1–6 give 15, 30, 60, 120, 240 and 480 ticks, doubling each time. Code 0 keeps the
        // current value, 120 here.
        QTest::newRow("black 52, eighth") << 52 << 3 << 4 << 1 << 6 << 60 << 66;
        QTest::newRow("white 0, low, value kept") << 0 << 0 << 1 << 0 << 6 << 120 << 60;
        QTest::newRow("white 9, base, half") << 9 << 5 << 3 << 0 << 7 << 240 << 76;
        QTest::newRow("white 16, high, whole") << 16 << 6 << 3 << 0 << 8 << 480 << 88;
        QTest::newRow("black 50, thirty-second") << 50 << 1 << 1 << 1 << 6 << 15 << 61;
        QTest::newRow("black 54, quarter") << 54 << 4 << 6 << 1 << 6 << 120 << 70;
        QTest::newRow("black 55, sixteenth") << 55 << 2 << 1 << 1 << 7 << 30 << 73;
    }

    void pianoKeys() {
        QFETCH(int, key);
        QFETCH(int, code);
        QFETCH(int, degree);
        QFETCH(int, sharp);
        QFETCH(int, octave);
        QFETCH(int, duration);
        QFETCH(int, midiKey);
        // wParam carries the piano key and lParam the code. The message must answer 1 and writes
        // the note under the cursor, here note 1 of the new melody.
        QCOMPARE(view_->handleMessage(msg::kPianoNote, std::uintptr_t(key), code), std::intptr_t(1));
        QCOMPARE(melody_->notes.GetAt(0), (Note{duration, degree, octave, sharp}));
        // The record holds the MIDI key's on and off words and the duration as unsigned ticks.
        QCOMPARE(record(1), (NoteEvent{0, 0, NoteOnWord(midiKey), std::uint32_t(duration), 0, NoteOffWord(midiKey)}));
    }

    void pianoAddModeSelectsFreshNote() {
        press("5");
        // With pianoAddMode 0, key-down still answers 1 but adds nothing.
        melody_->pianoAddMode = 0;
        QCOMPARE(view_->handleMessage(msg::kPianoKeyDown, 0, 0), std::intptr_t(1));
        QCOMPARE(degrees(), QString("5"));

        melody_->pianoAddMode = 1;
        // Through qt::SendMessage with default parameters, key-down in add mode appends a
        // placeholder and selects it.
        QCOMPARE(qt::SendMessage(view_, msg::kPianoKeyDown), std::intptr_t(1));
        QCOMPARE(degrees(), QString("5_"));
        QCOMPARE(view_->cursorNumber(), 2);
        // A second key-down while the cursor is on the placeholder doesn't add another.
        view_->handleMessage(msg::kPianoKeyDown, 0, 0);
        QCOMPARE(degrees(), QString("5_"));
        // The piano note fills the selected placeholder: key 2 with code 4 gives degree 3.
        view_->handleMessage(msg::kPianoNote, 2, 4);
        QCOMPARE(degrees(), QString("53"));
    }

    void dottedNote_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("dotted");
        QTest::newRow("half") << cmd::kHalfNote << 300;
        QTest::newRow("quarter") << cmd::kQuarterNote << 180;
        QTest::newRow("eighth") << cmd::kEighthNote << 90;
        QTest::newRow("whole") << cmd::kWholeNote << 540;
    }

    void dottedNote() {
        QFETCH(int, value);
        QFETCH(int, dotted);
        press("5");
        // The value command first changes the note's value, and currentDuration is read after it.
        QVERIFY(view_->onCommand(value));
        const int current = view_->currentDuration();
        // Dotting twice gives the same duration as dotting once, in both the note and its record,
        // and leaves currentDuration unchanged.
        for (int time = 0; time < 2; ++time) {
            QVERIFY(view_->onCommand(cmd::kDottedNote));
            QCOMPARE(melody_->notes.GetAt(0).duration, dotted);
            QCOMPARE(record(1).duration, std::uint32_t(dotted));
            QCOMPARE(view_->currentDuration(), current);
        }
        // Neither the value nor the dot command sends a message; the one notification came from
        // the digit.
        QCOMPARE(spy_.count(msg::kMelodyChanged), 1); // the digit only
    }

    void accidentals_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("degrees");
        QTest::addColumn<int>("sharp");
        QTest::addColumn<int>("midiKey"); // of the cursor note; 0 for a rest
        QTest::addColumn<int>("duration");

        // A sharp on 3 or 7 leaves sharp at 0 and the key unchanged, as it does on a rest, whose
        // key is 0. On 4 it sets sharp and raises key 77 to 78, and a second sharp changes
        // nothing.
        QTest::newRow("# on 3") << "3" << cmd::kSharp << "3" << 0 << 76 << 120;
        QTest::newRow("# on 7") << "7" << cmd::kSharp << "7" << 0 << 83 << 120;
        QTest::newRow("# on a rest") << "0" << cmd::kSharp << "0" << 0 << 0 << 120;
        QTest::newRow("# on 4") << "4" << cmd::kSharp << "4" << 1 << 78 << 120;
        QTest::newRow("# on 4#") << "4#" << cmd::kSharp << "4" << 1 << 78 << 120;
        // A flat clears an existing sharp on 4 (78 back to 77) and leaves 5 unchanged.
        QTest::newRow("b on 4#") << "4#" << cmd::kFlat << "4" << 0 << 77 << 120;
        QTest::newRow("b on 5") << "5" << cmd::kFlat << "5" << 0 << 79 << 120;
        // After "5HR" the current value is a half note, so the placeholder takes 240 while its
        // degree stays blank.
        QTest::newRow("# on the placeholder takes the current value") << "5HR" << cmd::kSharp << "5_" << 0 << 0 << 240;
    }

    void accidentals() {
        QFETCH(QString, typed);
        QFETCH(int, command);
        press(typed);
        spy_.received.clear();
        // Every row, including those where nothing changes, sends exactly one kMelodyChanged.
        QVERIFY(view_->onCommand(command));
        QTEST(degrees(), "degrees");
        const int number = view_->cursorNumber();
        QTEST(melody_->notes.GetAt(number - 1).sharp, "sharp");
        // key() is the record's MIDI key, 0 for a rest.
        QTEST(record(number).key(), "midiKey");
        QTEST(melody_->notes.GetAt(number - 1).duration, "duration");
        QCOMPARE(spy_.count(msg::kMelodyChanged), 1);
    }

    void valueCommandsMarkChangedNotesModified_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("modified");
        // The modified callback fires only when the command changes the note. A quarter on a
        // quarter, or an octave change on a rest, leaves it alone.
        QTest::newRow("half on a quarter") << "5" << cmd::kHalfNote << 1;
        QTest::newRow("quarter on a quarter") << "5" << cmd::kQuarterNote << 0;
        QTest::newRow("octave up") << "5" << cmd::kOctaveUp << 1;
        QTest::newRow("octave up on a rest") << "0" << cmd::kOctaveUp << 0;
        QTest::newRow("default octave on a rest") << "0" << cmd::kOctaveDefault << 0;
    }

    void valueCommandsMarkChangedNotesModified() {
        QFETCH(QString, typed);
        QFETCH(int, command);
        press(typed);
        spy_.received.clear();
        modified_ = 0;
        QVERIFY(view_->onCommand(command));
        QTEST(modified_, "modified");
        // These commands send nothing to the main window, even when they change the note.
        QVERIFY(spy_.received.empty());
    }

    void nothingChangesWhilePlaying() {
        press("1R2");
        // Add mode is switched on so that the later key-down would add a placeholder if playing
        // didn't block it.
        melody_->pianoAddMode = 1;
        melody_->isPlaying = 1;
        spy_.received.clear();
        modified_ = 0;
        const auto events = melody_->events;
        const QString notes = degrees();

        bool menuShown = false;
        // Polls every 10 ms and closes any popup that opens, so an unexpected menu neither blocks
        // the test nor goes unnoticed.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menuShown = true;
                popup->close();
            }
        });
        closer.start(10);

        // Every input path is tried while playing: left click, right click on paper, the row
        // button, cursor and edit keys, a digit, the menu key and piano key-down.
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, onNote(1));
        QTest::mouseClick(view_->viewport(), Qt::RightButton, {}, QPoint(400, 300));
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, onRowButton(0));
        press("3LRID");
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0), view_->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(view_, &menuKey);
        view_->handleMessage(msg::kPianoKeyDown, 0, 0);

        // No menu, no record or note change, no cursor move (still note 2), no message and no
        // modification.
        QVERIFY(!menuShown);
        QVERIFY(melody_->events == events);
        QCOMPARE(degrees(), notes);
        QCOMPARE(view_->cursorNumber(), 2);
        QVERIFY(spy_.received.empty());
        QCOMPARE(modified_, 0);
    }

    void reloadShowsRebuiltMelody() {
        press("1R2");
        // The records are replaced behind the view's back with keys 67 and 69, so the view still
        // holds the old layout until the reload.
        test::SetRecords(*melody_, {{67, 240}, {69, 120}});
        QCOMPARE(qt::SendMessage(view_, msg::kReload, 0), std::intptr_t(1));
        // A reload puts the cursor on note 1 at the home rectangle and scrolls to the top.
        QCOMPARE(view_->cursorNumber(), 1);
        QCOMPARE(view_->cursorRect(), roll::kHomeRect);
        QCOMPARE(view_->verticalScrollBar()->value(), 0);
        // Note 1 ("5") is highlighted at the home position; note 2 is not.
        QVERIFY(AnyPixel(view_->surface(), QRect(40, 20, 10, 16), kYellow));
        QVERIFY(!AnyPixel(view_->surface(), QRect(100, 20, 10, 16), kYellow));
        press("3");
        // A digit after the reload rewrites note 1's degree and keeps the 240 ticks loaded from
        // the records.
        QCOMPARE(melody_->notes.GetAt(0), (Note{240, 3, 7, 0}));
    }

    void reloadWithoutGlyphsWarns() {
        struct Shown {
            std::string text, caption;
            MessageIcon icon;
        };
        std::vector<Shown> shown;
        // Captures each message the view shows and answers Ok.
        SetCaptionedMessagePresenter([&](std::string_view text, std::string_view caption, MessageIcon icon,
                                         MessageButtons) {
            shown.push_back({std::string(text), std::string(caption), icon});
            return MessageAnswer::Ok;
        });
        press("1R2");
        // Notes shorter than a thirty-second have no glyph.
        test::SetRecords(*melody_, {{60, 1}, {62, 2}});
        // With no glyphs to show, the reload must fail.
        QVERIFY(melody_->glyphs.IsEmpty());

        // The reload answers 0 and shows exactly one warning.
        QCOMPARE(view_->handleMessage(msg::kReload, 0, 0), std::intptr_t(0));
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(shown[0].text, std::string("Unable to read this channel!"));
        QCOMPARE(shown[0].caption, std::string("Warning!"));
        QCOMPARE(shown[0].icon, MessageIcon::Warning);
        // The cursor stays on note 2, where the earlier keys left it.
        QCOMPARE(view_->cursorNumber(), 2);
    }

    // Marked notes get a red box on screen, wherever the view is scrolled;
    // the surface, and so the notation, stays as it was.
    void marksBoxNotesOverTheNotation() {
        loadQuarters(200);
        screen(); // painting draws the row frames into the surface
        // A deep copy of the surface, to compare after marks are set and cleared.
        const QImage before = view_->surface().copy();
        // A box's top-left corner is 4 pixels up and left of the glyph position, in viewport
        // coordinates for the current scroll.
        const auto boxCorner = [this](int number) {
            const auto& pos = melody_->positions[std::size_t(number - 1)];
            return QPoint(pos.x - 4, pos.y - 4 - view_->verticalScrollBar()->value());
        };
        const auto redAt = [](const QImage& shown, QPoint p) { return Rgb(shown, p.x(), p.y()) == qRgb(220, 0, 0); };

        // Numbers are 1-based; 999 is beyond the 200 notes loaded.
        view_->setMarkedNotes({2, 180, 999}); // 999 is no note: nothing to show
        QImage shown = screen();
        QVERIFY(redAt(shown, boxCorner(2)));
        // The box's opposite corner is 24 right and 32 down from its top-left one.
        QVERIFY(redAt(shown, boxCorner(2) + QPoint(24, 32)));
        QVERIFY(!redAt(shown, boxCorner(1)) && !redAt(shown, boxCorner(3)));
        // Marks are drawn over the screen only: the surface compares equal to the snapshot.
        QVERIFY(view_->surface() == before);

        // Scrolls so note 180 lies 100 pixels below the top of the page. Its box is still drawn
        // there.
        view_->verticalScrollBar()->setValue(melody_->positions[179].y - 100);
        QVERIFY(redAt(screen(), boxCorner(180)));

        view_->setMarkedNotes({});
        view_->verticalScrollBar()->setValue(0);
        shown = screen();
        // Clearing the marks removes every red pixel from the page.
        QVERIFY(!AnyPixel(shown, shown.rect(), qRgb(220, 0, 0)));
        QVERIFY(view_->surface() == before);
    }

    void followPlaybackDrawsFocus() {
        press("1R2R3");
        QCOMPARE(qt::SendMessage(view_, msg::kPlaybackFocus, 2), std::intptr_t(1));
        // The follow frame is 25×33, from 7 left and 6 above the glyph: around note 2 at (70,20)
        // it starts at (63,14).
        QCOMPARE(view_->followRect(), QRect(70 - 7, 20 - 6, 25, 33));
        // The dotted frame inverts every other pixel of the white paper.
        const QImage shown = screen();
        // Along the top edge, (64,14) is inverted to black and its neighbour (65,14) stays white.
        QCOMPARE(Rgb(shown, 64, 14), kBlack);
        QCOMPARE(Rgb(shown, 65, 14), kWhite);

        QCOMPARE(view_->handleMessage(msg::kPlaybackFocus, 3, 0), std::intptr_t(1));
        QCOMPARE(view_->followRect(), QRect(100 - 7, 20 - 6, 25, 33));
        // Moving the focus to note 3 erases the frame around note 2.
        QCOMPARE(Rgb(screen(), 64, 14), kWhite); // the old frame is gone

        // Note numbers outside 1 to the note count, such as 0 or 4 of 3, answer 0.
        QCOMPARE(view_->handleMessage(msg::kPlaybackFocus, 0, 0), std::intptr_t(0));
        QCOMPARE(view_->handleMessage(msg::kPlaybackFocus, 4, 0), std::intptr_t(0));

        // The end of playback answers 1 and clears the frame.
        QCOMPARE(view_->handleMessage(msg::kPlaybackEnded, 0, 0), std::intptr_t(1));
        QVERIFY(view_->followRect().isNull());
    }

    void followPlaybackTurnsPages() {
        loadQuarters(460); // 20 rows
        const int height = view_->viewport()->height();
        // For example, with a 580-pixel viewport, (580 − 20) / 50 + 1 = 12, and the row's first
        // note is 12 × 23 + 1 = 277.
        const int row = (height - 20) / 50 + 1; // the first row whose digits lie below the page
        const int number = row * 23 + 1;
        const int y = melody_->positions[std::size_t(number - 1)].y;
        QVERIFY(y > height - 15);

        QCOMPARE(view_->handleMessage(msg::kPlaybackFocus, std::uintptr_t(number), 0), std::intptr_t(1));
        const int rest = melody_->notationHeight - y;
        // The page turns so the note comes near the top: by rest + 20 if what remains below the
        // note is less than a page, otherwise by height − 20.
        const int expected = rest < height ? rest + 20 : height - 20;
        QCOMPARE(view_->verticalScrollBar()->value(), expected);
        // keyScroll follows the page turn, so the Up and Down keys go on from the new position.
        QCOMPARE(view_->keyScroll(), expected);
        QVERIFY(view_->followRect().isNull()); // the page turn repaints without a frame

        view_->handleMessage(msg::kPlaybackFocus, std::uintptr_t(number + 1), 0);
        const auto& next = melody_->positions[std::size_t(number)];
        // The next note's frame is placed at its scrolled y.
        QCOMPARE(view_->followRect(), roll::FocusRectAround(next.x, next.y - expected));

        // The player starting again from the top brings the view back.
        view_->handleMessage(msg::kPlaybackFocus, 1, 0);
        QCOMPARE(view_->verticalScrollBar()->value(), 0);

        view_->handleMessage(msg::kPlaybackFocus, std::uintptr_t(number), 0);
        // The end of playback also returns to the top and resets keyScroll.
        view_->handleMessage(msg::kPlaybackEnded, 0, 0);
        QCOMPARE(view_->verticalScrollBar()->value(), 0);
        QCOMPARE(view_->keyScroll(), 0);
    }

    void upDownKeysFollowTheScrollBar() {
        loadQuarters(460);
        QScrollBar* bar = view_->verticalScrollBar();
        // Each Down scrolls 50 pixels, so two give 100.
        press("NN");
        QCOMPARE(bar->value(), 100);
        bar->setValue(300); // the user drags the scroll bar
        // keyScroll takes the value of a dragged scroll bar, so the next Down continues from 300
        // to 350.
        QCOMPARE(view_->keyScroll(), 300);
        press("N");
        QCOMPARE(bar->value(), 350);
        // Nine Ups would go to −100 from 350, but the scroll stops at 0.
        press("UUUUUUUUU");
        QCOMPARE(bar->value(), 0);
        QCOMPARE(view_->keyScroll(), 0);

        bar->setValue(bar->maximum());
        // At the maximum, Down stays; Up then goes 50 below the maximum.
        press("N");
        QCOMPARE(bar->value(), bar->maximum());
        press("U");
        QCOMPARE(bar->value(), bar->maximum() - 50);
    }

    void cursorScrollsIntoView() {
        loadQuarters(460);
        QScrollBar* bar = view_->verticalScrollBar();
        const int height = view_->viewport()->height();
        // The last note of the last row that is fully on the page.
        const int row = (height - 30) / 50;
        const int number = (row + 1) * 23;
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, onNote(number));
        QCOMPARE(view_->cursorNumber(), number);
        // A click on a note already on the page doesn't scroll.
        QCOMPARE(bar->value(), 0);

        // Right onto the next row, below the page: it comes to the top.
        press("R");
        const int y = melody_->positions[std::size_t(number)].y;
        QVERIFY(y > height);
        // Right onto the next row, below the page, scrolls so that row's y is at the top, limited
        // to the scroll bar's maximum.
        QCOMPARE(bar->value(), std::min(y, bar->maximum()));

        // A right click on a note already in view leaves the view where it is.
        bar->setValue(100);
        // A right click on a note already in view selects it without scrolling.
        QTest::mouseClick(view_->viewport(), Qt::RightButton, {}, onNote(number + 1));
        QCOMPARE(view_->cursorNumber(), number + 1);
        QCOMPARE(bar->value(), 100);
    }

    void fullMelodyRefusesToGrow() {
        loadQuarters(MfcMidiFile::kMaxRecords);
        QScrollBar* bar = view_->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, onNote(MfcMidiFile::kMaxRecords));
        QCOMPARE(view_->cursorNumber(), MfcMidiFile::kMaxRecords);
        spy_.received.clear();
        const auto events = melody_->events;

        // At the record limit, Right past the last note, Insert, and a right click on the paper
        // near the bottom all leave the melody, the cursor and the main window untouched.
        press("RI");
        QTest::mouseClick(view_->viewport(), Qt::RightButton, {}, QPoint(400, view_->viewport()->height() - 5));
        QCOMPARE(melody_->notes.GetCount(), MfcMidiFile::kMaxRecords);
        QCOMPARE(melody_->lastIndex, MfcMidiFile::kMaxRecords - 1);
        QVERIFY(melody_->events == events);
        QCOMPARE(view_->cursorNumber(), MfcMidiFile::kMaxRecords);
        QVERIFY(spy_.received.empty());
    }

    // Whatever an operation changed, the picture is what drawing it all afresh
    // gives: a second editor on the same melody and cursor, drawn from nothing,
    // shows the same pixels on every page.
    void pictureIsAsDrawnAfresh_data() {
        QTest::addColumn<int>("noteCount");
        QTest::addColumn<int>("cursor"); // where the keys start
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("rightClickBeside"); // then a right click beside every note

        QTest::newRow("cursor moves") << 60 << 1 << "RRRRLRRRRRRRRRRRRRRRRRRRRRRRR" << false;
        QTest::newRow("a digit") << 60 << 5 << "3" << false;
        QTest::newRow("a half note moves every later note") << 60 << 5 << "H" << false;
        QTest::newRow("dotted, then a quarter again") << 60 << 5 << ".Q" << false;
        QTest::newRow("an octave up") << 60 << 8 << "+" << false;
        QTest::newRow("sharp, then flat") << 60 << 2 << "#b" << false;
        QTest::newRow("Insert") << 60 << 20 << "I" << false;
        QTest::newRow("Delete on the last row") << 60 << 50 << "DD" << false;
        QTest::newRow("Delete empties the last row") << 47 << 47 << "DLLD" << false;
        QTest::newRow("Right makes a placeholder, Left takes it") << 60 << 60 << "RRLR" << false;
        QTest::newRow("a placeholder at the end, off screen") << 460 << 3 << "" << true;
        QTest::newRow("edits below the first page") << 460 << 300 << "H5RRIRD" << false;
        // A sharp dotted eighth takes more room: the notes after it move, far
        // below the first 4,000 pixels of the surface.
        QTest::newRow("a sharp far down moves the notes after it") << 2000 << 1942 << "#" << false;
    }

    void pictureIsAsDrawnAfresh() {
        QFETCH(int, noteCount);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(bool, rightClickBeside);
        // Every note value, plain and dotted, sharps, rests and three octaves.
        const int ticks[] = {480, 240, 120, 60, 30, 15, 720, 360, 180, 90, 45, 120};
        for (int i = 0; i < noteCount; ++i)
            melody_->events[std::size_t(i)] = test::Record(i % 7 == 3 ? -1 : 60 + (i * 5) % 31, ticks[i % 12]);
        melody_->lastIndex = noteCount - 1;
        melody_->RebuildNotes();
        melody_->LayoutNotation();
        // Reloads and restores the cursor at the row's starting note without going through a
        // message.
        QVERIFY(view_->reload(false));
        view_->showRestored(cursor);
        press(keys);
        // Clicks at (400,5) at the current scroll.
        if (rightClickBeside) QTest::mouseClick(view_->viewport(), Qt::RightButton, {}, QPoint(400, 5));

        // A second view on the same melody, in a window of the same size, starts at the first
        // view's cursor, so any difference in the picture comes from what the first view drew
        // incrementally.
        QWidget freshWindow;
        freshWindow.resize(window_->size());
        auto* layout = new QVBoxLayout(&freshWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* fresh = new RollView(*melody_, &freshWindow);
        layout->addWidget(fresh);
        freshWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&freshWindow));
        fresh->showRestored(view_->cursorNumber());

        QScrollBar* bar = view_->verticalScrollBar();
        // Both views must agree on the scroll range before the pages are compared.
        QCOMPARE(fresh->verticalScrollBar()->maximum(), bar->maximum());
        // Pages step by the viewport height. setValue stops at the maximum, so the last page is
        // the bottom, and the loop ends once that page has been compared.
        for (int page = 0;; page += view_->viewport()->height()) {
            bar->setValue(page);
            fresh->verticalScrollBar()->setValue(page);
            QVERIFY2(screen() == fresh->viewport()->grab().toImage(), qPrintable(QStringLiteral("at %1").arg(page)));
            if (page >= bar->maximum()) break;
        }
    }

    void destroyingTheViewResetsTheMelody() {
        press("1R2R3");
        window_.reset();
        // Destroying the view leaves the melody with one blank note and lastIndex 0.
        QCOMPARE(melody_->lastIndex, 0);
        QCOMPARE(melody_->notes.GetCount(), 1);
        QCOMPARE(melody_->notes.GetAt(0).degree, kBlankDegree);
    }
};

// QTEST_MAIN builds the application and runs the test slots. The moc include supplies the Q_OBJECT
// code for this class, which is defined in this .cpp file.
QTEST_MAIN(RollViewTest)
#include "RollViewTest.moc"
