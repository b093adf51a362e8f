#include "app/ShellOpen.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>

#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::shell {
namespace {

const QByteArray kRequest = QByteArrayLiteral("OPEN ");
const QByteArray kAnswer = QByteArrayLiteral("OK\n");

// A display name longer than this is shortened (a socket path has room for
// 107 bytes in all).
constexpr qsizetype kMaxTagLength = 48;

// A folder of this user that only this user may enter, and may use.
bool IsPrivateFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
           (st.st_mode & S_IRWXU) == S_IRWXU;
}

// "<temp>/quavolo-runtime-<uid>", made or made anew as SocketDirectory says.
QString PrivateFolder() {
    const QString path = QDir::tempPath() + QStringLiteral("/quavolo-runtime-%1").arg(::geteuid());
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        if (st.st_uid != ::geteuid()) return {};
        if (IsPrivateFolder(st)) return path;
        // Ours, but others could have put things in it, or it is a file or
        // a link: nothing there is trusted.
        const bool removed =
            S_ISDIR(st.st_mode) ? QDir(path).removeRecursively() : ::unlink(name.constData()) == 0;
        if (!removed) return {};
    }
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) return {};
    // Whatever is there now (someone may have been quicker) must be ours.
    if (::lstat(name.constData(), &st) != 0 || !IsPrivateFolder(st)) return {};
    return path;
}

QString FileNamePart(const QString& text) {
    QString part = text;
    for (QChar& c : part) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                          u == u'.' || u == u'_' || u == u'-';
        if (!kept) c = u'_';
    }
    return part;
}

} // namespace

QString SocketDirectory() {
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    while (runtime.size() > 1 && runtime.endsWith(u'/')) runtime.chop(1);
    struct stat st {};
    if (runtime.startsWith(u'/') && ::stat(QFile::encodeName(runtime).constData(), &st) == 0 && IsPrivateFolder(st))
        return runtime;
    return PrivateFolder();
}

QString DisplayTag() {
    QString tag;
    if (const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY"); !wayland.isEmpty()) {
        tag = QStringLiteral("wl-") + FileNamePart(wayland);
    } else if (QString x = qEnvironmentVariable("DISPLAY"); !x.isEmpty()) {
        // ":1.0" and ":1" are one display: its screens share one editor.
        if (const qsizetype colon = x.lastIndexOf(u':'); colon >= 0) {
            if (const qsizetype dot = x.indexOf(u'.', colon); dot >= 0) x.truncate(dot);
            if (colon == 0) x.remove(0, 1);
        }
        tag = QStringLiteral("x-") + FileNamePart(x);
    } else {
        return QStringLiteral("nodisplay");
    }
    if (tag.size() > kMaxTagLength) {
        const QByteArray hash = QCryptographicHash::hash(tag.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
        tag = tag.left(kMaxTagLength - 13) + u'-' + QString::fromLatin1(hash);
    }
    return tag;
}

QString ServerName() {
    const QString folder = SocketDirectory();
    if (folder.isEmpty()) return {};
    return folder + QStringLiteral("/quavolo-") + DisplayTag();
}

QString SocketPath(const QString& serverName) {
    if (serverName.contains(u'/')) return serverName;
    return QDir::tempPath() + u'/' + serverName;
}

bool IsTrustedSocket(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    return S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool PeerIsThisUser(qintptr fd) {
    if (fd < 0) return false;
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return false;
    return peer.uid == ::geteuid();
}

bool SendOpenRequest(const QString& serverName, const QString& path, int timeoutMs) {
    if (serverName.isEmpty()) return false;
    const QString socketPath = SocketPath(serverName);
    if (!IsTrustedSocket(socketPath)) return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs)) return false;
    // The file may have been swapped since it was looked at: the listener
    // itself must be this user's.
    if (!PeerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    socket.write(kRequest + QFileInfo(path).absoluteFilePath().toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    QByteArray answer;
    while (answer.size() < kAnswer.size()) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(timeoutMs)) break;
        answer += socket.read(kAnswer.size() - answer.size());
    }
    socket.disconnectFromServer();
    return answer == kAnswer;
}

OpenRequestServer::OpenRequestServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &OpenRequestServer::acceptConnections);
}

OpenRequestServer::~OpenRequestServer() = default;

QString OpenRequestServer::serverName() const { return server_->serverName(); }

bool OpenRequestServer::listen(const QString& serverName) {
    if (serverName.isEmpty()) return false;
    const QString socketPath = SocketPath(serverName);
    // One of our sockets that answers: another editor runs (listening anyway
    // would take the name from it). One that does not answer was left by an
    // editor that ended without removing it. Anything else there is not
    // talked to, only replaced.
    if (IsTrustedSocket(socketPath)) {
        QLocalSocket probe;
        probe.connectToServer(socketPath);
        if (probe.waitForConnected(500) && PeerIsThisUser(probe.socketDescriptor())) return false;
    }
    QLocalServer::removeServer(socketPath);
    return server_->listen(socketPath);
}

void OpenRequestServer::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        if (socket->bytesAvailable()) readRequest(socket);
    }
}

void OpenRequestServer::readRequest(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxRequestBytes) socket->abort();
        return;
    }
    QByteArray line = socket->readLine(kMaxRequestBytes + 1);
    if (!line.endsWith('\n') || !line.startsWith(kRequest)) {
        socket->abort();
        return;
    }
    line.chop(1);
    const QString path = QString::fromUtf8(line.mid(kRequest.size()));
    socket->write(kAnswer);
    socket->flush();
    if (path.isEmpty()) return;
    QMetaObject::invokeMethod(this, [this, path] { emit openRequested(path); }, Qt::QueuedConnection);
}

} // namespace qv::shell
