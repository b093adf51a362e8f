/*
 * Shows the melody as RTTTL text in a read-only-style text box, built from the melody and the name
 * field. The tempo combo is filled from the fixed tempo table, so item i is that table's entry i,
 * and it starts at the melody's tempoIndex. Change passes whatever the combo holds to
 * ChangeRtttlTempo: success rebuilds the text, and failure shows a warning and leaves the text as
 * it was. The name is read only when the text is rebuilt, so editing it alone changes nothing
 * until Change is pressed.
 */
#include "views/Rtttf.h"

#include "formats/Rtttl.h"
#include "platform/messages/MessageBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

Rtttf::Rtttf(MfcMidiFile& melody, QWidget* parent)
    : QDialog(parent), melody_(melody), text_(new QPlainTextEdit(this)), name_(new QLineEdit(this)),
      bpm_(new QComboBox(this)) {
    setWindowTitle(QStringLiteral("RTTTL"));
    text_->setObjectName(QStringLiteral("rtttlText"));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setTabChangesFocus(true);

    name_->setObjectName(QStringLiteral("ringerName"));
    name_->setText(QStringLiteral("ring"));
    name_->setMaximumWidth(140);

    bpm_->setObjectName(QStringLiteral("bpm"));
    bpm_->setEditable(true);
    // NoInsert: a typed tempo stays in the edit field only and is never added to the list.
    bpm_->setInsertPolicy(QComboBox::NoInsert);
    for (const int tempo : formats::kRtttlTempos) bpm_->addItem(QString::number(tempo));

    auto* changeButton = new QPushButton(QStringLiteral("Change"), this);
    changeButton->setObjectName(QStringLiteral("change"));
    connect(changeButton, &QPushButton::clicked, this, &Rtttf::change);

    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("Ringer name:"), this));
    fields->addWidget(name_);
    fields->addSpacing(12);
    fields->addWidget(new QLabel(QStringLiteral("Bpm:"), this));
    fields->addWidget(bpm_);
    fields->addWidget(changeButton);
    fields->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(fields);
    layout->addWidget(buttons);
    resize(480, 300);

    showText();
    // Runs after showText, so the combo starts on the melody's tempoIndex as it stands once the
    // text has been built.
    bpm_->setCurrentIndex(melody_.tempoIndex);
}

void Rtttf::showText() {
    text_->setPlainText(QString::fromStdString(formats::BuildRtttlText(melody_, name_->text().toStdString())));
}

void Rtttf::change() {
    // currentText carries either a list entry or a typed value; any value the formatter rejects
    // gets the message with the range from 1 to kRtttlMaxBeats.
    if (!formats::ChangeRtttlTempo(melody_, bpm_->currentText().toStdString())) {
        ShowMessage("Please enter the tempo as a whole number of beats per minute, from 1 to " +
                        std::to_string(formats::kRtttlMaxBeats) + ".",
                    MessageIcon::Warning);
        return;
    }
    showText();
}

} // namespace qv
