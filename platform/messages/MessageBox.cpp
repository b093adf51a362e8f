/*
 * Holds one process-wide captioned presenter, starting with one that prints to standard error.
 * Both ShowMessage forms go to it; the caption-less form passes an empty caption. The plain setter
 * wraps its presenter in CaptionIgnored before installing it, and wraps the presenter it gets back
 * in CaptionLeftOut. Each wrapper is unwrapped when it comes back, so saving and restoring a
 * presenter through either setter gives back the same object.
 */
#include "platform/messages/MessageBox.h"

#include <iostream>
#include <utility>

namespace qv {
namespace {

MessageAnswer PrintToStandardError(std::string_view text, std::string_view, MessageIcon, MessageButtons buttons) {
    std::cerr << text << '\n';
    // OkCancel answers Ok, just as Ok does.
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes
                                                                                      : MessageAnswer::Ok;
}

// One presenter is installed at a time, kept in its captioned form. These two
// adapters let a presenter of either form travel through the other's setter
// and come back as itself.
struct CaptionIgnored {
    MessagePresenter plain;
    MessageAnswer operator()(std::string_view text, std::string_view, MessageIcon icon, MessageButtons buttons) const {
        return plain(text, icon, buttons);
    }
};

struct CaptionLeftOut {
    CaptionedMessagePresenter captioned;
    MessageAnswer operator()(std::string_view text, MessageIcon icon, MessageButtons buttons) const {
        return captioned(text, {}, icon, buttons);
    }
};

CaptionedMessagePresenter& Presenter() {
    // A function-local static is set up on first use. The setters never leave it empty, so the
    // previous presenter they return is never empty.
    static CaptionedMessagePresenter presenter = PrintToStandardError;
    return presenter;
}

CaptionedMessagePresenter Captioned(MessagePresenter presenter) {
    // An empty plain presenter stays empty, so the captioned setter replaces it with the default.
    if (!presenter)
        return {};
    // A CaptionLeftOut came from Plain, so its original captioned presenter is returned instead of
    // a second wrapper.
    if (const auto* adapter = presenter.target<CaptionLeftOut>())
        return adapter->captioned;
    return CaptionIgnored{std::move(presenter)};
}

MessagePresenter Plain(CaptionedMessagePresenter presenter) {
    if (const auto* adapter = presenter.target<CaptionIgnored>())
        return adapter->plain;
    return CaptionLeftOut{std::move(presenter)};
}

} // namespace

MessageAnswer ShowMessage(std::string_view text, MessageIcon icon, MessageButtons buttons) {
    return Presenter()(text, {}, icon, buttons);
}

MessageAnswer ShowMessage(std::string_view text, std::string_view caption, MessageIcon icon, MessageButtons buttons) {
    return Presenter()(text, caption, icon, buttons);
}

CaptionedMessagePresenter SetCaptionedMessagePresenter(CaptionedMessagePresenter presenter) {
    if (!presenter)
        presenter = PrintToStandardError;
    return std::exchange(Presenter(), std::move(presenter));
}

MessagePresenter SetMessagePresenter(MessagePresenter presenter) {
    return Plain(SetCaptionedMessagePresenter(Captioned(std::move(presenter))));
}

MessagePresenter SetMessagePresenter(std::nullptr_t) { return SetMessagePresenter(MessagePresenter{}); }

} // namespace qv
