#pragma once
// The help window: the user's guide, a page compiled into the program, in a
// text browser. The application makes one at the first request and brings
// that one to the front at every later one; it never blocks the editor.
//
// Its title leaves the program's name out: the piano keyboard reports its
// keys to every window whose title holds that name.

#include <QWidget>

class QTextBrowser;

namespace qv {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // The guide, in the program's resources.
    static constexpr const char* kPage = "qrc:/help/quavolo.html";

    // parent: the main window; the help window goes with it.
    explicit HelpWindow(QWidget* parent);

    QTextBrowser* browser() const { return browser_; }

    // Shows the window, or brings it back: un-minimised, raised and active.
    void present();

private:
    QTextBrowser* browser_;
    bool placed_ = false;
};

} // namespace qv
