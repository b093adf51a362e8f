#pragma once
// Opening a document from the desktop: the desktop entry runs
// `quavolo --shell-open FILE`. That process hands FILE to an editor that is
// already running, over a local socket of the user's own, and ends; when no
// editor answers it becomes the editor itself and opens FILE.
//
// There is one socket per user and display: an editor on another display (or
// another user's) never receives the file. The socket lives in a folder only
// the user may enter, and both ends make sure the other runs as the same user.
//
// The request is one line, "OPEN <absolute path in UTF-8>\n"; the editor
// answers "OK\n" at once and opens the file afterwards, so the sender never
// waits on the editor's questions.

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace qv::shell {

// The folder the socket lives in: $XDG_RUNTIME_DIR when it is an absolute
// path to a folder of this user that no one else may enter; otherwise
// "<temp folder>/quavolo-runtime-<uid>", made 0700 when missing and made
// anew when it is ours but others may enter it or it is no folder. "" when
// that name is taken by another user: then no socket is used at all.
QString SocketDirectory();

// The display this process shows its windows on, as a file-name part:
// "wl-<WAYLAND_DISPLAY>", else "x-<DISPLAY without its screen number>"
// (":1.0" gives "x-1"), else "nodisplay". Characters other than letters,
// digits, '.', '_' and '-' become '_'.
QString DisplayTag();

// The socket of this user's editor on this display:
// "<SocketDirectory()>/quavolo-<DisplayTag()>", or "" (see SocketDirectory).
QString ServerName();

// The file a server name stands for: a name without a '/' lies in the temp
// folder, as QLocalServer places it.
QString SocketPath(const QString& serverName);

// Whether path is a socket this user may talk to: a socket (not a link to
// one) owned by this user that no one else may open.
bool IsTrustedSocket(const QString& path);

// Whether the process at the other end of the connected local socket fd runs
// as this user (its effective uid).
bool PeerIsThisUser(qintptr fd);

// Hands path (made absolute here) to the editor listening on serverName.
// True when an editor took it; false when none answered within timeoutMs, or
// the socket there is not this user's (then it is not even connected to).
bool SendOpenRequest(const QString& serverName, const QString& path, int timeoutMs = 3000);

// The editor's end: listens on a socket only this user may open and reports
// each request; connections from processes of other users are dropped unread.
class OpenRequestServer : public QObject {
    Q_OBJECT
public:
    // The longest request line read; a longer one is dropped with its connection.
    static constexpr int kMaxRequestBytes = 64 * 1024;

    explicit OpenRequestServer(QObject* parent = nullptr);
    ~OpenRequestServer() override;

    // Starts listening. A socket left behind by an editor that is gone is
    // replaced, and so is anything at the name that is not a trusted socket
    // (it is never connected to); false when another editor is listening or
    // the socket cannot be made.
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
