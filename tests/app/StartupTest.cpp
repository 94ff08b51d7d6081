// Start-up steps that read the configuration or meet a running program, called one by one.
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "foundation/Configuration.h"
#include "foundation/Globals.h"
#include "foundation/Installation.h"
#include "foundation/ReportsInterface.h"
#include "foundation/ReportsWorkingCopy.h"
#include "foundation/SingleInstance.h"
#include "foundation/VersionCheck.h"
#include "platform/engine/Engine.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Terminator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/FifoProbe.h"
#include "support/GroupMember.h"
#include "support/QtPrinters.h"
#include "support/PreparedInstallation.h"
#include "support/ReadOnlyMount.h"

using namespace zefra;
namespace eng = platform::engine;
namespace reg = platform::registry;
namespace rt = platform::runtime;
namespace ui = platform::ui;

namespace {

// A configuration whose program key holds exactly the given value lines.
class StartupSettings : public ::testing::Test {
protected:
    void configure(const QByteArray& values)
    {
        const QString path = dir.filePath(QStringLiteral("registry%1.reg").arg(++stores));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\" + gsRegistry_ProgramKey.toLatin1() + "]\n" +
                values);
        f.close();
        reg::setStorePath(path);
    }
    QString stored(const char* name)
    {
        QString text;
        if (reg::readStringValue(reg::HKEY_LOCAL_MACHINE, gsRegistry_ProgramKey, QString::fromLatin1(name), &text) != 0)
            return QStringLiteral("<absent>");
        return text;
    }
    void TearDown() override
    {
        reg::setStorePath(QString());
        gbSounds = false;
        gvWorkStation_Id = QVariant();
        gbRegistry_Writable = false;
        rt::Clock::useRealTime();
    }
    QTemporaryDir dir;
    int stores = 0;
};

} // namespace

// Sounds is on when the value reads as a number that rounds (half to even) to anything but 0.
TEST_F(StartupSettings, SoundsFollowTheNumberTheValueReadsAs)
{
    const struct {
        const char* line;
        bool on;
    } cases[] = {
        {"\"Sounds\"=\"1\"\n", true},     {"\"Sounds\"=\"-1\"\n", true},   {"\"Sounds\"=\"2\"\n", true},
        {"\"Sounds\"=\"1.5\"\n", true},   {"\"Sounds\"=\"0\"\n", false},   {"\"Sounds\"=\"0.4\"\n", false},
        {"\"Sounds\"=\"0.5\"\n", false},  {"\"Sounds\"=\"yes\"\n", false}, {"\"Sounds\"=\"\"\n", false},
        {"\"Sounds\"=dword:00000001\n", true}, {"\"Sounds\"=dword:00000000\n", false}, {"", false},
    };
    for (const auto& c : cases) {
        configure(c.line);
        gbSounds = false;
        gInit_Establish_Sounds();
        EXPECT_EQ(gbSounds, c.on) << c.line;
    }
}

// A stored workstation id is taken as it stands; without one, one is made from the clock (the
// date as a day number with its fraction) and stored.
TEST_F(StartupSettings, WorkStationIdIsReadOrMadeFromTheClockAndStored)
{
    configure("\"WorkStation_Id\"=\"WS-7\"\n");
    gInit_Establish_WorkStation_Id();
    EXPECT_EQ(gvWorkStation_Id.toString(), QStringLiteral("WS-7"));
    EXPECT_EQ(stored("WorkStation_Id"), QStringLiteral("WS-7"));

    configure("");
    rt::Clock::set(QDateTime(QDate(2004, 3, 15), QTime(12, 0)));
    gbRegistry_Writable = true;
    gInit_Establish_WorkStation_Id();
    EXPECT_EQ(gvWorkStation_Id.toString(), QStringLiteral("38061.5"));
    EXPECT_EQ(stored("WorkStation_Id"), QStringLiteral("38061.5"));

    // A configuration the program may not write: the made id serves this run only.
    configure("");
    rt::Clock::set(QDateTime(QDate(2004, 3, 15), QTime(18, 0)));
    gbRegistry_Writable = false;
    gInit_Establish_WorkStation_Id();
    EXPECT_EQ(gvWorkStation_Id.toString(), QStringLiteral("38061.75"));
    EXPECT_EQ(stored("WorkStation_Id"), QStringLiteral("<absent>"));
}

// A configuration file that cannot be used: the registry class's box and the start-up notice, then
// the sentence --check-start gives for it (a damaged file with its wrong line; a FIFO, never opened,
// as no regular file); the program ends.
TEST_F(StartupSettings, ADamagedConfigurationIsNamedWithItsLineAsTheCheckNamesIt)
{
    const QString path = dir.filePath(QStringLiteral("registry.reg"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis]\n"
            "\"LastUser_Id\"=\"admin\n");
    f.close();
    const QString fifo = dir.filePath(QStringLiteral("fifo.reg"));
    const testsupport::FifoProbe probe(fifo);
    ASSERT_TRUE(probe.made());
    const struct {
        const char* what;
        QString configuration;
        QString checkSays; // what the check's sentence holds
    } cases[] = {
        {"damaged", path, path + QStringLiteral(", line 4: ")},
        {"a FIFO", fifo, QStringLiteral("The configuration file '%1' is not a regular file").arg(fifo)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reg::setStorePath(c.configuration);
        const QString checkStartSays = checkInstallation().message;
        EXPECT_TRUE(checkStartSays.contains(c.checkSays)) << checkStartSays.toStdString();
        int ended = -1;
        ui::setTerminator([&](int code) { ended = code; });
        {
            ui::PromptRecorder recorder;
            for (int i = 0; i < 3; ++i)
                recorder.answer(ui::OK);
            gInit_CheckRegistryEntries();
            const QString titles[] = {QStringLiteral("glOpenKeyEx: Open Key"), QStringLiteral("Initialization Error"),
                                      QStringLiteral("Initialization Error")};
            QStringList texts;
            for (const QString& title : titles) {
                const auto box = recorder.takeNext();
                ASSERT_TRUE(box.has_value()) << title.toStdString();
                EXPECT_EQ(box->title, title);
                texts << box->text;
            }
            EXPECT_TRUE(texts[0].endsWith(QStringLiteral("OpenKeyEx Error: 1009"))) << texts[0].toStdString();
            EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Unable to locate this applications Registry Entries:")))
                << texts[1].toStdString();
            EXPECT_EQ(texts[2], checkStartSays);
            EXPECT_EQ(ended, 1);
            EXPECT_TRUE(recorder.failures().isEmpty());
        }
        ui::setTerminator({});
        ui::resetProgramEnded();
    }
    EXPECT_FALSE(probe.opened());
}

// A running program whose window does not answer: this start goes on under a title that says it
// is to be ended, after a beep and an error box; once the running program has its window up, the
// next start hands over to it and ends.
TEST(StartupInstance, ASecondStartGoesOnWithAWarningWhenTheFirstHasNoWindow)
{
    const QString name = QStringLiteral("corvantis-startup-%1").arg(QCoreApplication::applicationPid());
    SingleInstance running(name);
    ASSERT_EQ(running.check(QString()), SingleInstance::Outcome::Alone);
    bool windowUp = false;
    QString keys;
    running.setActivator([&](const QString& k) {
        keys = k;
        return windowUp;
    });
    int ended = -1;
    ui::setTerminator([&](int code) { ended = code; });
    const QString title = ui::applicationTitle();
    ui::setApplicationTitle(QStringLiteral("Corvantis"));
    gbSounds = true;
    gInit_SetInstanceName(name);
    {
        ui::PromptRecorder recorder;
        recorder.answer(ui::OK);
        gInit_CheckPrevInstance();
        EXPECT_FALSE(ui::programEnded());
        EXPECT_FALSE(keys.isEmpty()); // the keys that bring the running window's menu up
        EXPECT_EQ(ui::applicationTitle(), QStringLiteral("App To be Ended: Corvantis"));
        EXPECT_EQ(recorder.takeBeeps(), 1);
        const auto box = recorder.takeNext();
        ASSERT_TRUE(box.has_value());
        EXPECT_EQ(box->text, QStringLiteral("5 -- Invalid procedure call or argument"));
        EXPECT_EQ(box->title, QStringLiteral("Error!"));
        EXPECT_EQ(box->icon(), QStringLiteral("Exclamation"));
        EXPECT_TRUE(recorder.failures().isEmpty());

        windowUp = true;
        gInit_CheckPrevInstance();
        EXPECT_TRUE(ui::programEnded());
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(recorder.uncheckedCount(), 0);
    }
    ui::setTerminator({});
    ui::resetProgramEnded();
    ui::setApplicationTitle(title);
    gbSounds = false;
}

// An installation in a folder that another member of its group reaches (the build's may lie where
// only its owner may enter); the test is skipped, saying why, where none can be made.
namespace {
class StartupWriteAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!root.isValid())
            GTEST_SKIP() << root.why();
        options.dir = root.filePath(QStringLiteral("inst"));
        made = testsupport::preparedInstallation(options);
        ASSERT_TRUE(made.ok) << made.message.toStdString();
    }
    const testsupport::ReachableFolder root;
    InstallOptions options;
    InstallResult made;
};
} // namespace

// An installation folder this account may only read: the links of this account's copy of the reports
// database are pointed at the application database all the same (the copy is the account's own),
// then the folder is named in the sentence --check-start gives for it, and start-up goes on, as the
// check does.
TEST_F(StartupWriteAccess, AReadOnlyInstallationFolderIsNamedAndTheAccountsCopyIsRelinked)
{
    const QString other = root.filePath(QStringLiteral("Other.mdb"));
    ASSERT_TRUE(QFile::copy(made.applicationMdb, other));
    {
        eng::DBEngine engine;
        eng::Database reports = engine.openDatabase(made.reportsMdb);
        reports.refreshLink(QStringLiteral("tbl_zefra_persons"), QStringLiteral(";DATABASE=") + other);
        reports.close();
    }
    // As root the start runs as another member of the folder's group; otherwise as this account.
    const bool asOther = testsupport::canActAsOtherAccounts();
    const testsupport::SharedInstallation shared(root.path(), options.dir);
    ASSERT_TRUE(shared.ok());
    const QByteArray folder = QFile::encodeName(options.dir);
    ASSERT_EQ(::chmod(folder.constData(), asOther ? 02750 : 0550), 0);
    reg::setStorePath(made.registryPath);

    const auto start = [&] {
        gsWorkGroupMdw = made.workGroupMdw;
        gsApplicationMdb = made.applicationMdb;
        gsReportsMdb = made.reportsMdb;
        eng::DBEngine::instance().setSystemDB(made.workGroupMdw);
        const InstallCheck checked = checkInstallation();
        const QString checkStartSays = checked.writeDenied;
        ui::PromptRecorder recorder;
        recorder.answer(ui::OK);
        gInit_RelinkReportTables();
        const auto named = recorder.takeNext();
        QString links;
        {
            eng::DBEngine engine;
            eng::Database copy = engine.openDatabase(gsReportsMdb_Working, false, true);
            for (const eng::TableDef& def : copy.tableDefs())
                links += def.connect;
            copy.close();
        }
        const bool ok = checked.ok && named && !ui::programEnded() && recorder.failures().isEmpty() && recorder.uncheckedCount() == 0 &&
                        gsReportsMdb_Working == gsReportsMdb_WorkingPath(made.reportsMdb, made.applicationMdb) &&
                        !links.contains(other) && links.contains(made.applicationMdb) &&
                        checkStartSays.contains(QStringLiteral("cannot write the folder '%1'").arg(options.dir)) &&
                        named->text == checkStartSays && named->title == QStringLiteral("Initialization Error");
        if (!ok)
            std::fprintf(stderr, "named: %s\nlinks: %s\n--check-start: %s\n", named ? qPrintable(named->text) : "none",
                         qPrintable(links), qPrintable(checkStartSays));
        return ok ? 0 : 1;
    };
    EXPECT_EQ(asOther ? testsupport::asOtherAccount(true, shared.group(), start) : start(), 0);

    ::chmod(folder.constData(), 02770);
    reg::setStorePath(QString());
    gsWorkGroupMdw.clear();
    gsApplicationMdb.clear();
    gsReportsMdb.clear();
    gsReportsMdb_Working.clear();
}

// A database on a read-only mount, beside which no lock file can be made yet: the start ends with the
// sentence --check-start gives for the folder that cannot be written, not with the engine's "cannot
// lock", and writes it to the error output as every start-up fault. A FIFO named as the database is
// said to be no regular file, never opened.
TEST_F(StartupWriteAccess, ADatabaseThatCannotBeOpenedIsNamedAsTheCheckNamesIt)
{
    for (const QString& name : QDir(options.dir).entryList({QStringLiteral("*.lock")}, QDir::Files))
        QFile::remove(QDir(options.dir).filePath(name));
    const QString fifo = root.filePath(QStringLiteral("Zefra.mdb"));
    const testsupport::FifoProbe probe(fifo);
    ASSERT_TRUE(probe.made());
    reg::setStorePath(made.registryPath);
    gsWorkGroupMdw = made.workGroupMdw;
    eng::DBEngine::instance().setSystemDB(made.workGroupMdw);
    // The start's step on the database; 0 when it shows exactly the expected sentence and ends.
    const auto opening = [&](const QString& database, const QString& expected) {
        return [&, database, expected] {
            gsApplicationMdb = database;
            int ended = -1;
            ui::setTerminator([&](int code) { ended = code; });
            ui::PromptRecorder recorder;
            recorder.answer(ui::OK);
            gInit_OpenApplicationDatabase();
            const auto shown = recorder.takeNext();
            const bool ok = shown && shown->text == expected && ended == 1 && recorder.failures().isEmpty();
            if (!ok)
                std::fprintf(stderr, "shown:    %s\nexpected: %s\n", shown ? qPrintable(shown->text) : "none",
                             qPrintable(expected));
            ui::setTerminator({});
            ui::resetProgramEnded();
            return ok ? 0 : 1;
        };
    };
    EXPECT_EQ(opening(fifo, QStringLiteral("The file '%1' is not a regular file.").arg(fifo))(), 0);
    EXPECT_FALSE(probe.opened());

    const auto cannotWrite = [&](const QString& reason) {
        return QStringLiteral("This account cannot write the folder '%1' (%2); every user of the installation needs "
                              "write access to its folders and files: ask its owner to give them to the installation's "
                              "group.")
            .arg(options.dir, reason);
    };
    const QString onReadOnlyMount =
        QStringLiteral("This account cannot write the folder '%1' (Read-only file system); the installation must be on a "
                       "file system this computer can write: ask its owner to move it or mount it for writing.")
            .arg(options.dir);
    // A real read-only mount, in a mount namespace of its own, where this account may mount; else a
    // folder this account may not write (as root: another member of the group), which refuses the
    // lock file the same way.
    const int onMount = testsupport::inReadOnlyMount(
        options.dir, opening(made.applicationMdb, onReadOnlyMount));
    if (onMount == testsupport::kNoReadOnlyMount) {
        const bool asOther = testsupport::canActAsOtherAccounts();
        const testsupport::SharedInstallation shared(root.path(), options.dir);
        ASSERT_TRUE(shared.ok());
        const QByteArray folder = QFile::encodeName(options.dir);
        ASSERT_EQ(::chmod(folder.constData(), asOther ? 02750 : 0550), 0);
        const auto start = opening(made.applicationMdb, cannotWrite(QStringLiteral("Permission denied")));
        EXPECT_EQ(asOther ? testsupport::asOtherAccount(true, shared.group(), start) : start(), 0);
        ::chmod(folder.constData(), 02770);
    } else {
        EXPECT_EQ(onMount, 0);
    }
    reg::setStorePath(QString());
    gsWorkGroupMdw.clear();
    gsApplicationMdb.clear();
}

namespace {

// What `zefra --check-start` says of the installation the configuration names, and its exit code.
struct CheckRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CheckRun mRunCheckStart(const QString& program, const QString& registry)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVANTIS_REGISTRY"), registry);
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("--check-start")});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

} // namespace

// The reports database the configuration names, as the start and `zefra --check-start` find it,
// said in one sentence by both. One the start cannot locate (nothing, a folder, a FIFO, a link to
// nothing, a loop of links) gets the start's question, with the sentence on the error output;
// declined, the start goes on without reports, and so the check passes (exit code 0), naming it.
// One this account may not read, or that is no Zefra database, is taken, and the version check
// ends the start with the sentence in its box and on the error output; the check stops there (exit
// code 1). Nothing opens the FIFO. As root, which reads every file, the unreadable one is tried as
// another member of the installation's group.
TEST(StartupReportsDatabase, AnOddReportsDatabaseIsSaidAlikeByTheStartAndTheCheck)
{
    if (qEnvironmentVariableIsEmpty("ZEFRA_TEST_BINARY_DIR"))
        GTEST_SKIP() << "ZEFRA_TEST_BINARY_DIR is set by ctest";
    const testsupport::ReachableFolder root;
    if (!root.isValid())
        GTEST_SKIP() << root.why();
    InstallOptions options;
    options.dir = root.filePath(QStringLiteral("inst"));
    const InstallResult made = testsupport::preparedInstallation(options);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    const testsupport::SharedInstallation shared(root.path(), options.dir);
    ASSERT_TRUE(shared.ok());
    reg::setStorePath(made.registryPath);
    // The other account may not reach the build's folder (a checkout in root's home), so the
    // program runs from a copy where it can.
    const QString program = root.filePath(QStringLiteral("zefra"));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ZEFRA_TEST_BINARY_DIR") + QStringLiteral("/src/zefra"), program));
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
    const QString folder = root.filePath(QStringLiteral("folder/Zefra_Rpts.mdb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = root.filePath(QStringLiteral("Zefra_Rpts.mdb"));
    const testsupport::FifoProbe probe(fifo);
    ASSERT_TRUE(probe.made());
    const QString dangling = root.filePath(QStringLiteral("link.mdb"));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gone.mdb")), dangling));
    const QString loop = root.filePath(QStringLiteral("loop.mdb"));
    ASSERT_TRUE(QFile::link(loop, loop));
    const QString unreadable = options.dir + QStringLiteral("/Closed_Rpts.mdb");
    ASSERT_TRUE(QFile::copy(made.reportsMdb, unreadable));
    ASSERT_EQ(::chmod(QFile::encodeName(unreadable).constData(), 0600), 0);
    const QString empty = options.dir + QStringLiteral("/Empty_Rpts.mdb");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ::chmod(QFile::encodeName(empty).constData(), 0660);
    const QString text = options.dir + QStringLiteral("/Text_Rpts.mdb");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Not a database: a page of text.\n").repeated(64));
    }
    ::chmod(QFile::encodeName(text).constData(), 0660);
    const QString notFound = QStringLiteral("The file '%1' that ReportsMdb names %2.");
    const struct {
        const char* what;
        QString path;
        QString said;  // the sentence; empty: a reports database the start and the check take
        bool asks;     // the start asks for the file, and goes on without reports when declined
        int checkExit; // zefra --check-start
    } cases[] = {
        {"a reports database", made.reportsMdb, QString(), false, 0},
        {"nothing", root.filePath(QStringLiteral("none.mdb")), notFound.arg(root.filePath(QStringLiteral("none.mdb")), QStringLiteral("does not exist")), true, 0},
        {"a folder", folder, notFound.arg(folder, QStringLiteral("is a folder, not a file")), true, 0},
        {"a FIFO", fifo, notFound.arg(fifo, QStringLiteral("is not a regular file")), true, 0},
        {"a link to nothing", dangling,
         notFound.arg(dangling, QStringLiteral("is a symbolic link to '%1', which does not exist").arg(root.filePath(QStringLiteral("gone.mdb")))),
         true, 0},
        {"a loop of links", loop, notFound.arg(loop, QStringLiteral("is a loop of symbolic links")), true, 0},
        {"a file this account may not read", unreadable,
         QStringLiteral("The file '%1' that ReportsMdb names cannot be read by this account (Permission denied); every user of the "
                        "installation needs read and write access to its folders and files: ask its owner to give them to the "
                        "installation's group.")
             .arg(unreadable),
         false, 1},
        {"an empty file", empty,
         QStringLiteral("The file '%1' is not a Zefra database: it holds none of Zefra's tables (it may be empty or damaged).").arg(empty),
         false, 1},
        {"a text file", text, QStringLiteral("The database '%1' cannot be read: Unrecognized database format '%1'.").arg(text), false, 1},
    };
    const QString question = QStringLiteral("Unable to locate the Reports Database for this application  -- you will not be "
                                            "able to produce any Reports without it. \r\n\r\nDo you wish to locate it now?");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(reg::setStringValue(reg::HKEY_LOCAL_MACHINE, gsRegistry_DatabasesKey, QStringLiteral("ReportsMdb"), c.path), 0);
        // "" when the start and the check say what the case says; else what they said.
        const auto tried = [&]() -> QString {
            QStringList wrong;
            // The start: the reports database step, then the version check, their boxes answered.
            gbRegistry_Writable = true;
            gsReportsMdb.clear();
            gsWorkGroupMdw = made.workGroupMdw;
            gsApplicationMdb = made.applicationMdb;
            eng::DBEngine::instance().setSystemDB(made.workGroupMdw);
            int ended = -1;
            ui::setTerminator([&](int code) { ended = code; });
            ui::PromptRecorder recorder;
            recorder.answer(c.asks ? ui::No : ui::OK);
            testing::internal::CaptureStderr();
            gInit_Reports_Establish_ReportsMdb_Path();
            bool startupMode = false;
            if (!ui::programEnded())
                gInit_CheckVersions(startupMode);
            const QString errorOutput = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
            const auto box = recorder.takeNext();
            const QString shown = box ? box->text : QString();
            const QString expectedBox = c.asks ? question : c.said;
            // Whatever the start says of the file, it also writes on the error output.
            const QString expectedOutput = c.said.isEmpty() ? QString() : QStringLiteral("zefra: ") + c.said + u'\n';
            const int expectedEnd = c.said.isEmpty() || c.asks ? -1 : 1;
            if (shown != expectedBox || errorOutput != expectedOutput || ended != expectedEnd || !recorder.failures().isEmpty() ||
                recorder.takeNext() || gsReportsMdb != (c.asks ? QString() : c.path))
                wrong << QStringLiteral("the start: box '%1', error output '%2', ended %3, reports database '%4'")
                             .arg(shown, errorOutput)
                             .arg(ended)
                             .arg(gsReportsMdb);
            ui::setTerminator({});
            ui::resetProgramEnded();
            // The check, as a program of its own.
            const CheckRun check = mRunCheckStart(program, made.registryPath);
            const bool checkSays =
                c.said.isEmpty() ? check.out.contains(QStringLiteral("Reports database: %1 (version").arg(c.path))
                : c.asks         ? check.out.contains(QStringLiteral("Reports database: ") + c.said + u'\n') &&
                               check.err.contains(QStringLiteral("zefra: ") + c.said + u'\n') &&
                               check.err.contains(question.simplified().left(40)) &&
                               check.out.endsWith(QStringLiteral("The installation opens, without reports.\n"))
                                 : check.err.contains(c.said + u'\n');
            if (check.exitCode != c.checkExit || !checkSays)
                wrong << QStringLiteral("the check: exit code %1\n%2%3").arg(check.exitCode).arg(check.out, check.err);
            return wrong.join(u'\n');
        };
        // As root the unreadable file is tried by another member of the group, to whom it is closed.
        if (c.path == unreadable && testsupport::canActAsOtherAccounts()) {
            EXPECT_EQ(testsupport::asOtherAccount(true, shared.group(), [&] {
                          const QString wrong = tried();
                          std::fprintf(stderr, "%s\n", qPrintable(wrong));
                          return wrong.isEmpty() ? 0 : 1;
                      }),
                      0);
        } else {
            if (c.path == unreadable)
                ::chmod(QFile::encodeName(unreadable).constData(), 0);
            EXPECT_EQ(tried(), QString());
        }
    }
    EXPECT_FALSE(probe.opened());
    reg::setStorePath(QString());
    gsReportsMdb.clear();
    gsWorkGroupMdw.clear();
    gsApplicationMdb.clear();
    gbRegistry_Writable = false;
}
