#include "app/ShellOpen.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>

#include <unistd.h>

namespace qv::shell {
namespace {

const QByteArray kRequest = QByteArrayLiteral("OPEN ");
const QByteArray kAnswer = QByteArrayLiteral("OK\n");

} // namespace

QString ServerName() { return QStringLiteral("quavolo-%1").arg(::getuid()); }

bool SendOpenRequest(const QString& serverName, const QString& path, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs)) return false;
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
    // Someone answers on the name: another editor runs (listening anyway
    // would take the name from it). No one: a socket left there belongs to an
    // editor that ended without removing it.
    QLocalSocket probe;
    probe.connectToServer(serverName);
    if (probe.waitForConnected(500)) return false;
    QLocalServer::removeServer(serverName);
    return server_->listen(serverName);
}

void OpenRequestServer::acceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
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
