#pragma once
// The picture on the button at the right end of every notation row, which
// deletes that row: a red minus on a raised light button face, 36 x 18
// pixels, in its own colours.

#include <QImage>

namespace qv {

inline constexpr int kRowButtonWidth = 36;
inline constexpr int kRowButtonHeight = 18;

// Drawn once and shared (Format_RGB32).
const QImage& RowButtonImage();

} // namespace qv
