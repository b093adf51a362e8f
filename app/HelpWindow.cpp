/*
 * Builds the help window around a text browser that loads the compiled-in guide page and opens
 * external links outside it. present() centres the window over the main window on its first call
 * only, then shows, un-minimises, raises and activates that same window on every call.
 */
#include "app/HelpWindow.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Help"));
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    browser_->setOpenExternalLinks(true);
    browser_->setSource(QUrl(QString::fromLatin1(kPage)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    // Escape closes the window. No delete-on-close attribute is set here, so closing only hides it
    // and present() can show the same window again.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    resize(680, 720);
}

void HelpWindow::present() {
    // The first time over the middle of the main window; later where the user left it.
    if (!placed_ && parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    placed_ = true;
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace qv
