#pragma once
// Window messages between Qt objects: a message (msg, wParam, lParam) travels
// as a MessageEvent of one fixed event type, the same in every module (the
// editor and the piano-control plugin), and comes back with the handler's
// result.
//
// A widget that receives messages implements MessageTarget and, in its
// event() override, calls DispatchMessageEvent first.

#include "platform/messages/MessageTarget.h"

#include <QEvent>
#include <QList>
#include <QString>

class QObject;
class QWidget;

namespace qv::qt {

// 0x400 above QEvent::User: fixed, so separately built modules agree.
constexpr QEvent::Type kMessageEventType = QEvent::Type(QEvent::User + 0x400);

class MessageEvent : public QEvent {
public:
    MessageEvent(std::uint32_t message, std::uintptr_t w, std::intptr_t l)
        : QEvent(kMessageEventType), msg(message), wParam(w), lParam(l) {}
    const std::uint32_t msg;
    const std::uintptr_t wParam;
    const std::intptr_t lParam;
    std::intptr_t result = 0;
};

// For event() overrides: when event is a MessageEvent, hands it to target,
// stores the result in it and returns true; otherwise returns false.
bool DispatchMessageEvent(QEvent* event, MessageTarget& target);

// Sends the message and waits for its result. On the receiver's thread the
// event is delivered at once; from another thread this blocks until the
// receiver's thread has handled it, so the receiver's thread must never wait
// for the caller (join it, lock what it holds) while the caller may be in a
// send: that is a deadlock. Returns 0 when target is null, does not handle
// the message, or is destroyed before its thread gets to it.
std::intptr_t SendMessage(QObject* target, std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

// Queues the message for the receiver's thread and returns at once. Any
// thread; dropped when target is null or is destroyed first.
void PostMessage(QObject* target, std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

// Top-level windows (QApplication::topLevelWidgets that are windows, hidden
// ones included) whose title contains text, case-sensitively. Thread: the
// user-interface thread.
QList<QWidget*> TopLevelWindowsTitled(const QString& text);

} // namespace qv::qt
