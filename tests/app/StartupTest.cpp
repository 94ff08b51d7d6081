// Start-up steps that read the configuration or meet a running program, called one by one.
#include <gtest/gtest.h>

#include "app/Startup.h"
#include "foundation/Configuration.h"
#include "foundation/Globals.h"
#include "foundation/Installation.h"
#include "foundation/ReportsInterface.h"
#include "foundation/ReportsWorkingCopy.h"
#include "foundation/SingleInstance.h"
#include "platform/engine/Engine.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Terminator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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
// then the folder is named in the sentence --check-start gives for it, and start-up goes on.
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
        const QString checkStartSays = checkInstallation().message;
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
        const bool ok = named && !ui::programEnded() && recorder.failures().isEmpty() && recorder.uncheckedCount() == 0 &&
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

// A reports database that the configuration names but that is no regular file (a folder, a FIFO, a
// link to nothing, nothing at all) is one the start cannot locate: it asks its question, and writes
// why to the error output in the sentence --check-start gives, from the same test. No message says
// that a file that is there could not be found, and nothing opens the FIFO.
TEST(StartupReportsDatabase, APathThatNamesNoRegularFileIsOneTheStartCannotLocateAsTheCheckSays)
{
    QTemporaryDir root;
    InstallOptions options;
    options.dir = root.filePath(QStringLiteral("inst"));
    const InstallResult made = testsupport::preparedInstallation(options);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    reg::setStorePath(made.registryPath);
    const QString folder = root.filePath(QStringLiteral("folder/Zefra_Rpts.mdb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = root.filePath(QStringLiteral("Zefra_Rpts.mdb"));
    const testsupport::FifoProbe probe(fifo);
    ASSERT_TRUE(probe.made());
    const QString dangling = root.filePath(QStringLiteral("link.mdb"));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gone.mdb")), dangling));
    const QString missing = root.filePath(QStringLiteral("none.mdb"));
    const struct {
        const char* what;
        QString path;
        QString why; // empty: a reports database the start and the check take
    } cases[] = {
        {"a regular file", made.reportsMdb, QString()},
        {"a folder", folder, QStringLiteral("is a folder, not a file")},
        {"a FIFO", fifo, QStringLiteral("is not a regular file")},
        {"a link to nothing", dangling,
         QStringLiteral("is a symbolic link to '%1', which does not exist").arg(root.filePath(QStringLiteral("gone.mdb")))},
        {"nothing", missing, QStringLiteral("does not exist")},
    };
    const QString question = QStringLiteral("Unable to locate the Reports Database for this application  -- you will not be "
                                            "able to produce any Reports without it. \r\n\r\nDo you wish to locate it now?");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(reg::setStringValue(reg::HKEY_LOCAL_MACHINE, gsRegistry_DatabasesKey, QStringLiteral("ReportsMdb"), c.path), 0);
        const QString sentence =
            c.why.isEmpty() ? QString() : QStringLiteral("The file '%1' that ReportsMdb names %2.").arg(c.path, c.why);

        const InstallCheck check = checkInstallation();
        EXPECT_EQ(check.ok, c.why.isEmpty()) << check.message.toStdString();
        EXPECT_EQ(check.message, sentence);

        gbRegistry_Writable = true;
        gsReportsMdb.clear();
        ui::PromptRecorder recorder;
        recorder.answer(ui::No);
        testing::internal::CaptureStderr();
        gInit_Reports_Establish_ReportsMdb_Path();
        const QString said = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
        if (c.why.isEmpty()) {
            EXPECT_EQ(gsReportsMdb, c.path);
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            EXPECT_FALSE(recorder.takeNext());
        } else {
            const auto box = recorder.takeNext();
            ASSERT_TRUE(box);
            EXPECT_EQ(box->text, question);
            EXPECT_EQ(box->title, QStringLiteral("Reports Database Initialization Warning"));
            EXPECT_TRUE(gsReportsMdb.isEmpty());
            EXPECT_EQ(said, QStringLiteral("zefra: ") + sentence + u'\n');
        }
        EXPECT_FALSE(ui::programEnded());
        EXPECT_TRUE(recorder.failures().isEmpty());
    }
    EXPECT_FALSE(probe.opened());
    reg::setStorePath(QString());
    gsReportsMdb.clear();
    gbRegistry_Writable = false;
}
