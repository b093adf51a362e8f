/*
 * Lets the user copy the melody as RTTTL text. The dialog offers a ring tone name, a tempo from
 * the fixed table that Change applies, a dialect, and a "For" choice of player. showText is the
 * single point that builds the text. It always builds the dialect text and stores its tempo index
 * on the melody. When a player is chosen, it replaces that text with the player's own output, a
 * check summary and a problem list, and it disables the dialect choice. The text is rebuilt when
 * the dialect or the player changes and after a successful Change. Name edits take effect only at
 * the next rebuild. Copy puts the shown text on the clipboard.
 */
#include "views/RtttlExportDialog.h"

#include "formats/Rtttl.h"
#include "model/MfcMidiFile.h"
#include "platform/gdi/FontFaces.h"
#include "platform/messages/MessageBox.h"
#include "targets/PlayerText.h"
#include "views/TargetTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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
constexpr int kProblemListHeight = 90;
// Item data of the "Any player" entry. Every other entry holds an index into targets::AllTargets,
// so a value of zero or more is never this one.
constexpr int kAnyPlayer = -1;

QFont DialogFont() {
    // The face is looked up in the installed-face table, and the family found there is what the
    // font gets, read as Latin-1.
    const std::string_view family = gdi::FindFontFace(kDialogFace).family->name;
    QFont font(QString::fromLatin1(family.data(), qsizetype(family.size())));
    font.setPointSize(kDialogPointSize);
    return font;
}

} // namespace

RtttlExportDialog::RtttlExportDialog(MfcMidiFile& melody, QWidget* parent)
    : QDialog(parent), melody_(melody), text_(new QPlainTextEdit(this)), name_(new QLineEdit(this)),
      bpm_(new QComboBox(this)), dialect_(new QComboBox(this)), for_(new QComboBox(this)),
      playerSummary_(new QLabel(this)), playerProblems_(new QListWidget(this)), change_(new QPushButton(QStringLiteral("Change"), this)),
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
    // As in the tempo table: combo item i is kRtttlTempos[i], which is how tempoIndex selects it.
    for (const int tempo : formats::kRtttlTempos) bpm_->addItem(QString::number(tempo));

    dialect_->setObjectName(QStringLiteral("dialect"));
    // In the order of formats::RtttlDialect.
    dialect_->addItem(QStringLiteral("Quavolo"));
    dialect_->addItem(QStringLiteral("Standard"));
    dialect_->setToolTip(QStringLiteral("Standard: lowercase, the dot after the octave, as most buzzer players read"));

    for_->setObjectName(QStringLiteral("forPlayer"));
    for_->addItem(QStringLiteral("Any player"), kAnyPlayer);
    // Only Player targets are listed. Each stores its position in the whole AllTargets sequence,
    // computed from its address, so the stored values can skip numbers. player() indexes
    // AllTargets again and relies on it keeping the same order.
    const auto all = targets::AllTargets();
    for (const targets::Target& target : all)
        if (target.kind == targets::TargetKind::Player) for_->addItem(TargetLabel(target), int(&target - all.data()));
    for_->setToolTip(QStringLiteral("The player the text is for: its own spelling, and what it cannot play"));
    playerSummary_->setObjectName(QStringLiteral("playerSummary"));
    playerSummary_->setWordWrap(true);
    playerProblems_->setObjectName(QStringLiteral("playerProblems"));
    playerProblems_->setWordWrap(true);
    playerProblems_->setMaximumHeight(kProblemListHeight);

    change_->setObjectName(QStringLiteral("change"));
    // Not auto-default, so pressing Enter in the fields falls to OK instead of running Change or
    // Copy.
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
    auto* forLabel = new QLabel(QStringLiteral("For:"), this);
    forLabel->setBuddy(for_);
    auto* forRow = new QHBoxLayout;
    forRow->addWidget(forLabel);
    forRow->addWidget(for_);
    forRow->addStretch();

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
    layout->addLayout(forRow);
    layout->addWidget(playerSummary_);
    layout->addWidget(playerProblems_);
    layout->addLayout(bottom);
    resize(520, 320);

    // The text is built with the name the field holds, which sets the tempo
    // index the combo starts at.
    showText();
    // An out-of-range tempoIndex lands on the nearest end of the table. For example, with eight
    // tempos, index 11 selects item 7 and -1 selects item 0.
    bpm_->setCurrentIndex(std::clamp(melody_.tempoIndex, 0, int(formats::kRtttlTempos.size()) - 1));
    // Connected only after the combos are filled and set, so building the dialog triggers no extra
    // rebuilds.
    connect(dialect_, &QComboBox::currentIndexChanged, this, [this] { showText(); });
    connect(for_, &QComboBox::currentIndexChanged, this, [this] { showText(); });
}

const targets::Target* RtttlExportDialog::player() const {
    // The item data is either kAnyPlayer, which gives null, or an index into AllTargets.
    const int index = for_->currentData().toInt();
    return index == kAnyPlayer ? nullptr : &targets::AllTargets()[std::size_t(index)];
}

void RtttlExportDialog::showText() {
    // The UTF-8 bytes stay alive in name for both string_views passed below.
    const QByteArray name = name_->text().toUtf8();
    const formats::RtttlText rtttl =
        formats::BuildRtttlText(melody_, std::string_view(name.constData(), std::size_t(name.size())),
                                dialect_->currentIndex() == 1 ? formats::RtttlDialect::Standard
                                                              : formats::RtttlDialect::Quavolo);
    // The melody remembers where its tempo stands in the table.
    melody_.tempoIndex = rtttl.tempoIndex;

    const targets::Target* forPlayer = player();
    // The player writer uses the player's own spelling, so the dialect has no effect while a
    // player is chosen.
    dialect_->setEnabled(!forPlayer);
    playerSummary_->setVisible(forPlayer != nullptr);
    playerProblems_->setVisible(forPlayer != nullptr);
    if (!forPlayer) {
        text_->setPlainText(QString::fromStdString(rtttl.text));
        copy_->setEnabled(true);
        return;
    }
    // Player output replaces the dialect text. The tempo index stored above still comes from the
    // dialect build.
    const targets::PlayerFile file =
        targets::WriteForPlayer(melody_, *forPlayer, std::string_view(name.constData(), std::size_t(name.size())));
    text_->setPlainText(QString::fromStdString(file.text));
    // An empty player text means the player cannot play the tune: Copy is disabled, and the
    // summary says so.
    copy_->setEnabled(!file.text.empty());
    QString summary = CheckSummary(*forPlayer, file.problems);
    if (file.text.empty()) {
        const QString title = QString::fromUtf8(forPlayer->title.data(), qsizetype(forPlayer->title.size()));
        summary += QStringLiteral(" \u2013 no text: %1 cannot play the tune.").arg(title);
    }
    playerSummary_->setText(summary);
    ListProblems(*playerProblems_, file.problems);
    // Shown at first for any player, then hidden again when there are no problems to list.
    playerProblems_->setVisible(!file.problems.empty());
}

void RtttlExportDialog::change() {
    // The same check as in the plain RTTTL dialog; on failure nothing is rebuilt.
    if (!formats::ChangeRtttlTempo(melody_, bpm_->currentText().toStdString())) {
        ShowMessage("Please enter the tempo as a whole number of beats per minute, from 1 to " +
                        std::to_string(formats::kRtttlMaxBeats) + ".",
                    MessageIcon::Warning);
        return;
    }
    showText();
}

void RtttlExportDialog::copyText() {
    // Copies exactly what the text box shows, whether that is the dialect text or the player's
    // text.
    if (QClipboard* clipboard = QApplication::clipboard()) clipboard->setText(text_->toPlainText());
}

} // namespace qv
