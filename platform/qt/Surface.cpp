/*
 * Allocates images holding the logical size times the device pixel ratio and tags each with that
 * ratio; LogicalSize and CopyLogical read the ratio back from the image.
 */
#include "platform/qt/Surface.h"

#include <algorithm>
#include <cmath>

namespace qv::qt {

QImage MakeSurface(QSize logical, qreal ratio, QImage::Format format) {
    ratio = std::max<qreal>(ratio, 1.0);
    // Rounds up so a fractional ratio still covers every logical pixel: 101 logical pixels at 1.5
    // give ceil(151.5) = 152.
    const QSize pixels(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio)));
    QImage surface(pixels, format);
    if (!surface.isNull()) surface.setDevicePixelRatio(ratio);
    return surface;
}

QSize LogicalSize(const QImage& surface) { return surface.deviceIndependentSize().toSize(); }

QImage CopyLogical(const QImage& surface, const QRect& logical) {
    const qreal ratio = surface.devicePixelRatio();
    if (ratio == 1.0) return surface.copy(logical);
    // Left and top round down and sizes round up: logical (3,3) size 5x5 at 1.5 gives pixels (4,4)
    // size 8x8.
    const QRect pixels(QPoint(int(std::floor(logical.left() * ratio)), int(std::floor(logical.top() * ratio))),
                       QSize(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio))));
    QImage part = surface.copy(pixels);
    part.setDevicePixelRatio(ratio);
    return part;
}

} // namespace qv::qt
