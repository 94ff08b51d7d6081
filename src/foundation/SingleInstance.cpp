#include "foundation/SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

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

SingleInstance::~SingleInstance() = default;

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
    // Nobody answers: a socket left by an instance that died is taken over.
    mServer = new QLocalServer(this);
    mServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!mServer->listen(mName)) {
        QLocalServer::removeServer(mName);
        mServer->listen(mName);
    }
    connect(mServer, &QLocalServer::newConnection, this, &SingleInstance::mServe);
    return Outcome::Alone;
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
