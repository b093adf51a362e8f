#include "platform/messages/MessageBox.h"

#include <iostream>
#include <utility>

namespace qv {
namespace {

MessageAnswer PrintToStandardError(std::string_view text, MessageIcon, MessageButtons buttons) {
    std::cerr << text << '\n';
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes
                                                                                      : MessageAnswer::Ok;
}

MessagePresenter& Presenter() {
    static MessagePresenter presenter = PrintToStandardError;
    return presenter;
}

} // namespace

MessageAnswer ShowMessage(std::string_view text, MessageIcon icon, MessageButtons buttons) {
    return Presenter()(text, icon, buttons);
}

MessagePresenter SetMessagePresenter(MessagePresenter presenter) {
    if (!presenter) presenter = PrintToStandardError;
    return std::exchange(Presenter(), std::move(presenter));
}

} // namespace qv
