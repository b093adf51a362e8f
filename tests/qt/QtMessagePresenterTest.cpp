/*
 * Tests the Qt message presenter by showing real modal boxes and answering them from a polling
 * timer. answerNextBox must be armed before each ShowMessage call, because the call blocks until
 * the box closes. The timer then runs inside the box's own event loop, records what the box showed
 * into a SeenBox, and presses a button or Escape. init installs the Qt presenter and saves the
 * captioned presenter it replaced, and cleanup puts that one back, so each test starts with the
 * same presenter.
 */
#include "platform/qt/QtMessagePresenter.h"

#include <QPushButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace qv;

// These declarations let the enums be stored in the QVariant-backed columns that QTest::addColumn
// and QFETCH use.
Q_DECLARE_METATYPE(qv::MessageIcon)
Q_DECLARE_METATYPE(qv::MessageButtons)
Q_DECLARE_METATYPE(qv::MessageAnswer)

namespace {

// What a box showed, and the button the user pressed (NoButton: Escape).
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    // Mapped from the box's default QPushButton back to its standard button; NoButton when the box
    // has no default.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Compared against a test window to check which widget the presenter parents the box to.
    QWidget* parent = nullptr;
    // Stays false if the timer never found a visible modal box, so a test can tell that no box was
    // shown.
    bool seen = false;
};

// Waits for the next modal message box, notes what it shows and closes it
// with press (or Escape for NoButton).
void answerNextBox(SeenBox& seen, QMessageBox::StandardButton press) {
    // Heap-allocated and polling every 10 ms because ShowMessage runs the box modally and does not
    // return until it closes; only timer events delivered inside that nested loop can reach the
    // box.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The timer is the context object, so the lambda is disconnected when deleteLater destroys it;
    // seen is captured by reference and must outlive the box.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until a modal box is up and visible there is nothing to answer, so the tick does nothing
        // and the timer keeps polling.
        if (!box || !box->isVisible())
            return;
        // Stopped before clicking so that no further tick can reach the box while it closes;
        // deleteLater is used because the timer cannot be deleted from inside its own slot.
        timer->stop();
        timer->deleteLater();
        seen.seen = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        seen.parent = box->parentWidget();
        // Escape lets the tests check which answer each button set gives when the user presses no
        // button.
        if (press == QMessageBox::NoButton)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(press)->click();
    });
    timer->start();
}

} // namespace

class QtMessagePresenterTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void boxShowsTheMessageAndReturnsTheAnswer_data();
    void boxShowsTheMessageAndReturnsTheAnswer();
    void boxIsParentedToTheActiveWindow();
    void boxRaisedOnAWorkerIsShownByTheUserInterfaceThread();
    void captionSurvivesAPlainPresenterInBetween();

private:
    // The captioned presenter that was installed before init ran, restored by cleanup.
    CaptionedMessagePresenter previous_;
};

// init runs before every test function and cleanup after, so each test installs a fresh Qt
// presenter and leaves the earlier one in place.
void QtMessagePresenterTest::init() { previous_ = qt::InstallMessagePresenter(); }
void QtMessagePresenterTest::cleanup() { SetCaptionedMessagePresenter(previous_); }

// Each row gives the input bytes, caption, icon, buttons and the button to press, then the answer
// and what the box must show. An empty caption makes the test call the overload without a caption,
// and those rows expect the default title.
void QtMessagePresenterTest::boxShowsTheMessageAndReturnsTheAnswer_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("press");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QMessageBox::Icon>("shownIcon");
    QTest::addColumn<QMessageBox::StandardButtons>("shownButtons");
    QTest::addColumn<QMessageBox::StandardButton>("shownDefault");

    const auto ok = QMessageBox::Ok, yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
    // NoButton is the sentinel for "press Escape" in answerNextBox.
    const auto escape = QMessageBox::NoButton;
    // A box with only Ok gets Ok as its default button; Error maps to QMessageBox::Critical.
    QTest::newRow("error, Ok") << QByteArray("Unable to create font") << QByteArray() << MessageIcon::Error
                               << MessageButtons::Ok << ok << MessageAnswer::Ok << "Quavolo"
                               << "Unable to create font" << QMessageBox::Critical << QMessageBox::StandardButtons(ok)
                               << ok;
    // With a caption, the caption becomes the window title in place of the default one.
    QTest::newRow("captioned warning") << QByteArray("Unable to read this channel!") << QByteArray("Warning!")
                                       << MessageIcon::Warning << MessageButtons::Ok << ok << MessageAnswer::Ok
                                       << "Warning!" << "Unable to read this channel!" << QMessageBox::Warning
                                       << QMessageBox::StandardButtons(ok) << ok;
    QTest::newRow("question, No") << QByteArray("Save changes?") << QByteArray() << MessageIcon::Question
                                  << MessageButtons::YesNo << no << MessageAnswer::No << "Quavolo" << "Save changes?"
                                  << QMessageBox::Question << (yes | no) << yes;
    // On Yes/No, Escape is expected to answer No even though Yes is the default button.
    QTest::newRow("question, Escape") << QByteArray("Save changes?") << QByteArray() << MessageIcon::Question
                                      << MessageButtons::YesNo << escape << MessageAnswer::No << "Quavolo"
                                      << "Save changes?" << QMessageBox::Question << (yes | no) << yes;
    QTest::newRow("three buttons, Yes") << QByteArray("Save?") << QByteArray() << MessageIcon::Information
                                        << MessageButtons::YesNoCancel << yes << MessageAnswer::Yes << "Quavolo"
                                        << "Save?" << QMessageBox::Information << (yes | no | cancel) << yes;
    // On Yes/No/Cancel, Escape answers Cancel; MessageIcon::None shows as QMessageBox::NoIcon.
    QTest::newRow("three buttons, Escape") << QByteArray("Save?") << QByteArray() << MessageIcon::None
                                           << MessageButtons::YesNoCancel << escape << MessageAnswer::Cancel
                                           << "Quavolo" << "Save?" << QMessageBox::NoIcon << (yes | no | cancel)
                                           << yes;
    QTest::newRow("Ok/Cancel, Escape") << QByteArray("Go on?") << QByteArray() << MessageIcon::Warning
                                       << MessageButtons::OkCancel << escape << MessageAnswer::Cancel << "Quavolo"
                                       << "Go on?" << QMessageBox::Warning << (ok | cancel) << ok;
    // A box with only Ok still answers Ok when closed with Escape.
    QTest::newRow("Ok alone, Escape") << QByteArray("Done") << QByteArray() << MessageIcon::Information
                                      << MessageButtons::Ok << escape << MessageAnswer::Ok << "Quavolo" << "Done"
                                      << QMessageBox::Information << QMessageBox::StandardButtons(ok) << ok;
    // The expected text is the same bytes read as UTF-8, so valid UTF-8 must reach the box
    // unchanged.
    QTest::newRow("UTF-8 file name") << QByteArray("Cannot open /home/zo\xc3\xa9/m\xc3\xa9lodie.mid")
                                     << QByteArray() << MessageIcon::Error << MessageButtons::Ok << ok
                                     << MessageAnswer::Ok << "Quavolo"
                                     << QString::fromUtf8("Cannot open /home/zo\xc3\xa9/m\xc3\xa9lodie.mid")
                                     << QMessageBox::Critical << QMessageBox::StandardButtons(ok) << ok;
    // These bytes are not valid UTF-8, and both text and caption are expected to show as the
    // characters written in the expected columns rather than as replacement characters.
    QTest::newRow("Latin-1 text") << QByteArray("Caf\xe9 \xa9") << QByteArray("R\xe9sum\xe9") << MessageIcon::Error
                                  << MessageButtons::Ok << ok << MessageAnswer::Ok << QString::fromUtf8("Résumé")
                                  << QString::fromUtf8("Café ©") << QMessageBox::Critical
                                  << QMessageBox::StandardButtons(ok) << ok;
}

void QtMessagePresenterTest::boxShowsTheMessageAndReturnsTheAnswer() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, caption);
    QFETCH(MessageIcon, icon);
    QFETCH(MessageButtons, buttons);
    QFETCH(QMessageBox::StandardButton, press);
    QFETCH(MessageAnswer, answer);

    SeenBox seen;
    // Armed before ShowMessage because that call blocks until the box is answered.
    answerNextBox(seen, press);
    // The view is built from the array's size, so the bytes passed are exactly the row's bytes.
    const std::string_view textView(text.constData(), std::size_t(text.size()));
    const MessageAnswer given =
        caption.isEmpty() ? ShowMessage(textView, icon, buttons)
                          : ShowMessage(textView, std::string_view(caption.constData(), std::size_t(caption.size())),
                                        icon, buttons);
    // Checked first: if no box appeared, the comparisons below would only compare defaults.
    QVERIFY(seen.seen);
    QCOMPARE(given, answer);
    QTEST(seen.title, "shownTitle");
    QTEST(seen.text, "shownText");
    QTEST(seen.icon, "shownIcon");
    QTEST(seen.buttons, "shownButtons");
    QTEST(seen.defaultButton, "shownDefault");
}

void QtMessagePresenterTest::boxIsParentedToTheActiveWindow() {
    // A shown, active window is needed so that the presenter has an active window to use as
    // parent; qWaitForWindowActive waits until the window system has activated it.
    QWidget window;
    window.setWindowTitle(QStringLiteral("Untitled - Quavolo"));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    SeenBox seen;
    answerNextBox(seen, QMessageBox::Ok);
    ShowMessage("Unable to create font", MessageIcon::Error);
    QVERIFY(seen.seen);
    QCOMPARE(seen.parent, &window);
}

// ShowMessage is called on a worker thread, and the box must still be shown and answered on the
// thread running the event loop, where the timer lives.
void QtMessagePresenterTest::boxRaisedOnAWorkerIsShownByTheUserInterfaceThread() {
    SeenBox seen;
    answerNextBox(seen, QMessageBox::No);
    // Starts as Ok so that the later comparison with No proves the worker stored the real answer.
    MessageAnswer given = MessageAnswer::Ok;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { given = ShowMessage("The MIDI device is busy. Retry?", MessageIcon::Question,
                                                  MessageButtons::YesNo); }));
    worker->start();
    // QTRY_VERIFY keeps processing events on this thread while it polls, which lets the timer fire
    // and the box run here; it gives up after its default timeout.
    QTRY_VERIFY(worker->isFinished());
    QVERIFY(seen.seen);
    QCOMPARE(seen.text, QStringLiteral("The MIDI device is busy. Retry?"));
    QCOMPARE(given, MessageAnswer::No);
}

// A test or tool that puts in a presenter of its own and then puts back the
// one it found must not lose the captions of the on-screen presenter.
void QtMessagePresenterTest::captionSurvivesAPlainPresenterInBetween() {
    int plainCalls = 0;
    const MessagePresenter found = SetMessagePresenter([&](std::string_view, MessageIcon, MessageButtons) {
        ++plainCalls;
        return MessageAnswer::Cancel;
    });
    // A captioned call goes to the plain presenter while that presenter is installed, and returns
    // its Cancel.
    QCOMPARE(ShowMessage("ignored", "Warning!", MessageIcon::Warning), MessageAnswer::Cancel);
    QCOMPARE(plainCalls, 1);
    // Putting back the plain presenter it found must bring back the captioned Qt presenter, which
    // the title check below verifies.
    SetMessagePresenter(found);

    SeenBox seen;
    answerNextBox(seen, QMessageBox::Ok);
    ShowMessage("Unable to read this channel!", "Warning!", MessageIcon::Warning);
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("Warning!"));
}

// QTEST_MAIN creates the QApplication the boxes need. The moc include is required because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(QtMessagePresenterTest)
#include "QtMessagePresenterTest.moc"
