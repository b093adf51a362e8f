#pragma once
// The note editor: the melody in numbered notation, a cursor on one note, and
// every way of changing that note (digit keys, arrows, Insert, Delete, the
// note-value and octave commands, the right-click menu, the piano keyboard,
// the row-deletion buttons). While a melody plays it follows the sounding
// note with a focus rectangle.
//
// It paints into an off-screen surface in inverted colours (black paper,
// yellow frames, grey notes) and shows it inverted (white, blue, dark grey).
// The surface keeps the picture row by row: an edit draws again only the rows
// whose glyphs changed, a cursor move only the cells it left and entered, and
// rows off screen are drawn when they come into view. The picture is always
// what drawing the whole notation afresh would give.
// The main window calls the public operations below directly; the same
// operations also answer their window messages (handleMessage, or as
// MessageEvents) for whoever sends those. Commands arrive through onCommand.
//
// Coordinates: "document" positions are pixels of the surface (the notation's
// own coordinates); "client" positions are pixels of the viewport, that is
// document positions minus the scroll position. Everything runs on the
// user-interface thread.

#include "model/NoteEditor.h"
#include "model/NoteLists.h"
#include "platform/messages/MessageTarget.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QPainter;

namespace qv {

class MfcMidiFile;

class RollView : public QAbstractScrollArea, public MessageTarget {
    Q_OBJECT
public:
    explicit RollView(MfcMidiFile& melody, QWidget* parent = nullptr);
    // Resets the melody, as closing the editor ends the melody's life.
    ~RollView() override;

    // Where WM_USER+120 (note count changed) goes; usually the main window.
    void setMainWindow(MessageTarget* mainWindow) { mainWindow_ = mainWindow; }
    // Called when a note command changes the melody (the document's modified flag).
    void setModifiedCallback(std::function<void()> setModified) { setModified_ = std::move(setModified); }
    // Called around every editing operation that may change the melody
    // (note commands, note values and octaves, row deletion, a piano entry):
    // begin before it touches the melody, end once it is done. A piano entry
    // runs several commands inside one begin/end pair.
    void setEditStepCallbacks(std::function<void()> begin, std::function<void()> end) {
        beginEdit_ = std::move(begin);
        endEdit_ = std::move(end);
    }

    // Whether a digit typed on the keyboard moves the cursor on, as Right
    // does; off at first.
    bool autoAdvance() const { return editor_.autoAdvance(); }
    void setAutoAdvance(bool on) { editor_.setAutoAdvance(on); }

    // Note commands (32796..32817). Returns true when the id is one of them.
    bool onCommand(int id);

    // WM_USER+100 (reload), +111 and +112 (piano keys), +180 (playback
    // focus) and +302 (playback ended) call the operations below.
    std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override;

    // Shows the melody afresh, cursor on note 1, scrolled to the top. With
    // newMelody the melody is Reset first; otherwise its notation is drawn,
    // and a melody without glyphs is reported ("Unable to read this
    // channel!"), when false is returned. Emits reloaded either way.
    bool reload(bool newMelody);
    // The melody was put back to an earlier state (undo, redo): shown
    // afresh with the cursor on note cursorNumber (1-based; note 1 when
    // there is no such note shown).
    void showRestored(int cursorNumber);
    // A piano key went down (WM_USER+111): the cursor note is selected for
    // it, unless a melody plays.
    void pianoKeyDown();
    // A piano key is held (WM_USER+112): key is the piano key code, valueCode
    // the note-value code 1..6, as the message carries them; values out of
    // range are no key.
    void pianoNote(std::uintptr_t key, std::intptr_t valueCode);
    // Playback sounds note number (1-based; WM_USER+180): the focus rectangle
    // goes around it. Returns 0 for a number that is no note, else 1.
    std::intptr_t followPlayback(std::uintptr_t number);
    // Playback ended (WM_USER+302): the focus goes, scrolled to the top.
    void playbackEnded();

    // Notes to draw attention to (the problems a check found): a thin red box
    // around each one's digit, drawn over the notation, moving nothing.
    // 1-based note numbers; a number without a digit on screen shows nothing.
    void setMarkedNotes(std::vector<int> numbers);
    const std::vector<int>& markedNotes() const { return markedNotes_; }

    // For tests and the sheet of later work: the off-screen surface (as drawn,
    // not inverted; rows not shown since they changed are drawn when shown)
    // and the cursor.
    const QImage& surface() const { return surface_; }
    // 1-based number of the note under the cursor.
    int cursorNumber() const { return editor_.cursor(); }
    // Ticks a note receives when a digit is typed on the blank placeholder.
    int currentDuration() const { return editor_.currentDuration(); }
    // The cursor note's hit box, in client coordinates.
    QRect cursorRect() const;
    // The playback focus rectangle in client coordinates; null while none is shown.
    QRect followRect() const;
    // The scroll offset the Up and Down keys and playback following work
    // from; it follows every other scroll as well.
    int keyScroll() const { return keyScroll_; }

signals:
    // After every reload (see reload), whatever it found.
    void reloaded(bool newMelody);
    // After each of the operations above, with what they were given.
    void pianoKeyDownTaken();
    void pianoNoteTaken(quintptr key, qintptr valueCode);
    void playbackFollowed(quintptr number);
    void playbackEndShown();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // --- The picture (RollViewPicture.cpp; document coordinates) --------------
    // The surface at the screen's device pixel ratio, every row to be drawn.
    void allocateSurface();
    // The surface's size in pixels of the notation (its image holds the
    // screen's device pixel ratio times as many).
    QSize surfaceSize() const;
    void growSurfaceFor(int notationBottom);
    // Draws the part of the picture inside area afresh: black paper, the
    // glyphs, the caret or the highlighted cursor cell, row frames and buttons.
    void drawArea(const QRect& area);
    // The surface band of picture row `row` (everything of that row lies in it).
    QRect rowBand(int row) const;
    // The part of the surface on screen.
    QRect visibleArea() const;
    void markAllRowsStale();
    // Marks the rows whose glyphs or frame differ from what the surface shows,
    // looking from the row of note layoutFrom (1-based) on.
    void markChangedRows(int layoutFrom);
    // Draws the stale rows that lie in area and invalidates them, but for
    // the part in `painting` (the region a paint event paints now).
    void drawStaleRows(const QRect& area, const QRegion& painting = QRegion());
    // Brings the picture up to the melody and the cursor after an operation
    // whose result said the layout changed from note layoutFrom on (0: no
    // change): what changed on screen is drawn now and invalidated, the rest
    // when it is shown.
    void showChanges(int layoutFrom);
    // Everything drawn afresh: a new or rebuilt melody.
    void showAfresh();
    void drawFocusRect(QPainter& painter, const QRect& clientRect);
    // The marked notes' boxes on the viewport (RollViewMarks.cpp).
    void drawMarks(QPainter& painter) const;

    // --- Geometry ------------------------------------------------------------
    int scrollY() const;
    int clientWidth() const;
    int clientHeight() const;
    int rowCount() const;
    // The row whose deletion button holds the client point, or -1.
    int rowButtonAt(const QPoint& clientPoint) const;
    QRect rowButtonRect(int row) const; // client coordinates
    void updateScrollSizes();
    // Scrolls the view (not through the scroll bars) and keeps keyScroll in step.
    void scrollTo(int y);
    // Scrolls so document y lies at the top when it is below (or above) the visible part.
    void scrollIntoView(int y);
    void invalidateAll();
    void invalidateDoc(const QRect& docRect);

    // --- Editing (the logic is the NoteEditor's) -----------------------------
    // Holds one editing operation: begin and end callbacks around it.
    class EditStep;
    void leftClick(const QPoint& clientPoint);
    void deleteRow(int row);
    // Selects the note under the client point, the blank placeholder, or a new
    // placeholder (beeps when the melody is full).
    void selectForMenu(const QPoint& clientPoint);
    void showSelection(const EditResult& result);
    void pianoEntry(int key, int valueCode);
    // Runs a note command (a digit typed on the keyboard when typed), then
    // tells the main window unless it stopped early.
    void runNoteCommand(int id, bool typed = false);
    EditResult noteCommand(int id, bool typed);
    void valueCommand(int id);
    // Marks the document modified and tells the main window, as the result says.
    void report(const EditResult& result);
    // The cursor cell, shown, is the cursor rectangle, scrolled into view.
    void placeCursor();
    // The cursor moved after the user scrolled: all is painted again, and the
    // playback focus is drawn from the next note on.
    void forgetScroll();
    void keyLeft();
    void keyRight();
    void keyUp();
    void keyDown();
    bool redraw(bool newMelody);
    std::intptr_t drawPlaybackFocus(std::intptr_t number);
    void notifyMainWindow();
    void showMenu(const QPoint& globalPos);
    bool isPlaying() const;

    MfcMidiFile& melody_;
    NoteEditor editor_;
    MessageTarget* mainWindow_ = nullptr;
    std::function<void()> setModified_;
    std::function<void()> beginEdit_;
    std::function<void()> endEdit_;
    QImage surface_;
    QImage buttonInverted_; // the row button as the surface holds it
    std::unique_ptr<QMenu> menu_;

    // What the surface shows: rows not stale show shownGlyphs_ and the frames
    // of shownRowCount_ rows at shownViewWidth_; the cursor cell shownCell_;
    // the empty melody's caret while caret_ is set.
    std::vector<bool> staleRows_;
    std::vector<AdvNote> shownGlyphs_;
    int shownRowCount_ = 0;
    int shownViewWidth_ = -1;
    CursorCell shownCell_;
    bool caret_ = false;

    QRect cursorRect_;       // document coordinates
    int keyScroll_ = 0;
    QPoint followPoint_;     // document position of the followed glyph
    bool followShown_ = false;
    bool repaintAll_ = false;
    bool scrollingByProgram_ = false;
    std::vector<int> markedNotes_;
};

} // namespace qv
