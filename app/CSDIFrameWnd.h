#pragma once
// The frame side of the single-document framework: a main window that makes
// one view per document template in its view area and shows one of them at a
// time. The others stay alive, hidden, until the frame goes.

#include <QMainWindow>

class QStackedWidget;

namespace qv {

class CSDIDocTemplate;
class CSDIWinApp;

class CSDIFrameWnd : public QMainWindow {
    Q_OBJECT
public:
    explicit CSDIFrameWnd(CSDIWinApp& app, QWidget* parent = nullptr);
    ~CSDIFrameWnd() override;

    // Makes the view of every template and shows the first template's.
    // Returns false when a view cannot be made.
    bool createClient();

    // Shows the view of the first template whose view class is viewClass or
    // derives from it, and makes it the active view. Nothing happens when no
    // template matches or its view is the one shown.
    void switchToView(const QMetaObject& viewClass);

    // The view shown in the view area, and the view commands go to first.
    QWidget* shownView() const;
    QWidget* activeView() const { return activeView_; }
    // notify: also give the view the keyboard focus.
    void setActiveView(QWidget* view, bool notify = true);

    // The area the views fill; its width is the width the views lay out for.
    QStackedWidget* viewArea() const { return viewArea_; }

    // The application's title, "Quavolo" (the first template's window title).
    QString appTitle() const;
    // Sets the window title to frameTitle().
    void updateFrameTitle();

protected:
    // The window title; by default from the document: "<document title> - Quavolo".
    virtual QString frameTitle() const;
    // The document's title ("Untitled", or the file name).
    virtual QString documentTitle() const { return {}; }
    // Makes the menu bar of the resource id, or returns nullptr when the
    // program has no menu of that id (the frame then keeps its menu).
    virtual QMenuBar* createMenuBar(int resourceId) { return nullptr; }

    CSDIWinApp& app() const { return app_; }

private:
    CSDIWinApp& app_;
    QStackedWidget* viewArea_;
    QWidget* activeView_ = nullptr;
    int menuResourceId_ = 0;
};

} // namespace qv
