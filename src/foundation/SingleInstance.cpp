#include "foundation/SingleInstance.h"

#include "platform/runtime/LocalSocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <QDir>
#include <QFile>

#include <optional>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace zefra {

namespace {

const QByteArray kActivate = "ACTIVATE ";
const QByteArray kDone = "DONE\n";
const QByteArray kNoWindow = "NOWINDOW\n";

// Waits for the socket's answer line while the event loop runs, so that an instance in this very
// process (a test) can answer.
QByteArray mAnswer(QLocalSocket& socket, int timeoutMs)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        if (socket.canReadLine())
            loop.quit();
    });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    if (!socket.canReadLine())
        loop.exec();
    return socket.canReadLine() ? socket.readLine() : QByteArray();
}

// Only an instance of this very account is trusted: a name in a shared folder can be taken by anyone.
bool mbPeer_IsThisAccount(const QLocalSocket& socket)
{
    struct ucred peer = {};
    socklen_t size = sizeof peer;
    const int fd = static_cast<int>(socket.socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// Asks the instance behind a connected socket; a socket of another account is no instance of ours
// and hears nothing (not even the keys).
std::optional<SingleInstance::Outcome> mAsk(QLocalSocket& socket, const QString& keys, int timeoutMs)
{
    if (!mbPeer_IsThisAccount(socket)) {
        socket.abort();
        return std::nullopt;
    }
    socket.write(kActivate + keys.toUtf8() + '\n');
    socket.flush();
    const QByteArray answer = mAnswer(socket, timeoutMs);
    socket.disconnectFromServer();
    return answer == kDone ? SingleInstance::Outcome::Activated : SingleInstance::Outcome::NoWindow;
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent)
    : QObject(parent), mName(platform::runtime::localSocketName(name))
{
}

SingleInstance::~SingleInstance()
{
    if (mClaimFd >= 0)
        ::close(mClaimFd);
}

QString SingleInstance::defaultName()
{
    // The user's own runtime folder when there is one that is the user's alone; else the shared
    // temporary folder, where only the peer check keeps another account out.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st = {};
    if (!runtime.isEmpty() && ::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 077) == 0)
        return QFile::decodeName(runtime) + QStringLiteral("/corvantis");
    return QStringLiteral("corvantis-%1").arg(static_cast<qulonglong>(::getuid()));
}

bool SingleInstance::isListening() const { return mServer && mServer->isListening(); }

SingleInstance::Outcome SingleInstance::check(const QString& keys, int timeoutMs)
{
    if (isListening())
        return Outcome::Alone;
    QLocalSocket socket;
    socket.connectToServer(mName);
    if (socket.waitForConnected(timeoutMs)) {
        if (const auto outcome = mAsk(socket, keys, timeoutMs))
            return *outcome;
        return Outcome::Alone; // another account holds the name: this instance runs without it
    }
    // Nobody answers yet. The instance is claimed with a lock first: of two starts at the same
    // moment one claims it and the other waits for its answer, and only a socket left by an
    // instance that died is taken over.
    if (!mClaim()) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < timeoutMs) {
            socket.connectToServer(mName);
            if (socket.waitForConnected(50)) {
                if (const auto outcome = mAsk(socket, keys, timeoutMs))
                    return *outcome;
                return Outcome::Alone;
            }
            ::usleep(50000);
        }
        return Outcome::NoWindow;
    }
    mServer = new QLocalServer(this);
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer->listen(mName)) {
        QLocalServer::removeServer(mName);
        mServer->listen(mName);
    }
    connect(mServer, &QLocalServer::newConnection, this, &SingleInstance::mServe);
    return Outcome::Alone;
}

bool SingleInstance::mClaim()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString path = mName.startsWith(u'/') ? mName + QStringLiteral(".lock")
                                                : (runtime.isEmpty() ? QDir::tempPath() : runtime) + u'/' + mName +
                                                      QStringLiteral(".lock");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true; // no lock to be had here: the socket alone decides, as before
    // In the shared temporary folder another account may have made the file first and hold it: such
    // a lock says nothing about this account's instance.
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    mClaimFd = fd; // held until the process ends
    return true;
}

void SingleInstance::mServe()
{
    while (QLocalSocket* socket = mServer->nextPendingConnection()) {
        if (!mbPeer_IsThisAccount(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray line = socket->readLine().trimmed();
            if (!line.startsWith(kActivate.trimmed()))
                return;
            const QString keys = QString::fromUtf8(line.mid(kActivate.size()));
            const bool done = mActivator && mActivator(keys);
            socket->write(done ? kDone : kNoWindow);
            socket->flush();
        });
    }
}

} // namespace zefra
