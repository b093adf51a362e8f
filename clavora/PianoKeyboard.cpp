#include "clavora/PianoKeyboard.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace qv::clavora {
namespace {

// Black keys are this share of a white key's width and of the keyboard's
// height.
constexpr double kBlackWidth = 0.6;
constexpr double kBlackHeight = 0.62;
// How far each black key of an octave sits off the middle of its gap, as a
// share of its width: C#, D# lean outwards from each other, as F# and A# do
// around G#.
constexpr double kBlackShift[kBlackPerOctave] = {-0.15, 0.15, -0.2, 0.0, 0.2};

// A rectangle with its bottom corners rounded; the top runs square into the
// keyboard's case.
QPainterPath KeyOutline(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0, -radius - 1, 0, 0), radius, radius);
    return path;
}

} // namespace

PianoKey::PianoKey(KeyKind kind, int index, QWidget* parent) : QWidget(parent), kind_(kind), index_(index) {
    setObjectName(QStringLiteral("%1%2").arg(kind == KeyKind::kWhite ? "KeyButton" : "BlackButton").arg(index));
    setFocusPolicy(Qt::NoFocus);
    if (kind == KeyKind::kWhite) setAccessibleName(kWhiteCaption[index % kWhitePerOctave]);
    else setAccessibleName(QStringLiteral("%1#").arg(kWhiteCaption[kBlackAfterWhite[index % kBlackPerOctave]]));
}

void PianoKey::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->buttons() != event->button() || down_) return; // another button is already down
    down_ = true;
    update();
    emit pressed();
}

void PianoKey::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->buttons() != Qt::NoButton || !down_) return;
    down_ = false;
    update();
    emit released();
}

void PianoKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (kind_ == KeyKind::kWhite) paintWhite(painter);
    else paintBlack(painter);
}

// A white key: ivory face, a thin front lip at the bottom, the caption above
// it. Pressed, the key sinks: the face darkens, a shadow falls from the case
// onto its top and the lip all but disappears.
void PianoKey::paintWhite(QPainter& painter) const {
    const QRectF r = QRectF(rect()).adjusted(0.5, 0, -0.5, -0.5);
    const double radius = std::clamp(width() / 8.0, 1.5, 4.0);
    const double lip = down_ ? 1.0 : std::clamp(height() / 14.0, 2.0, 6.0);

    QLinearGradient face(0, 0, 0, height());
    if (down_) {
        face.setColorAt(0.0, QColor(0x9C, 0x9A, 0x96));
        face.setColorAt(0.12, QColor(0xDA, 0xD8, 0xD3));
        face.setColorAt(1.0, QColor(0xE4, 0xE2, 0xDD));
    } else {
        face.setColorAt(0.0, QColor(0xE6, 0xE4, 0xDF));
        face.setColorAt(0.06, QColor(0xFF, 0xFF, 0xFC));
        face.setColorAt(1.0, QColor(0xF2, 0xF1, 0xEC));
    }
    painter.setPen(QPen(QColor(0x5A, 0x58, 0x55), 1));
    painter.setBrush(face);
    painter.drawPath(KeyOutline(r, radius));

    // The front lip, a shade darker than the face.
    const QRectF front(r.left() + 1, r.bottom() - lip, r.width() - 2, lip - 0.5);
    QLinearGradient lipShade(0, front.top(), 0, front.bottom());
    lipShade.setColorAt(0.0, QColor(0xD2, 0xD0, 0xCB));
    lipShade.setColorAt(1.0, QColor(0xB8, 0xB6, 0xB1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(lipShade);
    painter.drawRoundedRect(front, radius / 2, radius / 2);

    QFont font = painter.font();
    font.setPixelSize(std::clamp(int(width() * 0.42), 7, 14));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(down_ ? QColor(0x30, 0x30, 0x30) : QColor(0x60, 0x5E, 0x5A));
    const int textBottom = int(r.bottom() - lip - 1 + (down_ ? 1 : 0));
    painter.drawText(QRect(0, 0, width(), textBottom), Qt::AlignHCenter | Qt::AlignBottom,
                     QString::fromLatin1(kWhiteCaption[index_ % kWhitePerOctave]));
}

// A black key: an ebony body lit from the left, with a lighter front face at
// the bottom. Pressed, the front face shrinks and the body greys a little, as
// a key seen from above does when it goes down.
void PianoKey::paintBlack(QPainter& painter) const {
    const QRectF r = QRectF(rect()).adjusted(0.5, 0, -0.5, -0.5);
    const double radius = std::clamp(width() / 7.0, 1.0, 3.0);

    QLinearGradient body(0, 0, width(), 0);
    body.setColorAt(0.0, down_ ? QColor(0x5A, 0x5A, 0x5A) : QColor(0x3A, 0x3A, 0x3A));
    body.setColorAt(0.35, down_ ? QColor(0x36, 0x36, 0x36) : QColor(0x16, 0x16, 0x16));
    body.setColorAt(1.0, down_ ? QColor(0x26, 0x26, 0x26) : QColor(0x06, 0x06, 0x06));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(body);
    painter.drawPath(KeyOutline(r, radius));

    const double face = down_ ? std::max(1.5, height() * 0.04) : std::max(3.0, height() * 0.12);
    const QRectF front(r.left() + 1.5, r.bottom() - face - 1, r.width() - 3, face);
    QLinearGradient faceShade(0, front.top(), 0, front.bottom());
    faceShade.setColorAt(0.0, QColor(0x60, 0x60, 0x60));
    faceShade.setColorAt(1.0, QColor(0x28, 0x28, 0x28));
    painter.setPen(Qt::NoPen);
    painter.setBrush(faceShade);
    painter.drawRoundedRect(front, radius / 2, radius / 2);

    // A sheen down the left of the body.
    painter.setPen(QPen(QColor(255, 255, 255, down_ ? 24 : 48), 1));
    painter.drawLine(QPointF(r.left() + 2, 1), QPointF(r.left() + 2, front.top() - 2));
}

PianoKeyboard::PianoKeyboard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Keyboard"));
    for (int i = 0; i < kWhiteKeyCount; ++i) white_[std::size_t(i)] = new PianoKey(KeyKind::kWhite, i, this);
    // Made after the white keys, so they lie above them.
    for (int j = 0; j < kBlackKeyCount; ++j) black_[std::size_t(j)] = new PianoKey(KeyKind::kBlack, j, this);
    layoutKeys();
}

QSize PianoKeyboard::sizeHint() const { return {kWhiteKeyCount * 25, 60}; }

// Below this the captions and black keys stop being usable.
QSize PianoKeyboard::minimumSizeHint() const { return {kWhiteKeyCount * 10, 24}; }

void PianoKeyboard::resizeEvent(QResizeEvent*) { layoutKeys(); }

// White keys share the width evenly (rounding spread over the keys, so they
// meet without gaps); each black key straddles the gap after its white key.
void PianoKeyboard::layoutKeys() {
    const double whiteWidth = width() / double(kWhiteKeyCount);
    const int h = height();
    for (int i = 0; i < kWhiteKeyCount; ++i) {
        const int left = int(std::lround(i * whiteWidth));
        const int right = int(std::lround((i + 1) * whiteWidth));
        white_[std::size_t(i)]->setGeometry(left, 0, right - left, h);
    }
    const int blackWidth = std::max(3, int(std::lround(whiteWidth * kBlackWidth)));
    const int blackHeight = std::max(1, int(std::lround(h * kBlackHeight)));
    for (int j = 0; j < kBlackKeyCount; ++j) {
        const int octave = j / kBlackPerOctave, place = j % kBlackPerOctave;
        const double gap = (octave * kWhitePerOctave + kBlackAfterWhite[place] + 1) * whiteWidth;
        const double centre = gap + kBlackShift[place] * blackWidth;
        black_[std::size_t(j)]->setGeometry(int(std::lround(centre - blackWidth / 2.0)), 0, blackWidth, blackHeight);
    }
}

} // namespace qv::clavora
