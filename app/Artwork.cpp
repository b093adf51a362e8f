/*
 * Draws every picture of the editor with QPainter in logical units, so the same drawing serves any
 * pixel density. PictureFor maps a command id to a painting function built from shared helpers
 * (page, folder, note head, numbered-notation digit and others) and the shared palette.
 * CommandIcon renders that function at three scales into one QIcon. The program icon is drawn once
 * in a 64-unit square, then scaled to each wanted size for AppIcon and placed in the splash
 * picture. No drawing function keeps state between calls; each one sets its own pen and brush
 * first.
 */
#include "app/Artwork.h"

#include "views/CommandIds.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace qv::art {
namespace {

using Painter = std::function<void(QPainter&)>;

const QColor kInk(40, 40, 48);
const QColor kPaper(252, 252, 248);
const QColor kBlue(30, 80, 180);
const QColor kGreen(30, 140, 60);
const QColor kRed(190, 40, 40);
const QColor kFolder(232, 186, 64);

// Draws picture in logical units of size, at scale, into a transparent pixmap.
QPixmap Render(QSize size, qreal scale, const Painter& picture) {
    QPixmap pixmap(size * scale);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(scale);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    picture(p);
    return pixmap;
}

// Adds the picture at 1x, 2x and 3x so QIcon can pick the pixmap that matches the screen's device
// pixel ratio.
QIcon MakeIcon(QSize size, const Painter& picture) {
    QIcon icon;
    for (const qreal scale : {1.0, 2.0, 3.0}) icon.addPixmap(Render(size, scale, picture));
    return icon;
}

// The size is rounded to whole pixels and never drops below 1: 10.5 becomes 11, 9.5 becomes 10,
// and 0.3 becomes 1.
QFont PixelFont(qreal pixels, bool bold = true, const char* family = "DejaVu Sans") {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Leaves the font and pen set on the painter, so later strokes in the same picture must set their
// own pen.
void Text(QPainter& p, const QRectF& box, const QString& text, qreal pixels, QColor color, bool bold = true,
          int flags = Qt::AlignCenter) {
    p.setFont(PixelFont(pixels, bold));
    p.setPen(color);
    p.drawText(box, flags, text);
}

// A sheet of paper with a folded corner.
void Page(QPainter& p) {
    // The corners lie on half units, so an antialiased 1-unit stroke at scale 1 covers exactly one
    // pixel column instead of blurring over two.
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(page);
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
}

// An arrow into the lower left corner: something comes in.
void ImportArrow(QPainter& p) {
    p.setPen(QPen(kGreen, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(0.8, 8.5), QPointF(5.5, 8.5));
    p.drawLine(QPointF(3.5, 6.5), QPointF(5.5, 8.5));
    p.drawLine(QPointF(3.5, 10.5), QPointF(5.5, 8.5));
}

// head is the centre of the note head. The head is tilted by -20 degrees between save and restore,
// so the rotation does not reach the stem or the flag. scale multiplies every size: at 2.6, as in
// the program icon, the head's radii are 5.72 and 4.16 and the stem rises 19.5 units.
void EighthNote(QPainter& p, QPointF head, qreal scale, QColor color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.save();
    p.translate(head);
    p.rotate(-20);
    p.drawEllipse(QPointF(0, 0), 2.2 * scale, 1.6 * scale);
    p.restore();
    p.setPen(QPen(color, 1.1 * scale));
    // The stem starts at the head's right side and goes up. The flag then runs down and to the
    // right from its top.
    const QPointF stemTop(head.x() + 2.0 * scale, head.y() - 7.5 * scale);
    p.drawLine(QPointF(head.x() + 2.0 * scale, head.y() - 0.5 * scale), stemTop);
    p.drawLine(stemTop, QPointF(stemTop.x() + 2.5 * scale, stemTop.y() + 3.0 * scale));
}

// A digit of numbered notation with underlines, dashes, dots.
struct Numbered {
    int underlines = 0; // 1 eighth, 2 sixteenth, 3 thirty-second
    int dashes = 0;     // 1 half, 3 whole
    bool dotted = false;
    int octave = 0;     // +1 dot above, -1 dot below
};

// Draws the digit "1" in a 16-unit square with its marks. The digit's box moves so that each mark
// fits inside the square.
void NumberedNote(QPainter& p, const Numbered& n) {
    // A held note ("1 - - -") needs room for its dashes: the digit shrinks.
    const bool held = n.dashes > 0;
    const qreal digitX = held ? 0.0 : 4.0;
    const qreal digitW = held ? 5.5 : 7.5;
    const qreal size = held ? 10.0 : 11.0;
    // An octave dot above pushes the digit down to y 3. Underlines pull it up to y 0, so three
    // lines at 11.5, 13.5 and 15.5 still end inside 16. Otherwise it sits at 1.5.
    const qreal top = n.octave > 0 ? 3.0 : (n.underlines ? 0.0 : 1.5);
    Text(p, QRectF(digitX, top, digitW, 11), QStringLiteral("1"), size, kInk);
    p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < n.underlines; ++i)
        p.drawLine(QPointF(digitX + 0.5, top + 11.5 + 2 * i), QPointF(digitX + digitW, top + 11.5 + 2 * i));
    // One dash stands for a half note and is 6 wide, from x 6.3 to 12.3. Three short dashes stand
    // for a whole note: each is 2.2 wide at steps of 3.6, starting at 6.3, 9.9 and 13.5, and the
    // last ends at 15.7.
    const qreal dashW = n.dashes == 1 ? 6.0 : 2.2;
    for (int i = 0; i < n.dashes; ++i) {
        const qreal x = digitX + digitW + 0.8 + i * (dashW + 1.4);
        p.drawLine(QPointF(x, 7.5), QPointF(x + dashW, 7.5));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // The duration dot sits 2 units right of the digit box. For an unheld digit that is x 13.5.
    if (n.dotted) p.drawEllipse(QPointF(digitX + digitW + 2, 9.5), 1.3, 1.3);
    if (n.octave > 0) p.drawEllipse(QPointF(digitX + digitW / 2, 1.6), 1.3, 1.3);
    if (n.octave < 0) p.drawEllipse(QPointF(digitX + digitW / 2, 14.4), 1.3, 1.3);
}

// The back and the tab are the folder colour darkened. The lighter front flap, slanted, is drawn
// over them.
void Folder(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kFolder.darker(115));
    p.drawRect(QRectF(1.5, 3.5, 5, 2));
    p.drawRect(QRectF(1.5, 4.5, 12, 9));
    QPainterPath front;
    front.moveTo(3.5, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(13.5, 13.5);
    front.lineTo(1.5, 13.5);
    front.closeSubpath();
    p.setBrush(kFolder);
    p.drawPath(front);
}

void Disk(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kBlue);
    QPainterPath body;
    body.moveTo(1.5, 1.5);
    body.lineTo(12.5, 1.5);
    body.lineTo(14.5, 3.5);
    body.lineTo(14.5, 14.5);
    body.lineTo(1.5, 14.5);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
    p.setBrush(kInk);
    p.drawRect(QRectF(9, 2.5, 1.5, 3));
}

void Printer(QPainter& p) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(170, 170, 176));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);
    p.setBrush(kPaper);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
    p.setPen(QPen(kInk, 0.8));
    p.drawLine(QPointF(5.5, 12.2), QPointF(10.5, 12.2));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawEllipse(QPointF(12.3, 8.5), 0.9, 0.9);
}

// The screen takes 35% of the body's height. Two rows of three keys start at 55% of the height.
void Phone(QPainter& p, QRectF body) {
    p.setPen(QPen(kInk, 1));
    p.setBrush(QColor(70, 80, 96));
    p.drawRoundedRect(body, 2, 2);
    p.setBrush(QColor(170, 220, 170));
    p.drawRect(QRectF(body.left() + 1.5, body.top() + 2, body.width() - 3, body.height() * 0.35));
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawRect(QRectF(body.left() + 1.8 + c * (body.width() - 3) / 3, body.top() + body.height() * 0.55 + r * 2.6,
                              1.4, 1.4));
}

// Nine 3.4-unit keys at a 4.2 pitch span 12.2 units. From x 1.5 they end at 13.7, left of the
// "Keys" text at 15.
void Keypad(QPainter& p, QPointF origin) {
    p.setPen(QPen(kInk, 0.8));
    p.setBrush(kPaper);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.drawRect(QRectF(origin.x() + c * 4.2, origin.y() + r * 4.2, 3.4, 3.4));
}

// A curved arrow for Undo (pointing left) or Redo (pointing right).
Painter TurnArrow(bool back) {
    return [back](QPainter& p) {
        if (!back) {
            p.translate(16, 0);
            p.scale(-1, 1);
        }
        QPainterPath arc;
        arc.moveTo(4, 7);
        arc.cubicTo(QPointF(7, 3.5), QPointF(14, 4), QPointF(13, 10));
        arc.cubicTo(QPointF(12.5, 12.5), QPointF(10.5, 13), QPointF(9, 13));
        p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc);
        QPainterPath head;
        head.moveTo(1.5, 9);
        head.lineTo(3.5, 3);
        head.lineTo(7.5, 7.5);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPath(head);
    };
}

// Returns an empty function for an id without a picture; CommandIcon tests for that.
Painter PictureFor(int id) {
    using namespace cmd;
    // Requires kChannel1 to kChannel16 to be consecutive ids, so n runs from 1 to 16.
    if (id >= kChannel1 && id <= kChannel16) {
        return [n = id - kChannel1 + 1](QPainter& p) {
            p.setPen(QPen(kBlue.darker(120), 1));
            p.setBrush(QColor(226, 234, 250));
            p.drawRoundedRect(QRectF(0.5, 1.5, 15, 13), 2.5, 2.5);
            // Two-digit numbers get a 9-pixel font instead of 10.5, so "16" fits inside the
            // 15-unit box.
            Text(p, QRectF(0, 1, 16, 14), QString::number(n), n < 10 ? 10.5 : 9, kBlue.darker(130));
        };
    }
    switch (id) {
    case kUndo:
        return TurnArrow(true);
    case kRedo:
        return TurnArrow(false);
    case kNew:
        // A plain function such as Page converts to the Painter std::function directly.
        return Page;
    case kOpen:
        return Folder;
    case kImportMidi:
        return [](QPainter& p) {
            Page(p);
            EighthNote(p, QPointF(7.6, 11.5), 0.85, kInk);
            ImportArrow(p);
        };
    case kImportRtttl:
        return [](QPainter& p) {
            Page(p);
            Text(p, QRectF(4, 3, 9, 11), QStringLiteral("R"), 9, kBlue);
            ImportArrow(p);
        };
    case kSave:
        return Disk;
    case kPrint:
        return Printer;
    case kAbout:
        return [](QPainter& p) {
            p.setPen(QPen(kBlue.darker(120), 1));
            p.setBrush(QColor(222, 232, 252));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            Text(p, QRectF(1, 1, 14, 14), QStringLiteral("?"), 11, kBlue.darker(130));
        };
    case kPhoneStyleButton:
        return [](QPainter& p) {
            Phone(p, QRectF(1.5, 0.5, 8, 15));
            // The text runs past the 16-unit square, so this id and the next two are rendered at
            // kWideButton size by CommandIcon.
            Text(p, QRectF(11, 0, 32, 16), QStringLiteral("Style"), 10, kInk, true, Qt::AlignLeft | Qt::AlignVCenter);
        };
    case kExportKeyPresses:
        return [](QPainter& p) {
            Keypad(p, QPointF(1.5, 1.5));
            Text(p, QRectF(15, 0, 28, 16), QStringLiteral("Keys"), 10, kInk, true, Qt::AlignLeft | Qt::AlignVCenter);
        };
    case kExportRtttl:
        return [](QPainter& p) {
            EighthNote(p, QPointF(3.2, 12.5), 0.9, kBlue);
            Text(p, QRectF(9, 0, 34, 16), QStringLiteral("RTTTL"), 9.5, kInk, true, Qt::AlignLeft | Qt::AlignVCenter);
        };
    case kWholeNote:
        return [](QPainter& p) { NumberedNote(p, {0, 3, false, 0}); };
    case kHalfNote:
        return [](QPainter& p) { NumberedNote(p, {0, 1, false, 0}); };
    case kQuarterNote:
        return [](QPainter& p) { NumberedNote(p, {}); };
    case kEighthNote:
        return [](QPainter& p) { NumberedNote(p, {1, 0, false, 0}); };
    case kSixteenthNote:
        return [](QPainter& p) { NumberedNote(p, {2, 0, false, 0}); };
    case kThirtySecondNote:
        return [](QPainter& p) { NumberedNote(p, {3, 0, false, 0}); };
    case kDottedNote:
        return [](QPainter& p) { NumberedNote(p, {0, 0, true, 0}); };
    case kOctaveUp:
        return [](QPainter& p) { NumberedNote(p, {0, 0, false, +1}); };
    case kOctaveDown:
        return [](QPainter& p) { NumberedNote(p, {0, 0, false, -1}); };
    case kOctaveDefault:
        return [](QPainter& p) {
            p.setPen(QPen(kBlue, 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(2.5, 1.5, 11, 13), 2, 2);
            Text(p, QRectF(2, 1.5, 12, 13), QStringLiteral("1"), 11, kInk);
        };
    case kSharp:
        return [](QPainter& p) { Text(p, QRectF(0, 0, 16, 16), QStringLiteral("#"), 13, kInk); };
    case kFlat:
        return [](QPainter& p) {
            // The flat sign is an italic serif "b", not bold, and its box is raised one unit.
            p.setFont([] {
                QFont f = PixelFont(15, false, "DejaVu Serif");
                f.setItalic(true);
                return f;
            }());
            p.setPen(kInk);
            p.drawText(QRectF(0, -1, 16, 16), Qt::AlignCenter, QStringLiteral("b"));
        };
    case kInsertNote:
        return [](QPainter& p) {
            p.setPen(QPen(kGreen, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(8, 3), QPointF(8, 13));
            p.drawLine(QPointF(3, 8), QPointF(13, 8));
        };
    case kDeleteNote:
        return [](QPainter& p) {
            p.setPen(QPen(kRed, 2.4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
        };
    case kPlay:
        return [](QPainter& p) {
            QPainterPath triangle;
            triangle.moveTo(4, 2.5);
            triangle.lineTo(13.5, 8);
            triangle.lineTo(4, 13.5);
            triangle.closeSubpath();
            p.setPen(QPen(kGreen.darker(130), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(kGreen);
            p.drawPath(triangle);
        };
    case kStop:
        return [](QPainter& p) {
            p.setPen(QPen(kRed.darker(130), 1));
            p.setBrush(kRed);
            p.drawRect(QRectF(3.5, 3.5, 9, 9));
        };
    default:
        // An empty Painter, which converts to false.
        return {};
    }
}

// The program icon in a 64-unit square: a phone whose screen shows a line of
// numbered notation, and a note beside it.
void DrawAppIcon(QPainter& p) {
    QLinearGradient body(0, 0, 64, 64);
    body.setColorAt(0, QColor(52, 92, 170));
    body.setColorAt(1, QColor(26, 50, 110));
    p.setPen(QPen(QColor(18, 32, 72), 2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(12, 3, 34, 58), 7, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(196, 232, 196));
    p.drawRoundedRect(QRectF(16, 9, 26, 19), 2, 2);
    p.setPen(QColor(30, 60, 30));
    p.setFont(PixelFont(9.5));
    p.drawText(QRectF(16, 9, 26, 17), Qt::AlignCenter, QStringLiteral("1 5 3"));
    p.setPen(QPen(QColor(30, 60, 30), 1.2));
    p.drawLine(QPointF(27, 25), QPointF(32, 25));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 240, 250));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) p.drawRoundedRect(QRectF(17.5 + c * 8.5, 33 + r * 6.5, 6, 4), 1.2, 1.2);
    // The note's scale of 2.6 puts its head at (48, 50) and its stem top near y 30, beside the
    // phone body, which ends at x 46.
    EighthNote(p, QPointF(48, 50), 2.6, QColor(236, 160, 30));
}

} // namespace

QIcon CommandIcon(int id) {
    // An id without a picture yields a null icon and renders nothing.
    const Painter picture = PictureFor(id);
    if (!picture) return {};
    // These three ids are the pictures that carry a word beside their symbol.
    const bool wide = id == cmd::kPhoneStyleButton || id == cmd::kExportKeyPresses || id == cmd::kExportRtttl;
    return MakeIcon(wide ? kWideButton : kButtonSize, picture);
}

QImage AppIconImage(int size) {
    // The image is cleared to transparent first, since a new QImage holds no defined pixels.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 64-unit drawing onto size pixels: 16 scales it by 0.25, 256 by 4.
    p.scale(size / 64.0, size / 64.0);
    DrawAppIcon(p);
    return image;
}

QIcon AppIcon() {
    QIcon icon;
    // Each size is drawn afresh rather than scaled from a larger bitmap, so small sizes stay
    // sharp.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(AppIconImage(size)));
    return icon;
}

QImage SplashImage() {
    // Not cleared first: the gradient fill below covers the whole rectangle.
    QImage image(400, 240, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(34, 64, 132));
    sky.setColorAt(1, QColor(14, 28, 66));
    p.fillRect(image.rect(), sky);

    p.save();
    // At scale 2.1 the 64-unit icon becomes 134.4 units, spanning x 262 to 396.4 and y 40 to
    // 174.4, inside the 400 x 240 image.
    p.translate(262, 40);
    p.scale(2.1, 2.1);
    DrawAppIcon(p);
    p.restore();

    p.setPen(QColor(250, 250, 255));
    p.setFont(PixelFont(46));
    p.drawText(QRectF(28, 44, 260, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quavolo"));
    p.setPen(QColor(200, 214, 240));
    p.setFont(PixelFont(14, false));
    p.drawText(QRectF(30, 104, 250, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Ring-tone melodies for your phone"));

    // A line of numbered notation along the bottom.
    p.setFont(PixelFont(20));
    p.setPen(QColor(236, 190, 80));
    const char* digits = "1 1 5 5 6 6 5";
    p.drawText(QRectF(30, 160, 240, 30), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(digits));
    p.setPen(QPen(QColor(236, 190, 80), 2));
    p.drawLine(QPointF(30, 192), QPointF(200, 192));
    p.setPen(QPen(QColor(80, 110, 170), 1));
    // The half-unit offset keeps the 1-pixel frame inside the image's edge pixels.
    p.drawRect(QRectF(0.5, 0.5, 399, 239));
    return image;
}

} // namespace qv::art
