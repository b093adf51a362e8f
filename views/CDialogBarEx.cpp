#include "views/CDialogBarEx.h"

#include "platform/messages/Messages.h"
#include "platform/qt/MessageBridge.h"
#include "platform/qt/QtDeviceContext.h"

#include <QFontMetrics>
#include <QMainWindow>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <vector>

namespace qv {
namespace {

// The bar's face: the template's controls on the window's colour, with a
// border along the edge that meets the views.
class BarFace : public QWidget {
public:
    BarFace(Qt::DockWidgetArea area, QWidget* parent) : QWidget(parent), area_(area) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const int y = area_ == Qt::BottomDockWidgetArea ? 0 : height() - 2;
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, y, width(), y);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, y + 1, width(), y + 1);
    }

private:
    Qt::DockWidgetArea area_;
};

// Holds the face, so the bar does not keep the window from being narrower
// than the face: then the face scrolls sideways, and the bar grows by the
// scroll bar so that nothing of the face is covered.
class FaceScroller : public QScrollArea {
public:
    FaceScroller(QWidget* face, QDockWidget* bar) : QScrollArea(bar), bar_(bar), face_(face) {
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidget(face);
    }

    QSize minimumSizeHint() const override { return QSize(0, face_->minimumHeight()); }

    // The bar's height for this width.
    void fitBar() {
        const bool cut = width() < face_->minimumWidth();
        bar_->setFixedHeight(face_->minimumHeight() + (cut ? horizontalScrollBar()->sizeHint().height() : 0));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        fitBar();
    }

private:
    QDockWidget* bar_;
    QWidget* face_;
};

} // namespace

CDialogBarEx::CDialogBarEx(QWidget* parent) : QDockWidget(parent) {
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setTitleBarWidget(new QWidget(this)); // a bar, not a window of its own: no title
}

CDialogBarEx::~CDialogBarEx() = default;

bool CDialogBarEx::Create(QMainWindow* frame, const DialogTemplate& dialog, Qt::DockWidgetArea area, int id,
                          std::string* why) {
    id_ = id;
    setObjectName(QStringLiteral("DialogBar%1").arg(id));

    // Dialog units follow the template's font, as the dialog manager measures
    // it: the average width of the letters, and the height of a line.
    gdi::LogFont logFont;
    logFont.faceName = std::string(dialog.fontFace);
    logFont.height = -(dialog.pointSize * (frame ? frame->logicalDpiY() : 96) + 36) / 72;
    const QFontMetrics metrics(qt::QtDeviceContext::ToQFont(logFont));
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    baseUnitX_ = std::max(1, (metrics.horizontalAdvance(letters) / 26 + 1) / 2);
    baseUnitY_ = std::max(1, metrics.height());

    auto* face = new BarFace(area, this);
    const QRect faceRect = MapDialogRect(QRect(0, 0, dialog.cx, dialog.cy));
    face->setMinimumSize(faceRect.size());
    for (const DialogItem& item : dialog.items) {
        const std::optional<com::CLSID> clsid = com::ParseGuid(item.windowClass);
        if (!clsid) {
            if (why) *why = "dialog " + std::to_string(dialog.id) + ": no such window class " + std::string(item.windowClass);
            return false;
        }
        std::vector<com::ControlProperty> properties;
        for (const InitialProperty& p : item.initialData) properties.push_back({std::string(p.name), com::Variant::Int(p.value)});
        auto site = std::make_unique<ControlSite>();
        const QRect rect = MapDialogRect(QRect(item.x, item.y, item.cx, item.cy));
        if (!site->Create(*clsid, face, QStringLiteral("Control%1").arg(item.id), rect, item.id, properties, why))
            return false;
        QWidget* window = site->Window();
        window->setGeometry(rect);
        if (item.tabStop) window->setFocusPolicy(Qt::TabFocus);
        window->setVisible(item.visible);
        sites_.emplace(item.id, std::move(site));
    }
    auto* scroller = new FaceScroller(face, this);
    setWidget(scroller);
    scroller->fitBar();
    if (frame) frame->addDockWidget(area, this);
    qt::PostMessage(this, msg::kInitDialogBar);
    return true;
}

ControlSite* CDialogBarEx::Site(int controlId) const {
    const auto it = sites_.find(controlId);
    return it == sites_.end() ? nullptr : it->second.get();
}

QRect CDialogBarEx::MapDialogRect(const QRect& units) const {
    return QRect(units.x() * baseUnitX_ / 4, units.y() * baseUnitY_ / 8, units.width() * baseUnitX_ / 4,
                 units.height() * baseUnitY_ / 8);
}

std::intptr_t CDialogBarEx::handleMessage(std::uint32_t msg, std::uintptr_t, std::intptr_t) {
    if (msg != msg::kInitDialogBar) return 0;
    DoDataExchange();
    OnInitDialogBar();
    return 1;
}

bool CDialogBarEx::event(QEvent* event) {
    if (qt::DispatchMessageEvent(event, *this)) return true;
    return QDockWidget::event(event);
}

} // namespace qv
