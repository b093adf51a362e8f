#pragma once
// Opening a document from the desktop: the desktop entry runs
// `quavolo --shell-open FILE`. That process hands FILE to an editor that is
// already running, over a local socket of the user's own, and ends; when no
// editor answers it becomes the editor itself and opens FILE.
//
// The request is one line, "OPEN <absolute path in UTF-8>\n"; the editor
// answers "OK\n" at once and opens the file afterwards, so the sender never
// waits on the editor's questions.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace qv::shell {

// The socket name of this user's editor: "quavolo-<uid>".
QString ServerName();

// Hands path (made absolute here) to the editor listening on serverName.
// True when an editor took it; false when none answered within timeoutMs.
bool SendOpenRequest(const QString& serverName, const QString& path, int timeoutMs = 3000);

// The editor's end: listens on a socket only this user may use and reports
// each request.
class OpenRequestServer : public QObject {
    Q_OBJECT
public:
    // The longest request line read; a longer one is dropped with its connection.
    static constexpr int kMaxRequestBytes = 64 * 1024;

    explicit OpenRequestServer(QObject* parent = nullptr);
    ~OpenRequestServer() override;

    // Starts listening. A socket left behind by an editor that is gone is
    // replaced; false when another editor is listening or the socket cannot
    // be made.
    bool listen(const QString& serverName);
    QString serverName() const;

signals:
    // Queued after the request was acknowledged.
    void openRequested(const QString& path);

private:
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QLocalServer* server_;
};

} // namespace qv::shell
