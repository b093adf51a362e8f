#pragma once
// A document template of the single-document framework: the resource id that
// names its menu and strings, its document strings, the kind of view it shows
// the document in, and where that view lives in the frame. The frame creates
// one view per template when it builds its client area and records it here.

#include <QString>

#include <functional>

class QMetaObject;
class QWidget;

namespace qv {

class CSDIDocTemplate {
public:
    // Makes the template's view as a child of parent.
    using ViewFactory = std::function<QWidget*(QWidget* parent)>;

    // The seven fields of a document string, in order.
    enum class DocString { WindowTitle, DocName, FileNewName, FilterName, FilterExt, RegFileTypeId, RegFileTypeName };

    // docStrings: the seven fields separated by '\n'. splitterId -1: the view
    // stands on its own in the frame's view area; row and column name its pane
    // in the splitter otherwise.
    CSDIDocTemplate(int resourceId, QString docStrings, const QMetaObject& viewClass, ViewFactory factory,
                    int splitterId = -1, int row = 0, int column = 0);

    int resourceId() const { return resourceId_; }
    // One field of the document string ("" when the string leaves it out).
    QString docString(DocString field) const;
    const QMetaObject& viewClass() const { return viewClass_; }
    int splitterId() const { return splitterId_; }
    int row() const { return row_; }
    int column() const { return column_; }

    // The view made for this template, or nullptr before the frame made it.
    QWidget* view() const { return view_; }
    QWidget* createView(QWidget* parent);
    void forgetView() { view_ = nullptr; }

private:
    int resourceId_;
    QString docStrings_;
    const QMetaObject& viewClass_;
    ViewFactory factory_;
    int splitterId_;
    int row_;
    int column_;
    QWidget* view_ = nullptr;
};

} // namespace qv
