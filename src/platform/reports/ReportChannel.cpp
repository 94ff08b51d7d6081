/*
 * Carries variant maps both ways between two processes of one user over a local socket, each map
 * as a length-prefixed frame. On either side the kernel is asked who the peer is before any frame
 * is read or written. The server hands one request at a time to its handler, whose progress frames
 * go out ahead of the answer and whose progress call also picks up a cancel. The client sends a
 * request and then reads frames until one without the progress mark arrives, which is the answer.
 * Both sides keep bytes in a buffer until a frame is whole, since a read may end anywhere.
 */
#include "platform/reports/ReportChannel.h"

#include "platform/runtime/LocalSocket.h"
#include "platform/ui/LongJob.h"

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
    // The stream version is pinned and must equal the one in takeMessage, or the two ends would
    // read the map differently.
    out.setVersion(QDataStream::Qt_6_0);
    out << message;
    QByteArray frame(4, Qt::Uninitialized);
    // The prefix counts the body only: a body of 300 bytes gives 00 00 01 2C and a frame of 304
    // bytes.
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), frame.data());
    return frame + body;
}

std::optional<QVariantMap> takeMessage(QByteArray& buffer)
{
    if (buffer.size() < 4)
        return std::nullopt;
    const quint32 size = qFromBigEndian<quint32>(buffer.constData());
    if (size > kMaxFrame) {
        // Without a believable length the start of the next frame cannot be found, so all buffered
        // bytes go. The caller gets an empty map, not nullopt.
        buffer.clear();
        return QVariantMap();
    }
    // At least 4 bytes are there, so the subtraction cannot wrap. With a size of 300 and 200 bytes
    // buffered, 196 < 300: the buffer stays as it is until more comes.
    if (quint32(buffer.size()) - 4 < size)
        return std::nullopt;
    QDataStream in(buffer.mid(4, size));
    in.setVersion(QDataStream::Qt_6_0);
    QVariantMap message;
    in >> message;
    // Bytes of a following frame stay in the buffer, which is why callers loop until nullopt.
    buffer.remove(0, 4 + size);
    return message;
}

// On failure `uid` is left untouched, so callers set it to -1 beforehand.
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

void gChannel_RemoveLeftName(const QString& name)
{
    if (!name.isEmpty())
        QLocalServer::removeServer(runtime::localSocketName(name));
}

ReportChannelServer::ReportChannelServer(QString name, qint64 peerPid, Handler handler, QObject* parent)
    : QObject(parent), mName(runtime::localSocketName(name)), mPeerPid(peerPid), mHandler(std::move(handler))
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

QString ReportChannelServer::socketPath() const { return mServer ? mServer->fullServerName() : QString(); }

bool ReportChannelServer::programConnected()
{
    // Waiting 0 ms does not block; a queued connection raises newConnection, which runs mAccept
    // before this returns. mConnected stays true after the program leaves.
    if (!mConnected && mServer)
        mServer->waitForNewConnection(0);
    return mConnected;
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
        mConnected = true;
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { mRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            // A preview writing its pages finishes them first: the window they come from stays.
            if (ui::LongJob::running())
                ui::LongJob::holdUntilEnd(this, [this] { emit peerLeft(); });
            else
                emit peerLeft();
        });
        // Bytes that came before readyRead was connected might raise no further signal, so they
        // are read now.
        mRead(socket);
    }
}

void ReportChannelServer::mRead(QLocalSocket* socket)
{
    if (socket->property("zBusy").toBool())
        return; // a request runs: its progress reports read what comes
    // A request that comes while a preview writes its pages (a PDF saved) waits for the last page:
    // it would close that preview under the job.
    if (ui::LongJob::running()) {
        ui::LongJob::holdUntilEnd(socket, [this, socket] { mRead(socket); });
        return;
    }
    // The handler or its progress calls can bring readyRead in again; the mark keeps a second
    // request from starting inside the first.
    socket->setProperty("zBusy", true);
    do {
        mBuffer += socket->readAll();
        while (std::optional<QVariantMap> message = takeMessage(mBuffer))
            mWaiting << *message;
        while (!mWaiting.isEmpty()) {
            // The request leaves the list before its handler runs, so mCancelAsked finds only what
            // came after it.
            const QVariantMap request = mWaiting.takeFirst();
            if (request.value(QStringLiteral("cmd")).toString() == u"cancel")
                continue; // it came after its request ended
            const Progress progress = [this, socket](const QVariantMap& p) {
                QVariantMap framed = p;
                framed.insert(kProgressKey, true);
                socket->write(frameMessage(framed));
                socket->flush();
                return !mCancelAsked(socket);
            };
            // The answer must not hold a true kProgressKey, or the client would take it for
            // progress and go on waiting.
            socket->write(frameMessage(mHandler(request, progress)));
            socket->flush();
        }
    } while (socket->bytesAvailable() > 0);
    socket->setProperty("zBusy", false);
}

// Runs inside the handler, through its progress call. Other requests found here stay in mWaiting
// for mRead's loop. A cancel is used up once reported, so a later progress call returns true
// again: the handler has to stop at the first false.
bool ReportChannelServer::mCancelAsked(QLocalSocket* socket)
{
    socket->waitForReadyRead(0);
    mBuffer += socket->readAll();
    while (std::optional<QVariantMap> message = takeMessage(mBuffer))
        mWaiting << *message;
    // The program sends one request at a time: a cancel waiting here is the running request's, also
    // one that came in with the request itself.
    bool cancel = false;
    // Going backwards, a removal does not shift the entries still to be looked at.
    for (qsizetype i = mWaiting.size() - 1; i >= 0; --i)
        if (mWaiting.at(i).value(QStringLiteral("cmd")).toString() == u"cancel") {
            mWaiting.removeAt(i);
            cancel = true;
        }
    return cancel;
}

ReportChannelClient::ReportChannelClient(const QString& name, PeerCheck allowed)
    : mName(runtime::localSocketName(name)), mAllowed(std::move(allowed))
{
}

ReportChannelClient::~ReportChannelClient() { delete mSocket; }

bool ReportChannelClient::connectToServer(int timeoutMs)
{
    delete mSocket;
    mRefused.reset();
    mSocket = new QLocalSocket;
    mSocket->connectToServer(mName);
    if (!mSocket->waitForConnected(timeoutMs))
        return false;
    // Whoever listens on the name first gets the connection: it is asked who it is before anything
    // is written.
    Peer peer;
    peer.pid = peerProcessId(*mSocket, &peer.uid);
    // Without a check, any process of this user is accepted. A refusal fills mRefused, while a
    // failed or timed-out connection leaves it empty.
    if (peer.pid > 0 && peer.uid == qint64(::getuid()) && (!mAllowed || mAllowed(peer.pid)))
        return true;
    mSocket->abort();
    mRefused = peer;
    return false;
}

bool ReportChannelClient::isConnected() const { return mSocket && mSocket->state() == QLocalSocket::ConnectedState; }

// An empty map stands for no connection, too long a silence, a peer that left without answering,
// or an oversized frame. A cancel does not end the wait: the answer is still expected.
QVariantMap ReportChannelClient::request(const QVariantMap& request, int silenceMs, const Waiting& waiting)
{
    if (!isConnected())
        return {};
    mSocket->write(frameMessage(request));
    mSocket->flush();
    QByteArray buffer;
    QDeadlineTimer silence(silenceMs);
    bool cancelSent = false;
    const auto cancel = [&] {
        // `waiting` may return false many times during one request; the cancel is written once.
        if (cancelSent)
            return;
        cancelSent = true;
        mSocket->write(frameMessage({{QStringLiteral("cmd"), QStringLiteral("cancel")}}));
        mSocket->flush();
    };
    for (;;) {
        // An event loop run by `waiting` may already have taken bytes in: waitForReadyRead waits only
        // for new ones, so what sits in the socket is read first.
        buffer += mSocket->readAll();
        while (std::optional<QVariantMap> message = takeMessage(buffer)) {
            if (!message->value(kProgressKey).toBool())
                return *message;
            // Only a progress map restarts the silence time, so `silenceMs` limits the gap between
            // messages and not the whole request.
            silence.setRemainingTime(silenceMs);
            if (waiting && !waiting(&*message))
                cancel();
        }
        // `waiting` may have let more bytes in; they are read before silence or a closed
        // connection ends the request.
        if (mSocket->bytesAvailable() > 0)
            continue;
        if (silence.hasExpired() || mSocket->state() != QLocalSocket::ConnectedState)
            return {};
        const int slice = waiting ? 50 : int(std::max<qint64>(1, silence.remainingTime()));
        // The wait is the shorter of the slice and the time left, but at least 1 ms: with
        // `waiting` set, 4000 ms left gives 50, 20 left gives 20. A negative value would make
        // waitForReadyRead wait without limit.
        if (!mSocket->waitForReadyRead(int(std::min<qint64>(slice, std::max<qint64>(1, silence.remainingTime())))) &&
            mSocket->state() != QLocalSocket::ConnectedState)
            continue; // a peer that answered and left: what it sent is still read above
        if (waiting && !waiting(nullptr))
            cancel();
    }
}

} // namespace platform::reports
