#pragma once
// The splash window: the program's picture in a borderless window centred on
// the screen while the main window is being made. It goes after 2200 ms, or
// at the first key press or mouse click anywhere in the program, which it
// swallows. One at a time; a global flag decides whether it is shown at all.

#include <QImage>
#include <QPointer>
#include <QWidget>

namespace qv {

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMilliseconds = 2200;

    static void enableSplashScreen(bool enable);
    static bool splashScreenEnabled();
    // Shows the splash when enabled and not up; mainWindow is repainted when
    // it goes.
    static void showSplashScreen(QWidget* mainWindow);
    // The splash that is up, or nullptr.
    static CSplashWnd* current();

    void hideSplashScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSplashWnd(QImage picture, QWidget* mainWindow);
    ~CSplashWnd() override;

    QImage picture_;
    QPointer<QWidget> mainWindow_;
};

} // namespace qv
