/*
 * Shows one splash window at a time, tracked by a file-scope QPointer that clears itself when the
 * window is deleted. On creation the window installs itself as an application-wide event filter
 * and starts a one-shot timer. Either the timer or the first key or click ends it through
 * hideSplashScreen, which removes the filter, hides the window, repaints the main window and
 * closes it. Closing deletes it because of WA_DeleteOnClose, and the destructor removes the filter
 * again for any other way the window goes.
 */
#include "app/CSplashWnd.h"

#include "app/Artwork.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace qv {
namespace {

bool gSplashEnabled = true;
QPointer<CSplashWnd> gSplash;

bool IsKeyOrClick(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

} // namespace

void CSplashWnd::enableSplashScreen(bool enable) { gSplashEnabled = enable; }
bool CSplashWnd::splashScreenEnabled() { return gSplashEnabled; }
CSplashWnd* CSplashWnd::current() { return gSplash; }

void CSplashWnd::showSplashScreen(QWidget* mainWindow) {
    // Does nothing when disabled, when a splash is already up, or when the artwork gives a null
    // image.
    if (!gSplashEnabled || gSplash) return;
    QImage picture = art::SplashImage();
    if (picture.isNull()) return;
    gSplash = new CSplashWnd(std::move(picture), mainWindow);
    gSplash->show();
    gSplash->raise();
}

CSplashWnd::CSplashWnd(QImage picture, QWidget* mainWindow)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(std::move(picture)), mainWindow_(mainWindow) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(picture_.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    qApp->installEventFilter(this);
    QTimer::singleShot(kShowMilliseconds, this, &CSplashWnd::hideSplashScreen);
}

CSplashWnd::~CSplashWnd() { qApp->removeEventFilter(this); }

void CSplashWnd::hideSplashScreen() {
    qApp->removeEventFilter(this);
    hide();
    // Repaints the part of the main window the splash covered.
    if (mainWindow_) mainWindow_->update();
    close();
}

void CSplashWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event) {
    // Once hidden, events pass through unchanged.
    if (!isVisible()) return QWidget::eventFilter(watched, event);
    // A key that would run a shortcut is claimed first, so it does nothing
    // but hide the splash.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (IsKeyOrClick(event->type())) {
        hideSplashScreen();
        // Returning true swallows the key or click, so its only effect is to dismiss the splash.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv
