#include "foundation/InstalledFixture.h"

#include "foundation/ReportsWorkingCopy.h"
#include "platform/runtime/LiveMark.h"
#include "platform/runtime/RegularFile.h"
#include "support/FifoProbe.h"
#include "support/ForkedChild.h"
#include "support/FullDisk.h"
#include "support/ReadOnlyMount.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace zefra;
namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

// Whether thread `tid` of this process sleeps (a pause between two tries) while the process holds
// `path` open: a start waiting for a lock another program holds on that file.
bool sleepsHoldingOpen(pid_t tid, const QString& path)
{
    QFile syscall(QStringLiteral("/proc/self/task/%1/syscall").arg(tid));
    if (!syscall.open(QIODevice::ReadOnly))
        return false;
    bool number = false;
    const long call = syscall.readLine().split(' ').value(0).trimmed().toLong(&number);
    if (!number || (call != SYS_nanosleep && call != SYS_clock_nanosleep))
        return false;
    const std::filesystem::path file = QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString();
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error))
        if (std::filesystem::read_symlink(fd.path(), error) == file)
            return true;
    return false;
}

class ReportsWorkingCopy : public InstalledFixture {
protected:
    static QString lookup(const QString& file, const char* query)
    {
        eng::DBEngine other;
        eng::Database db = other.openDatabase(file, false, true);
        const QString value = db.lookup(eng::SqlFragment(query)).toString();
        db.close();
        return value;
    }
    static QString links(const QString& file)
    {
        eng::DBEngine other;
        eng::Database db = other.openDatabase(file, false, true);
        QStringList out;
        for (const eng::TableDef& def : db.tableDefs())
            if (!def.connect.isEmpty())
                out << def.name + u'=' + def.connect;
        db.close();
        out.sort();
        return out.join(u'|');
    }
    // The links of a copy that names this installation's application database, as every copy's must.
    QString ownLinks() const
    {
        return QStringLiteral("tbl_zefra_persons=;DATABASE=%1|tbl_zefra_version_info=;DATABASE=%1").arg(install.applicationMdb);
    }
    // Whether every link of the file reads its table (SQLite would otherwise find a table of the same
    // name through another link and hide a link that does not work).
    static bool linksRead(const QString& file)
    {
        eng::DBEngine other;
        eng::Database db = other.openDatabase(file, false, true);
        bool all = true;
        for (const eng::TableDef& def : db.tableDefs())
            if (!def.connect.isEmpty())
                all = all && db.linkFailure(def.name) == 0;
        db.close();
        return all;
    }
    static mode_t modeOf(const QString& path)
    {
        struct stat st = {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    }
    static QByteArray digest(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
    }
    // The folder that holds the copies of this installation's two databases.
    QString copiesFolder() const
    {
        return QFileInfo(QFileInfo(gsReportsMdb_WorkingPath(install.reportsMdb, install.applicationMdb)).absolutePath())
            .absolutePath();
    }
    // What a copies folder holds besides its lock: the numbered copies, and work left behind.
    QStringList copiesHeld() const
    {
        QStringList names = QDir(copiesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral(".making.lock"));
        return names;
    }
};

} // namespace

// The copy lies in this account's data folder, closed to other accounts, under the reports
// database's own name; its links name this program's application database while the configured
// reports database keeps the links another workstation gave it. Another application database has
// a copy of its own.
TEST_F(ReportsWorkingCopy, TheCopyIsTheAccountsOwnAndLinkedToItsApplicationDatabase)
{
    const QString other = dir.filePath(QStringLiteral("Other.mdb"));
    ASSERT_TRUE(QFile::copy(install.applicationMdb, other));
    sqlOn(install.reportsMdb, "UPDATE engine_links SET connect = ';DATABASE=/elsewhere/Zefra.mdb'");
    const QString configuredLinks = links(install.reportsMdb);

    const QString copy = gsReportsMdb_Establish(install.applicationMdb, install.reportsMdb);
    EXPECT_EQ(recorder.uncheckedCount(), 0);
    ASSERT_EQ(copy, gsReportsMdb_WorkingPath(install.reportsMdb, install.applicationMdb));
    EXPECT_TRUE(copy.startsWith(gsReportsCopies_Folder() + u'/')) << copy.toStdString();
    EXPECT_EQ(QFileInfo(copy).fileName(), QStringLiteral("Zefra_Rpts.mdb"));
    EXPECT_EQ(modeOf(copy), 0660u);
    EXPECT_EQ(modeOf(QFileInfo(copy).absolutePath()), 0700u);
    EXPECT_EQ(modeOf(copiesFolder()), 0700u);
    EXPECT_EQ(modeOf(gsReportsCopies_Folder()), 0700u);
    EXPECT_EQ(links(copy), ownLinks());
    EXPECT_EQ(links(install.reportsMdb), configuredLinks);

    const QString otherCopy = gsReportsMdb_Establish(other, install.reportsMdb);
    EXPECT_NE(otherCopy, copy);
    EXPECT_EQ(links(otherCopy), QStringLiteral("tbl_zefra_persons=;DATABASE=%1|tbl_zefra_version_info=;DATABASE=%1").arg(other));
    EXPECT_EQ(links(copy), ownLinks());
    EXPECT_TRUE(recorder.failures().isEmpty());
}

// At each start the copy in use is kept only when it is of the configured version and its links are
// the configured database's, naming the application database and reading it. Otherwise a new one is
// made beside it, keeping this account's settings when the old one's version could be read (a link
// naming another file is pointed back in place instead). Change the Reports Database makes it again
// from the chosen database, settings included. The copy replaced goes when nobody uses it.
TEST_F(ReportsWorkingCopy, ACopyThatCannotServeAsItIsIsMadeAgain)
{
    sqlOn(install.reportsMdb, "UPDATE tbl_zefra_card_defaults SET cd_approved_by = 'Installation'");
    const QString backup = install.applicationMdb + QStringLiteral(".bak");
    ASSERT_TRUE(QFile::copy(install.applicationMdb, backup));
    struct Case {
        const char* what;
        const char* change; // on the copy; nullptr: its bytes are damaged
        bool remake;
        bool kept;           // the same copy serves on
        const char* version; // of the copy afterwards
        const char* approver;
    };
    const Case cases[] = {
        {"same version", "UPDATE tbl_zefra_version_rpts SET vr_version = '5.0.0'", false, true, "5.0.0", "Mine"},
        {"older version", "UPDATE tbl_zefra_version_rpts SET vr_version = 'V4.9.9'", false, false, "V5.0.0", "Mine"},
        {"no version table", "DROP TABLE tbl_zefra_version_rpts", false, false, "V5.0.0", "Installation"},
        {"damaged", nullptr, false, false, "V5.0.0", "Installation"},
        {"no links", "DELETE FROM engine_links", false, false, "V5.0.0", "Mine"},
        {"one link missing", "DELETE FROM engine_links WHERE local_name = 'tbl_zefra_persons'", false, false, "V5.0.0", "Mine"},
        {"a link reading another table", "UPDATE engine_links SET source_table = 'tbl_zefra_nwcgs' WHERE local_name = 'tbl_zefra_persons'",
         false, false, "V5.0.0", "Mine"},
        {"links naming a file that does not open", "UPDATE engine_links SET connect = ';DATABASE=/nowhere/Zefra.mdb'", false, true,
         "V5.0.0", "Mine"},
        {"made again on a change", "UPDATE tbl_zefra_version_rpts SET vr_version = 'V5.0.0'", true, false, "V5.0.0", "Installation"},
    };
    QString copy = gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sqlOn(copy, "UPDATE tbl_zefra_card_defaults SET cd_approved_by = 'Mine'");
        if (c.change) {
            sqlOn(copy, c.change);
        } else {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(4096, 'x'));
        }
        QString why;
        const QString made = gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb, c.remake, &why);
        EXPECT_EQ(made, gsReportsMdb_WorkingPath(install.reportsMdb, install.applicationMdb));
        EXPECT_EQ(made == copy, c.kept) << made.toStdString();
        EXPECT_EQ(why.isEmpty(), c.kept) << why.toStdString();
        EXPECT_EQ(lookup(made, "SELECT vr_version FROM tbl_zefra_version_rpts"), QLatin1String(c.version));
        EXPECT_EQ(lookup(made, "SELECT cd_approved_by FROM tbl_zefra_card_defaults"), QLatin1String(c.approver));
        EXPECT_EQ(lookup(made, "SELECT count(*) FROM tbl_zefra_card_defaults"), QStringLiteral("1"));
        EXPECT_EQ(links(made), ownLinks());
        EXPECT_TRUE(linksRead(made));
        // Nothing left but the copy in use.
        EXPECT_EQ(copiesHeld(), QStringList{QFileInfo(QFileInfo(made).absolutePath()).fileName()});
        copy = made;
    }
    // A link naming a file whose path merely begins with the application database's (its backup) is
    // pointed back at the application database.
    sqlOn(copy, QStringLiteral("UPDATE engine_links SET connect = ';DATABASE=%1'").arg(backup).toUtf8().constData());
    EXPECT_EQ(gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb), copy);
    EXPECT_EQ(links(copy), ownLinks());
    EXPECT_EQ(lookup(install.reportsMdb, "SELECT cd_approved_by FROM tbl_zefra_card_defaults"), QStringLiteral("Installation"));
}

// Only a regular file serves as the copy: a symbolic link (here to the installation's own reports
// database, which the copy's relinking would otherwise change for every workstation), a folder or a
// FIFO in its place is never opened nor written through; a new copy is made beside it, and what
// stood there goes with its folder. What it was is named, as --check-start names it.
TEST_F(ReportsWorkingCopy, NothingButARegularFileServesAsTheCopy)
{
    sqlOn(install.reportsMdb, "UPDATE engine_links SET connect = ';DATABASE=/elsewhere/Zefra.mdb'");
    const QByteArray configured = digest(install.reportsMdb);
    const QString configuredLinks = links(install.reportsMdb);
    struct Case {
        const char* what;
        const char* kind;
        std::function<bool(const QString&)> put; // puts the thing in the copy's place
    };
    std::unique_ptr<testsupport::FifoProbe> fifo;
    const Case cases[] = {
        {"a link to the configured database", "a symbolic link",
         [&](const QString& at) { return QFile::link(install.reportsMdb, at); }},
        {"a link to nothing", "a symbolic link", [&](const QString& at) { return QFile::link(dir.filePath("none.mdb"), at); }},
        {"a folder", "a folder", [&](const QString& at) { return QDir().mkdir(at) && QFile(at + "/keep.txt").open(QIODevice::WriteOnly); }},
        {"a FIFO", "a FIFO", [&](const QString& at) {
             fifo = std::make_unique<testsupport::FifoProbe>(at);
             return fifo->made();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString copy = gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
        ASSERT_TRUE(QFile::remove(copy));
        ASSERT_TRUE(c.put(copy));
        const InstallCheck check = checkInstallation();
        EXPECT_TRUE(check.ok) << check.message.toStdString();
        const QString named = QStringLiteral("made again: '%1' is %2, not a file)").arg(copy, QLatin1String(c.kind));
        EXPECT_TRUE(check.checked.last().endsWith(named)) << check.checked.last().toStdString();
        const QString made = gsReportsMdb_WorkingPath(install.reportsMdb, install.applicationMdb);
        EXPECT_NE(made, copy);
        EXPECT_EQ(platform::runtime::gsPath_EntryKind(made), QStringLiteral("a regular file"));
        EXPECT_EQ(links(made), ownLinks());
        EXPECT_FALSE(QFileInfo::exists(copy) || QFileInfo(copy).isSymLink());
        if (fifo) {
            EXPECT_FALSE(fifo->opened());
        }
        EXPECT_EQ(digest(install.reportsMdb), configured);
        EXPECT_EQ(links(install.reportsMdb), configuredLinks);
        EXPECT_TRUE(QFileInfo::exists(install.reportsMdb));
    }
}

// A data folder this account cannot use: the reason in a box (and on the error output), no copy,
// no reports; the program goes on.
TEST_F(ReportsWorkingCopy, ACopyThatCannotBeMadeIsExplainedAndLeavesReportsOff)
{
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    const QString blocked = dir.filePath(QStringLiteral("a-file"));
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocked));
    recorder.answer(ui::OK);
    EXPECT_EQ(gsReportsMdb_Establish(install.applicationMdb, install.reportsMdb), QString());
    qputenv("XDG_DATA_HOME", before);
    const auto box = recorder.takeNext();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, QStringLiteral("Establish Reports Interface"));
    EXPECT_TRUE(box->text.startsWith(QStringLiteral("This account's copy of the Reports Database '%1' could not be made: "
                                                    "Path/File access error: the folder '%2/corvantis/reports/")
                                         .arg(install.reportsMdb, blocked)))
        << box->text.toStdString();
    EXPECT_TRUE(box->text.endsWith(QStringLiteral("You will NOT be able to Produce any Reports during this session. ")));
    EXPECT_FALSE(ended());
    EXPECT_TRUE(recorder.failures().isEmpty());
}

// A data folder on a full disk: the box says that the disk is full and which, not that the copy may
// be no database.
TEST_F(ReportsWorkingCopy, AFullDiskIsNamedAsFull)
{
    const QString data = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(data));
    const int rc = testsupport::inFullDisk(data, [&] {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        recorder.answer(ui::OK);
        const QString made = gsReportsMdb_Establish(install.applicationMdb, install.reportsMdb);
        const auto box = recorder.takeNext();
        const QString folder = QFileInfo(QFileInfo(gsReportsMdb_WorkingPath(install.reportsMdb, install.applicationMdb)).absolutePath())
                                   .absolutePath();
        const QString expected = QStringLiteral("This account's copy of the Reports Database '%1' could not be made: Not enough space "
                                                "on disk: the disk that holds '%2' is full, so '%2/Zefra_Rpts.mdb' could not be "
                                                "written.")
                                     .arg(install.reportsMdb, folder);
        const bool ok = made.isEmpty() && box && box->text.startsWith(expected) &&
                        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot) ==
                            QStringList{QStringLiteral(".making.lock")};
        if (!ok)
            std::fprintf(stderr, "shown:    %s\nexpected: %s\n", box ? qPrintable(box->text) : "none", qPrintable(expected));
        return ok ? 0 : 1;
    });
    if (rc == testsupport::kNoFullDisk)
        GTEST_SKIP() << "no small disk can be mounted here (needs root with CAP_SYS_ADMIN)";
    EXPECT_EQ(rc, 0);
}

// Where the start cannot make this account's copy it says why in a box and goes on without reports
// (gsReportsMdb_Establish): --check-start goes on too, with the start's sentence, and never says
// that the installation does not open. A full disk or a read-only mount needs root (a small disk or
// the mount is made); a folder this account may not write refuses nothing to root.
TEST_F(ReportsWorkingCopy, TheCheckGoesOnWithoutReportsWhereTheStartDoes)
{
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    // The case's data folder broken; then `check` run where it must (a full disk: in a child).
    using Around = std::function<int(const QString& data, const QString& copies, const std::function<int()>& check)>;
    const auto lockAs = [](const std::function<bool(const QString&)>& make) -> Around {
        return [make](const QString&, const QString& copies, const std::function<int()>& check) {
            const QString lock = copies + QStringLiteral("/.making.lock");
            if (!QDir().mkpath(copies) || !(QFile::remove(lock) || !QFileInfo::exists(lock)) || !make(lock))
                return 2;
            return check();
        };
    };
    struct Case {
        const char* what;
        Around around;
        QString reason; // after "could not be made: ", %1 the copies folder
        bool startsWith = false;
    };
    const Case cases[] = {
        {".making.lock a folder", lockAs([](const QString& lock) { return QDir().mkdir(lock); }),
         QStringLiteral("Path/File access error: the lock '%1/.making.lock' cannot be made (Is a directory).")},
        {".making.lock a link",
         lockAs([&](const QString& lock) {
             QFile target(dir.filePath(QStringLiteral("lock-target")));
             return target.open(QIODevice::WriteOnly) && QFile::link(target.fileName(), lock);
         }),
         QStringLiteral("Path/File access error: the lock '%1/.making.lock' cannot be made (Too many levels of symbolic "
                        "links).")},
        {"the copies' folder read-only",
         [](const QString& data, const QString&, const std::function<int()>& check) {
             const QString reports = data + QStringLiteral("/corvantis/reports");
             if (::geteuid() == 0)
                 return testsupport::kNoFullDisk;
             if (!QDir().mkpath(reports) || ::chmod(QFile::encodeName(reports).constData(), 0500) != 0)
                 return 2;
             const int rc = check();
             ::chmod(QFile::encodeName(reports).constData(), 0700);
             return rc;
         },
         QStringLiteral("Path/File access error: the folder '%1' cannot be made (Permission denied).")},
        {"the copies' folder on a read-only mount",
         [](const QString& data, const QString&, const std::function<int()>& check) {
             const QString reports = data + QStringLiteral("/corvantis/reports");
             return QDir().mkpath(reports) ? testsupport::inReadOnlyMount(reports, check) : 2;
         },
         QStringLiteral("Path/File access error: the folder '%1' cannot be made (Read-only file system).")},
        {"another program holding .making.lock too long",
         [](const QString&, const QString& copies, const std::function<int()>& check) {
             if (!QDir().mkpath(copies))
                 return 2;
             const QString lock = copies + QStringLiteral("/.making.lock");
             testsupport::Pipe holding(testsupport::Pipe::FromChild);
             testsupport::Pipe done(testsupport::Pipe::ToChild);
             const pid_t holder = testsupport::startChild([&] {
                 const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT, 0600);
                 if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                     return 2;
                 holding.signal();
                 return done.wait() ? 0 : 3;
             });
             if (!holding.wait())
                 return 2;
             gReportsCopies_SetMakingWaitMs(200);
             const int rc = check();
             gReportsCopies_SetMakingWaitMs(-1);
             done.signal();
             return testsupport::waitChild(holder) == 0 ? rc : 2;
         },
         QStringLiteral("Permission denied: another program of this account has been making its copy of the Reports "
                        "Database in '%1' for more than "),
         true},
        {"a full disk",
         [](const QString& data, const QString&, const std::function<int()>& check) { return testsupport::inFullDisk(data, check); },
         QStringLiteral("Not enough space on disk: the disk that holds '%1' is full, so '%1/Zefra_Rpts.mdb' could not be written.")},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString data = dir.filePath(QStringLiteral("data%1").arg(++made));
        ASSERT_TRUE(QDir().mkpath(data));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        const QString copies =
            QFileInfo(QFileInfo(gsReportsMdb_WorkingPath(install.reportsMdb, install.applicationMdb)).absolutePath()).absolutePath();
        const QString expected = gsReportsMdb_NotMade(install.reportsMdb, c.reason.arg(copies));
        const int rc = c.around(data, copies, [&] {
            const InstallCheck check = checkInstallation();
            const bool ok = check.ok && check.message.isEmpty() &&
                            (c.startsWith ? check.reportsNotMade.startsWith(expected.left(expected.indexOf(QStringLiteral("for more than")))) &&
                                                check.reportsNotMade.contains(QStringLiteral(" seconds."))
                                          : check.reportsNotMade == expected);
            if (!ok)
                std::fprintf(stderr, "ok: %d\nmessage: %s\nnot made: %s\nexpected: %s\n", int(check.ok), qPrintable(check.message),
                             qPrintable(check.reportsNotMade), qPrintable(expected));
            return ok ? 0 : 1;
        });
        qputenv("XDG_DATA_HOME", before);
        if (rc == testsupport::kNoFullDisk) {
            std::fprintf(stderr, "[ skipped  ] %s: needs %s\n", c.what, ::geteuid() == 0 ? "an account other than root" : "the right to mount");
            continue;
        }
        EXPECT_EQ(rc, 0);
    }
    EXPECT_TRUE(recorder.failures().isEmpty());
}

// A card run's copy holds the working copy's settings and links, lies in a folder of its own and
// goes with the run. A run of this machine whose lock nobody holds (its program died) is removed by
// the next start; one whose lock is held stays, whatever its folder's name says of a process (a run of another
// machine sharing the home folder has a process id this machine does not know).
TEST_F(ReportsWorkingCopy, ARunCopyGoesWithItsRunOrWhenNobodyHoldsIt)
{
    const QString working = gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
    sqlOn(working, "UPDATE tbl_zefra_ssn_mask SET sm_mask_ssn = -1");
    QString first;
    QString second;
    {
        const ReportsRunCopy a(working);
        const ReportsRunCopy b(working);
        first = a.path();
        second = b.path();
        EXPECT_NE(first, second);
        EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("Zefra_Rpts.mdb"));
        EXPECT_EQ(lookup(first, "SELECT sm_mask_ssn FROM tbl_zefra_ssn_mask"), QStringLiteral("-1"));
        EXPECT_EQ(links(first), links(working));
        // A start meanwhile leaves both.
        gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
        EXPECT_TRUE(QFileInfo::exists(first));
        EXPECT_TRUE(QFileInfo::exists(second));
    }
    const QString runs = QFileInfo(working).absolutePath() + QStringLiteral("/runs");
    EXPECT_EQ(QDir(runs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // A process that is gone: a child that ended.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(testsupport::waitChild(gone), 0);
    const QString here = platform::runtime::gsMachine_MarkName();
    const QString dead = runs + QStringLiteral("/%1@%2-0a1b2c3d4e5f").arg(here).arg(gone);
    const QString live = runs + QStringLiteral("/%1@%2-5f4e3d2c1b0a").arg(here).arg(gone);
    const QString halfRemoved = runs + QStringLiteral("/%1@%2-aaaaaaaaaaaa").arg(here).arg(::getpid());
    for (const QString& folder : {dead, live, halfRemoved}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile f(folder + QStringLiteral("/Zefra_Rpts.mdb"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const QString& folder : {dead, live}) {
        QFile f(folder + QStringLiteral(".lock"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The live run's program, here another process, holds its lock.
    testsupport::Pipe holding(testsupport::Pipe::FromChild);
    testsupport::Pipe done(testsupport::Pipe::ToChild);
    const pid_t holder = testsupport::startChild([&] {
        const int fd = ::open(QFile::encodeName(live + QStringLiteral(".lock")).constData(), O_RDWR);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            return 2;
        holding.signal();
        return done.wait() ? 0 : 3;
    });
    ASSERT_TRUE(holding.wait());
    gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_FALSE(QFileInfo::exists(dead + QStringLiteral(".lock")));
    EXPECT_FALSE(QFileInfo::exists(halfRemoved));
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("/Zefra_Rpts.mdb")));
    done.signal();
    EXPECT_EQ(testsupport::waitChild(holder), 0);
    // Once its program has ended, it goes too.
    gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
    EXPECT_EQ(QDir(runs).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A copy's runs or holds folder replaced by a symbolic link: the start's clean-up never walks
// through it. The link goes as the link it is; what it names stays as it was, a file beside no mark
// and a card run of this machine whose program is gone included; the copy is marked, and a card run
// made, in folders of the copy's own.
TEST_F(ReportsWorkingCopy, ALinkInPlaceOfRunsOrHoldsIsNeverFollowed)
{
    namespace rt = platform::runtime;
    const QString working = gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
    const QString generation = QFileInfo(working).absolutePath();
    const QString deadRun = rt::gsMachine_MarkName() + QStringLiteral("@1-0a1b2c3d4e5f");
    for (const QString& name : {QStringLiteral("runs"), QStringLiteral("holds")}) {
        SCOPED_TRACE(name.toStdString());
        const QString place = generation + u'/' + name;
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere-") + name);
        ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/kept-folder")));
        ASSERT_TRUE(QDir().mkpath(elsewhere + u'/' + deadRun));
        for (const QString& file : {QStringLiteral("kept-file"), deadRun + QStringLiteral(".lock")}) {
            QFile f(elsewhere + u'/' + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        const QStringList before = QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (!rt::gsPath_EntryKind(place).isEmpty()) {
            ASSERT_TRUE(QDir().rename(place, place + QStringLiteral(".moved")));
        }
        ASSERT_TRUE(QFile::link(elsewhere, place));
        EXPECT_EQ(gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb), working);
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        EXPECT_NE(rt::gsPath_EntryKind(place), QStringLiteral("a symbolic link"));
    }
    EXPECT_EQ(rt::gsPath_EntryKind(generation + QStringLiteral("/holds")), QStringLiteral("a folder"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere-runs")), generation + QStringLiteral("/runs")));
    const ReportsRunCopy run(working);
    EXPECT_TRUE(run.path().startsWith(generation + QStringLiteral("/runs/"))) << run.path().toStdString();
    EXPECT_EQ(rt::gsPath_EntryKind(generation + QStringLiteral("/runs")), QStringLiteral("a folder"));
}

// A home folder shared over a file system whose locks stay with the machine that took them (NFS
// mounted nolock, SMB before Linux 5.5): every lock looks free from here. Another machine's card run
// or hold of a copy therefore goes only once its mark's time stamp is an hour old (its holder
// refreshes it every few minutes while it lives); this machine's marks whose lock is free go at once.
// A machine whose host name is long (64 bytes outside ASCII, each written as %XX) names its runs
// near the file system's limit: they go all the same.
TEST_F(ReportsWorkingCopy, AnotherMachinesRunOrCopyGoesOnlyOnceItsMarkIsAnHourOld)
{
    namespace rt = platform::runtime;
    const QString here = rt::gsMachine_MarkName();
    const QString elsewhere = here + QStringLiteral("-other");
    const QString farAway = rt::gsMachine_MarkName(QString(32, QChar(0xFC)).toUtf8(), QByteArray(32, 'b'));
    const auto mark = [](const QString& path, qint64 ageSeconds) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        const timespec stamp = {::time(nullptr) - ageSeconds, 0};
        const timespec times[2] = {stamp, stamp};
        EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    const QString first = gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
    const QString runs = QFileInfo(first).absolutePath() + QStringLiteral("/runs");
    struct Run {
        QString machine;
        qint64 ageSeconds;
        bool kept;
    };
    const Run cases[] = {{elsewhere, 50 * 60, true}, {elsewhere, 70 * 60, false}, {here, 60, false},
                         {farAway, 50 * 60, true},   {farAway, 70 * 60, false},   {farAway, 70 * 60, false}};
    QStringList folders;
    for (const Run& run : cases) {
        // Named as a live mark names it: the process id, then 12 random characters.
        const QString folder = runs + QStringLiteral("/%1@4242-%2").arg(run.machine).arg(folders.size(), 12, 10, QLatin1Char('0'));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile copy(folder + QStringLiteral("/Zefra_Rpts.mdb"));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        mark(folder + QStringLiteral(".lock"), run.ageSeconds);
        folders << folder;
    }
    gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
    for (qsizetype i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(folders.at(i).toStdString());
        EXPECT_EQ(QFileInfo::exists(folders.at(i) + QStringLiteral("/Zefra_Rpts.mdb")), cases[i].kept);
        EXPECT_EQ(QFileInfo::exists(folders.at(i) + QStringLiteral(".lock")), cases[i].kept);
    }

    // The copy another machine's program holds stays beside the next one until its mark is an hour
    // old; a mark of this machine whose lock is free is gone at once.
    const QString holds = QFileInfo(first).absolutePath() + QStringLiteral("/holds");
    const QString otherHold = holds + QStringLiteral("/%1@4242-a.lock").arg(elsewhere);
    const QString deadHold = holds + QStringLiteral("/%1@4243-b.lock").arg(here);
    mark(otherHold, 50 * 60);
    mark(deadHold, 60);
    const QString second = gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb, true);
    EXPECT_NE(second, first);
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo::exists(otherHold));
    EXPECT_FALSE(QFileInfo::exists(deadHold));
    mark(otherHold, 70 * 60);
    EXPECT_EQ(gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb), second);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(first).absolutePath()));

    // This program's own marks name its machine and are refreshed while they live, by a thread of
    // their own.
    const QStringList own = QDir(QFileInfo(second).absolutePath() + QStringLiteral("/holds")).entryList(QDir::Files);
    ASSERT_EQ(own.size(), 1);
    EXPECT_TRUE(own.front().startsWith(here + u'@' + QString::number(::getpid()) + u'-')) << own.front().toStdString();
    {
        const ReportsRunCopy run(second);
        const QString runMark = QFileInfo(run.path()).absolutePath() + QStringLiteral(".lock");
        mark(runMark, 2 * 3600);
        rt::LiveMark::setRefreshIntervalMs(50);
        QElapsedTimer waited;
        waited.start();
        while (::time(nullptr) - QFileInfo(runMark).lastModified().toSecsSinceEpoch() > 60 && waited.elapsed() < 5000)
            ::usleep(20 * 1000);
        rt::LiveMark::setRefreshIntervalMs(rt::kLiveMark_RefreshSeconds * 1000);
        EXPECT_LE(::time(nullptr) - QFileInfo(runMark).lastModified().toSecsSinceEpoch(), 60) << "the run's mark was not refreshed";
        EXPECT_TRUE(QFileInfo(runMark).fileName().startsWith(here + u'@')) << runMark.toStdString();
    }
}

// Two programs of one account: the other has the copy open (its report process reads it) when the
// configured reports database gets a new version. This start makes a new copy beside it and
// --check-start passes; the other reads its own on; the old one goes at the first start after the
// other program ended. While one program checks or makes the copy, another waits for it.
TEST_F(ReportsWorkingCopy, TwoProgramsOfOneAccountEachKeepACopyThatServes)
{
    const QString first = gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
    testsupport::Pipe opened(testsupport::Pipe::FromChild);
    testsupport::Pipe done(testsupport::Pipe::ToChild);
    const pid_t other = testsupport::startChild([&] {
        const QString own = gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
        eng::DBEngine engine;
        eng::Database reports = engine.openDatabase(own, false, true);
        opened.signal();
        if (!done.wait())
            return 2;
        const bool reads = own == first && reports.lookup(eng::SqlFragment("SELECT vr_version FROM tbl_zefra_version_rpts"))
                                                   .toString() == QStringLiteral("V5.0.0") &&
                           reports.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons")).isValid();
        reports.close();
        return reads ? 0 : 1;
    });
    ASSERT_TRUE(opened.wait());
    sqlOn(install.reportsMdb, "UPDATE tbl_zefra_version_rpts SET vr_version = 'V4.9.9'");

    const InstallCheck check = checkInstallation();
    EXPECT_TRUE(check.ok) << check.message.toStdString();
    const QString second = gsReportsMdb_WorkingPath(install.reportsMdb, install.applicationMdb);
    EXPECT_NE(second, first);
    EXPECT_EQ(gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb), second);
    EXPECT_EQ(lookup(second, "SELECT vr_version FROM tbl_zefra_version_rpts"), QStringLiteral("V4.9.9"));
    EXPECT_TRUE(QFileInfo::exists(first));
    done.signal();
    EXPECT_EQ(testsupport::waitChild(other), 0);

    EXPECT_EQ(gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb), second);
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(copiesHeld(), QStringList{QFileInfo(QFileInfo(second).absolutePath()).fileName()});

    // Another program checking or making the copy: this start waits for it, then goes on. The other
    // lets go once this start is seen waiting (asleep between its tries, the lock file open); a start
    // that went on without the lock has returned by then.
    const QString makingLock = copiesFolder() + QStringLiteral("/.making.lock");
    testsupport::Pipe locked(testsupport::Pipe::FromChild);
    testsupport::Pipe letGo(testsupport::Pipe::ToChild);
    const pid_t maker = testsupport::startChild([&] {
        const int fd = ::open(QFile::encodeName(makingLock).constData(), O_RDWR);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            return 2;
        locked.signal();
        return letGo.wait() ? 0 : 3;
    });
    ASSERT_TRUE(locked.wait());
    std::atomic<bool> returned = false;
    bool waited = false;
    std::thread watch([&, start = ::gettid()] {
        const QDeadlineTimer deadline(30000);
        while (!returned && !deadline.hasExpired() && !(waited = sleepsHoldingOpen(start, makingLock)))
            ::usleep(1000);
        letGo.signal();
    });
    EXPECT_EQ(gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb), second);
    returned = true;
    watch.join();
    EXPECT_TRUE(waited) << "the start went on while another program held the lock";
    EXPECT_EQ(testsupport::waitChild(maker), 0);
}
