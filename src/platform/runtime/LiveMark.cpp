#include "platform/runtime/LiveMark.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::runtime {

namespace {

// The marks of this process and the thread that refreshes them; one for each process (a child made
// by fork has no thread of its parent's, and makes its own).
struct Refresher {
    std::mutex lock;
    std::condition_variable changed;
    std::set<int> fds;
    std::chrono::milliseconds interval{kLiveMark_RefreshSeconds * 1000};
    pid_t owner = ::getpid();
    bool started = false;

    void refresh()
    {
        for (const int fd : fds)
            ::futimens(fd, nullptr);
    }
    void run()
    {
        std::unique_lock<std::mutex> held(lock);
        started = true;
        changed.notify_all();
        for (;;) {
            changed.wait_for(held, interval);
            refresh();
        }
    }
};

Refresher& mRefresher()
{
    // Never destroyed: its thread runs for as long as the process, and static destructors may still
    // let marks go.
    static Refresher* refresher = nullptr;
    static std::mutex* making = new std::mutex;
    const std::lock_guard<std::mutex> guard(*making);
    if (!refresher || refresher->owner != ::getpid()) {
        refresher = new Refresher;
        std::thread([r = refresher] { r->run(); }).detach();
        // Back only once the thread waits: a fork right after (a child process) never catches it
        // half started, holding a lock of the allocator's that the child would wait on for good.
        std::unique_lock<std::mutex> held(refresher->lock);
        refresher->changed.wait(held, [r = refresher] { return r->started; });
    }
    return *refresher;
}

// The file system's time now: the time stamp of a file just made in folder. A file server stamps
// its files by its own clock, which this machine's need not agree with.
std::optional<timespec> mFileSystemNow(int folder)
{
    const QByteArray name =
        QFile::encodeName(QStringLiteral(".now-%1-").arg(::getpid()) + QUuid::createUuid().toString(QUuid::Id128).left(12));
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    struct stat st = {};
    const bool stamped = ::fstat(fd, &st) == 0;
    ::unlinkat(folder, name.constData(), 0);
    ::close(fd);
    return stamped ? std::optional<timespec>(st.st_mtim) : std::nullopt;
}

// Whether the mark open at fd has not been refreshed for longer than staleSeconds by the clock of
// the file system that holds it. Not when that clock cannot be read: nothing is removed on a guess.
bool mbStale(int fd, int folder, qint64 staleSeconds)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return false;
    const std::optional<timespec> now = mFileSystemNow(folder);
    return now && qint64(now->tv_sec) - qint64(st.st_mtim.tv_sec) > staleSeconds;
}

int mLockExclusive(int fd)
{
    int rc = 0;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

} // namespace

QString gsMachine_MarkName(const QByteArray& hostName, const QByteArray& bootId)
{
    QString name;
    for (const char c : hostName) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == '.' ||
            byte == '-')
            name += QLatin1Char(c);
        else
            name += QStringLiteral("%%1").arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    QString id;
    for (const char c : bootId)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            id += QLatin1Char(char(std::tolower(static_cast<unsigned char>(c))));
    return name + u'_' + id;
}

QString gsMachine_MarkName()
{
    static const QString name = [] {
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0)
            host[0] = 0;
        QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
        QByteArray id = boot.open(QIODevice::ReadOnly) ? boot.readAll().trimmed() : QByteArray();
        if (id.isEmpty())
            id = QUuid::createUuid().toByteArray(QUuid::Id128);
        return gsMachine_MarkName(QByteArray(host), id);
    }();
    return name;
}

int LiveMark::make(const QString& folder, const QByteArray& note)
{
    remove();
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString path = folder + u'/' + gsMachine_MarkName() + u'@' + QString::number(::getpid()) + u'-' +
                             QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".lock");
        const QByteArray name = QFile::encodeName(path);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        // A sweep that took the new file before its lock was taken is told by the lock (it holds it
        // while it removes the file) or by the file's name now naming another file or none.
        struct stat mine = {};
        struct stat there = {};
        if (mLockExclusive(fd) == EWOULDBLOCK || ::fstat(fd, &mine) != 0 || ::stat(name.constData(), &there) != 0 ||
            mine.st_ino != there.st_ino || mine.st_dev != there.st_dev) {
            ::close(fd);
            continue;
        }
        if (!note.isEmpty() && ::pwrite(fd, note.constData(), static_cast<size_t>(note.size()), 0) != note.size()) {
            const int error = errno;
            ::unlink(name.constData());
            ::close(fd);
            return error != 0 ? error : EIO;
        }
        mPath = path;
        mFd = fd;
        Refresher& refresher = mRefresher();
        const std::lock_guard<std::mutex> held(refresher.lock);
        refresher.fds.insert(fd);
        return 0;
    }
    return EEXIST;
}

void LiveMark::remove()
{
    if (mFd < 0)
        return;
    {
        Refresher& refresher = mRefresher();
        const std::lock_guard<std::mutex> held(refresher.lock);
        refresher.fds.erase(mFd);
    }
    QFile::remove(mPath);
    ::close(mFd);
    mFd = -1;
    mPath.clear();
}

void LiveMark::refreshAll()
{
    Refresher& refresher = mRefresher();
    const std::lock_guard<std::mutex> held(refresher.lock);
    refresher.refresh();
}

void LiveMark::setRefreshIntervalMs(int ms)
{
    Refresher& refresher = mRefresher();
    {
        const std::lock_guard<std::mutex> held(refresher.lock);
        refresher.interval = std::chrono::milliseconds(ms);
    }
    refresher.changed.notify_all();
}

bool gbLiveMark_Gone(const QString& path, int* rLockFd, qint64 staleSeconds)
{
    *rLockFd = -1;
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return false;
    const bool gone = gbLiveMark_GoneAt(folder, QFileInfo(path).fileName(), rLockFd, staleSeconds);
    ::close(folder);
    return gone;
}

bool gbLiveMark_GoneAt(int folder, const QString& name, int* rLockFd, qint64 staleSeconds)
{
    *rLockFd = -1;
    const int fd = ::openat(folder, QFile::encodeName(name).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const int locked = mLockExclusive(fd);
    if (locked == EWOULDBLOCK) {
        ::close(fd); // held: its holder lives
        return false;
    }
    const qsizetype at = name.indexOf(u'@');
    const bool here = at > 0 && name.left(at) == gsMachine_MarkName();
    if ((locked == 0 && here) || mbStale(fd, folder, staleSeconds)) {
        *rLockFd = fd;
        return true;
    }
    ::close(fd);
    return false;
}

QByteArray gsLiveMark_Note(int fd, qsizetype most)
{
    QByteArray note(most, Qt::Uninitialized);
    const ssize_t read = fd >= 0 ? ::pread(fd, note.data(), static_cast<size_t>(most), 0) : -1;
    note.resize(read > 0 ? static_cast<qsizetype>(read) : 0);
    return note;
}

} // namespace platform::runtime
