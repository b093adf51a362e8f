/*
 * Keeps the document templates in a vector that owns them, in the order they were added. Every
 * lookup is a linear search, so the first match in registration order wins.
 */
#include "app/CSDIWinApp.h"

#include <QMetaObject>
#include <QWidget>

namespace qv {

CSDIWinApp::CSDIWinApp(int& argc, char** argv) : QApplication(argc, argv) {}

CSDIWinApp::~CSDIWinApp() = default;

CSDIWinApp* CSDIWinApp::instance() { return qobject_cast<CSDIWinApp*>(QCoreApplication::instance()); }

CSDIDocTemplate& CSDIWinApp::addDocTemplate(std::unique_ptr<CSDIDocTemplate> docTemplate) {
    templates_.push_back(std::move(docTemplate));
    return *templates_.back();
}

CSDIDocTemplate* CSDIWinApp::templateForView(const QWidget* view) const {
    if (!view) return nullptr;
    for (const auto& t : templates_)
        if (t->view() == view) return t.get();
    return nullptr;
}

// QMetaObject::inherits is also true for the same class, so passing a base class picks the first
// template whose view class derives from it.
CSDIDocTemplate* CSDIWinApp::templateForViewClass(const QMetaObject& viewClass) const {
    for (const auto& t : templates_)
        if (t->viewClass().inherits(&viewClass)) return t.get();
    return nullptr;
}

CSDIDocTemplate* CSDIWinApp::firstTemplate() const { return templates_.empty() ? nullptr : templates_.front().get(); }

} // namespace qv
