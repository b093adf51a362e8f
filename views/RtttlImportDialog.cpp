/*
 * The Import RTTTL dialog at work: a text box in a group above OK and Cancel. exec clears the box
 * and the last assumptions before each showing. accept first checks the text with CheckRtttl and
 * leaves the melody alone when it fails: it selects the faulty span, shows the error and keeps the
 * dialog open. Only after beforeReplace agrees does ParseRtttl read the first tune into the melody
 * and keep its assumptions.
 */
#include "views/RtttlImportDialog.h"

#include "formats/Rtttl.h"
#include "platform/messages/MessageBox.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace qv {

RtttlImportDialog::RtttlImportDialog(MfcMidiFile& melody, QWidget* parent)
    : QDialog(parent), melody_(melody), text_(new QPlainTextEdit(this)) {
    setWindowTitle(QStringLiteral("Import RTTTL"));
    text_->setObjectName(QStringLiteral("rtttlText"));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A ring tone is one long line without blanks: wrap it anywhere.
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setTabChangesFocus(true);

    auto* group = new QGroupBox(QStringLiteral("Copy/paste RTTTL code to the textbox"), this);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(text_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &RtttlImportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    resize(420, 260);
}

int RtttlImportDialog::exec() {
    text_->clear();
    assumptions_.clear();
    text_->setFocus();
    return QDialog::exec();
}

void RtttlImportDialog::accept() {
    const std::string text = text_->toPlainText().toStdString();
    // Text of only blanks or line breaks also counts as empty and never reaches the reader.
    if (text_->toPlainText().trimmed().isEmpty()) {
        ShowMessage(kNoTextYet, MessageIcon::Information);
        return;
    }
    formats::RtttlReading reading;
    // The check runs before beforeReplace and ParseRtttl, so unreadable text never asks the
    // question nor touches the melody.
    if (formats::CheckRtttl(text, 1, reading) != formats::RtttlResult::Ok) {
        const formats::RtttlSpan place = reading.place;
        // A zero-length place leaves the cursor where the user had it.
        if (place.length > 0) {
            // Offsets in UTF-8 bytes; the text box counts UTF-16 units.
            const auto units = [&text](std::size_t bytes) {
                // For example, "é" is 2 UTF-8 bytes but 1 UTF-16 unit, so byte offset 2 after it
                // becomes cursor position 1.
                return int(QString::fromUtf8(text.data(), qsizetype(bytes)).size());
            };
            QTextCursor cursor = text_->textCursor();
            cursor.setPosition(units(place.offset));
            cursor.setPosition(units(place.offset + place.length), QTextCursor::KeepAnchor);
            text_->setTextCursor(cursor);
        }
        std::string message(formats::kRtttlReadError);
        if (!reading.problem.empty()) message += "\n\n" + reading.problem;
        ShowMessage(message);
        return;
    }
    // Returning here keeps both the melody and the dialog open with the text intact.
    if (beforeReplace && !beforeReplace()) return;
    formats::ParseRtttl(melody_, text, 1, reading);
    assumptions_ = std::move(reading.assumptions);
    QDialog::accept();
}

} // namespace qv
