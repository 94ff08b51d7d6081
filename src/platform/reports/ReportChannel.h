#pragma once

#include <QObject>
#include <QVariantMap>

#include <functional>

class QLocalServer;
class QLocalSocket;

// The link between a program and the report process it started: requests and answers as maps,
// over a local socket that only the user can open and that answers only the one process allowed.
namespace platform::reports {

class ReportChannelServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QVariantMap(const QVariantMap& request)>;

    // Only connections from process `peerPid` of this user are served; every other is closed unread.
    ReportChannelServer(QString name, qint64 peerPid, Handler handler, QObject* parent = nullptr);
    bool listen(QString* error = nullptr);
    int refusedConnections() const { return mRefused; }

signals:
    void peerLeft();

private:
    void mAccept();
    void mRead(QLocalSocket* socket);
    QString mName;
    qint64 mPeerPid;
    Handler mHandler;
    QLocalServer* mServer = nullptr;
    int mRefused = 0;
};

class ReportChannelClient {
public:
    explicit ReportChannelClient(QString name) : mName(std::move(name)) {}
    ~ReportChannelClient();
    bool connectToServer(int timeoutMs);
    bool isConnected() const;
    // The answer to one request; an empty map when no answer came within the time.
    QVariantMap request(const QVariantMap& request, int timeoutMs);

private:
    QString mName;
    QLocalSocket* mSocket = nullptr;
};

// The process id of the peer of a connected local socket, or -1.
qint64 peerProcessId(QLocalSocket& socket, qint64* uid = nullptr);

// One map as a length-framed block, and back (nullopt until a whole frame is there).
QByteArray frameMessage(const QVariantMap& message);
std::optional<QVariantMap> takeMessage(QByteArray& buffer);

} // namespace platform::reports
