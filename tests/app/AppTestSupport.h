#pragma once
// What the application tests share: a message-box presenter that records what
// would have been shown and answers from a queue, a spy for the window
// messages a view receives and one for what the frame asks of the editor,
// melodies of a given length, a hand that acts on
// the next modal dialog, and the test program's main (the real application
// object around the test's melody).

#include "app/CMainFrame.h"
#include "app/CSdiMultiApp.h"
#include "app/CSplashWnd.h"
#include "model/MfcMidiFile.h"
#include "platform/messages/MessageBox.h"
#include "platform/messages/Messages.h"
#include "platform/qt/MessageBridge.h"
#include "views/RollView.h"

#include <QFile>
#include <QMenu>
#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qv::test {

struct ShownMessage {
    std::string text;
    MessageIcon icon;
    MessageButtons buttons;
};

// Installed for its lifetime. Unqueued questions are answered with the safe
// choice (No, Cancel), so an unexpected question never discards anything.
class RecordingPresenter {
public:
    RecordingPresenter() {
        previous_ = SetMessagePresenter([this](std::string_view text, MessageIcon icon, MessageButtons buttons) {
            shown.push_back({std::string(text), icon, buttons});
            if (!answers.empty()) {
                const MessageAnswer answer = answers.front();
                answers.pop_front();
                return answer;
            }
            switch (buttons) {
            case MessageButtons::Ok:
                return MessageAnswer::Ok;
            case MessageButtons::YesNo:
                return MessageAnswer::No;
            default:
                return MessageAnswer::Cancel;
            }
        });
    }
    ~RecordingPresenter() { SetMessagePresenter(std::move(previous_)); }
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    std::vector<ShownMessage> shown;
    std::deque<MessageAnswer> answers;

private:
    MessagePresenter previous_;
};

// Records the window messages (MessageEvents) that reach an object.
class MessageSpy : public QObject {
public:
    struct Message {
        std::uint32_t msg;
        std::uintptr_t wParam;
        std::intptr_t lParam;
    };
    explicit MessageSpy(QObject* watched) : watched_(watched) { watched->installEventFilter(this); }
    ~MessageSpy() override {
        if (watched_) watched_->removeEventFilter(this);
    }
    // The messages numbered msg, in the order they came.
    std::vector<Message> named(std::uint32_t msg) const {
        std::vector<Message> found;
        for (const Message& m : messages)
            if (m.msg == msg) found.push_back(m);
        return found;
    }
    std::vector<Message> messages;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == watched_ && event->type() == qt::kMessageEventType) {
            const auto* m = static_cast<qt::MessageEvent*>(event);
            messages.push_back({m->msg, m->wParam, m->lParam});
        }
        return false;
    }

private:
    QPointer<QObject> watched_;
};

// What the editor was asked to do, by a window message or a direct call,
// recorded as the message that asks it.
class EditorSpy : public QObject {
public:
    explicit EditorSpy(RollView* editor) {
        connect(editor, &RollView::pianoKeyDownTaken, this, [this] { add(msg::kPianoKeyDown); });
        connect(editor, &RollView::pianoNoteTaken, this,
                [this](quintptr key, qintptr code) { add(msg::kPianoNote, key, code); });
        connect(editor, &RollView::playbackFollowed, this, [this](quintptr n) { add(msg::kPlaybackFocus, n); });
        connect(editor, &RollView::playbackEndShown, this, [this] { add(msg::kPlaybackEnded); });
    }
    // The requests asking msg, in the order they came.
    std::vector<MessageSpy::Message> named(std::uint32_t msg) const {
        std::vector<MessageSpy::Message> found;
        for (const MessageSpy::Message& m : messages)
            if (m.msg == msg) found.push_back(m);
        return found;
    }
    std::vector<MessageSpy::Message> messages;

private:
    void add(std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0) {
        messages.push_back({msg, wParam, lParam});
    }
};

// The melody of quarter notes C, D, E, ... with records records (lastIndex
// records - 1); records 0 gives the empty melody.
// Creates the main frame and shows it at 900 × 600, as every editor test
// starts. Returns false when the frame cannot be made or is never exposed.
inline bool ShowMainFrame(CSdiMultiApp& app) {
    if (!app.createMainFrame()) return false;
    app.mainFrame()->resize(900, 600);
    app.mainFrame()->show();
    return QTest::qWaitForWindowExposed(app.mainFrame());
}

inline void MakeMelody(MfcMidiFile& melody, int records) {
    melody.Reset();
    if (records == 0) return;
    for (int k = 0; k < records; ++k) {
        const int key = 72 + (k % 7) * 2;
        melody.events[std::size_t(k)] = NoteEvent{0, 0, NoteOnWord(key), 120, 0, NoteOffWord(key)};
    }
    melody.lastIndex = records - 1;
    melody.RebuildNotes();
    melody.LayoutNotation();
}

// The texts of a menu's entries (a sub-menu by its title), separators left out.
inline QStringList MenuTexts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator()) texts.append(a->menu() ? a->menu()->title() : a->text());
    return texts;
}

inline QMenu* SubMenu(const QMenu* menu, const QString& title) {
    for (const QAction* a : menu->actions())
        if (a->menu() && a->menu()->title() == title) return a->menu();
    return nullptr;
}

// Acts on the next modal dialog of type Dialog as soon as it is shown. Made
// before the command that opens the dialog; act must close it.
template <typename Dialog>
class OnModal {
public:
    explicit OnModal(std::function<void(Dialog&)> act) : act_(std::move(act)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            timer_.stop();
            came_ = true;
            act_(*dialog);
            // Whatever act found, the command must not stay in the dialog.
            if (dialog->isVisible()) dialog->reject();
        });
        timer_.start(5);
    }
    bool came() const { return came_; }

private:
    std::function<void(Dialog&)> act_;
    QTimer timer_;
    bool came_ = false;
};

// Starts each test program from an empty registry store and settings profile.
inline void ForgetStoredSettings() {
    if (const QByteArray registry = qgetenv("QUAVOLO_REGISTRY"); !registry.isEmpty())
        QFile::remove(QString::fromLocal8Bit(registry));
    QSettings().clear();
}

} // namespace qv::test

// main() of an application test program: the application object (with the
// test's own melody), its profile and templates, no splash; TestClass is
// constructed with the application.
#define QUAVOLO_APP_TEST_MAIN(TestClass)                                                                     \
    int main(int argc, char** argv) {                                                                          \
        static qv::MfcMidiFile melody;                                                                         \
        qv::CSdiMultiApp app(argc, argv, melody);                                                              \
        app.initProfile();                                                                                     \
        qv::test::ForgetStoredSettings();                                                                      \
        app.initProfile();                                                                                     \
        app.registerTemplates();                                                                               \
        app.registerComponents();                                                                              \
        qv::CSplashWnd::enableSplashScreen(false);                                                             \
        TestClass test(app);                                                                                   \
        return QTest::qExec(&test, argc, argv);                                                                \
    }
