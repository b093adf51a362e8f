/*
 * Implements the frame of the single-document framework. The constructor puts a stacked view area
 * in the centre of the window. createClient asks each registered template for its view and stacks
 * the views. switchToView brings another template's view to the front, and swaps the menu bar only
 * when that template's resource id differs from the current one. The frame keeps the active view
 * and the current menu id itself, while the templates, owned by the application, keep the view
 * pointers.
 */
#include "app/CSDIFrameWnd.h"

#include "app/CSDIDocTemplate.h"
#include "app/CSDIWinApp.h"

#include <QMenuBar>
#include <QStackedWidget>

namespace qv {

CSDIFrameWnd::CSDIFrameWnd(CSDIWinApp& app, QWidget* parent)
    : QMainWindow(parent), app_(app), viewArea_(new QStackedWidget(this)) {
    viewArea_->setObjectName(QStringLiteral("viewArea"));
    setCentralWidget(viewArea_);
}

// The views are children of the view area and die with the frame. Only templates whose view
// actually sits in this area are told to forget it.
CSDIFrameWnd::~CSDIFrameWnd() {
    // The templates outlive the frame; they must not keep its views.
    for (const auto& t : app_.docTemplates())
        if (t->view() && viewArea_->indexOf(t->view()) >= 0) t->forgetView();
}

// Stops at the first template that uses a splitter or fails to make its view, and views already
// added stay in the area. Example: with two templates, the first template's view is index 0 and is
// shown, and the second's is index 1 and stays hidden until switchToView.
bool CSDIFrameWnd::createClient() {
    for (const auto& t : app_.docTemplates()) {
        // Every template of this program stands on its own; splitter panes
        // are not supported.
        if (t->splitterId() != -1) return false;
        QWidget* view = t->createView(viewArea_);
        if (!view) return false;
        viewArea_->addWidget(view);
    }
    CSDIDocTemplate* first = app_.firstTemplate();
    if (!first) return false;
    viewArea_->setCurrentWidget(first->view());
    menuResourceId_ = first->resourceId();
    // false: no focus is requested at creation. The first view only becomes the target for
    // commands.
    setActiveView(first->view(), false);
    return true;
}

QWidget* CSDIFrameWnd::shownView() const { return viewArea_->currentWidget(); }

void CSDIFrameWnd::setActiveView(QWidget* view, bool notify) {
    activeView_ = view;
    if (view && notify) view->setFocus(Qt::OtherFocusReason);
}

void CSDIFrameWnd::switchToView(const QMetaObject& viewClass) {
    CSDIDocTemplate* target = app_.templateForViewClass(viewClass);
    // An unknown class, a template with no view yet, or the view already on top all return before
    // anything changes, so the title and focus stay as they are.
    if (!target || !target->view() || target->view() == shownView()) return;

    viewArea_->setCurrentWidget(target->view());

    // The menu is rebuilt only when the resource id differs. If createMenuBar gives nullptr, the
    // old menu stays and menuResourceId_ keeps its old value, so a later switch tries again.
    if (target->resourceId() != menuResourceId_) {
        if (QMenuBar* menu = createMenuBar(target->resourceId())) {
            setMenuBar(menu);
            menuResourceId_ = target->resourceId();
        }
    }
    updateFrameTitle();
    setActiveView(target->view(), true);
}

QString CSDIFrameWnd::appTitle() const {
    const CSDIDocTemplate* first = app_.firstTemplate();
    return first ? first->docString(CSDIDocTemplate::DocString::WindowTitle) : QString();
}

QString CSDIFrameWnd::frameTitle() const {
    const QString document = documentTitle();
    // Example: document title "tune.qvo" and application title "X" give "tune.qvo - X". An empty
    // document title gives just the application title.
    return document.isEmpty() ? appTitle() : document + QStringLiteral(" - ") + appTitle();
}

void CSDIFrameWnd::updateFrameTitle() { setWindowTitle(frameTitle()); }

} // namespace qv
