#pragma once
// Message boxes of the core (ShowMessage, platform/messages/MessageBox.h)
// shown as Qt message boxes: modal over the active window, captioned
// "Quavolo" unless the caller gives a caption.

#include "platform/messages/MessageBox.h"

#include <QMessageBox>
#include <QString>

class QWidget;

namespace qv::qt {

// The caption of a box whose caller gave none.
inline constexpr char kDefaultMessageCaption[] = "Quavolo";

// Installs the presenter; returns the one it replaces. Needs a QApplication.
CaptionedMessagePresenter InstallMessagePresenter();

// Shows one box modally over parent (nullptr: no parent) and returns the
// answer. An empty caption gives kDefaultMessageCaption. Thread: the
// user-interface thread.
MessageAnswer ExecMessageBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon,
                             MessageButtons buttons);

// The pieces of a box.
QMessageBox::Icon ToQMessageBoxIcon(MessageIcon icon);
QMessageBox::StandardButtons ToQMessageBoxButtons(MessageButtons buttons);
// The button a box opens with and the one that Escape or the window's close
// button stands for (Ok for a lone Ok, No for Yes/No, else Cancel).
QMessageBox::StandardButton DefaultButton(MessageButtons buttons);
QMessageBox::StandardButton EscapeButton(MessageButtons buttons);
// The answer for the button that closed a box; anything that is not one of
// the box's buttons counts as its escape button.
MessageAnswer ToMessageAnswer(int button, MessageButtons buttons);

// The core's text as Qt text: UTF-8 when the bytes are valid UTF-8 (file
// names), else Latin-1 (the melody's own texts).
QString FromCoreText(std::string_view text);

} // namespace qv::qt
