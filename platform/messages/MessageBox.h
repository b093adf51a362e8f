#pragma once
// Message boxes raised by the core (model, converters, formats). The core only
// says what to show; whoever owns the screen decides how. The editor installs
// a presenter that opens a real message box; without one the text goes to
// standard error, which is what the command-line tool wants.

#include <functional>
#include <string_view>

namespace qv {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo, OkCancel, YesNoCancel };
// The answer, as the button pressed.
enum class MessageAnswer { Ok, Cancel, Yes, No };

using MessagePresenter = std::function<MessageAnswer(std::string_view text, MessageIcon, MessageButtons)>;

// Shows text and returns the answer. Thread: the user-interface thread.
MessageAnswer ShowMessage(std::string_view text, MessageIcon icon = MessageIcon::Warning,
                          MessageButtons buttons = MessageButtons::Ok);

// Installs presenter and returns the previous one. An empty presenter restores
// the standard-error default (which answers Ok, or Yes for a question).
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

} // namespace qv
