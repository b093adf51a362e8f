/*
 * Tests the message bridge, which sends a numbered message with two integer arguments to a Qt
 * object and returns an integer result. The Receiver widget implements MessageTarget, and its
 * event override passes MessageEvents to handleMessage through DispatchMessageEvent. Worker
 * threads call qt::SendMessage from off the user-interface thread, and that call must block until
 * the main thread has run the handler. The Worker destructor keeps the main event loop turning
 * while it joins, because a blocked sender can only finish once the main thread handles its queued
 * call. The tests also cover posts, targets that don't handle messages, null targets and finding
 * windows by title.
 */
#include "platform/qt/MessageBridge.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace qv;
using qv::qt::DispatchMessageEvent;
using qv::qt::MessageEvent;
using qv::qt::TopLevelWindowsTitled;

namespace {

// A widget that answers every message with msg + wParam + lParam and notes
// where and how often it was called.
class Receiver : public QWidget, public MessageTarget {
public:
    using QWidget::QWidget;

    // The result is msg + wParam + lParam, so each test can work out the expected value; for
    // example 0x464 with 1 and 2 gives 0x464 + 3.
    std::intptr_t handleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam) override {
        ++calls;
        // Records the thread that ran the handler, so a test can check that it ran on the main
        // thread and not the sender's.
        handledOn = QThread::currentThread();
        // The hook runs inside the handler, which lets a test see shared state at the moment the
        // message is handled.
        if (onHandle)
            onHandle();
        return std::intptr_t(msg + wParam) + lParam;
    }

    int calls = 0;
    QThread* handledOn = nullptr;
    std::function<void()> onHandle;

protected:
    // DispatchMessageEvent is tried first, and QWidget gets the event only when that call reports
    // it was not a message.
    bool event(QEvent* e) override { return DispatchMessageEvent(e, *this) || QWidget::event(e); }
};

// Runs body on a new thread; the thread is joined (with the main event loop
// running meanwhile) when the runner goes.
class Worker {
public:
    // The thread starts at once, so the body may run before the constructor's caller goes on.
    explicit Worker(std::function<void()> body) : thread_(QThread::create(std::move(body))) { thread_->start(); }
    ~Worker() {
        // A plain wait() would deadlock while the body is blocked in SendMessage waiting on this
        // thread. Polling every 10 ms and processing events in between lets the queued call run.
        while (!thread_->wait(10))
            QCoreApplication::processEvents();
    }
    bool finished() const { return thread_->isFinished(); }

private:
    std::unique_ptr<QThread> thread_;
};

} // namespace

class MessageBridgeTest : public QObject {
    Q_OBJECT
private slots:
    void sendOnTheSameThreadReturnsTheResultAtOnce();
    void sendFromAWorkerWaitsForTheUserInterfaceThread();
    void sendFromAWorkerToADestroyedReceiverReturnsZero();
    void postIsDeliveredLater();
    void unhandledMessagesGiveZero();
    void dispatchIgnoresOtherEvents();
    void topLevelWindowsAreFoundByTitle();
};

void MessageBridgeTest::sendOnTheSameThreadReturnsTheResultAtOnce() {
    Receiver receiver;
    // On the sender's own thread the handler runs inside the call, with no event loop involved.
    QCOMPARE(qt::SendMessage(&receiver, 0x464, 1, 2), std::intptr_t(0x464 + 1 + 2));
    QCOMPARE(receiver.calls, 1);
    QCOMPARE(receiver.handledOn, QThread::currentThread());
    // 0x4C9 + 7 - 0x4D0 works out to 0, so this checks that a negative lParam is added with its
    // sign.
    QCOMPARE(qt::SendMessage(&receiver, 0x4C9, 7, -0x4D0), std::intptr_t(0));
}

// The playback callback's case: it sends the sounding note's number and may
// only go on once the editor has moved its highlight.
void MessageBridgeTest::sendFromAWorkerWaitsForTheUserInterfaceThread() {
    Receiver receiver;
    std::atomic<bool> returned = false;
    // Starts true, so the last check fails if the handler never runs.
    bool returnedBeforeHandled = true;
    receiver.onHandle = [&] { returnedBeforeHandled = returned.load(); };
    std::intptr_t result = 0;
    QThread* workerThread = nullptr;
    {
        Worker worker([&] {
            workerThread = QThread::currentThread();
            result = qt::SendMessage(&receiver, 0x4C9, 12, 100);
            returned = true;
        });
        // qSleep blocks without processing events, so the queued call cannot have run yet.
        QTest::qSleep(100); // no events handled: the worker must still be waiting
        QVERIFY(!returned);
        // QTRY_VERIFY spins the event loop between tries, and that is where the worker's message
        // gets handled.
        QTRY_VERIFY(worker.finished());
    }
    QCOMPARE(result, std::intptr_t(0x4C9 + 12 + 100));
    QCOMPARE(receiver.calls, 1);
    QCOMPARE(receiver.handledOn, QThread::currentThread());
    QVERIFY(workerThread != QThread::currentThread());
    // The handler saw returned still false, so SendMessage returned only after the handler had
    // finished.
    QVERIFY(!returnedBeforeHandled);
}

// A window closed while the callback sends to it must not leave the callback
// waiting for ever. The receiver goes just as the queued call reaches it.
void MessageBridgeTest::sendFromAWorkerToADestroyedReceiverReturnsZero() {
    class DeleteWhenCalled : public QObject {
    public:
        QObject* receiver = new QObject;
        // The filter is installed on the application, so it sees every event; it acts only on the
        // queued-call event aimed at its own receiver.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (watched != receiver || event->type() != QEvent::MetaCall)
                return false;
            // Deleting the receiver and returning true swallows the event, so the handler never
            // runs; SendMessage must still come back, with zero.
            delete receiver;
            receiver = nullptr;
            return true;
        }
    } closer;
    QCoreApplication::instance()->installEventFilter(&closer);

    // Starts at -1, so a final 0 can only have come from SendMessage.
    std::intptr_t result = -1;
    {
        Worker worker([&] { result = qt::SendMessage(closer.receiver, 0x47D, 1, 0); });
        QTRY_VERIFY(worker.finished());
    }
    QCoreApplication::instance()->removeEventFilter(&closer);
    QVERIFY(!closer.receiver);
    QCOMPARE(result, std::intptr_t(0));
}

void MessageBridgeTest::postIsDeliveredLater() {
    Receiver receiver;
    qt::PostMessage(&receiver, 0x401);
    // A post to a null target is dropped without effect.
    qt::PostMessage(nullptr, 0x401);
    QCOMPARE(receiver.calls, 0);
    QCoreApplication::processEvents();
    QCOMPARE(receiver.calls, 1);
    // A second pass delivers nothing more, so each post arrives exactly once.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.calls, 1);
}

void MessageBridgeTest::unhandledMessagesGiveZero() {
    QObject plain;
    QWidget widget;
    // Neither object is a MessageTarget, so each send gives zero.
    QCOMPARE(qt::SendMessage(&plain, 0x464, 1, 1), std::intptr_t(0));
    QCOMPARE(qt::SendMessage(&widget, 0x464, 1, 1), std::intptr_t(0));
    QCOMPARE(qt::SendMessage(nullptr, 0x464, 1, 1), std::intptr_t(0));
    std::intptr_t fromWorker = -1;
    {
        // There is no QTRY here; the Worker destructor's event loop serves the call.
        Worker worker([&] { fromWorker = qt::SendMessage(&widget, 0x464, 1, 1); });
    }
    QCOMPARE(fromWorker, std::intptr_t(0));
}

void MessageBridgeTest::dispatchIgnoresOtherEvents() {
    Receiver receiver;
    QEvent other(QEvent::User);
    QVERIFY(!DispatchMessageEvent(&other, receiver));
    QVERIFY(!DispatchMessageEvent(nullptr, receiver));
    QCOMPARE(receiver.calls, 0);

    MessageEvent message(0x52C, 3, 4);
    QVERIFY(DispatchMessageEvent(&message, receiver));
    // A handled message leaves the handler's result in the event's result field.
    QCOMPARE(message.result, std::intptr_t(0x52C + 3 + 4));
}

void MessageBridgeTest::topLevelWindowsAreFoundByTitle() {
    QWidget editor;
    editor.setWindowTitle(QStringLiteral("x-Quavolo "));
    QWidget other;
    other.setWindowTitle(QStringLiteral("Text editor"));
    QWidget lowerCase;
    lowerCase.setWindowTitle(QStringLiteral("quavolo"));
    auto* child = new QWidget(&other);
    child->setWindowTitle(QStringLiteral("Quavolo inside"));

    // Only editor matches: the title only has to contain the text, the match is case-sensitive,
    // child windows are skipped, and widgets that were never shown still count.
    const QList<QWidget*> found = TopLevelWindowsTitled(QStringLiteral("Quavolo"));
    QCOMPARE(found, QList<QWidget*>{&editor});
}

QTEST_MAIN(MessageBridgeTest)
#include "MessageBridgeTest.moc"
