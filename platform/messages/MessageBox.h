#pragma once
// Message boxes raised by the core (model, converters, formats). The core only
// says what to show; whoever owns the screen decides how. The editor installs
// a presenter that opens a real message box; without one the text goes to
// standard error, which is what the command-line tool wants.

#include <cstddef>
#include <functional>
#include <string_view>

namespace qv {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo, OkCancel, YesNoCancel };
// The answer, as the button pressed.
enum class MessageAnswer { Ok, Cancel, Yes, No };

// A presenter that shows the text alone; the box gets the program's caption.
using MessagePresenter = std::function<MessageAnswer(std::string_view text, MessageIcon, MessageButtons)>;
// A presenter that also shows a caption (empty: the program's own caption).
using CaptionedMessagePresenter =
    std::function<MessageAnswer(std::string_view text, std::string_view caption, MessageIcon, MessageButtons)>;

// Shows text and returns the answer. Thread: the user-interface thread.
MessageAnswer ShowMessage(std::string_view text, MessageIcon icon = MessageIcon::Warning,
                          MessageButtons buttons = MessageButtons::Ok);
// The same under the given caption.
MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon,
                          MessageButtons buttons = MessageButtons::Ok);

// Both install the presenter of every ShowMessage and return the previous one
// (a captioned presenter handed back as a plain one, or the other way round,
// is given back unchanged when installed again). An empty presenter restores
// the standard-error default (which answers Ok, or Yes for a question).
MessagePresenter SetMessagePresenter(MessagePresenter presenter);
MessagePresenter SetMessagePresenter(std::nullptr_t);
CaptionedMessagePresenter SetCaptionedMessagePresenter(CaptionedMessagePresenter presenter);

} // namespace qv
