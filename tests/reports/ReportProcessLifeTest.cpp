#include "shell/AdministratorFixture.h"

#include "foundation/ReportsWorkingCopy.h"
#include "platform/runtime/ProcessWatch.h"
#include "reports/ReportMode.h"
#include "reports/ReportProgram.h"
#include "support/ForkedChild.h"
#include "support/WaitForFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <memory>

#include <cstdio>

#include <signal.h>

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

} // namespace

// The administrator's program (this test) and a user's program (a child) on one installation. The
// user's program produces a report and is killed (SIGKILL) while its report process is held at one
// moment (ZEFRA_TEST_REPORT_HOLD): the report process is gone within seconds, the administrator's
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
    while (!platform::runtime::gbProcess_Gone(reportProcess) && sinceKill.elapsed() < 5000)
        QThread::msleep(10);
    const qint64 goneAfter = sinceKill.elapsed();
    EXPECT_TRUE(platform::runtime::gbProcess_Gone(reportProcess)) << "the report process outlived its program";
    if (!platform::runtime::gbProcess_Gone(reportProcess))
        ::kill(static_cast<pid_t>(reportProcess), SIGKILL); // the failure told, no process left behind

    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    compact();
    const qint64 compactedAfter = sinceKill.elapsed();
    ASSERT_FALSE(recorder.records().isEmpty());
    EXPECT_EQ(recorder.records().last().text, QStringLiteral("Database successfully compacted."));
    EXPECT_LE(compactedAfter, 5000);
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
        const std::unique_ptr<QThread> starter(QThread::create([&shown] {
            QString message;
            shown = ReportProgram::instance().produce(QStringLiteral("rptPersons"), kViewPreview, {}, &message);
        }));
        starter->start();
        starter->wait();
        if (!shown)
            return 1;
        threadEnded.signal();
        for (;;)
            QThread::sleep(1);
    });
    ASSERT_TRUE(threadEnded.wait()) << "the report was not shown";
    QFile announced(held);
    ASSERT_TRUE(announced.open(QIODevice::ReadOnly));
    const qint64 reportProcess = announced.readAll().toLongLong();
    ASSERT_GT(reportProcess, 0);
    // The kernel's parent-death signal would have come as the thread ended; a while is given for it.
    QThread::msleep(500);
    EXPECT_FALSE(platform::runtime::gbProcess_Gone(reportProcess)) << "the report process ended with the thread that started it";

    ::kill(program, SIGKILL);
    EXPECT_EQ(testsupport::waitChild(program), -1);
    QElapsedTimer sinceKill;
    sinceKill.start();
    while (!platform::runtime::gbProcess_Gone(reportProcess) && sinceKill.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_TRUE(platform::runtime::gbProcess_Gone(reportProcess)) << "the report process outlived its program";
    if (!platform::runtime::gbProcess_Gone(reportProcess))
        ::kill(static_cast<pid_t>(reportProcess), SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Starters, ReportProcessOfAThread,
                         ::testing::Values(Death{"preview", false}, Death{"preview", true}), deathName);
