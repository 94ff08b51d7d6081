#include "shell/AdministratorFixture.h"

#include "foundation/ReportsWorkingCopy.h"
#include "platform/runtime/ProcessWatch.h"
#include "reports/ReportMode.h"
#include "reports/ReportProgram.h"
#include "support/ForkedChild.h"
#include "support/WaitForFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>

#include <atomic>
#include <memory>

#include <cerrno>
#include <cstdio>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace zefra;

namespace {

// A moment of the report process's life at which its program dies, and how it was started: by the
// program itself, or through a shell between them (so the program is not its parent, and only its
// own watch can end it).
struct Death {
    const char* moment;
    bool throughShell;
};

std::string deathName(const ::testing::TestParamInfo<Death>& info)
{
    return std::string(info.param.moment) + (info.param.throughShell ? "_through_a_shell" : "_started_by_the_program");
}

// A bound for what should take moments: only a process that never gets there reaches it.
constexpr int kFailureBoundMs = 60000;

// Waits for process pid to be gone, told by the kernel (a pidfd) rather than found by looking again
// and again; false when it is still there after timeoutMs.
bool waitForProcessEnd(qint64 pid, int timeoutMs)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0) {
        if (errno == ESRCH)
            return true;
        const QDeadlineTimer deadline(timeoutMs);
        while (!platform::runtime::gbProcess_Gone(pid) && !deadline.hasExpired())
            QThread::msleep(10);
        return platform::runtime::gbProcess_Gone(pid);
    }
    pollfd ended = {fd, POLLIN, 0};
    int rc = 0;
    do
        rc = ::poll(&ended, 1, timeoutMs);
    while (rc < 0 && errno == EINTR);
    ::close(fd);
    return rc > 0;
}

// The socket a report process listens on, as its command line names it (--socket <path>).
QString reportSocketOf(qint64 pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> arguments = cmdline.readAll().split('\0');
    const qsizetype at = arguments.indexOf("--socket");
    return at >= 0 && at + 1 < arguments.size() ? QFile::decodeName(arguments.at(at + 1)) : QString();
}

} // namespace

// The administrator's program (this test) and a user's program (a child) on one installation. The
// user's program produces a report and is killed (SIGKILL) while its report process is held at one
// moment (ZEFRA_TEST_REPORT_HOLD): the report process ends with it, the administrator's
// Compact goes through, and the next start removes the copy of the reports database it read.
class ReportProcessLife : public AdministratorFixture, public ::testing::WithParamInterface<Death> {
protected:
    void SetUp() override
    {
        AdministratorFixture::SetUp();
        qputenv("CORVANTIS_REGISTRY", install.registryPath.toLocal8Bit());
        const QString zefraProgram = qEnvironmentVariable("ZEFRA_TEST_BINARY_DIR") + QStringLiteral("/src/zefra");
        ASSERT_TRUE(QFileInfo(zefraProgram).isExecutable()) << zefraProgram.toStdString();
        gsMSAccess_Path = zefraProgram;
        if (GetParam().throughShell) {
            gsMSAccess_Path = dir.filePath(QStringLiteral("report program.sh"));
            QFile script(gsMSAccess_Path);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\n\"" + QFile::encodeName(zefraProgram) + "\" \"$@\"\n");
            script.close();
            QFile::setPermissions(gsMSAccess_Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        gsReportsMdb_Working = gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
    }
    void TearDown() override
    {
        gsMSAccess_Path.clear();
        gsReportsMdb_Working.clear();
        qunsetenv("CORVANTIS_REGISTRY");
        AdministratorFixture::TearDown();
    }
};

TEST_P(ReportProcessLife, ItsProgramKilledEndsItAndCompactGoesThrough)
{
    const QString moment = QLatin1String(GetParam().moment);
    const QString held = dir.filePath(QStringLiteral("held"));
    const QString pdf = dir.filePath(QStringLiteral("persons.pdf"));
    const QString copy = gsReportsMdb_Working;
    const pid_t program = testsupport::startChild([&] {
        qputenv("ZEFRA_TEST_REPORT_HOLD", (moment + u':' + held).toLocal8Bit());
        QString message;
        const bool preview = moment == u"preview";
        if (!ReportProgram::instance().produce(QStringLiteral("rptPersons"), preview ? kViewPreview : kViewPrint, {}, &message,
                                               preview ? QString() : pdf))
            return 1;
        // The preview is shown: the program goes on working until it dies.
        for (;;)
            QThread::sleep(1);
    });
    ASSERT_TRUE(testsupport::waitForFile(held)) << "the report process never reached " << moment.toStdString();
    QFile announced(held);
    ASSERT_TRUE(announced.open(QIODevice::ReadOnly));
    const qint64 reportProcess = announced.readAll().toLongLong();
    ASSERT_GT(reportProcess, 0);
    ASSERT_FALSE(platform::runtime::gbProcess_Gone(reportProcess));

    QElapsedTimer sinceKill;
    ::kill(program, SIGKILL);
    sinceKill.start();
    EXPECT_EQ(testsupport::waitChild(program), -1);
    // Gone as a whole, every thread of it ended, so every file it held is closed.
    const bool gone = waitForProcessEnd(reportProcess, kFailureBoundMs);
    const qint64 goneAfter = sinceKill.elapsed();
    EXPECT_TRUE(gone) << "the report process outlived its program";
    if (!gone)
        ::kill(static_cast<pid_t>(reportProcess), SIGKILL); // the failure told, no process left behind

    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    compact();
    const qint64 compactedAfter = sinceKill.elapsed();
    ASSERT_FALSE(recorder.records().isEmpty());
    EXPECT_EQ(recorder.records().last().text, QStringLiteral("Database successfully compacted."));
    std::printf("[ timing ] %s: report process gone %.2f s, Compact done %.2f s after the kill\n",
                deathName({GetParam(), 0}).c_str(), goneAfter / 1000.0, compactedAfter / 1000.0);

    // The next start makes a new copy beside the one the report process read, and removes that one:
    // nobody holds it any more.
    const QString next = gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb, true);
    EXPECT_NE(next, copy);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).absolutePath())) << copy.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

INSTANTIATE_TEST_SUITE_P(Moments, ReportProcessLife,
                         ::testing::Values(Death{"start", false}, Death{"open", false}, Death{"draw", false},
                                           Death{"preview", false}, Death{"start", true}, Death{"open", true},
                                           Death{"draw", true}, Death{"preview", true}),
                         deathName);

// A program that starts its report process from a thread of its own, which then ends (a stand-in:
// every report starts on the main thread today). The process serves the program, not that thread:
// it lives on while the program lives, and ends with it.
class ReportProcessOfAThread : public ReportProcessLife {};

TEST_P(ReportProcessOfAThread, LivesWhileItsProgramLivesAndEndsWithIt)
{
    const QString held = dir.filePath(QStringLiteral("held"));
    testsupport::Pipe threadEnded(testsupport::Pipe::FromChild);
    const pid_t program = testsupport::startChild([&] {
        qputenv("ZEFRA_TEST_REPORT_HOLD", (QStringLiteral("preview:") + held).toLocal8Bit());
        bool shown = false;
        std::atomic<pid_t> starterId = 0;
        const std::unique_ptr<QThread> starter(QThread::create([&shown, &starterId] {
            starterId = ::gettid();
            QString message;
            shown = ReportProgram::instance().produce(QStringLiteral("rptPersons"), kViewPreview, {}, &message);
        }));
        starter->start();
        starter->wait();
        if (!shown)
            return 1;
        // Ended as the kernel sees it: by then the kernel has sent the parent-death signal of a
        // process it started, if it had one.
        const QString task = QStringLiteral("/proc/self/task/%1").arg(starterId.load());
        const QDeadlineTimer deadline(kFailureBoundMs);
        while (QFileInfo::exists(task) && !deadline.hasExpired())
            QThread::msleep(1);
        if (QFileInfo::exists(task))
            return 2;
        threadEnded.signal();
        for (;;)
            QThread::sleep(1);
    });
    ASSERT_TRUE(threadEnded.wait()) << "the report was not shown, or its thread did not end";
    QFile announced(held);
    ASSERT_TRUE(announced.open(QIODevice::ReadOnly));
    const qint64 reportProcess = announced.readAll().toLongLong();
    ASSERT_GT(reportProcess, 0);
    // A connection of another process is refused by the report process's event loop, which runs
    // only after a signal that came before it has been dealt with: a process that ended with the
    // thread has taken its socket away by then (or never answers).
    const QString socket = reportSocketOf(reportProcess);
    ASSERT_FALSE(socket.isEmpty()) << "the report process ended with the thread that started it (its command line is gone)";
    QLocalSocket other;
    other.connectToServer(socket);
    EXPECT_TRUE(other.waitForConnected(kFailureBoundMs)) << other.errorString().toStdString();
    if (other.state() == QLocalSocket::ConnectedState) {
        EXPECT_TRUE(other.waitForDisconnected(kFailureBoundMs)) << "the report process never refused a stranger";
    }
    EXPECT_TRUE(QFileInfo::exists(socket)) << "the report process ended with the thread that started it";
    EXPECT_FALSE(platform::runtime::gbProcess_Gone(reportProcess)) << "the report process ended with the thread that started it";

    ::kill(program, SIGKILL);
    EXPECT_EQ(testsupport::waitChild(program), -1);
    const bool gone = waitForProcessEnd(reportProcess, kFailureBoundMs);
    EXPECT_TRUE(gone) << "the report process outlived its program";
    if (!gone)
        ::kill(static_cast<pid_t>(reportProcess), SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Starters, ReportProcessOfAThread,
                         ::testing::Values(Death{"preview", false}, Death{"preview", true}), deathName);
