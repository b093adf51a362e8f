#include "platform/qt/MessageBridge.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QWidget>

namespace qv::qt {

bool DispatchMessageEvent(QEvent* event, MessageTarget& target) {
    // The type number is reserved for MessageEvent in every module; a type
    // check rather than dynamic_cast, which may fail across a plugin boundary.
    if (!event || event->type() != kMessageEventType)
        return false;
    auto* message = static_cast<MessageEvent*>(event);
    message->result = target.handleMessage(message->msg, message->wParam, message->lParam);
    message->accept();
    return true;
}

// From another thread the event is delivered by a blocking queued call on the
// receiver's thread: the caller sleeps until the receiver's event loop has run
// the handler. When the receiver is destroyed before it gets there, the call
// is dropped, the caller wakes and the result is 0.
std::intptr_t SendMessage(QObject* target, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!target)
        return 0;
    QThread* receiverThread = target->thread();
    if (receiverThread == QThread::currentThread()) {
        MessageEvent event(msg, wParam, lParam);
        QCoreApplication::sendEvent(target, &event);
        return event.result;
    }
    if (!receiverThread || !QCoreApplication::instance())
        return 0;

    std::intptr_t result = 0;
    QMetaObject::invokeMethod(
        target,
        [target, msg, wParam, lParam, &result] {
            MessageEvent event(msg, wParam, lParam);
            QCoreApplication::sendEvent(target, &event);
            result = event.result;
        },
        Qt::BlockingQueuedConnection);
    return result;
}

void PostMessage(QObject* target, std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (!target)
        return;
    QCoreApplication::postEvent(target, new MessageEvent(msg, wParam, lParam));
}

QList<QWidget*> TopLevelWindowsTitled(const QString& text) {
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isWindow() && widget->windowTitle().contains(text))
            windows.append(widget);
    return windows;
}

} // namespace qv::qt
