#include "views/RtttlExportDialog.h"

#include "formats/Rtttl.h"
#include "model/MfcMidiFile.h"
#include "platform/gdi/FontFaces.h"
#include "platform/messages/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {
namespace {

// The dialog's face and size (points), through the table of installed stand-ins.
constexpr std::string_view kDialogFace = "Comic Sans MS";
constexpr int kDialogPointSize = 12;
constexpr QSize kNameFieldSize(70, 30);

QFont DialogFont() {
    const std::string_view family = gdi::FindFontFace(kDialogFace).family->name;
    QFont font(QString::fromLatin1(family.data(), qsizetype(family.size())));
    font.setPointSize(kDialogPointSize);
    return font;
}

} // namespace

RtttlExportDialog::RtttlExportDialog(MfcMidiFile& melody, QWidget* parent)
    : QDialog(parent), melody_(melody), text_(new QPlainTextEdit(this)), name_(new QLineEdit(this)),
      bpm_(new QComboBox(this)), dialect_(new QComboBox(this)), change_(new QPushButton(QStringLiteral("Change"), this)),
      copy_(new QPushButton(QStringLiteral("Copy"), this)) {
    setWindowTitle(QStringLiteral("RTTTL"));
    setFont(DialogFont());

    text_->setObjectName(QStringLiteral("rtttlText"));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A ring tone is one long line without blanks: wrap it anywhere.
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setTabChangesFocus(true);

    name_->setObjectName(QStringLiteral("ringerName"));
    name_->setText(QString::fromLatin1(kDefaultName));
    name_->setFixedSize(kNameFieldSize);

    bpm_->setObjectName(QStringLiteral("bpm"));
    bpm_->setEditable(true);
    bpm_->setInsertPolicy(QComboBox::NoInsert);
    for (const int tempo : formats::kRtttlTempos) bpm_->addItem(QString::number(tempo));

    dialect_->setObjectName(QStringLiteral("dialect"));
    // In the order of formats::RtttlDialect.
    dialect_->addItem(QStringLiteral("Quavolo"));
    dialect_->addItem(QStringLiteral("Standard"));
    dialect_->setToolTip(QStringLiteral("Standard: lowercase, the dot after the octave, as most buzzer players read"));

    change_->setObjectName(QStringLiteral("change"));
    change_->setAutoDefault(false);
    connect(change_, &QPushButton::clicked, this, &RtttlExportDialog::change);

    auto* nameLabel = new QLabel(QStringLiteral("Ringer name:"), this);
    nameLabel->setBuddy(name_);
    auto* bpmLabel = new QLabel(QStringLiteral("Bpm:"), this);
    bpmLabel->setBuddy(bpm_);
    auto* fields = new QHBoxLayout;
    fields->addWidget(nameLabel);
    fields->addWidget(name_);
    fields->addSpacing(12);
    fields->addWidget(bpmLabel);
    fields->addWidget(bpm_);
    fields->addWidget(change_);
    fields->addSpacing(12);
    fields->addWidget(dialect_);
    fields->addStretch();

    copy_->setObjectName(QStringLiteral("copy"));
    copy_->setAutoDefault(false);
    copy_->setToolTip(QStringLiteral("Copy the whole text to the clipboard"));
    connect(copy_, &QPushButton::clicked, this, &RtttlExportDialog::copyText);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(copy_);
    bottom->addStretch();
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(fields);
    layout->addLayout(bottom);
    resize(520, 320);

    // The text is built with the name the field holds, which sets the tempo
    // index the combo starts at.
    showText();
    bpm_->setCurrentIndex(std::clamp(melody_.tempoIndex, 0, int(formats::kRtttlTempos.size()) - 1));
    connect(dialect_, &QComboBox::currentIndexChanged, this, [this] { showText(); });
}

void RtttlExportDialog::showText() {
    const QByteArray name = name_->text().toUtf8();
    const formats::RtttlText rtttl =
        formats::BuildRtttlText(melody_, std::string_view(name.constData(), std::size_t(name.size())),
                                dialect_->currentIndex() == 1 ? formats::RtttlDialect::Standard
                                                              : formats::RtttlDialect::Quavolo);
    // The melody remembers where its tempo stands in the table.
    melody_.tempoIndex = rtttl.tempoIndex;
    text_->setPlainText(QString::fromStdString(rtttl.text));
}

void RtttlExportDialog::change() {
    if (!formats::ChangeRtttlTempo(melody_, bpm_->currentText().toStdString())) {
        ShowMessage("Please enter the tempo as a whole number of beats per minute, from 1 to " +
                        std::to_string(formats::kRtttlMaxBeats) + ".",
                    MessageIcon::Warning);
        return;
    }
    showText();
}

void RtttlExportDialog::copyText() {
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(text_->toPlainText());
}

} // namespace qv
