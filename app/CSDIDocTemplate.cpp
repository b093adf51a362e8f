/*
 * Builds a template's document-string fields on demand and makes its view through the factory,
 * recording that view until it is destroyed.
 */
#include "app/CSDIDocTemplate.h"

#include <QObject>
#include <QStringList>
#include <QWidget>

namespace qv {

CSDIDocTemplate::CSDIDocTemplate(int resourceId, QString docStrings, const QMetaObject& viewClass,
                                 ViewFactory factory, int splitterId, int row, int column)
    : resourceId_(resourceId), docStrings_(std::move(docStrings)), viewClass_(viewClass),
      factory_(std::move(factory)), splitterId_(splitterId), row_(row), column_(column) {}

QString CSDIDocTemplate::docString(DocString field) const {
    const QStringList fields = docStrings_.split(u'\n');
    const auto index = qsizetype(field);
    // A field past the end gives "": a string of three fields asked for FilterName (index 3)
    // returns an empty string.
    return index < fields.size() ? fields[index] : QString();
}

QWidget* CSDIDocTemplate::createView(QWidget* parent) {
    view_ = factory_ ? factory_(parent) : nullptr;
    if (view_) {
        // A view that goes away with its frame must not be found here again.
        QObject::connect(view_, &QObject::destroyed, view_, [this, view = view_] {
            // Compared first, so destruction of an older view never clears a newer one made since.
            if (view_ == view) view_ = nullptr;
        });
    }
    return view_;
}

} // namespace qv
