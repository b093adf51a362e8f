// The note editor's window side: the surface, painting, scrolling, the mouse,
// the pop-up menu and the messages from the main window. The edits live in
// RollViewEdit.cpp.

#include "views/RollView.h"

#include "views/CommandIds.h"
#include "model/MfcMidiFile.h"
#include "platform/messages/MessageBox.h"
#include "platform/messages/Messages.h"
#include "platform/qt/MessageBridge.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/Surface.h"
#include "views/RollViewGeometry.h"
#include "views/RowButtonImage.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace qv {

using namespace roll;

namespace {

// The widest screen: the surface must hold a notation as wide as any window.
int ScreenWidth() {
    // Takes the widest geometry width among all screens, and never less than kMinSurfaceWidth.
    // With no screens listed, the minimum itself is the result.
    int width = 0;
    for (const QScreen* screen : QGuiApplication::screens()) width = std::max(width, screen->geometry().width());
    return std::max(width, kMinSurfaceWidth);
}

// The large font the notation's digits are written in.
gdi::LogFont DigitFont() {
    gdi::LogFont font;
    font.height = 16;
    font.pitchAndFamily = 0x30; // modern family
    font.faceName = "System";
    return font;
}

} // namespace

RollView::RollView(MfcMidiFile& melody, QWidget* parent)
    : QAbstractScrollArea(parent), melody_(melody), currentDuration_(melody.ticksPerQuarter), cursorRect_(kHomeRect) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    allocateSurface();
    // The row button is kept inverted because the surface holds the whole picture inverted and
    // paintEvent inverts it back, so the button ends up in its own colours on screen.
    buttonInverted_ = RowButtonImage().copy();
    buttonInverted_.invertPixels();

    menu_ = std::make_unique<QMenu>(this);
    // One menu entry for each command id from kDegree0 to kDeleteNote, each carrying its id as
    // data so showMenu can hand the chosen one to onCommand. Labels come from kTexts by offset
    // from kDegree0, so the id range must not be longer than kTexts.
    for (int id = cmd::kDegree0; id <= cmd::kDeleteNote; ++id) {
        static const char* const kTexts[] = {"0", "1", "2", "3", "4", "5", "6", "7", "#", "b", "Insert", "Delete"};
        QAction* action = menu_->addAction(QString::fromLatin1(kTexts[id - cmd::kDegree0]));
        action->setData(id);
    }

    // Until the notation is laid out the scroll area is 100 x 100.
    scrollingByProgram_ = true;
    // Setting a range can move the value and call scrollContentsBy; the flag set just above keeps
    // that from counting as a user scroll.
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
    scrollingByProgram_ = false;
}

RollView::~RollView() { melody_.Reset(); }

// --- The surface -------------------------------------------------------------

void RollView::allocateSurface() {
    const int width = ScreenWidth();
    // Tries each height in kSurfaceHeights in turn and keeps the first surface that can be made.
    // When none can, surface_ stays null and the drawing methods below return early.
    for (const int height : kSurfaceHeights) {
        surface_ = qt::MakeSurface(QSize(width, height), devicePixelRatioF());
        if (!surface_.isNull()) break;
    }
    if (!surface_.isNull()) surface_.fill(Qt::black);
}

QSize RollView::surfaceSize() const { return qt::LogicalSize(surface_); }

// A long melody's notation reaches below the surface: it grows (in whole
// steps, keeping what it holds) so that every row is drawn.
void RollView::growSurfaceFor(int notationBottom) {
    // Leaves kSurfaceBelowNotation pixels below the notation's bottom. Nothing happens when the
    // surface is null or already tall enough.
    const int needed = notationBottom + kSurfaceBelowNotation;
    if (surface_.isNull() || needed <= surfaceSize().height()) return;
    // Rounds up to a whole multiple of kSurfaceGrowthStep: with a step of 1000, a needed 2300
    // gives (2300 + 999) / 1000 * 1000 = 3000.
    const int height = (needed + kSurfaceGrowthStep - 1) / kSurfaceGrowthStep * kSurfaceGrowthStep;
    // Width and device pixel ratio stay the same; the old picture is copied to the top, so the
    // rows already drawn survive.
    QImage taller = qt::MakeSurface(QSize(surfaceSize().width(), height), surface_.devicePixelRatio());
    if (taller.isNull()) return; // no memory for it: the rows below stay undrawn
    taller.fill(Qt::black);
    QPainter painter(&taller);
    painter.drawImage(QPoint(0, 0), surface_);
    painter.end();
    surface_ = std::move(taller);
}

void RollView::fillSurface(const QRect& area) {
    if (surface_.isNull()) return;
    QPainter painter(&surface_);
    painter.fillRect(area, Qt::black);
}

void RollView::drawNotation() {
    // The surface is grown first so the whole notation fits. The black background matches the
    // surface's paper.
    growSurfaceFor(melody_.notationHeight);
    if (surface_.isNull()) return;
    QPainter painter(&surface_);
    qt::QtDeviceContext dc(painter);
    dc.SetBkColor(gdi::kBlack);
    melody_.DrawNotation(dc);
}

void RollView::highlight(char c, int x, int y) {
    // The glyph is recorded as the cursor's even when there is no surface to draw on. The digit
    // font is created and deleted on each call.
    cursorGlyph_ = c;
    if (surface_.isNull()) return;
    QPainter painter(&surface_);
    qt::QtDeviceContext dc(painter);
    const gdi::ObjectHandle font = dc.CreateFont(DigitFont());
    dc.SelectObject(font);
    dc.SetBkMode(gdi::BkMode::Opaque);
    dc.SetBkColor(kHighlight);
    dc.SetTextColor(gdi::kBlack);
    dc.TextOut(x, y, std::string_view(&c, 1));
    dc.SetBkColor(gdi::kBlack);
    dc.DeleteObject(font);
}

void RollView::drawRowFramesAndButtons() {
    if (surface_.isNull()) return;
    const int viewWidth = melody_.viewWidth;
    QPainter painter(&surface_);
    qt::QtDeviceContext dc(painter);
    dc.SetBkColor(gdi::kBlack);
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const int top = kFirstRowTop + kRowStep * row;
        // Rows start at kFirstRowTop, kRowStep apart; the loop stops at the first row whose top
        // lies below the surface, so rows past a surface that could not grow are not drawn.
        if (top >= surfaceSize().height()) break;
        dc.Draw3dRect(kFrameLeft, top, viewWidth - kFrameRightMargin, kFrameHeight, kHighlight, kHighlight);
        dc.Draw3dRect(kFrameLeft, top, kRowNumberCellWidth, kFrameHeight, kHighlight, kHighlight);
        painter.drawImage(QPoint(viewWidth - kButtonFromRight, top + kButtonBelowTop), buttonInverted_);
    }
}

void RollView::paintEvent(QPaintEvent* event) {
    // Scroll sizes are brought up to date first because the notation height may have changed since
    // the last paint. Frames and buttons go onto the surface before its visible part is copied.
    updateScrollSizes();
    drawRowFramesAndButtons();

    // The surface holds the picture inverted; the screen gets it the right
    // way round. Whatever lies outside the surface shows as blank paper.
    const QRect area = event->rect();
    // The viewport rectangle, shifted by both scroll offsets, gives the matching surface area.
    QImage part = qt::CopyLogical(surface_, area.translated(horizontalScrollBar()->value(), scrollY()));
    part.invertPixels();
    QPainter painter(viewport());
    painter.drawImage(area.topLeft(), part);
    // Marks and the focus rectangle are painted on the viewport after the inversion, so they keep
    // their own colours.
    drawMarks(painter);
    if (followShown_) drawFocusRect(painter, followRect());
}

void RollView::drawFocusRect(QPainter& painter, const QRect& clientRect) {
    qt::QtDeviceContext dc(painter);
    // QRect's right() and bottom() are the last pixel inside, so one is added to give the edges
    // just past it.
    dc.DrawFocusRect({clientRect.left(), clientRect.top(), clientRect.right() + 1, clientRect.bottom() + 1});
}

// --- Geometry and scrolling ------------------------------------------------------

int RollView::scrollY() const { return verticalScrollBar()->value(); }
int RollView::clientWidth() const { return viewport()->width(); }
int RollView::clientHeight() const { return viewport()->height(); }

int RollView::rowCount() const {
    const int limit = melody_.notationHeight + kRowLimitBelowNotation;
    // Counts the rows needed to reach kRowLimitBelowNotation below the notation, rounded up. With
    // kFirstRowTop 40 and kRowStep 50, a limit of 145 gives (105 + 49) / 50 = 3 rows; a limit at
    // or above kFirstRowTop gives none.
    return limit > kFirstRowTop ? (limit - kFirstRowTop + kRowStep - 1) / kRowStep : 0;
}

QRect RollView::rowButtonRect(int row) const {
    // The row's document position minus both scroll offsets puts the hit box where
    // drawRowFramesAndButtons draws the button, in client coordinates.
    const int top = kFirstRowTop + kRowStep * row - scrollY();
    return QRect(melody_.viewWidth - kButtonFromRight - horizontalScrollBar()->value(), top + kButtonBelowTop,
                 kButtonHitWidth, kButtonHitHeight);
}

int RollView::rowButtonAt(const QPoint& clientPoint) const {
    const int rows = rowCount();
    // Linear scan over all rows; the first row whose button contains the point wins.
    for (int row = 0; row < rows; ++row)
        if (rowButtonRect(row).contains(clientPoint)) return row;
    return -1;
}

QRect RollView::cursorRect() const {
    return cursorRect_.translated(-horizontalScrollBar()->value(), -scrollY());
}

QRect RollView::followRect() const {
    if (!followShown_) return {};
    // followPoint_ stays in document coordinates, so only its client position is worked out here
    // and the rectangle follows any scroll.
    return FocusRectAround(followPoint_.x() - horizontalScrollBar()->value(), followPoint_.y() - scrollY());
}

void RollView::updateScrollSizes() {
    // The vertical range lets the notation plus kScrollBelowNotation scroll to its bottom. A
    // 900-pixel height in a 600-pixel viewport gives 0..300, and a shorter notation gives 0..0.
    // Page steps stay at least 1 even for an empty viewport.
    const int height = melody_.notationHeight + kScrollBelowNotation;
    scrollingByProgram_ = true;
    QScrollBar* vertical = verticalScrollBar();
    vertical->setRange(0, std::max(0, height - clientHeight()));
    vertical->setPageStep(std::max(1, clientHeight()));
    vertical->setSingleStep(kScrollLine);
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, kScrollWidth - clientWidth()));
    horizontal->setPageStep(std::max(1, clientWidth()));
    scrollingByProgram_ = false;
    // Shrinking a range can clamp the value, so keyScroll_ is read back afterwards.
    keyScroll_ = scrollY();
}

void RollView::scrollTo(int y) {
    // Sizes are updated first so y is not clamped against a stale range. setValue clamps y, and
    // keyScroll_ takes the value actually reached.
    updateScrollSizes();
    scrollingByProgram_ = true;
    verticalScrollBar()->setValue(y);
    scrollingByProgram_ = false;
    keyScroll_ = scrollY();
}

void RollView::scrollIntoView(int y) {
    const int clientY = y - scrollY();
    // Scrolls only when y lies outside the viewport. With scrollY 200 and height 400, y 650
    // (client 450) scrolls and y 150 (client -50) scrolls, while y 600 (client 400) stays.
    if (clientY > clientHeight() || clientY < 0) scrollTo(y);
}

void RollView::scrollContentsBy(int, int) {
    // Scrolled by the user (scroll bar, wheel, page keys): the next cursor
    // change repaints everything.
    if (!scrollingByProgram_) repaintAll_ = true;
    keyScroll_ = scrollY();
    // The whole viewport is repainted; paintEvent copies the newly visible part of the surface.
    viewport()->update();
}

void RollView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Ranges are recomputed after the base class has taken the new viewport size.
    updateScrollSizes();
}

void RollView::invalidateAll() { viewport()->update(); }

void RollView::invalidateDoc(const QRect& docRect) {
    viewport()->update(docRect.translated(-horizontalScrollBar()->value(), -scrollY()));
}

void RollView::invalidateCursor() { invalidateDoc(cursorRect_); }

void RollView::invalidateCursorOrAll() {
    // repaintAll_ is one-shot: set by a user scroll or a page turn, it makes the next cursor
    // change repaint everything and is cleared then.
    if (repaintAll_) {
        repaintAll_ = false;
        invalidateAll();
    } else {
        invalidateCursor();
    }
}

// --- Events --------------------------------------------------------------------

bool RollView::event(QEvent* event) {
    // Message events go to this MessageTarget through the bridge; any other event falls to the
    // scroll area.
    if (qt::DispatchMessageEvent(event, *this)) return true;
    return QAbstractScrollArea::event(event);
}

bool RollView::viewportEvent(QEvent* event) {
    // Tooltips appear only over a row's deletion button and stay while the pointer is inside that
    // button's rectangle. Elsewhere the tip is hidden and the event ignored, yet true is returned
    // so the base class shows none.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowButtonAt(help->pos());
        if (row >= 0) {
            QToolTip::showText(help->globalPos(), tr("Delete a line"), viewport(), rowButtonRect(row));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// The melody's playing flag is read atomically; any nonzero value means playing.
bool RollView::isPlaying() const { return melody_.isPlaying.load() != 0; }

void RollView::mousePressEvent(QMouseEvent* event) {
    QAbstractScrollArea::mousePressEvent(event);
    // The base handler runs first; while a melody plays, clicks change nothing. The menu itself
    // opens from contextMenuEvent, after the right click has selected its note.
    if (isPlaying()) return;
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        leftClick(point);
        event->accept();
    } else if (event->button() == Qt::RightButton) {
        selectForMenu(point);
        event->accept();
    }
}

void RollView::mouseMoveEvent(QMouseEvent* event) {
    if (rowButtonAt(event->position().toPoint()) >= 0)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QAbstractScrollArea::mouseMoveEvent(event);
}

void RollView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (isPlaying()) return;
    // Opened from the keyboard, the menu appears 5 pixels into the viewport's top-left corner;
    // opened by mouse, it appears at the pointer.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? viewport()->mapToGlobal(QPoint(5, 5))
                                                                     : event->globalPos();
    showMenu(at);
}

void RollView::showMenu(const QPoint& globalPos) {
    // exec blocks until an entry is chosen or the menu is dismissed; a dismissal returns null and
    // runs nothing.
    if (const QAction* chosen = menu_->exec(globalPos)) onCommand(chosen->data().toInt());
}

// --- Messages --------------------------------------------------------------------

std::intptr_t RollView::handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    // Handled messages answer 1, except reload, which answers whether the melody was shown, and
    // playback focus, which passes on followPlayback's result. Unknown messages answer 0.
    switch (msg) {
    case msg::kReload:
        return reload(wParam != 0) ? 1 : 0;
    case msg::kPianoKeyDown:
        pianoKeyDown();
        return 1;
    case msg::kPianoNote:
        pianoNote(wParam, lParam);
        return 1;
    case msg::kPlaybackFocus:
        return followPlayback(wParam);
    case msg::kPlaybackEnded:
        playbackEnded();
        return 1;
    default:
        return 0;
    }
}

bool RollView::reload(bool newMelody) {
    const bool shown = redraw(newMelody);
    // The signal is emitted whether redraw succeeded or not, after the picture is in place.
    emit reloaded(newMelody);
    return shown;
}

void RollView::showRestored(int cursorNumber) {
    redraw(false);
    // A cursor number of 1 or below, or a note whose glyph is '9', leaves the cursor on note 1
    // where redraw put it. Otherwise the notation is drawn again and the cursor placed on that
    // note.
    if (cursorNumber <= 1 || positionGlyph(cursorNumber) == '9') return;
    drawNotation();
    cursorNumber_ = cursorNumber;
    placeCursor();
    invalidateAll();
}

bool RollView::redraw(bool newMelody) {
    // Spans the full surface width and at least kClearHeight, even on a shorter surface; painting
    // outside the image has no effect.
    const QRect cleared(0, 0, surfaceSize().width(), std::max(kClearHeight, surfaceSize().height()));
    if (newMelody) {
        // A new melody gets blank paper with only the caret in kHighlight, the cursor at home, the
        // melody Reset and no cursor glyph.
        fillSurface(cleared);
        if (!surface_.isNull()) {
            QPainter painter(&surface_);
            painter.fillRect(kCaretRect, qt::ToQColor(kHighlight));
        }
        cursorRect_ = kHomeRect;
        melody_.Reset();
        cursorGlyph_ = ' ';
    } else {
        fillSurface(cleared);
        drawNotation();
        // No glyphs after drawing means nothing could be read. The warning is shown, and the
        // cursor reset, focus drop and scroll below are skipped.
        if (melody_.glyphs.IsEmpty()) {
            ShowMessage("Unable to read this channel!", "Warning!", MessageIcon::Warning);
            return false;
        }
        // The cursor cell is highlighted with the first glyph that is a blank or a digit 0 to 7.
        // For glyphs '#', '3', the '#' is skipped and '3' is shown; with neither present, a blank
        // is shown.
        char first = ' ';
        for (const AdvNote& g : melody_.glyphs) {
            if (g.glyph == ' ' || (g.glyph >= '0' && g.glyph <= '7')) {
                first = g.glyph;
                break;
            }
        }
        cursorRect_ = kHomeRect;
        const QPoint at = GlyphOf(kHomeRect);
        highlight(first, at.x(), at.y());
    }
    // Both branches end alike: cursor on note 1, whole view repainted, playback focus dropped,
    // scrolled to the top.
    cursorNumber_ = 1;
    invalidateAll();
    followShown_ = false;
    scrollTo(0);
    return true;
}

void RollView::pianoKeyDown() {
    if (!isPlaying()) pianoSelect();
    // The signal is emitted even while a melody plays and nothing was selected.
    emit pianoKeyDownTaken();
}

void RollView::pianoNote(std::uintptr_t key, std::intptr_t valueCode) {
    // Key values are small; anything past int's range is no key at all.
    const int k = key > std::uintptr_t(INT32_MAX) ? INT32_MAX : int(key);
    const int code = valueCode < INT32_MIN || valueCode > INT32_MAX ? 0 : int(valueCode);
    setNoteFromPiano(k, code);
    emit pianoNoteTaken(key, valueCode);
}

std::intptr_t RollView::followPlayback(std::uintptr_t number) {
    // A number too large for intptr_t wraps to a negative value and fails drawPlaybackFocus's
    // range check, answering 0.
    const std::intptr_t result = drawPlaybackFocus(std::intptr_t(number));
    emit playbackFollowed(number);
    return result;
}

std::intptr_t RollView::drawPlaybackFocus(std::intptr_t number) {
    // Note numbers are 1-based: 1..count index positions 0..count-1, so positions needs an entry
    // for every note. Any other number answers 0.
    if (number < 1 || number > melody_.notes.GetCount()) return 0;
    const MfcMidiFile::NPos& pos = melody_.positions[std::size_t(number - 1)];
    // Only a note with a digit on screen is followed; a blank does not count.
    if (pos.glyph < '0' || pos.glyph > '7') return 1;

    // The previous rectangle is erased first: by a full repaint when one is pending, otherwise by
    // repainting its client area only.
    if (followShown_) {
        followShown_ = false;
        if (repaintAll_) invalidateAll();
        else viewport()->update(FocusRectAround(followPoint_.x(), followPoint_.y() - scrollY()));
    }

    // A note below the visible part turns the page: to the end of the
    // notation when it is less than a page away, else by a page. A note above
    // the visible part (the player started again, or the user scrolled down)
    // brings the view back to it.
    const int height = clientHeight();
    // Example: with height 600, kFollowBottomMargin 50, keyScroll_ 0 and a note at y 580, 580 >
    // 550 turns the page. If the notation ends at 900, the rest of 320 is under a page, giving
    // keyScroll_ 320 + kFollowPageOverlap; with more left it moves 600 - kFollowPageOverlap.
    if (pos.y - keyScroll_ > height - kFollowBottomMargin) {
        const int rest = melody_.notationHeight - pos.y;
        keyScroll_ += rest < height ? rest + kFollowPageOverlap : height - kFollowPageOverlap;
        repaintAll_ = true;
    } else if (pos.y - keyScroll_ < 0) {
        keyScroll_ = std::max(0, pos.y - kFollowPageOverlap);
        repaintAll_ = true;
    }
    // scrollTo clamps to the range and sets keyScroll_ to the value reached, so a page turn never
    // runs past the end.
    scrollTo(keyScroll_);

    if (repaintAll_) {
        // The repaint shows the new page; no rectangle this time.
        repaintAll_ = false;
        invalidateAll();
    } else {
        // Stored in document coordinates, so followRect stays right under later scrolls until the
        // next note moves it.
        followPoint_ = QPoint(pos.x, pos.y);
        followShown_ = true;
        viewport()->update(followRect());
    }
    return 1;
}

void RollView::playbackEnded() {
    // keyScroll_ is zeroed before scrolling. The repaint drops the focus rectangle because
    // paintEvent draws it only while followShown_ is set.
    keyScroll_ = 0;
    followShown_ = false;
    invalidateAll();
    scrollTo(0);
    emit playbackEndShown();
}

void RollView::notifyMainWindow() { SendMessage(mainWindow_, msg::kMelodyChanged, 0, 0); }

} // namespace qv
