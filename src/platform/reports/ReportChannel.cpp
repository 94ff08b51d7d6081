#include "platform/reports/ReportChannel.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace platform::reports {

namespace {
constexpr quint32 kMaxFrame = 64u * 1024u * 1024u;
}

QByteArray frameMessage(const QVariantMap& message)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << message;
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), frame.data());
    return frame + body;
}

std::optional<QVariantMap> takeMessage(QByteArray& buffer)
{
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 size = qFromBigEndian<quint32>(buffer.constData());
    if (size > kMaxFrame) {
        buffer.clear();
        return QVariantMap();
    }
    if (quint32(buffer.size()) - 4 < size)
        return std::nullopt;
    QDataStream in(buffer.mid(4, size));
    in.setVersion(QDataStream::Qt_6_0);
    QVariantMap message;
    in >> message;
    buffer.remove(0, 4 + size);
    return message;
}

qint64 peerProcessId(QLocalSocket& socket, qint64* uid)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return -1;
    if (uid)
        *uid = cred.uid;
    return cred.pid;
}

ReportChannelServer::ReportChannelServer(QString name, qint64 peerPid, Handler handler, QObject* parent)
    : QObject(parent), mName(std::move(name)), mPeerPid(peerPid), mHandler(std::move(handler))
{
}

bool ReportChannelServer::listen(QString* error)
{
    mServer = new QLocalServer(this);
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer->listen(mName)) {
        if (error)
            *error = mServer->errorString();
        return false;
    }
    connect(mServer, &QLocalServer::newConnection, this, &ReportChannelServer::mAccept);
    return true;
}

void ReportChannelServer::mAccept()
{
    while (QLocalSocket* socket = mServer->nextPendingConnection()) {
        qint64 uid = -1;
        const qint64 pid = peerProcessId(*socket, &uid);
        if (pid != mPeerPid || uid != qint64(::getuid())) {
            ++mRefused;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { mRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            emit peerLeft();
        });
        mRead(socket);
    }
}

void ReportChannelServer::mRead(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("zBuffer").toByteArray() + socket->readAll();
    while (std::optional<QVariantMap> message = takeMessage(buffer)) {
        socket->write(frameMessage(mHandler(*message)));
        socket->flush();
    }
    socket->setProperty("zBuffer", buffer);
}

ReportChannelClient::~ReportChannelClient() { delete mSocket; }

bool ReportChannelClient::connectToServer(int timeoutMs)
{
    delete mSocket;
    mSocket = new QLocalSocket;
    mSocket->connectToServer(mName);
    return mSocket->waitForConnected(timeoutMs);
}

bool ReportChannelClient::isConnected() const { return mSocket && mSocket->state() == QLocalSocket::ConnectedState; }

QVariantMap ReportChannelClient::request(const QVariantMap& request, int timeoutMs)
{
    if (!isConnected())
        return {};
    mSocket->write(frameMessage(request));
    mSocket->flush();
    QByteArray buffer;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (std::optional<QVariantMap> answer = takeMessage(buffer))
            return *answer;
        if (!mSocket->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        buffer += mSocket->readAll();
    }
    if (std::optional<QVariantMap> answer = takeMessage(buffer))
        return *answer;
    return {};
}

} // namespace platform::reports
