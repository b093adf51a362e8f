/*
 * Builds the control's window: an option panel and a wood-cased keyboard side by side, plus a hold
 * timer. Each key press and release, each timer tick and each change of the Add button goes
 * through a lambda to the KeyHandler. Every lambda checks handler_, so nothing reaches the handler
 * once the destructor has cleared the pointer and sent WindowClosing. The host drives the timer
 * and the option selection through the small public methods.
 */
#include "clavora/ClavoraWindow.h"

#include "clavora/ClavoraProduct.h"
#include "clavora/PianoKeyboard.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace qv::clavora {
namespace {

// The keyboard's case: dark wood round the keys and a strip of red felt along
// their top edge.
class KeyboardCase final : public QFrame {
public:
    // The felt fills rows kTop - kFelt to kTop - 1, which are rows 3 and 4, just above the keys
    // that start at row 5.
    static constexpr int kTop = 5, kSide = 3, kBottom = 2, kFelt = 2;

    explicit KeyboardCase(QWidget* parent) : QFrame(parent) {
        setObjectName(QStringLiteral("Shape2"));
        setContentsMargins(kSide, kTop, kSide, kBottom);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient wood(0, 0, 0, height());
        wood.setColorAt(0.0, QColor(0x4A, 0x32, 0x24));
        wood.setColorAt(1.0, QColor(0x22, 0x16, 0x10));
        painter.setPen(QPen(QColor(0x14, 0x0C, 0x08), 1));
        painter.setBrush(wood);
        // The half-pixel inset keeps the 1-pixel antialiased pen on whole pixels.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.fillRect(QRect(kSide, kTop - kFelt, width() - 2 * kSide, kFelt), QColor(0x9A, 0x1C, 0x1C));
    }
};

} // namespace

ClavoraWindow::ClavoraWindow(QWidget* parent, KeyHandler& handler, com::ComPtr<com::IUnknown> owner,
                             bool addSelected)
    : QWidget(parent), owner_(std::move(owner)), handler_(&handler) {
    setAccessibleName(QString::fromLatin1(kProductName));
    setAccessibleDescription(QStringLiteral("%1 %2: piano keyboard").arg(kProductName, kProductVersion));

    auto* options = new QFrame(this);
    options->setObjectName(QStringLiteral("Shape1"));
    options->setFrameShape(QFrame::StyledPanel);
    options->setFrameShadow(QFrame::Sunken);
    add_ = new QRadioButton(tr("Add"), options);
    add_->setObjectName(QStringLiteral("Option1"));
    modify_ = new QRadioButton(tr("Modify"), options);
    modify_->setObjectName(QStringLiteral("Option2"));
    auto* choice = new QButtonGroup(this);
    choice->addButton(add_);
    choice->addButton(modify_);
    (addSelected ? add_ : modify_)->setChecked(true);
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(6, 1, 6, 1);
    optionsLayout->setSpacing(0);
    optionsLayout->addStretch();
    optionsLayout->addWidget(add_);
    optionsLayout->addWidget(modify_);
    optionsLayout->addStretch();

    auto* keyCase = new KeyboardCase(this);
    keyboard_ = new PianoKeyboard(keyCase);
    auto* caseLayout = new QHBoxLayout(keyCase);
    caseLayout->setContentsMargins(0, 0, 0, 0);
    caseLayout->addWidget(keyboard_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(4);
    layout->addWidget(options);
    // A stretch factor of 1 gives all spare width to the keyboard, and the option panel keeps its
    // hinted size.
    layout->addWidget(keyCase, 1);

    holdTimer_ = new QTimer(this);
    holdTimer_->setObjectName(QStringLiteral("Timer1"));
    // The timer is not started here; it runs only between startHoldTimer and stopHoldTimer.
    holdTimer_->setInterval(kHoldIntervalMs);
    connect(holdTimer_, &QTimer::timeout, this, [this] {
        if (handler_) handler_->HoldTick();
    });

    // This is connected after the initial setChecked, so the starting choice is not reported. Only
    // Add is watched because choosing Modify unchecks Add, which sends false.
    connect(add_, &QRadioButton::toggled, this, [this](bool checked) {
        if (handler_) handler_->AddStyleChosen(checked);
    });
    for (KeyKind kind : {KeyKind::kWhite, KeyKind::kBlack}) {
        for (int i = 0; i < KeyCount(kind); ++i) {
            PianoKey* key = kind == KeyKind::kWhite ? keyboard_->whiteKey(i) : keyboard_->blackKey(i);
            // Capturing kind and i by value gives each lambda its own key; for example, the third
            // black key reports (kBlack, 2).
            connect(key, &PianoKey::pressed, this, [this, kind, i] {
                if (handler_) handler_->KeyDown(kind, i);
            });
            connect(key, &PianoKey::released, this, [this, kind, i] {
                if (handler_) handler_->KeyUp(kind, i);
            });
        }
    }
}

ClavoraWindow::~ClavoraWindow() {
    // The timer stops and handler_ is cleared with exchange before WindowClosing is sent. A tick
    // or signal during teardown then finds a null handler.
    holdTimer_->stop();
    if (KeyHandler* handler = std::exchange(handler_, nullptr)) handler->WindowClosing();
}

bool ClavoraWindow::addSelected() const { return add_->isChecked(); }

void ClavoraWindow::selectAdd(bool add) { (add ? add_ : modify_)->setChecked(true); }

void ClavoraWindow::startHoldTimer() { holdTimer_->start(); }

void ClavoraWindow::stopHoldTimer() { holdTimer_->stop(); }

// 415 × 44 dialog units of the editor's bar at 96 dots per inch.
QSize ClavoraWindow::sizeHint() const { return {622, 71}; }

} // namespace qv::clavora
