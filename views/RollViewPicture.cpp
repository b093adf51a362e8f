// The note editor's picture: the surface, drawn row by row as the melody and
// the cursor change, and painted onto the window.

#include "views/RollView.h"

#include "model/MfcMidiFile.h"
#include "platform/qt/QtDeviceContext.h"
#include "platform/qt/Surface.h"
#include "views/RollViewGeometry.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace qv {

using namespace roll;

namespace {

// The widest screen: the surface must hold a notation as wide as any window.
int ScreenWidth() {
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

// Picture row r (the notation line at y = 20 + 50 r, its frame and button)
// lies in the band y = 5 + 50 r .. 54 + 50 r: the dots above a digit stand 15
// above the line, the dots below end 31 under it, the frame 29 under it.
constexpr int kBandAboveLine = 15;
constexpr int kFirstBandTop = MfcMidiFile::kFirstLineY - kBandAboveLine;

// The picture row of surface y (row 0 also takes what lies above it).
int RowAt(int y) { return y < kFirstBandTop ? 0 : (y - kFirstBandTop) / kRowStep; }
int RowOf(const AdvNote& g) { return RowAt(g.y); }

bool SameGlyph(const AdvNote& a, const AdvNote& b) { return a.glyph == b.glyph && a.x == b.x && a.y == b.y; }

// Whether two cursor cells look the same on the surface.
bool SameLook(const CursorCell& a, const CursorCell& b) {
    return a.shown == b.shown && (!a.shown || (a.glyph == b.glyph && a.x == b.x && a.y == b.y));
}

} // namespace

// --- The surface -------------------------------------------------------------------

void RollView::allocateSurface() {
    const int width = ScreenWidth();
    const qreal ratio = devicePixelRatioF();
    const int kept = surface_.isNull() ? 0 : surfaceSize().height();
    surface_ = QImage();
    if (kept > 0) surface_ = qt::MakeSurface(QSize(width, kept), ratio);
    for (const int height : kSurfaceHeights) {
        if (!surface_.isNull()) break;
        surface_ = qt::MakeSurface(QSize(width, height), ratio);
    }
    if (!surface_.isNull()) surface_.fill(Qt::black);
    markAllRowsStale();
}

QSize RollView::surfaceSize() const { return qt::LogicalSize(surface_); }

// A long melody's notation reaches below the surface: it grows (in whole
// steps, keeping what it holds) so that every row is drawn.
void RollView::growSurfaceFor(int notationBottom) {
    const int needed = notationBottom + kSurfaceBelowNotation;
    if (surface_.isNull() || needed <= surfaceSize().height()) return;
    const int height = (needed + kSurfaceGrowthStep - 1) / kSurfaceGrowthStep * kSurfaceGrowthStep;
    QImage taller = qt::MakeSurface(QSize(surfaceSize().width(), height), surface_.devicePixelRatio());
    if (taller.isNull()) return; // no memory for it: the rows below stay undrawn
    taller.fill(Qt::black);
    QPainter painter(&taller);
    painter.drawImage(QPoint(0, 0), surface_);
    painter.end();
    surface_ = std::move(taller);
    staleRows_.resize(std::size_t(RowAt(height - 1) + 1), true);
}

QRect RollView::visibleArea() const { return QRect(0, scrollY(), surfaceSize().width(), clientHeight()); }

QRect RollView::rowBand(int row) const {
    const int top = row == 0 ? 0 : kFirstBandTop + kRowStep * row;
    const int bottom = kFirstBandTop + kRowStep * (row + 1);
    return QRect(0, top, surfaceSize().width(), bottom - top);
}

void RollView::markAllRowsStale() {
    staleRows_.assign(surface_.isNull() ? 0 : std::size_t(RowAt(surfaceSize().height() - 1) + 1), true);
}

// --- Drawing --------------------------------------------------------------------------

void RollView::drawArea(const QRect& area) {
    if (surface_.isNull() || area.isEmpty()) return;
    QPainter painter(&surface_);
    painter.setClipRect(area);
    painter.fillRect(area, Qt::black);

    const int firstRow = RowAt(area.top());
    const int lastRow = RowAt(area.bottom());
    const AdvNoteList& glyphs = melody_.glyphs;
    const auto begin = std::partition_point(glyphs.begin(), glyphs.end(),
                                            [firstRow](const AdvNote& g) { return RowOf(g) < firstRow; });
    const auto end =
        std::partition_point(begin, glyphs.end(), [lastRow](const AdvNote& g) { return RowOf(g) <= lastRow; });

    qt::QtDeviceContext dc(painter);
    dc.SetBkColor(gdi::kBlack);
    melody_.DrawGlyphs(dc, std::size_t(begin - glyphs.begin()), std::size_t(end - glyphs.begin()));

    if (caret_) painter.fillRect(kCaretRect, qt::ToQColor(kHighlight));
    if (shownCell_.shown && area.intersects(HitBox(shownCell_.x, shownCell_.y))) {
        // The cursor cell: its glyph on the highlight background.
        const gdi::ObjectHandle font = dc.CreateFont(DigitFont());
        dc.SelectObject(font);
        dc.SetBkMode(gdi::BkMode::Opaque);
        dc.SetBkColor(kHighlight);
        dc.SetTextColor(gdi::kBlack);
        dc.TextOut(shownCell_.x, shownCell_.y, std::string_view(&shownCell_.glyph, 1));
        dc.SetBkColor(gdi::kBlack);
        dc.DeleteObject(font);
    }

    const int viewWidth = melody_.viewWidth;
    for (int row = firstRow; row <= lastRow && row < shownRowCount_; ++row) {
        const int top = kFirstRowTop + kRowStep * row;
        dc.Draw3dRect(kFrameLeft, top, viewWidth - kFrameRightMargin, kFrameHeight, kHighlight, kHighlight);
        dc.Draw3dRect(kFrameLeft, top, kRowNumberCellWidth, kFrameHeight, kHighlight, kHighlight);
        painter.drawImage(QPoint(viewWidth - kButtonFromRight, top + kButtonBelowTop), buttonInverted_);
    }
}

void RollView::markChangedRows(int layoutFrom) {
    // Notes before layoutFrom kept their glyphs: so did every row before the
    // one their last glyph stands on.
    const AdvNoteList& glyphs = melody_.glyphs;
    const auto kept = std::partition_point(glyphs.begin(), glyphs.end(),
                                           [layoutFrom](const AdvNote& g) { return g.noteNumber < layoutFrom; });
    const int fromRow = kept == glyphs.begin() ? 0 : RowOf(*(kept - 1));

    auto before = std::partition_point(shownGlyphs_.begin(), shownGlyphs_.end(),
                                       [fromRow](const AdvNote& g) { return RowOf(g) < fromRow; });
    auto now = std::partition_point(glyphs.begin(), glyphs.end(),
                                    [fromRow](const AdvNote& g) { return RowOf(g) < fromRow; });
    const int rows = rowCount();
    for (int row = fromRow;; ++row) {
        if (before == shownGlyphs_.end() && now == glyphs.end() && row >= std::max(rows, shownRowCount_)) break;
        const auto beforeEnd =
            std::find_if(before, shownGlyphs_.end(), [row](const AdvNote& g) { return RowOf(g) != row; });
        const auto nowEnd = std::find_if(now, glyphs.end(), [row](const AdvNote& g) { return RowOf(g) != row; });
        const bool sameGlyphs = std::equal(before, beforeEnd, now, nowEnd, SameGlyph);
        const bool sameFrame = (row < rows) == (row < shownRowCount_);
        if ((!sameGlyphs || !sameFrame) && std::size_t(row) < staleRows_.size()) staleRows_[std::size_t(row)] = true;
        before = beforeEnd;
        now = nowEnd;
    }
}

void RollView::drawStaleRows(const QRect& area, const QRegion& painting) {
    if (area.isEmpty()) return;
    const QPoint scroll(horizontalScrollBar()->value(), scrollY());
    const int last = std::min(RowAt(area.bottom()), int(staleRows_.size()) - 1);
    for (int row = RowAt(area.top()); row <= last; ++row) {
        if (!staleRows_[std::size_t(row)]) continue;
        staleRows_[std::size_t(row)] = false;
        const QRect band = rowBand(row);
        drawArea(band);
        const QRegion rest = QRegion(band.translated(-scroll)) - painting;
        if (!rest.isEmpty()) viewport()->update(rest);
    }
}

void RollView::showChanges(int layoutFrom) {
    growSurfaceFor(melody_.notationHeight);
    const bool wider = melody_.viewWidth != shownViewWidth_;
    if (wider) markAllRowsStale();
    else if (layoutFrom > 0) markChangedRows(layoutFrom);
    if (wider || layoutFrom > 0) {
        shownGlyphs_.assign(melody_.glyphs.begin(), melody_.glyphs.end());
        shownRowCount_ = rowCount();
        shownViewWidth_ = melody_.viewWidth;
    }

    // The caret of an empty melody goes once a cell is highlighted or the
    // melody changes; the cells the cursor left and entered are drawn again.
    const CursorCell cell = editor_.cell();
    if (caret_ && (cell.shown || layoutFrom > 0)) {
        caret_ = false;
        drawArea(kCaretRect);
        invalidateDoc(kCaretRect);
    }
    const CursorCell left = shownCell_;
    shownCell_ = cell;
    if (!SameLook(left, cell)) {
        for (const CursorCell& c : {left, cell}) {
            if (!c.shown) continue;
            const QRect box = HitBox(c.x, c.y);
            drawArea(box);
            invalidateDoc(box);
        }
    }
    drawStaleRows(visibleArea());
}

void RollView::showAfresh() {
    growSurfaceFor(melody_.notationHeight);
    markAllRowsStale();
    shownGlyphs_.assign(melody_.glyphs.begin(), melody_.glyphs.end());
    shownRowCount_ = rowCount();
    shownViewWidth_ = melody_.viewWidth;
    shownCell_ = editor_.cell();
    drawStaleRows(visibleArea());
    invalidateAll();
}

// --- Painting ------------------------------------------------------------------------------

void RollView::paintEvent(QPaintEvent* event) {
    updateScrollSizes();
    // A window moved to a screen of another pixel density gets a surface of
    // that density.
    if (!surface_.isNull() && std::max<qreal>(1.0, devicePixelRatioF()) != surface_.devicePixelRatio())
        allocateSurface();

    // Rows that came into view are drawn now; those that reach out of the
    // area being painted are painted again whole.
    drawStaleRows(visibleArea(), event->region());

    // The surface holds the picture inverted; the screen gets it the right
    // way round. Whatever lies outside the surface shows as blank paper.
    const QRect area = event->rect();
    QImage part = qt::CopyLogical(surface_, area.translated(horizontalScrollBar()->value(), scrollY()));
    part.invertPixels();
    QPainter painter(viewport());
    painter.drawImage(area.topLeft(), part);
    drawMarks(painter);
    if (followShown_) drawFocusRect(painter, followRect());
}

void RollView::drawFocusRect(QPainter& painter, const QRect& clientRect) {
    qt::QtDeviceContext dc(painter);
    dc.DrawFocusRect({clientRect.left(), clientRect.top(), clientRect.right() + 1, clientRect.bottom() + 1});
}

} // namespace qv
