/*
 * Runs five jobs that create a lock, work, backup or audit file, each against four kinds of thing
 * planted at the name it needs, and expects a refusal in all twenty cases. A table of places holds
 * the path, the file a link leads to, the expected text and the job as a callable; a second table
 * holds the plants. The nested loop plants, records the state of both the planted thing and the
 * file behind it, runs the job, compares, and clears the name for the next round. The installation
 * is made once and shared by all rounds, so a job that got through would disturb the later ones as
 * well as the final count of persons.
 */
#include <gtest/gtest.h>

#include "exchange/ExchangeFiles.h"
#include "exchange/ImportMerge.h"
#include "exchange/RossDelete.h"
#include "exchange/RossExport.h"
#include "foundation/Installation.h"
#include "foundation/WorkFiles.h"
#include "platform/engine/Connection.h"
#include "platform/engine/Engine.h"
#include "support/FifoProbe.h"
#include "support/FileBytes.h"
#include "support/PreparedInstallation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

#include <sys/stat.h>
#include <unistd.h>

using namespace zefra::exchange;
namespace eng = platform::engine;

namespace {

// What a file is, beyond its bytes: its owner, group, mode and number of names.
struct Stat {
    uid_t uid;
    gid_t gid;
    // The whole st_mode, file type bits included, so a link or FIFO replaced by an ordinary file
    // of equal permissions still compares unequal.
    mode_t mode;
    nlink_t links;
    bool operator==(const Stat&) const = default;
};

// GoogleTest finds this by argument lookup and uses it when a comparison fails. std::oct stays in
// force on a stream, hence std::dec before the number of names.
void PrintTo(const Stat& s, std::ostream* out)
{
    *out << "owner " << s.uid << ", group " << s.gid << ", mode " << std::oct << s.mode << std::dec << ", " << s.links << " names";
}

Stat statOf(const QString& path)
{
    // lstat describes a symbolic link itself; stat would follow it and report the file behind,
    // hiding a replaced link. If the call fails the test is marked failed and zeros are returned.
    struct stat st = {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return {st.st_uid, st.st_gid, st.st_mode, st.st_nlink};
}

// The names a lock, work, backup or audit file lies at are in a folder every member of the
// installation's group writes. Whatever another member puts there (a link to this account's private
// file or to the live database, a FIFO, a folder, a second name of such a file) refuses the job with a
// message that names it; the thing put there and the file behind it stay as they were, and nothing is
// exported, backed up or deleted.
TEST(OwnFiles, SomethingPutAtTheNameOfAFileOfTheProgramsOwnIsNamedAndLeftAsItIs)
{
    QTemporaryDir dir;
    zefra::InstallOptions options;
    options.dir = dir.filePath(QStringLiteral("inst"));
    options.demo = true;
    options.persons = 10;
    const zefra::InstallResult made = testsupport::preparedInstallation(options);
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    const QString app = made.applicationMdb;
    const QString inst = QFileInfo(app).absolutePath();
    // Another database of the installation, whose lock file is taken by an open.
    const QString other = inst + QStringLiteral("/Other.mdb");
    // The copy gets no lock file with it, so the lock name is still free; symlink, mkdir and link
    // below fail on a name that exists.
    ASSERT_TRUE(QFile::copy(app, other));
    const QString exported = dir.filePath(QStringLiteral("ZefraExp010203.mdb"));
    const QString backup = inst + u'/' + zefra::kCompact_BackupName;
    const QString importBackup = inst + u'/' + zefra::kImport_BackupName;
    const QString audit = gsDeleteLog_Path(inst);
    // This account's private file.
    const QString mine = dir.filePath(QStringLiteral("private.txt"));
    ASSERT_TRUE(testsupport::writeFile(mine, "mine alone\n"));
    // The mode is one of the compared values, so a job that widened the permissions through a link
    // would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), 0600), 0);

    eng::DBEngine& engine = eng::DBEngine::instance();
    // Opens and closes the database on each call, so the test holds no connection of its own while
    // the jobs run.
    const auto persons = [&] {
        eng::Database db = engine.openDatabase(app);
        const qint64 n = db.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons")).toLongLong();
        db.close();
        return n;
    };
    const qint64 personsBefore = persons();
    const struct {
        const char* what;
        QString path;
        QString behind; // the file a link put there names
        // The path is put in when the table is built and takes %1. QString::arg replaces the
        // lowest marker left, so the later arg(plant.what) fills %2.
        QString refusal; // with "%1" for what stands there
        // Called once per plant, four times in all, so a job must open what it needs itself and
        // leave nothing open when it throws.
        std::function<void()> job;
    } places[] = {
        {"the lock file of a database", eng::detail::LockFile::pathFor(other), mine,
         QStringLiteral("Path/File access error: cannot lock '%1': it is %2, not a file of this program's own; it was left as it is.")
             .arg(eng::detail::LockFile::pathFor(other)),
         [&] { engine.openDatabase(other).close(); }},
        {"the lock file of an export's work file", exported + QStringLiteral(".part.lock"), mine,
         QStringLiteral("Path/File access error: cannot lock '%1': it is %2, not a file of this program's own; it was left as it is.")
             .arg(exported + QStringLiteral(".part.lock")),
         [&] {
             eng::Database db = engine.openDatabase(app);
             // The export is expected to throw, and the guard then closes the database while the
             // exception passes.
             const auto closer = qScopeGuard([&] { db.close(); });
             QStringList tables;
             for (const CatalogueRow& row : gExport_Catalogue(db))
                 tables << row.tableName;
             gExport_WriteRegular(db, exported, tables, {});
         }},
        {"Compact's backup", backup, app,
         QStringLiteral("Path/File access error: cannot write '%1': it is %2, not a file of this program's own; it was left as it is.")
             .arg(backup),
         [&] { engine.takeDatabase(app)->copyTo(backup); }},
        {"the import's backup", importBackup, app,
         QStringLiteral("Path/File access error: cannot write '%1': it is %2, not a file of this program's own; it was left as it is.")
             .arg(importBackup),
         [&] {
             eng::Database db = engine.openDatabase(app, true);
             const auto closer = qScopeGuard([&] { db.close(); });
             gImport_Backup(db, importBackup);
         }},
        {"the deletion audit file", audit, mine,
         QStringLiteral("The deletion audit file %1 could not be opened: it is %2, not a file of this program's own; it was left as it is.")
             .arg(audit),
         [&] {
             eng::Database db = engine.openDatabase(app);
             const auto closer = qScopeGuard([&] { db.close(); });
             // The condition matches every person, so a refusal that came after the delete would
             // show in the count at the end.
             gDelete_Persons(db, eng::SqlFragment("1 = 1"), audit, QStringLiteral("admin"), QDateTime::currentDateTime());
         }},
    };
    enum class Plant { Link, Fifo, Folder, HardLink };
    const struct {
        Plant plant;
        QString what;
    } plants[] = {
        {Plant::Link, QStringLiteral("a symbolic link")},
        {Plant::Fifo, QStringLiteral("a FIFO")},
        {Plant::Folder, QStringLiteral("a folder")},
        {Plant::HardLink, QStringLiteral("a hard link (a file with 2 names)")},
    };
    for (const auto& place : places) {
        // The plants follow one another at the same name, which is why each round has to end with
        // that name free again.
        for (const auto& plant : plants) {
            SCOPED_TRACE(std::string(place.what) + ": " + plant.what.toStdString());
            const QByteArray at = QFile::encodeName(place.path);
            std::unique_ptr<testsupport::FifoProbe> fifo;
            switch (plant.plant) {
            case Plant::Link:
                ASSERT_EQ(::symlink(QFile::encodeName(place.behind).constData(), at.constData()), 0);
                break;
            case Plant::Fifo:
                fifo = std::make_unique<testsupport::FifoProbe>(place.path);
                ASSERT_TRUE(fifo->made());
                break;
            case Plant::Folder:
                ASSERT_EQ(::mkdir(at.constData(), 0700), 0);
                break;
            case Plant::HardLink:
                // A hard link needs both names on one file system; the installation and the
                // private file both lie under the temporary folder. The file behind then has 2
                // names, the number the message quotes.
                ASSERT_EQ(::link(QFile::encodeName(place.behind).constData(), at.constData()), 0);
                break;
            }
            // Taken after planting, because a hard link raises the link count of the file behind
            // from 1 to 2.
            const Stat planted = statOf(place.path);
            const QByteArray bytes = testsupport::fileBytes(place.behind);
            const Stat behind = statOf(place.behind);
            try {
                place.job();
                // Not fatal, so the comparisons and the clearing of the name below still run.
                ADD_FAILURE() << "not refused";
            } catch (const eng::RaisedError& e) {
                // The number is the same for all five jobs, although the audit file's message is
                // worded differently.
                EXPECT_EQ(e.number(), 75);
                EXPECT_EQ(e.description(), place.refusal.arg(plant.what));
            }
            EXPECT_EQ(statOf(place.path), planted);
            EXPECT_EQ(testsupport::fileBytes(place.behind), bytes);
            EXPECT_EQ(statOf(place.behind), behind);
            if (fifo) {
                // Opening a FIFO can block until another process opens its other end, so a job has
                // to recognise it without opening it.
                EXPECT_FALSE(fifo->opened());
            }
            // No branch below removes a FIFO, so the probe has to be gone before the folder is
            // made at the same name.
            fifo.reset();
            if (plant.plant == Plant::Folder) {
                EXPECT_TRUE(QDir(place.path).isEmpty());
                ASSERT_EQ(::rmdir(at.constData()), 0);
            } else if (plant.plant != Plant::Fifo) {
                // unlink takes away the planted name alone; the file behind a symbolic or hard
                // link remains for the next round.
                ASSERT_EQ(::unlink(at.constData()), 0);
            }
        }
    }
    // A refused lock on the work file must not leave an export under its final name either.
    EXPECT_FALSE(QFileInfo::exists(exported));
    EXPECT_EQ(persons(), personsBefore);
}

} // namespace
