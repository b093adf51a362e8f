/*
 * Turns the core's message-box requests into Qt dialogs. PresentOnScreen decodes the text and
 * caption, then shows a QMessageBox on the user-interface thread: directly when already there, or
 * through a blocking queued call from any other thread. The pressed button is mapped back to a
 * MessageAnswer. InstallMessagePresenter registers PresentOnScreen through
 * SetCaptionedMessagePresenter and returns that call's result.
 */
#include "platform/qt/QtMessagePresenter.h"

#include <QApplication>
#include <QMetaObject>
#include <QStringDecoder>
#include <QThread>
#include <QWidget>

namespace qv::qt {

QMessageBox::Icon ToQMessageBoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None: return QMessageBox::NoIcon;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ToQMessageBoxButtons(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Yes is the default for the yes/no sets; Ok is the default for the others.
QMessageBox::StandardButton DefaultButton(MessageButtons buttons) {
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? QMessageBox::Yes
                                                                                      : QMessageBox::Ok;
}

// Escape gives the most negative answer the set offers: Ok when Ok is the only button, No for
// YesNo, and Cancel when Cancel exists.
QMessageBox::StandardButton EscapeButton(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::YesNo: return QMessageBox::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel: return QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// A button outside the shown set counts as the escape button. This covers NoButton, used when no
// application exists. For example, NoButton with YesNo fails testFlag, becomes No, and gives
// MessageAnswer::No.
MessageAnswer ToMessageAnswer(int button, MessageButtons buttons) {
    const auto pressed = QMessageBox::StandardButton(button);
    const QMessageBox::StandardButton effective =
        ToQMessageBoxButtons(buttons).testFlag(pressed) ? pressed : EscapeButton(buttons);
    switch (effective) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default: return MessageAnswer::Ok;
    }
}

// The text is read as UTF-8. If any byte sequence is invalid, the whole text is reread as Latin-1,
// one character per byte, so nothing is dropped.
QString FromCoreText(std::string_view text) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QByteArrayView bytes(text.data(), qsizetype(text.size()));
    QString decoded = utf8.decode(bytes);
    if (!utf8.hasError())
        return decoded;
    return QString::fromLatin1(bytes);
}

MessageAnswer ExecMessageBox(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon,
                             MessageButtons buttons) {
    // An empty caption falls back to kDefaultMessageCaption.
    QMessageBox box(ToQMessageBoxIcon(icon), caption.isEmpty() ? QString::fromLatin1(kDefaultMessageCaption) : caption,
                    text, ToQMessageBoxButtons(buttons), parent);
    box.setDefaultButton(DefaultButton(buttons));
    box.setEscapeButton(EscapeButton(buttons));
    return ToMessageAnswer(box.exec(), buttons);
}

namespace {

MessageAnswer PresentOnScreen(std::string_view text, std::string_view caption, MessageIcon icon,
                              MessageButtons buttons) {
    const QString qtext = FromCoreText(text), qcaption = FromCoreText(caption);
    auto* app = QCoreApplication::instance();
    if (!app)
        return ToMessageAnswer(QMessageBox::NoButton, buttons);
    auto show = [&] { return ExecMessageBox(QApplication::activeWindow(), qtext, qcaption, icon, buttons); };
    if (QThread::currentThread() == app->thread())
        return show();
    // A box raised on another thread is shown by the user-interface thread
    // while the caller waits, as a window message sent there would be.
    MessageAnswer answer = ToMessageAnswer(QMessageBox::NoButton, buttons);
    // The caller blocks until the application thread's event loop runs the lambda. That thread
    // must not be waiting on this caller meanwhile, or neither goes on.
    QMetaObject::invokeMethod(app, [&] { answer = show(); }, Qt::BlockingQueuedConnection);
    return answer;
}

} // namespace

CaptionedMessagePresenter InstallMessagePresenter() { return SetCaptionedMessagePresenter(PresentOnScreen); }

} // namespace qv::qt
