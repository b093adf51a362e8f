#pragma once
// The note editor's editing logic, without a window: the cursor note, the
// note value a typed digit gives the blank placeholder, and every operation
// the editor performs on the melody (digits, sharp, flat, note values,
// dotted, octaves, Insert, Delete, Left and Right with the placeholder, row
// deletion, the piano keyboard, the note selections of the mouse).
//
// The editor also knows its cursor cell (see CursorCell). A view draws that
// cell, the notation and the rows; it scrolls, takes input and calls the
// operations below, each of which returns what it changed.
//
// Note numbers count from 1. No Qt; the user-interface thread only.

namespace qv {

class MfcMidiFile;

// The note values of the Edit commands, numbered as the piano keyboard's
// note-value codes.
enum class NoteLength { kThirtySecond = 1, kSixteenth, kEighth, kQuarter, kHalf, kWhole };

// What an operation changed.
struct EditResult {
    // The document is to be marked modified: every note command does so, a
    // note-value or octave command when the note's record changed, a row
    // deletion always.
    bool modified = false;
    // How many times to tell the main window that the melody changed
    // (WM_USER+120): one per note command that went through, one for a row
    // deletion. A piano entry runs a digit and maybe a sharp.
    int notify = 0;
    // The notation was laid out again, and glyphs of this note and of every
    // note after it may have changed or moved; 0 when the layout is as it
    // was. 1 when the whole melody was rebuilt.
    int layoutFrom = 0;
    // The cursor note before and after (equal when it stayed).
    int cursorFrom = 0;
    int cursorTo = 0;
    // The operation was refused: the melody is full.
    bool beep = false;
};

// The cursor cell: the glyph the editor shows highlighted (a blank or
// '0'..'7') and where it stands, in notation pixels. shown is false while no
// cell is highlighted (after a new melody, a row deletion, or a melody
// without glyphs); the position is then where the next highlight goes.
struct CursorCell {
    char glyph = ' ';
    int x = 40;
    int y = 20;
    bool shown = false;
    friend bool operator==(const CursorCell&, const CursorCell&) = default;
};

class NoteEditor {
public:
    // A glyph at (x, y) is hit at (x - 5, y - 5) .. (x + 24, y + 24).
    static constexpr int kHitMargin = 5;
    static constexpr int kHitSize = 30;
    // Where note 1's digit stands: the cell the cursor goes back to.
    static constexpr int kHomeX = 40;
    static constexpr int kHomeY = 20;

    // Scale degrees of the black piano keys, by (key - 49) mod 5.
    static constexpr int kBlackKeyDegrees[5] = {6, 1, 2, 4, 5};

    explicit NoteEditor(MfcMidiFile& melody);

    // --- State ----------------------------------------------------------------
    int cursor() const { return cursor_; }
    // Ticks a digit typed on the blank placeholder gives it.
    int currentDuration() const { return currentDuration_; }
    const CursorCell& cell() const { return cell_; }

    // Move to the next note after typing: a typed digit then moves the cursor
    // on as Right does.
    bool autoAdvance() const { return autoAdvance_; }
    void setAutoAdvance(bool on) { autoAdvance_ = on; }

    // The glyph of note number's digit in the layout: a blank (the
    // placeholder), '0'..'7', or '9' for a note without one (or no note).
    char positionGlyph(int number) const;
    // Whether the notation has two rows or more, so a row may be deleted.
    bool canDeleteRow() const;

    // --- Showing a melody -------------------------------------------------------
    // A new melody: the melody is Reset; cursor on its blank note 1, nothing
    // highlighted.
    EditResult showNew();
    // A melody rebuilt elsewhere: cursor on note 1, the first blank or digit
    // glyph highlighted at the home cell. False, changing nothing, when the
    // layout has no glyph at all.
    bool showRebuilt();
    // A melody put back to an earlier state: as showRebuilt, then the cursor on
    // note number when that note is shown (it stays on note 1 otherwise).
    bool showRestored(int number);

    // --- Selection ----------------------------------------------------------------
    // A left click at notation point (x, y): the first digit glyph whose hit
    // box holds it becomes the cursor. Nothing happens elsewhere.
    EditResult clickNote(int x, int y);
    // The right-click selection at notation point (x, y): the first glyph that
    // is a blank, or a digit whose hit box holds the point. Without one a blank
    // placeholder is appended and selected (beep when the melody is full; the
    // cursor stays).
    EditResult selectForMenu(int x, int y);
    // A piano key went down: with the piano in add mode, the placeholder is
    // selected (or made) as a right click beside every note would.
    EditResult pianoKeyDown();

    // --- Note commands (the document is modified; the main window hears) -----------
    // degree 0..7: the cursor note becomes that degree in the base octave.
    EditResult digit(int degree);
    // A digit typed on the keyboard: digit, then Right when auto-advance is on.
    EditResult typeDigit(int degree);
    EditResult sharp();
    EditResult flat();
    // A quarter rest after the cursor note; the cursor goes onto it.
    EditResult insertRest();
    // The cursor note goes, with the notes without a glyph that follow it.
    EditResult deleteNote();

    // --- Note values and octaves (nothing happens without a time base) ---------------
    // The cursor note and the current value get this value.
    EditResult noteValue(NoteLength length);
    // The current value dotted; the current value itself stays.
    EditResult dotted();
    // relative: +1 an octave above the base, -1 below (rests stay), 0 back to it.
    EditResult octave(int relative);

    // --- Cursor keys ------------------------------------------------------------------
    EditResult left();
    EditResult right();

    // --- Rows and the piano --------------------------------------------------------------
    // Removes notation row `row` (0 the first) when there are two rows or more;
    // the cursor goes home, nothing highlighted.
    EditResult deleteRow(int row);
    // A piano key held (key code 0..20 white, 50..64 black; value code 1
    // thirty-second .. 6 whole, anything else keeps the value): digit, sharp
    // for a black key, the octave of its group, the note value.
    EditResult pianoNote(int key, int valueCode);

private:
    enum class NoteCommand { kDigit, kSharp, kFlat, kInsert, kDelete };
    enum class ValueCommand { kValue, kDotted, kOctave };
    EditResult noteCommand(NoteCommand command, int degree = 0);
    EditResult valueCommand(ValueCommand command, int argument);
    bool canGrow() const;
    bool appendPlaceholder();
    // Highlights the cursor note where the layout put it; false when it has no glyph.
    bool placeCursor();
    void highlight(char glyph, int x, int y);
    EditResult begin() const;
    EditResult& end(EditResult& result) const;

    MfcMidiFile& melody_;
    int cursor_ = 1;
    int currentDuration_;
    CursorCell cell_{' ', kHomeX, kHomeY, false};
    bool autoAdvance_ = false;
};

} // namespace qv
