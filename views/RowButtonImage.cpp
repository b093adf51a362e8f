#include "views/RowButtonImage.h"

#include <QPainter>

namespace qv {
namespace {

QImage DrawRowButton() {
    QImage image(kRowButtonWidth, kRowButtonHeight, QImage::Format_RGB32);
    const QRect all = image.rect();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);

    // A raised button: light face, white highlight at the top and left, two
    // shades of shadow at the bottom and right.
    p.fillRect(all, QColor(236, 233, 224));
    p.setPen(QColor(255, 255, 255));
    p.drawLine(all.topLeft(), all.topRight() - QPoint(1, 0));
    p.drawLine(all.topLeft(), all.bottomLeft() - QPoint(0, 1));
    p.setPen(QColor(64, 64, 64));
    p.drawLine(all.bottomLeft(), all.bottomRight());
    p.drawLine(all.topRight(), all.bottomRight());
    p.setPen(QColor(160, 160, 160));
    p.drawLine(all.bottomLeft() + QPoint(1, -1), all.bottomRight() - QPoint(1, 1));
    p.drawLine(all.topRight() + QPoint(-1, 1), all.bottomRight() - QPoint(1, 1));

    // The minus: a dark red outline around a bright red bar.
    const QRect bar(11, 7, 14, 4);
    p.fillRect(bar.adjusted(-1, -1, 1, 1), QColor(128, 0, 0));
    p.fillRect(bar, QColor(224, 32, 32));
    p.fillRect(QRect(bar.left(), bar.top(), bar.width(), 1), QColor(250, 110, 110));
    return image;
}

} // namespace

const QImage& RowButtonImage() {
    static const QImage image = DrawRowButton();
    return image;
}

} // namespace qv
