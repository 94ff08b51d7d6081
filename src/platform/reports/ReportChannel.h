#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// The link between a program and the report process it started: requests and answers as maps,
// over a local socket that only the user can open and that answers only the one process allowed;
// the program, in turn, writes only to a listener it allows.
namespace platform::reports {

// A long request tells how far it has come with progress maps before its answer; the program may
// send "cancel" meanwhile, which the next progress report learns of.
inline const QString kProgressKey = QStringLiteral("progress");

// Removes the socket file a listener left under `name` when it was killed before it could close.
void gChannel_RemoveLeftName(const QString& name);

class ReportChannelServer : public QObject {
    Q_OBJECT
public:
    // Sends one progress map to the program; false once the program has asked to cancel.
    using Progress = std::function<bool(const QVariantMap& progress)>;
    using Handler = std::function<QVariantMap(const QVariantMap& request, const Progress& progress)>;

    // Only connections from process `peerPid` of this user are served; every other is closed unread.
    // A request, and the program's leaving, that come while a long job of this process runs (a
    // preview writing its pages) wait for the job's end.
    ReportChannelServer(QString name, qint64 peerPid, Handler handler, QObject* parent = nullptr);
    bool listen(QString* error = nullptr);
    int refusedConnections() const { return mRefused; }
    // Whether the allowed process has connected; a connection still waiting in the socket's queue is
    // taken first.
    bool programConnected();
    // The socket's file, once listening.
    QString socketPath() const;

signals:
    void peerLeft();

private:
    void mAccept();
    void mRead(QLocalSocket* socket);
    // Takes what the program sent during a request: true when it asked to cancel.
    bool mCancelAsked(QLocalSocket* socket);
    QString mName;
    QByteArray mBuffer;
    QList<QVariantMap> mWaiting; // requests that came while another ran
    qint64 mPeerPid;
    Handler mHandler;
    QLocalServer* mServer = nullptr;
    int mRefused = 0;
    bool mConnected = false;
};

class ReportChannelClient {
public:
    // Whether the process listening on the other end, of this user, is the one to serve this client.
    using PeerCheck = std::function<bool(qint64 pid)>;
    // Nothing is sent to a listener of another user, nor to one the check refuses: its connection is
    // closed unread.
    explicit ReportChannelClient(const QString& name, PeerCheck allowed = {});
    ~ReportChannelClient();
    // False while nobody listens, and when the listener was refused (refusedPeer says which).
    bool connectToServer(int timeoutMs);
    bool isConnected() const;
    struct Peer {
        qint64 pid = -1;
        qint64 uid = -1;
    };
    // The listener the last connection found and refused.
    std::optional<Peer> refusedPeer() const { return mRefused; }
    // Called with each progress map, and with none every few tens of milliseconds while waiting;
    // returning false asks the report process to cancel.
    using Waiting = std::function<bool(const QVariantMap* progress)>;
    // The answer to one request; an empty map when nothing (answer or progress) came for
    // `silenceMs`: a process that reports progress may take as long as it needs.
    QVariantMap request(const QVariantMap& request, int silenceMs, const Waiting& waiting = {});

private:
    QString mName;
    PeerCheck mAllowed;
    QLocalSocket* mSocket = nullptr;
    std::optional<Peer> mRefused;
};

// The process id of the peer of a connected local socket, or -1.
qint64 peerProcessId(QLocalSocket& socket, qint64* uid = nullptr);

// One map as a length-framed block, and back (nullopt until a whole frame is there).
QByteArray frameMessage(const QVariantMap& message);
std::optional<QVariantMap> takeMessage(QByteArray& buffer);

} // namespace platform::reports
