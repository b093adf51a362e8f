// The note editor's marks: a thin red box around the notes a check found
// problems with. The boxes are painted on the viewport over the notation, not
// into the surface, so neither the layout nor the surface changes for them.

#include "views/RollView.h"

#include "model/MfcMidiFile.h"

#include <QPainter>
#include <QScrollBar>

namespace qv {
namespace {

const QColor kMarkColour(220, 0, 0);

// The box around the digit at document (x, y): wide enough for a sharp and a
// duration dot beside the digit, an octave dot above and below it, and inside
// the row's frame.
QRect MarkAround(int x, int y) { return QRect(x - 4, y - 4, 24, 32); }

// The box of note number, in document coordinates; null when the note has no
// digit on screen.
QRect MarkOf(const MfcMidiFile& melody, int number) {
    if (number < 1 || std::size_t(number) > melody.positions.size()) return {};
    const MfcMidiFile::NPos& pos = melody.positions[std::size_t(number - 1)];
    if (pos.glyph < '0' || pos.glyph > '7') return {};
    return MarkAround(pos.x, pos.y);
}

} // namespace

void RollView::setMarkedNotes(std::vector<int> numbers) {
    if (numbers == markedNotes_) return;
    markedNotes_.swap(numbers);
    // The boxes that go and those that come; the pen reaches one pixel out.
    for (const std::vector<int>* marks : {&numbers, &markedNotes_})
        for (const int number : *marks)
            if (const QRect box = MarkOf(melody_, number); !box.isNull()) invalidateDoc(box.adjusted(-1, -1, 1, 1));
}

void RollView::drawMarks(QPainter& painter) const {
    if (markedNotes_.empty()) return;
    const QPoint scroll(horizontalScrollBar()->value(), scrollY());
    painter.save();
    painter.setPen(QPen(kMarkColour, 1));
    painter.setBrush(Qt::NoBrush);
    for (const int number : markedNotes_)
        if (const QRect box = MarkOf(melody_, number); !box.isNull()) painter.drawRect(box.translated(-scroll));
    painter.restore();
}

} // namespace qv
