#pragma once
// Pixel geometry of the note editor, in document coordinates (pixels of the
// off-screen surface) unless a name says client.

#include "model/NoteEditor.h"
#include "platform/gdi/DeviceContext.h"

#include <QRect>

namespace qv::roll {

// Surface heights tried in turn until one can be allocated.
inline constexpr int kSurfaceHeights[] = {6000, 4000, 2000};
inline constexpr int kMinSurfaceWidth = 1024;
// The height that "clear the notation" fills at least (all of a taller surface).
inline constexpr int kClearHeight = 5000;
// Room kept on the surface below the notation's last line (its row frame and
// button), and the step the surface grows by.
inline constexpr int kSurfaceBelowNotation = 120;
inline constexpr int kSurfaceGrowthStep = 2000;

// Colours as the surface holds them; the screen shows them inverted (the
// highlight yellow as blue, black as white).
inline constexpr gdi::Color kHighlight = gdi::Rgb(255, 255, 0);

// Rows: row k's frame top is 12 + 50 k; rows exist while the top is above
// notationHeight + 13.
inline constexpr int kFirstRowTop = 12;
inline constexpr int kRowStep = 50;
inline constexpr int kRowLimitBelowNotation = 13;

inline constexpr int kFrameLeft = 10;
inline constexpr int kFrameHeight = 38;
inline constexpr int kFrameRightMargin = 70; // the frame is viewWidth - 70 wide
inline constexpr int kRowNumberCellWidth = 15;

// The row button: image at (viewWidth - 60, top + 10); hit rectangle 40 x 20 there.
inline constexpr int kButtonFromRight = 60;
inline constexpr int kButtonBelowTop = 10;
inline constexpr int kButtonHitWidth = 40;
inline constexpr int kButtonHitHeight = 20;

// A glyph at (x, y) is hit in (x - 5, y - 5) .. (x + 25, y + 25), right and bottom exclusive.
inline constexpr int kHitMargin = NoteEditor::kHitMargin;
inline constexpr int kHitSize = NoteEditor::kHitSize;
inline QRect HitBox(int x, int y) { return QRect(x - kHitMargin, y - kHitMargin, kHitSize, kHitSize); }
// The glyph a hit box belongs to.
inline QPoint GlyphOf(const QRect& hitBox) { return hitBox.topLeft() + QPoint(kHitMargin, kHitMargin); }

// The cell of note 1, (35, 15) .. (48, 36), and the caret of an empty melody.
inline const QRect kHomeRect(35, 15, 13, 21);
inline const QRect kCaretRect(40, 20, 8, 16);

// The playback focus around a glyph at client (x, y): (x - 7, y - 6) .. (x + 18, y + 27).
inline QRect FocusRectAround(int x, int y) { return QRect(x - 7, y - 6, 25, 33); }
// Follow playback scrolls when a glyph lies lower than the client height minus this.
inline constexpr int kFollowBottomMargin = 15;
inline constexpr int kFollowPageOverlap = 20;

// The scroll area: 100 pixels wide and the notation's height plus 40.
inline constexpr int kScrollWidth = 100;
inline constexpr int kScrollBelowNotation = 40;
inline constexpr int kScrollLine = 25;
// Left puts the cursor note this far below the top of the view.
inline constexpr int kLeftScrollMargin = 20;

} // namespace qv::roll
