#include "foundation/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <QDir>
#include <QFile>

#include <fcntl.h>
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

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), mName(std::move(name)) {}

SingleInstance::~SingleInstance()
{
    if (mClaimFd >= 0)
        ::close(mClaimFd);
}

QString SingleInstance::defaultName()
{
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
        socket.write(kActivate + keys.toUtf8() + '\n');
        socket.flush();
        const QByteArray answer = mAnswer(socket, timeoutMs);
        socket.disconnectFromServer();
        return answer == kDone ? Outcome::Activated : Outcome::NoWindow;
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
                socket.write(kActivate + keys.toUtf8() + '\n');
                socket.flush();
                const QByteArray answer = mAnswer(socket, timeoutMs);
                socket.disconnectFromServer();
                return answer == kDone ? Outcome::Activated : Outcome::NoWindow;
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
    const QString path = (runtime.isEmpty() ? QDir::tempPath() : runtime) + u'/' + mName + QStringLiteral(".lock");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return true; // no lock to be had here: the socket alone decides, as before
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
