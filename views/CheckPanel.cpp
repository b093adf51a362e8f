/*
 * Keeps a target combo, a summary label and a problem list in one dock, and check refreshes all
 * three. Edits arrive through melodyChanged: a zero-interval single-shot timer merges them, or
 * stale_ defers them until the dock is shown. The Style menu's phone arrives through
 * followPhoneStyle and moves the combo only while followsStyle_ holds. Each combo item carries its
 * target's index in targets::AllTargets(), which target() reads back.
 */
#include "views/CheckPanel.h"

#include "phones/PhoneStyles.h"
#include "views/TargetTexts.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace qv {
namespace {

// The table's row of the phone model with this style index.
const targets::Target& PhoneTarget(int style) {
    const int index = phones::StyleFor(style).index;
    for (const targets::Target& target : targets::AllTargets())
        if (target.kind == targets::TargetKind::Phone && target.phone.style == index) return target;
    // A style whose phone has no row in the table falls back to the first target.
    return targets::AllTargets().front();
}

} // namespace

CheckPanel::CheckPanel(const MfcMidiFile& melody, QWidget* parent)
    : QDockWidget(QStringLiteral("Check"), parent), melody_(melody), targetCombo_(new QComboBox),
      summary_(new QLabel), list_(new QListWidget) {
    setObjectName(QStringLiteral("checkPanel"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);

    targetCombo_->setObjectName(QStringLiteral("checkTarget"));
    targetCombo_->setToolTip(QStringLiteral("The phone or RTTTL player the melody is checked for"));
    fillTargets();
    summary_->setObjectName(QStringLiteral("checkSummary"));
    summary_->setWordWrap(true);
    list_->setObjectName(QStringLiteral("checkProblems"));
    list_->setWordWrap(true);
    list_->setToolTip(QStringLiteral("Click a problem to go to its note"));

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(targetCombo_);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);
    setWidget(body);

    pending_.setSingleShot(true);
    pending_.setInterval(0);
    // Each melodyChanged restarts this timer, so several edits within one pass of the event loop
    // lead to a single check.
    connect(&pending_, &QTimer::timeout, this, &CheckPanel::check);
    connect(targetCombo_, &QComboBox::activated, this, &CheckPanel::onTargetChosen);
    connect(list_, &QListWidget::itemClicked, this, &CheckPanel::onItem);
    connect(list_, &QListWidget::itemActivated, this, &CheckPanel::onItem);
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && stale_) check();
    });

    // selectTarget returns without checking when the target is already the current item, so
    // check() follows unconditionally to fill the list once.
    selectTarget(PhoneTarget(phoneStyle_));
    check();
}

// The phones in the order of the phone menus, then the players.
void CheckPanel::fillTargets() {
    const auto all = targets::AllTargets();
    const auto add = [this, all](const targets::Target& target) {
        targetCombo_->addItem(TargetLabel(target), int(&target - all.data()));
    };
    for (const int style : phones::PhoneMenuOrder()) add(PhoneTarget(style));
    targetCombo_->insertSeparator(targetCombo_->count());
    for (const targets::Target& target : all)
        if (target.kind == targets::TargetKind::Player) add(target);
}

const targets::Target& CheckPanel::target() const {
    return targets::AllTargets()[std::size_t(targetCombo_->currentData().toInt())];
}

void CheckPanel::selectTarget(const targets::Target& target) {
    const int index = targetCombo_->findData(int(&target - targets::AllTargets().data()));
    if (index == targetCombo_->currentIndex()) return;
    // setCurrentIndex does not emit activated, so onTargetChosen runs only for the user's own
    // choices and followsStyle_ is left as it is.
    targetCombo_->setCurrentIndex(index);
    check();
}

void CheckPanel::followPhoneStyle(int style) {
    // The style is kept even while the panel does not follow it, so onTargetChosen can compare
    // against it.
    phoneStyle_ = style;
    if (followsStyle_) selectTarget(PhoneTarget(style));
}

// Choosing the Style menu's phone again makes the panel follow the menu again.
void CheckPanel::onTargetChosen() {
    followsStyle_ = &target() == &PhoneTarget(phoneStyle_);
    check();
}

// A hidden panel does not check: a long melody's check and its list cost
// more than the edit that changed it.
void CheckPanel::melodyChanged() {
    if (isHidden()) {
        stale_ = true;
        return;
    }
    pending_.start();
}

void CheckPanel::check() {
    // Stopping the timer drops a check already queued, since this one covers the same edits.
    pending_.stop();
    stale_ = false;
    const targets::Target& checkedFor = target();
    problems_ = targets::Check(melody_, checkedFor);
    summary_->setText(CheckSummary(checkedFor, problems_));
    ListProblems(*list_, problems_);
    emit checked();
}

std::vector<int> CheckPanel::problemNotes() const {
    std::vector<int> notes;
    for (const targets::Problem& problem : problems_)
        if (problem.note > 0 && (notes.empty() || notes.back() != problem.note)) notes.push_back(problem.note);
    return notes;
}

void CheckPanel::onItem(const QListWidgetItem* item) {
    const int note = item ? item->data(Qt::UserRole).toInt() : 0;
    if (note > 0) emit noteChosen(note);
}

} // namespace qv
