#pragma once
// Off-screen surfaces at the screen's device pixel ratio. A view draws on its
// surface in its own (logical) pixels, as it lays everything out; the image
// holds ratio times as many pixels each way, so digits and lines come out
// crisp on a high-density screen instead of doubled.

#include <QImage>
#include <QRect>
#include <QSize>

namespace qv::qt {

// A surface of logical size, at ratio (1 and above; 1 for anything less).
// Null when it cannot be allocated.
QImage MakeSurface(QSize logical, qreal ratio, QImage::Format format = QImage::Format_RGB32);

// The surface's size in logical pixels.
QSize LogicalSize(const QImage& surface);

// The part of the surface under a logical rectangle, at the surface's ratio
// (drawn at rect's logical size by a painter).
QImage CopyLogical(const QImage& surface, const QRect& logical);

} // namespace qv::qt
