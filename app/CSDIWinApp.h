#pragma once
// The application side of the single-document framework: a QApplication that
// keeps the document templates, in registration order, and finds them by
// their view.

#include "app/CSDIDocTemplate.h"

#include <QApplication>

#include <memory>
#include <vector>

namespace qv {

class CSDIWinApp : public QApplication {
    Q_OBJECT
public:
    CSDIWinApp(int& argc, char** argv);
    ~CSDIWinApp() override;

    // The running application object, or nullptr.
    static CSDIWinApp* instance();

    CSDIDocTemplate& addDocTemplate(std::unique_ptr<CSDIDocTemplate> docTemplate);
    const std::vector<std::unique_ptr<CSDIDocTemplate>>& docTemplates() const { return templates_; }

    // The template whose view is view, or nullptr.
    CSDIDocTemplate* templateForView(const QWidget* view) const;
    // The first template whose view class is viewClass or derives from it.
    CSDIDocTemplate* templateForViewClass(const QMetaObject& viewClass) const;
    CSDIDocTemplate* firstTemplate() const;

    // The application's share of command routing, after the active view and
    // the frame: true when it carried out the command.
    virtual bool onCommand(int id) { return false; }
    // The recent-file list, newest first, for the File menu.
    virtual QStringList recentFiles() const { return {}; }

private:
    std::vector<std::unique_ptr<CSDIDocTemplate>> templates_;
};

} // namespace qv
