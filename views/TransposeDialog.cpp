/*
 * Builds the Transpose dialog: a spin box limited to the caller's range that starts at 0, and two
 * buttons that add or subtract an octave of 12 semitones. The caller reads semitones() once the
 * dialog is closed.
 */
#include "views/TransposeDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv {
namespace {

constexpr int kOctave = 12;

} // namespace

TransposeDialog::TransposeDialog(int lowest, int highest, QWidget* parent)
    : QDialog(parent), semitones_(new QSpinBox(this)),
      octaveDown_(new QPushButton(QStringLiteral("Octave down"), this)),
      octaveUp_(new QPushButton(QStringLiteral("Octave up"), this)) {
    setWindowTitle(QStringLiteral("Transpose"));

    semitones_->setObjectName(QStringLiteral("semitones"));
    // The range is set before setValue(0); if 0 lay outside it, the spin box would clamp it.
    semitones_->setRange(lowest, highest);
    semitones_->setValue(0);
    semitones_->setSuffix(QStringLiteral(" semitones"));
    auto* label = new QLabel(QStringLiteral("Move every note by:"), this);
    label->setBuddy(semitones_);

    // Each button steps an octave, as far as the range goes.
    for (QPushButton* button : {octaveDown_, octaveUp_}) {
        // Not auto-default, so an octave button that has taken focus does not capture Enter from
        // OK.
        button->setAutoDefault(false);
        const int step = button == octaveUp_ ? kOctave : -kOctave;
        // The spin box clamps the sum: with range -5..20 and value 10, Octave up gives 20 and
        // Octave down gives -2.
        connect(button, &QPushButton::clicked, this, [this, step] { semitones_->setValue(semitones_->value() + step); });
    }
    octaveDown_->setObjectName(QStringLiteral("octaveDown"));
    octaveUp_->setObjectName(QStringLiteral("octaveUp"));

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(semitones_);
    auto* octaves = new QHBoxLayout;
    octaves->addWidget(octaveDown_);
    octaves->addWidget(octaveUp_);
    octaves->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(octaves);
    layout->addWidget(buttons);
}

int TransposeDialog::semitones() const { return semitones_->value(); }

} // namespace qv
