/*
 * Builds the modal About box: the 64-pixel program icon beside the version line and a short
 * description, with an OK button that accepts.
 */
#include "app/CAboutDlg.h"

#include "app/Artwork.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#ifndef QUAVOLO_VERSION
// Used when the build defines no version. It must stay a string literal, because it is joined to
// the adjacent literal at compile time.
#define QUAVOLO_VERSION "0"
#endif

namespace qv {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Quavolo"));

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(art::AppIconImage(64)));
    // Keeps the icon at the top when the wrapped description makes the text column taller.
    icon->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(QStringLiteral("<b>Quavolo</b> Version " QUAVOLO_VERSION), this);
    name->setObjectName(QStringLiteral("versionLabel"));
    auto* about = new QLabel(QStringLiteral("Write ring-tone melodies in numbered notation and turn them into the key "
                                            "presses of your phone's melody editor, a MIDI file or RTTTL text."),
                             this);
    about->setWordWrap(true);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(about);
    text->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    // The stretch factor 1 gives the text column all the spare width, so the icon keeps its size.
    top->addLayout(text, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

} // namespace qv
