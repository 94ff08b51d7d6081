#include "reports/ReportsFixture.h"

#include "foundation/DatabaseFiles.h"
#include "foundation/Installation.h"
#include "foundation/ReportsInterface.h"
#include "platform/reports/ReportChannel.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/LocalSocket.h"
#include "reports/ReportProgram.h"
#include "support/EnvironmentSetting.h"
#include "support/ForkedChild.h"
#include "support/WaitForFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace engine = platform::engine;

// The program drives `zefra --report` over its socket: a real report process, as at a workstation.
class ReportMode : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        qputenv("CORVANTIS_REGISTRY", install.registryPath.toLocal8Bit());
        zefra::gsMSAccess_Path = qEnvironmentVariable("ZEFRA_TEST_BINARY_DIR") + QStringLiteral("/src/zefra");
        ASSERT_TRUE(QFileInfo(zefra::gsMSAccess_Path).isExecutable()) << zefra::gsMSAccess_Path.toStdString();
        zefra::gbRegistry_Writable = true;
        pdfFolder = dir.filePath(QStringLiteral("pdf-out"));
        QDir().mkpath(pdfFolder);
        zefra::gSetting_Write(QStringLiteral("Reports"), QStringLiteral("PDF_Output_Folder"), pdfFolder);
    }
    void TearDown() override
    {
        zefra::ReportProgram::instance().letGo();
        zefra::gaAGO.clear();
        zefra::gsMSAccess_Path.clear();
        zefra::gbRegistry_Writable = false;
        qunsetenv("CORVANTIS_REGISTRY");
        ReportsFixture::TearDown();
    }
    QString pdfFolder;
    // Sockets of report processes this test process started that are still in the shared folder.
    static QStringList socketsLeft()
    {
        return QDir(zefra::gsReports_SocketFolder())
            .entryList({QStringLiteral("report-%1-*").arg(QCoreApplication::applicationPid())}, QDir::System | QDir::Files);
    }
};

TEST_F(ReportMode, ProducesReportsIntoFilesAndPrintsIntoThePdfFolderWithoutPrinters)
{
    const QString state = column(QStringLiteral("SELECT min(p_state_nwcg) FROM tbl_zefra_persons")).value(0);
    const QStringList inState = column(QStringLiteral("SELECT p_person_id FROM tbl_zefra_persons WHERE p_state_nwcg = ?"), {state});
    const QStringList others = column(QStringLiteral("SELECT p_person_id FROM tbl_zefra_persons WHERE p_state_nwcg <> ?"), {state});
    zefra::WhereCondition where;
    zefra::gPrepWhereCondition(where, {engine::SqlFragment("p_state_nwcg = ?", {state}),
                                       QStringLiteral("p_state_nwcg = '%1'").arg(state)});
    QString message;
    const QString pdf = dir.filePath(QStringLiteral("persons.pdf"));
    zefra::ReportProgram& program = zefra::ReportProgram::instance();
    ASSERT_TRUE(program.produce(QStringLiteral("rptPersons"), zefra::kViewPrint, where, &message, pdf)) << message.toStdString();
    const QString text = pdfText(pdf);
    for (const QString& id : inState)
        EXPECT_TRUE(text.contains(idText(id)));
    for (const QString& id : others)
        EXPECT_FALSE(text.contains(idText(id)));
    // The same process serves the next request; printing without a printer writes into the folder.
    ASSERT_TRUE(program.isRunning());
    ASSERT_TRUE(program.produce(QStringLiteral("rptTrainingScheduleList"), zefra::kViewPrint, {}, &message)) << message.toStdString();
    const QStringList written = QDir(pdfFolder).entryList({QStringLiteral("rptTrainingScheduleList_*.pdf")});
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(pdfText(pdfFolder + u'/' + written.front()).contains(QStringLiteral("Training Schedule")));
    // A preview stays until the next request, which closes it; shown again, it is raised.
    ASSERT_TRUE(program.produce(QStringLiteral("rptPersons"), zefra::kViewPreview, where, &message)) << message.toStdString();
    EXPECT_TRUE(program.showPreview());
    EXPECT_FALSE(program.produce(QStringLiteral("rptNoSuch"), zefra::kViewPrint, {}, &message));
    EXPECT_FALSE(program.showPreview());
    EXPECT_EQ(message, QStringLiteral("The report 'rptNoSuch' does not exist."));
    program.letGo();
    EXPECT_FALSE(program.isRunning());
}

// The report process dates a report, and judges what is due, by the requesting program's clock:
// a program whose clock stands before the reviews fell due gets a report without them.
TEST_F(ReportMode, ReportsTakeTheDayOfTheRequestingProgram)
{
    namespace rt = platform::runtime;
    // The fixture's reviews fell due yesterday.
    const QString reviewDate = column(QStringLiteral("SELECT date('now', '-1 day')")).value(0);
    const QStringList due = column(QStringLiteral("SELECT p_person_id FROM tbl_zefra_persons WHERE p_review_date = ?"), {reviewDate});
    ASSERT_FALSE(due.isEmpty());
    const QDate before = QDate::fromString(reviewDate.left(10), Qt::ISODate).addDays(-1);
    ASSERT_TRUE(before.isValid()) << reviewDate.toStdString();
    zefra::ReportProgram& program = zefra::ReportProgram::instance();
    const QString pdf = dir.filePath(QStringLiteral("review.pdf"));
    QString message;
    for (const bool frozen : {true, false}) {
        SCOPED_TRACE(frozen ? "clock before the reviews" : "real clock");
        if (frozen)
            rt::Clock::set(QDateTime(before, QTime(9, 30)));
        else
            rt::Clock::useRealTime();
        ASSERT_TRUE(program.produce(QStringLiteral("rptPersonsNeedingReview"), zefra::kViewPrint, {}, &message, pdf))
            << message.toStdString();
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Run Date: ") + rt::Clock::today().toString(QStringLiteral("MM/dd/yyyy"))))
            << text.toStdString();
        for (const QString& id : due)
            EXPECT_EQ(text.contains(idText(id)), !frozen) << id.toStdString();
    }
}

// A window that closes while its report runs lets the report program go from inside the run's own
// progress: the run is cancelled first and the process ends once the run has returned, never under it.
TEST_F(ReportMode, LettingGoDuringARunCancelsItAndEndsTheProcessAfterIt)
{
    zefra::ReportProgram& program = zefra::ReportProgram::instance();
    const QString pdf = dir.filePath(QStringLiteral("persons.pdf"));
    QString message;
    int reports = 0;
    const bool ok = program.produce(QStringLiteral("rptPersons"), zefra::kViewPrint, {}, &message, pdf, [&](const zefra::ReportProgram::Step&) {
        if (++reports == 1)
            program.letGo();
        return true;
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(program.lastCancelled()) << message.toStdString();
    EXPECT_EQ(message, QStringLiteral("The report was cancelled."));
    EXPECT_FALSE(program.isRunning());
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // The next report starts a process of its own.
    ASSERT_TRUE(program.produce(QStringLiteral("rptPersons"), zefra::kViewPrint, {}, &message, pdf)) << message.toStdString();
    EXPECT_FALSE(program.lastCancelled());
    EXPECT_TRUE(QFileInfo::exists(pdf));
}

// The program gives up a report process that tells nothing for its whole wait (lowered here from a
// minute), but not one that lays out a long report for longer than that while telling how far it
// has come.
TEST_F(ReportMode, ALongLayoutThatTellsItsProgressIsNotGivenUpASilentProcessIs)
{
    const testsupport::EnvironmentSetting wait("ZEFRA_TEST_REPORT_SILENCE_MS", "1500");
    zefra::ReportProgram& program = zefra::ReportProgram::instance();
    const QString pdf = dir.filePath(QStringLiteral("persons.pdf"));
    QString message;
    {
        const testsupport::EnvironmentSetting slow("ZEFRA_TEST_REPORT_LAYOUT_MS", "4500");
        int told = 0;
        const bool ok = program.produce(QStringLiteral("rptPersons"), zefra::kViewPrint, {}, &message, pdf, [&](const zefra::ReportProgram::Step& step) {
            told += step.done >= 0 && step.unit == u"rows" && step.all > 0; // rows laid out of all
            return true;
        });
        ASSERT_TRUE(ok) << message.toStdString();
        EXPECT_GT(told, 1);
        EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Persons")));
        program.letGo();
    }
    // Held while it draws its first page, it tells nothing more.
    const QString held = dir.filePath(QStringLiteral("held"));
    const testsupport::EnvironmentSetting hold("ZEFRA_TEST_REPORT_HOLD", (QStringLiteral("draw:") + held).toLocal8Bit());
    EXPECT_FALSE(program.produce(QStringLiteral("rptPersons"), zefra::kViewPrint, {}, &message, pdf));
    EXPECT_EQ(message, QStringLiteral("The report program did not answer."));
    EXPECT_TRUE(QFileInfo::exists(held));
    EXPECT_FALSE(program.isRunning());
    // Killed, it could not remove its socket; the program does.
    EXPECT_EQ(socketsLeft(), QStringList());
}

// What the report process tells while it reads, lays out and draws, as the request window's bar
// shows it: the count done of all, or the rows read so far over an empty bar.
TEST(ReportProgress, TheProcessCountsShowOnTheBar)
{
    using Map = std::initializer_list<std::pair<const char*, int>>;
    const auto told = [](Map pairs) {
        QVariantMap out;
        for (const auto& [key, value] : pairs)
            out.insert(QLatin1String(key), value);
        return out;
    };
    struct Case {
        const char* what;
        QVariantMap map;
        int value;
        int maximum;
        const char* text;
    };
    const QList<Case> cases{
        {"begun", told({{"done", 0}, {"pages", 0}}), 0, 1, "0 rows"},
        {"reading", told({{"done", 0}, {"pages", 0}, {"read", 12000}}), 0, 1, "12,000 rows"},
        {"laying out", told({{"done", 0}, {"pages", 0}, {"laidOut", 2500}, {"rows", 83369}}), 2500, 83369, "2,500 of 83,369 rows"},
        {"drawing", told({{"done", 3}, {"pages", 711}}), 3, 711, "3 of 711 pages"},
    };
    QProgressBar bar;
    for (const Case& c : cases) {
        zefra::gReportStep_Show(bar, zefra::ReportProgram::step(c.map));
        EXPECT_EQ(bar.value(), c.value) << c.what;
        EXPECT_EQ(bar.maximum(), c.maximum) << c.what;
        EXPECT_EQ(bar.text(), QLatin1String(c.text)) << c.what;
    }
    // Nothing new while the process works: the bar stays as it was.
    zefra::gReportStep_Show(bar, zefra::ReportProgram::Step());
    EXPECT_EQ(bar.text(), QStringLiteral("3 of 711 pages"));
}

TEST_F(ReportMode, TypedCriteriaOnlyForUsersWhoMayOpenRptTest)
{
    const QString first = column(QStringLiteral("SELECT min(p_person_id) FROM tbl_zefra_persons")).value(0);
    const QString criteria = QStringLiteral("p_person_id = '%1'").arg(first);
    const QString pdf = dir.filePath(QStringLiteral("test.pdf"));
    QString message;
    zefra::ReportProgram& program = zefra::ReportProgram::instance();
    EXPECT_FALSE(program.produceTyped(criteria, zefra::kViewPrint, &message, pdf));
    EXPECT_FALSE(program.isRunning()) << "refused before any report process starts";
    EXPECT_FALSE(QFileInfo::exists(pdf));
    // A data filter could not hold typed criteria to its persons: refused as well, in any letter case.
    for (const char* filter : {"OLA", "self"}) {
        zefra::gaAGO = {{QStringLiteral("rptTest"), QStringLiteral("Full"), QLatin1String(filter), QStringLiteral("ZefraDataEntry"), 1}};
        EXPECT_FALSE(program.produceTyped(criteria, zefra::kViewPrint, &message, pdf)) << filter;
        EXPECT_EQ(message, zefra::gsReports_TypedCriteriaRefusal());
        EXPECT_TRUE(message.startsWith(QStringLiteral("Your data filter"))) << message.toStdString();
        EXPECT_FALSE(program.isRunning());
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
    zefra::gaAGO = {{QStringLiteral("rptTest"), QStringLiteral("Full"), QStringLiteral("None"), QStringLiteral("ZefraManager"), 1}};
    ASSERT_TRUE(program.produceTyped(criteria, zefra::kViewPrint, &message, pdf)) << message.toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(idText(first)));
    program.produceTyped(QStringLiteral("1=1); DELETE FROM tbl_zefra_persons; --"), zefra::kViewPrint, &message, pdf);
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM tbl_zefra_persons")).value(0), QStringLiteral("30"));
}

TEST_F(ReportMode, ReportProcessStartedByAnyoneElseServesNobody)
{
    // Started by this test (not by a program connecting to it), the process serves this test; a
    // third process on the same socket is refused. Here: the report process refuses a connection
    // from a process that did not start it.
    const QString name = QStringLiteral("zefra-test-foreign-%1").arg(QCoreApplication::applicationPid());
    QProcess starter;
    // It is given the reports database as a program gives it its own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(zefra::kReportsMdbVariable), zefra::gsReportsMdb_Working);
    starter.setProcessEnvironment(env);
    // A shell starts the report process for itself and waits: the shell, not this test, is its program.
    starter.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" --report --socket \"$1\" --program $$; :"),
                                             zefra::gsMSAccess_Path, name});
    ASSERT_TRUE(starter.waitForStarted());
    ASSERT_TRUE(testsupport::waitForFile(QDir::temp().filePath(platform::runtime::localSocketName(name))))
        << "the report process never listened";
    platform::reports::ReportChannelClient client(name);
    ASSERT_TRUE(client.connectToServer(5000));
    EXPECT_TRUE(client.request({{QStringLiteral("cmd"), QStringLiteral("close")}}, 3000).isEmpty());
    starter.kill();
    starter.waitForFinished();
}

// A report process that no program connects to within the program's own wait ends by itself: the
// program gave up on it and never comes back. Never before it: two seconds is where a coarse timer
// would end early.
TEST_F(ReportMode, AReportProcessNoProgramConnectsToEndsAfterTheWait)
{
    zefra::gSetting_Write(QStringLiteral("Reports"), QStringLiteral("Report_Program_Wait_Seconds"), QStringLiteral("2"));
    const QString name = QStringLiteral("zefra-test-unconnected-%1").arg(QCoreApplication::applicationPid());
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(zefra::kReportsMdbVariable), zefra::gsReportsMdb_Working);
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(zefra::gsMSAccess_Path, {QStringLiteral("--report"), QStringLiteral("--socket"), name, QStringLiteral("--program"),
                                           QString::number(QCoreApplication::applicationPid())});
    ASSERT_TRUE(process.waitForStarted());
    ASSERT_TRUE(testsupport::waitForFile(QDir::temp().filePath(platform::runtime::localSocketName(name))))
        << "the report process never listened";
    EXPECT_TRUE(process.waitForFinished(5000)) << "the report process waits for a program that gave up on it";
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_EQ(process.exitCode(), 0);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

// The wait for a report program to listen is a setting: a whole number of seconds from 1 to 600,
// anything else the ten seconds it always was.
TEST_F(ReportMode, WaitForTheReportProgramIsASettingWithATenSecondDefault)
{
    const std::pair<const char*, int> cases[] = {{"", 10}, {"2", 2}, {" 3 ", 3}, {"600", 600},
                                                 {"0", 10}, {"-4", 10}, {"601", 10}, {"1.5", 10}, {"soon", 10}};
    for (const auto& [text, seconds] : cases) {
        zefra::gSetting_Write(QStringLiteral("Reports"), QStringLiteral("Report_Program_Wait_Seconds"), QString::fromLatin1(text));
        EXPECT_EQ(zefra::giReportProgram_WaitSeconds(), seconds) << text;
    }
}

// A report program that starts but never listens is given up within its limit (and not seconds
// later while it is waited for to end by itself); the next request starts a working one.
TEST_F(ReportMode, ProgramThatNeverListensIsGivenUpWithinTheLimit)
{
    const QString working = zefra::gsMSAccess_Path;
    const QString silent = dir.filePath(QStringLiteral("silent.sh"));
    {
        QFile f(silent);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexec sleep 600\n");
    }
    QFile::setPermissions(silent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    zefra::gsMSAccess_Path = silent;
    zefra::gSetting_Write(QStringLiteral("Reports"), QStringLiteral("Report_Program_Wait_Seconds"), QStringLiteral("1"));
    zefra::ReportProgram& program = zefra::ReportProgram::instance();
    QString message;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(program.produce(QStringLiteral("rptTrainingScheduleList"), zefra::kViewPrint, {}, &message));
    const qint64 took = clock.elapsed();
    EXPECT_EQ(message, QStringLiteral("The report program did not answer."));
    EXPECT_GE(took, 900);
    EXPECT_LT(took, 2500);
    EXPECT_FALSE(program.isRunning());

    zefra::gsMSAccess_Path = working;
    zefra::gSetting_Write(QStringLiteral("Reports"), QStringLiteral("Report_Program_Wait_Seconds"), QString());
    const QString pdf = dir.filePath(QStringLiteral("after.pdf"));
    ASSERT_TRUE(program.produce(QStringLiteral("rptTrainingScheduleList"), zefra::kViewPrint, {}, &message, pdf))
        << message.toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Training Schedule")));
}

namespace {

// A stand-in report program: a shell script in folder.
QString standIn(const QString& folder, const char* name, const QByteArray& script)
{
    const QString path = folder + u'/' + QLatin1String(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + script);
    f.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// What a listener that another process put on the report process's socket got from the program.
enum Heard { NothingAndClosed = 0, Bytes = 1, NoConnection = 2, NotClosed = 3, NoSocket = 4 };

// Another process (a child of this test) listens on the socket that nameFile names as soon as it
// appears, takes one connection and tells what came over it.
Heard mListenInsteadOfTheReportProcess(const QString& nameFile)
{
    if (!testsupport::waitForFile(nameFile))
        return NoSocket;
    QFile named(nameFile);
    if (!named.open(QIODevice::ReadOnly))
        return NoSocket;
    const QByteArray path = QFile::encodeName(QDir::temp().filePath(platform::runtime::localSocketName(QString::fromUtf8(named.readAll()))));
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return NoSocket;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 1) != 0)
        return NoSocket;
    pollfd waiting = {listener, POLLIN, 0};
    if (::poll(&waiting, 1, 20000) != 1)
        return NoConnection;
    const int connection = ::accept(listener, nullptr, nullptr);
    ::unlink(path.constData());
    pollfd reading = {connection, POLLIN, 0};
    if (::poll(&reading, 1, 10000) != 1)
        return NotClosed;
    char byte = 0;
    return ::read(connection, &byte, 1) == 0 ? NothingAndClosed : Bytes;
}

} // namespace

// The socket's name is on the report process's command line, which every account may read; the
// program sends a request only to the report process it started, or to a process below it (a
// report program run through a wrapper shell). Another process that listens there first is told
// nothing: its connection is closed unread, and the user is told why.
TEST_F(ReportMode, OnlyTheReportProcessItStartedHearsTheProgram)
{
    const QString zefraProgram = zefra::gsMSAccess_Path;
    const QString nameFile = dir.filePath(QStringLiteral("socket name"));
    zefra::ReportProgram& program = zefra::ReportProgram::instance();
    QString message;

    // A report program that only tells where it should listen, and another process that listens
    // there in its place.
    zefra::gsMSAccess_Path = standIn(dir.path(), "named.sh",
                                     "printf '%s' \"$3\" > \"" + QFile::encodeName(nameFile) + ".part\"\n"
                                     "mv \"" + QFile::encodeName(nameFile) + ".part\" \"" + QFile::encodeName(nameFile) + "\"\n"
                                     "exec sleep 600\n");
    const pid_t other = testsupport::startChild([&] { return int(mListenInsteadOfTheReportProcess(nameFile)); });
    EXPECT_FALSE(program.produce(QStringLiteral("rptPersons"), zefra::kViewPrint, {}, &message, dir.filePath(QStringLiteral("a.pdf"))));
    EXPECT_EQ(message, QStringLiteral("The report program's connection was answered by another process (process %1 of user id "
                                      "%2), not by the report program this program started. Nothing was sent to it, and no "
                                      "report was produced.")
                           .arg(other)
                           .arg(::getuid()));
    EXPECT_EQ(testsupport::waitChild(other), NothingAndClosed);
    EXPECT_FALSE(program.isRunning());

    // The report program run through a wrapper shell listens from a process below the one started.
    zefra::gsMSAccess_Path = standIn(dir.path(), "wrapper.sh", "\"" + QFile::encodeName(zefraProgram) + "\" \"$@\"\nexit $?\n");
    const QString pdf = dir.filePath(QStringLiteral("through a shell.pdf"));
    ASSERT_TRUE(program.produce(QStringLiteral("rptTrainingScheduleList"), zefra::kViewPrint, {}, &message, pdf))
        << message.toStdString();
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Training Schedule")));
}

// The socket's folder is this account's alone: made with mode 0700, and a folder found there that
// another account may enter or owns, or a link, starts no report program at all.
TEST_F(ReportMode, ASocketFolderOtherAccountsMayReachStartsNothing)
{
    // The folder is spoilt and removed below: this test's own runtime folder, short enough for a
    // socket's path, so that report processes of tests running beside it keep theirs.
    const QTemporaryDir runtime(QStringLiteral("/tmp/zefra-runtime-XXXXXX"));
    ASSERT_TRUE(runtime.isValid());
    const testsupport::EnvironmentSetting runtimeFolder("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString folder = zefra::gsReports_SocketFolder();
    ASSERT_TRUE(folder.startsWith(runtime.path() + u'/')) << folder.toStdString();
    const QString started = dir.filePath(QStringLiteral("started"));
    zefra::gsMSAccess_Path = standIn(dir.path(), "marks.sh", "touch \"" + QFile::encodeName(started) + "\"\nexec sleep 600\n");
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
    const struct {
        const char* what;
        std::function<bool()> make;
        QString reason;
    } cases[] = {
        {"open to its group and everyone",
         [&] { return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 0755) == 0; },
         QStringLiteral("the folder '%1' is open to other accounts (mode 0755, not 0700)").arg(folder)},
        {"open to its group",
         [&] { return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 0770) == 0; },
         QStringLiteral("the folder '%1' is open to other accounts (mode 0770, not 0700)").arg(folder)},
        {"another account's",
         [&] {
             return ::geteuid() == 0 && QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 0700) == 0 &&
                    ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0;
         },
         QStringLiteral("the folder '%1' belongs to another account (user id 65534)").arg(folder)},
        {"a link to a folder of this account's",
         [&] { return QFile::link(elsewhere, folder); },
         QStringLiteral("'%1' is not a folder").arg(folder)},
    };
    zefra::ReportProgram& program = zefra::ReportProgram::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.make()) {
            std::printf("[ skipped ] %s: only a superuser can make it here\n", c.what);
            continue;
        }
        QString message;
        EXPECT_FALSE(program.produce(QStringLiteral("rptPersons"), zefra::kViewPrint, {}, &message, dir.filePath(QStringLiteral("a.pdf"))));
        EXPECT_EQ(message, QStringLiteral("The report program was not started: %1; remove it (an administrator can), and it is "
                                          "made anew, this account's alone.")
                               .arg(c.reason));
        EXPECT_FALSE(QFileInfo::exists(started));
        EXPECT_FALSE(program.isRunning());
        if (QFileInfo(folder).isSymLink())
            QFile::remove(folder);
        else
            QDir(folder).removeRecursively();
    }
    // Gone, it is made anew, this account's alone, and serves.
    zefra::gsMSAccess_Path = qEnvironmentVariable("ZEFRA_TEST_BINARY_DIR") + QStringLiteral("/src/zefra");
    QString message;
    const QString pdf = dir.filePath(QStringLiteral("made anew.pdf"));
    ASSERT_TRUE(program.produce(QStringLiteral("rptTrainingScheduleList"), zefra::kViewPrint, {}, &message, pdf)) << message.toStdString();
    struct stat st = {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST(ReportSetup, InstallationNamesAPdfFolderSoAPrinterIsDefined)
{
    QTemporaryDir dir;
    zefra::InstallOptions options;
    options.dir = dir.filePath(QStringLiteral("inst"));
    const zefra::InstallResult result = zefra::createInstallation(options);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    platform::registry::setStorePath(result.registryPath);
    EXPECT_EQ(zefra::gsReports_PdfOutputFolder(), options.dir + QStringLiteral("/Reports"));
    EXPECT_TRUE(QFileInfo(zefra::gsReports_PdfOutputFolder()).isDir());
    EXPECT_TRUE(zefra::gbPrinter_Defined());
    QDir(zefra::gsReports_PdfOutputFolder()).removeRecursively();
    EXPECT_EQ(zefra::gbPrinter_Defined(), !QPrinterInfo::availablePrinterNames().isEmpty());
    platform::registry::setStorePath(QString());
}
