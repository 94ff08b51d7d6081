#include <gtest/gtest.h>

#include "platform/runtime/LiveMark.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt = platform::runtime;

namespace {

// A folder of marks, as the copies' runs and holds folders are, with marks stamped by the file
// system's own clock.
class LiveMarks : public ::testing::Test {
protected:
    // The file system's time now: a file's time stamp as it is made.
    qint64 fileSystemNow() const
    {
        const QByteArray probe = QFile::encodeName(dir.filePath(QStringLiteral("probe")));
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        struct stat st = {};
        ::fstat(fd, &st);
        ::close(fd);
        ::unlink(probe.constData());
        return st.st_mtim.tv_sec;
    }
    // A mark named name, last refreshed ageSeconds ago by the file system's clock.
    QString mark(const QString& name, qint64 ageSeconds) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        const timespec stamp = {time_t(fileSystemNow() - ageSeconds), 0};
        const timespec times[2] = {stamp, stamp};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        return path;
    }
    // Whether the holder of the mark is gone; what the check made beside it is gone with it.
    bool gone(const QString& path) const
    {
        int fd = -1;
        const bool holderGone = rt::gbLiveMark_Gone(path, &fd);
        EXPECT_EQ(holderGone, fd >= 0);
        if (fd >= 0)
            ::close(fd);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(path).fileName()});
        return holderGone;
    }

    QTemporaryDir dir;
};

QByteArray thisHost()
{
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return QByteArray(host);
}

const QByteArray kBootA = "86c88241-9413-4c26-bdca-55f2ab7a6ac5";
const QByteArray kBootB = "0f4e2d1c-3b5a-4978-8695-a4b3c2d1e0f9";

} // namespace

// A mark names its machine by host name and boot id: machines that differ in either get names that
// differ, whatever characters their host names hold, and every name is one a file server takes.
TEST(MachineMarkName, MachinesThatDifferGetNamesThatDiffer)
{
    const struct {
        const char* what;
        QByteArray hostA;
        QByteArray bootA;
        QByteArray hostB;
        QByteArray bootB;
    } cases[] = {
        {"clones of one image", "ws-17", kBootA, "ws-17", kBootB},
        {"letters outside ASCII", "büro", kBootA, "bäro", kBootA},
        {"a letter outside ASCII against an underscore", "büro", kBootA, "b_ro", kBootA},
        {"an underscore against its own escape", "a_b", kBootA, "a%5Fb", kBootA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string a = rt::gsMachine_MarkName(c.hostA, c.bootA).toStdString();
        const std::string b = rt::gsMachine_MarkName(c.hostB, c.bootB).toStdString();
        EXPECT_NE(a, b);
        for (const std::string& name : {a, b}) {
            static const QRegularExpression fileServerSafe(QStringLiteral("^[A-Za-z0-9.%-]*_[0-9a-f]{32}$"));
            EXPECT_TRUE(fileServerSafe.match(QString::fromStdString(name)).hasMatch()) << name;
        }
    }
    EXPECT_EQ(rt::gsMachine_MarkName("büro", kBootA).toStdString(), "b%C3%BCro_86c8824194134c26bdca55f2ab7a6ac5");
}

// A start removes what a mark marks only when its holder is gone: at once for this machine's mark
// whose lock is free; for any other machine's (a clone of this one with the same host name, or a mark
// whose machine this version does not read) only once it has not been refreshed for an hour.
TEST_F(LiveMarks, AMarkGoesAtOnceOnlyWhenItIsThisMachinesAndItsLockIsFree)
{
    const QString here = rt::gsMachine_MarkName();
    const QString clone = rt::gsMachine_MarkName(thisHost(), kBootB);
    ASSERT_NE(clone, here) << "this machine's boot id is the test's";
    const struct {
        const char* what;
        QString machine; // empty: a mark without a machine in its name
        qint64 ageSeconds;
        bool held;
        bool gone;
    } cases[] = {
        {"this machine's, its program ended", here + u'@', 120, false, true},
        {"this machine's, its program lives", here + u'@', 2 * 3600, true, false},
        {"a clone's with this host name, lately refreshed", clone + u'@', 120, false, false},
        {"a clone's with this host name, not refreshed for an hour", clone + u'@', 61 * 60, false, true},
        {"an older version's, named by this host alone", QString::fromUtf8(thisHost()) + u'@', 120, false, false},
        {"an older version's, named by this host alone, an hour old", QString::fromUtf8(thisHost()) + u'@', 61 * 60, false, true},
        {"an older version's, without a machine", QString(), 120, false, false},
        {"an older version's, without a machine, an hour old", QString(), 61 * 60, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = mark(c.machine + QStringLiteral("4242-0a1b2c3d4e5f.lock"), c.ageSeconds);
        const int holder = ::open(QFile::encodeName(path).constData(), O_RDWR);
        ASSERT_GE(holder, 0);
        if (c.held) {
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        EXPECT_EQ(gone(path), c.gone);
        ::close(holder);
        QFile::remove(path);
    }
}

// A workstation whose clock runs an hour ahead of its file server's: another machine's mark that
// its holder refreshed two minutes ago by the server's clock is its holder's still, and one it has
// not refreshed for an hour and a minute is not. The clock ahead is a child process of this test,
// which reads the real-time clock through support/ClockAhead.cpp.
TEST_F(LiveMarks, AClockAnHourAheadJudgesByTheFileSystemsClock)
{
    constexpr qint64 kAhead = 3600;
    if (qEnvironmentVariableIsEmpty("ZEFRA_TEST_CLOCK_AHEAD")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LD_PRELOAD splits its list at blanks and colons, which a checkout's path may hold.
        QTemporaryDir plain(QStringLiteral("/tmp/zefra-clock-XXXXXX"));
        ASSERT_TRUE(plain.isValid());
        const QString library = plain.filePath(QStringLiteral("clock-ahead.so"));
        ASSERT_TRUE(QFile::link(QStringLiteral(ZEFRA_CLOCK_AHEAD_LIBRARY), library));
        env.insert(QStringLiteral("LD_PRELOAD"), library);
        env.insert(QStringLiteral("ZEFRA_TEST_CLOCK_AHEAD"), QString::number(kAhead));
        // A sanitized build's runtime would otherwise refuse a library loaded before it.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LiveMarks.AClockAnHourAheadJudgesByTheFileSystemsClock")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    ASSERT_GE(QDateTime::currentSecsSinceEpoch() - fileSystemNow(), kAhead - 5) << "this process's clock is not ahead";
    const QString elsewhere = rt::gsMachine_MarkName("ws-18", kBootB) + u'@';
    ASSERT_NE(elsewhere, rt::gsMachine_MarkName() + u'@');
    const QString lately = mark(elsewhere + QStringLiteral("4242-0a1b2c3d4e5f.lock"), 120);
    EXPECT_FALSE(gone(lately));
    QFile::remove(lately);
    EXPECT_TRUE(gone(mark(elsewhere + QStringLiteral("4242-5f4e3d2c1b0a.lock"), 61 * 60)));
}
