/*
 * Turns check targets and their problems into the strings and list lines the views show.
 * TargetLabel and CheckSummary return fresh QStrings, while ListProblems refills a QListWidget in
 * place, clearing it first, so it can be called again after every check. All three read
 * std::string_view text through the local Text helper as UTF-8 with an explicit length, so no
 * terminating null is needed.
 */
#include "views/TargetTexts.h"

#include "phones/PhoneStyles.h"

#include <QApplication>
#include <QListWidget>
#include <QStyle>

#include <algorithm>

namespace qv {
namespace {

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// "3 problems", "1 warning".
QString Count(qsizetype count, const char* what) {
    // Only a count of exactly 1 drops the "s": Count(1, "warning") gives "1 warning", Count(3,
    // "problem") gives "3 problems".
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(what)).arg(count == 1 ? "" : "s");
}

} // namespace

QString TargetLabel(const targets::Target& target) {
    if (target.kind == targets::TargetKind::Player) {
        QString title = Text(target.title);
        // The match is case-sensitive, so "the ESPHome" becomes "ESPHome" while a title starting
        // "The " is kept whole.
        if (title.startsWith(QStringLiteral("the "))) title.remove(0, 4);
        return title;
    }
    const phones::PhoneStyle& style = phones::StyleFor(target.phone.style);
    // A style without a menu label falls back to its popup label; trimmed() drops the space left
    // over when the submenu or the label is empty.
    const std::string_view label = style.menuLabel.empty() ? style.popupLabel : style.menuLabel;
    return (Text(style.submenu) + u' ' + Text(label)).trimmed();
}

QString CheckSummary(const targets::Target& target, std::span<const targets::Problem> problems) {
    // Each problem is either a warning or an error, so errors are the rest: 5 problems with 2
    // warnings give "3 problems for X, and 2 warnings".
    const auto warnings = std::count_if(problems.begin(), problems.end(), [](const auto& p) { return p.warning; });
    const auto errors = qsizetype(problems.size()) - warnings;
    const QString title = Text(target.title);
    if (errors == 0 && warnings == 0) return QStringLiteral("The tune fits %1.").arg(title);
    if (errors == 0) return QStringLiteral("The tune fits %1, with %2.").arg(title, Count(warnings, "warning"));
    QString summary = Count(errors, "problem") + QStringLiteral(" for ") + title;
    if (warnings != 0) summary += QStringLiteral(", and ") + Count(warnings, "warning");
    return summary;
}

void ListProblems(QListWidget& list, std::span<const targets::Problem> problems) {
    // clear() deletes the old items, so only the given problems show afterwards.
    list.clear();
    const QStyle* style = QApplication::style();
    const QIcon problemIcon = style->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warningIcon = style->standardIcon(QStyle::SP_MessageBoxWarning);
    // A list of thousands of lines helps nobody and costs every edit: the
    // first ones are listed, then how many more there are.
    const std::size_t listed = std::min(problems.size(), kMostProblemsListed);
    for (const targets::Problem& problem : problems.first(listed)) {
        const QString text = QString::fromStdString(problem.text);
        auto* item = new QListWidgetItem(problem.warning ? warningIcon : problemIcon,
                                         problem.warning ? QStringLiteral("Warning: ") + text : text, &list);
        // The note number travels with the item as Qt::UserRole data, and the tooltip repeats the
        // full text for lines cut off by the list's width.
        item->setData(Qt::UserRole, problem.note);
        item->setToolTip(item->text());
    }
    // With 250 problems, 100 are listed and this last line reads "… and 150 more"; it carries no
    // note data.
    if (listed < problems.size())
        new QListWidgetItem(QStringLiteral("… and %1 more").arg(problems.size() - listed), &list);
}

} // namespace qv
