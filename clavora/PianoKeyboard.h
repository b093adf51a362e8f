#pragma once
// The keys of the piano control as widgets: PianoKey draws one key and turns
// mouse presses into pressed()/released(); PianoKeyboard lays the 21 white and
// 15 black keys out over its whole area and keeps them there as it resizes.
// User-interface thread only.

#include "clavora/PianoKeys.h"

#include <QWidget>

#include <array>

namespace qv::clavora {

class PianoKey final : public QWidget {
    Q_OBJECT
public:
    // objectName "KeyButton<index>" for a white key, "BlackButton<index>" for
    // a black one.
    PianoKey(KeyKind kind, int index, QWidget* parent);

    KeyKind kind() const { return kind_; }
    int index() const { return index_; }
    // True from the press of the first mouse button to the release of the
    // last; drawn pressed meanwhile.
    bool isDown() const { return down_; }

signals:
    // Any mouse button, when no other was already down on the key.
    void pressed();
    // When the last mouse button held on the key is released.
    void released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintWhite(QPainter& painter) const;
    void paintBlack(QPainter& painter) const;

    const KeyKind kind_;
    const int index_;
    bool down_ = false;
};

class PianoKeyboard final : public QWidget {
    Q_OBJECT
public:
    explicit PianoKeyboard(QWidget* parent);

    PianoKey* whiteKey(int index) const { return white_.at(std::size_t(index)); }
    PianoKey* blackKey(int index) const { return black_.at(std::size_t(index)); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutKeys();

    std::array<PianoKey*, kWhiteKeyCount> white_{};
    std::array<PianoKey*, kBlackKeyCount> black_{};
};

} // namespace qv::clavora
