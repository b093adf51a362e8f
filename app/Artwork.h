#pragma once
// The editor's pictures, drawn with QPainter so they stay sharp at any scale:
// the toolbar button images, the program icon and the splash picture.

#include <QIcon>
#include <QImage>
#include <QSize>

namespace qv::art {

// The toolbar image of a command: 16 x 16 for most buttons, wider for the
// buttons of the Style-and-export bar (kWideButton). A null icon for an id
// without an image.
QIcon CommandIcon(int id);
inline constexpr QSize kButtonSize{16, 16};
inline constexpr QSize kWideButton{43, 16};

// The program's icon (the same picture as res/quavolo.svg).
QIcon AppIcon();
QImage AppIconImage(int size);

// The splash picture, 400 x 240.
QImage SplashImage();

} // namespace qv::art
