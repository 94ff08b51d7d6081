#include <gtest/gtest.h>

#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeSchema.h"
#include "exchange/ImportMerge.h"
#include "exchange/ExportDialog.h"
#include "exchange/RossScreens.h"
#include "foundation/Globals.h"
#include "foundation/WorkFiles.h"
#include "platform/ui/PromptRecorder.h"
#include "foundation/Installation.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "support/EnvironmentSetting.h"
#include "support/ForkedChild.h"
#include "support/FullDisk.h"
#include "support/GroupMember.h"
#include "support/PreparedInstallation.h"
#include "support/ReadOnlyMount.h"
#include "support/WaitForFile.h"
#include "support/WriteModeWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zefra::exchange;
namespace eng = platform::engine;

namespace {

// Two installations: the sending one with demo data, the receiving one with reference rows only.
class Exchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        source = open(QStringLiteral("src"), true);
        target = open(QStringLiteral("dst"), false);
    }
    void TearDown() override
    {
        source.close();
        target.close();
    }
    eng::Database open(const QString& name, bool demo)
    {
        zefra::InstallOptions options;
        options.dir = dir.filePath(name);
        options.demo = demo;
        options.persons = 40;
        const zefra::InstallResult made = testsupport::preparedInstallation(options);
        EXPECT_TRUE(made.ok) << made.message.toStdString();
        paths[name] = made.applicationMdb;
        return eng::DBEngine::instance().openDatabase(made.applicationMdb);
    }
    QStringList catalogueTables()
    {
        QStringList names;
        for (const CatalogueRow& row : gExport_Catalogue(source))
            names << row.tableName;
        return names;
    }
    static qint64 count(eng::Database& db, const QString& sql, const QVariantList& values = {})
    {
        return db.lookup(eng::SqlFragment(sql, values)).toLongLong();
    }
    // Rows of a table of `a` missing from the same table of the file `other`, and the other way round.
    static qint64 differences(eng::Database& a, const QString& other, const QString& table, const QString& columns = "*")
    {
        AttachedFile attached(a, other, QStringLiteral("cmp"));
        const QString q = eng::quoteIdentifier(table);
        return count(a, QStringLiteral("SELECT (SELECT count(*) FROM (SELECT %2 FROM main.%1 EXCEPT SELECT %2 FROM cmp.%1)) + "
                                       "(SELECT count(*) FROM (SELECT %2 FROM cmp.%1 EXCEPT SELECT %2 FROM main.%1))")
                            .arg(q, columns));
    }
    // A file of export tables made from statements (for files another program could have written).
    QString handMadeFile(const QString& name, const QStringList& statements)
    {
        const QString file = dir.filePath(name);
        eng::Database db = eng::DBEngine::instance().createDatabase(file);
        for (const QString& s : statements)
            db.execute(eng::SqlFragment(s));
        db.close();
        return file;
    }
    QString exportAll()
    {
        const QString file = dir.filePath(QStringLiteral("all.mdb"));
        gExport_WriteRegular(source, file, catalogueTables(), {});
        return file;
    }
    qint64 totalRows(eng::Database& db)
    {
        qint64 total = 0;
        for (const CatalogueRow& row : gExport_Catalogue(db))
            total += count(db, "SELECT count(*) FROM " + eng::quoteIdentifier(row.tableName));
        return total;
    }

    QTemporaryDir dir;
    QHash<QString, QString> paths;
    eng::Database source;
    eng::Database target;
};

const OrgUnit kUnit{QStringLiteral("ZQNOR"), {QStringLiteral("RG1"), QStringLiteral("DST01"), QStringLiteral("CRW01"),
                                              QStringLiteral("(Placeholder)")}};

} // namespace

// The save dialogs start in the installation's folder with their default names, not wherever the
// program happens to run from; the names carry the program's day.
TEST(ExportNames, SaveDialogsStartBesideTheDatabase)
{
    platform::runtime::Clock::set(QDateTime(QDate(2006, 5, 4), QTime(10, 0)));
    QTemporaryDir where;
    zefra::gsApplicationMdb_Dir = where.path();
    platform::ui::PromptRecorder prompts;
    prompts.answerFileCancel();
    prompts.answerFileCancel();
    EXPECT_TRUE(gsExport_AskFile(true).isEmpty());
    RossExportOptions options;
    options.dispatchOrg = QStringLiteral("CODC");
    options.providingOrg = QStringLiteral("COBLM");
    EXPECT_FALSE(gRoss_ExportRun(options, QString(), [] { return RossRunPersons{}; }).has_value());
    ASSERT_EQ(prompts.dialogs().size(), 2);
    EXPECT_EQ(prompts.dialogs()[0].initialDir, QDir(where.path()).filePath(QStringLiteral("ZefraExp050406.mdb")));
    EXPECT_EQ(prompts.dialogs()[1].initialDir, QDir(where.path()).filePath(QStringLiteral("zefra_CODC_05-04-2006_COBLM.xml")));
    zefra::gsApplicationMdb_Dir.clear();
    platform::runtime::Clock::useRealTime();
}

TEST(ExportNames, DefaultNameAndPathTests)
{
    EXPECT_EQ(gsExport_DefaultName(QDate(2006, 5, 4)), "ZefraExp050406.mdb");
    struct Case {
        const char* path;
        bool accepted;
        const char* result; // the accepted path, or the start of the message
    };
    const std::string longFolder = "/home/first.last/" + std::string(240, 'x') + "/v1.2";
    const std::string longPath = longFolder + "/Export";
    const std::string longAccepted = longPath + ".MDB";
    const Case cases[] = {
        {"", false, "Please enter an Export File Name."},
        {"        ", false, "Please enter a more descriptive"},
        {"/a/b.mdb", false, "Please enter a more descriptive"},
        {"/a.b/c.d", false, "Please enter a more descriptive"},
        {"/tmp/OldZefra.mdb", false, "Please do not use 'ZEFRA.MDB'"},
        {"/srv/zefra.mdb.d/Export", false, "Please do not use 'ZEFRA.MDB'"},
        {"/tmp/ZefraExp050406.MDB", true, "/tmp/ZefraExp050406.MDB"},
        {"/tmp/Export", true, "/tmp/Export.MDB"},
        {"/tmp/export.xls", false, "Either No extension"},
        // A dot or a blank in a folder is no extension: the file's own name decides.
        {"/tmp.d/Export", true, "/tmp.d/Export.MDB"},
        {"/home/first.last/Export  ", true, "/home/first.last/Export.MDB"},
        {"/home/first.last/my files v1.2/ZefraExp050406.mdb", true, "/home/first.last/my files v1.2/ZefraExp050406.mdb"},
        {"/data/v1.2/Export.MDB", true, "/data/v1.2/Export.MDB"},
        {"/data/old.mdb/Export", true, "/data/old.mdb/Export.MDB"},
        {"/data/v1.2/Exportmdb", true, "/data/v1.2/Exportmdb.MDB"},
        {"/data/v1.2/export.xls", false, "Either No extension"},
        {"/data/v1.2/export.mdb.bak", false, "Either No extension"},
        {"/first.last/x", true, "/first.last/x.MDB"},
        {longPath.c_str(), true, longAccepted.c_str()},
        // A folder without a file's name is no name.
        {"/home/first.last/", false, "Please enter an Export File Name."},
        {"/home/first.last/   ", false, "Please enter an Export File Name."},
    };
    for (const Case& c : cases) {
        const ExportPathCheck check = gExport_CheckPath(QString::fromUtf8(c.path), false);
        EXPECT_EQ(check.accepted, c.accepted) << c.path;
        if (c.accepted)
            EXPECT_EQ(check.path, QString::fromUtf8(c.result)) << c.path;
        else
            EXPECT_TRUE(check.message.startsWith(QString::fromUtf8(c.result))) << c.path << ": " << check.message.toStdString();
        // The notice comes exactly when the extension was added.
        EXPECT_EQ(!check.notice.isEmpty(), c.accepted && check.path != QString::fromUtf8(c.path)) << c.path;
    }
    EXPECT_TRUE(gExport_CheckPath("/no/such/folder/x.mdb", true).message.startsWith("The subdirectory"));
    // The table-group export's folder test takes a folder of dots and blanks as it is.
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("first.last/my files v1.2"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const ExportPathCheck inFolder = gExport_CheckPath(folder + QStringLiteral("/Export"), true);
    EXPECT_TRUE(inFolder.accepted) << inFolder.message.toStdString();
    EXPECT_EQ(inFolder.path, folder + QStringLiteral("/Export.MDB"));
    EXPECT_TRUE(gExport_CheckPath(folder + QStringLiteral("/none v1.2/Export"), true).message.startsWith("The subdirectory"));
}

TEST_F(Exchange, RegularRoundTripCopiesEveryTable)
{
    const QString file = exportAll();
    // The file holds everybody's data: never world-readable; its work file leaves no lock behind.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
    EXPECT_TRUE(QFileInfo(file).permissions() & QFile::WriteGroup);
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".part.lock")));
    const ExportFileCheck check = gImport_CheckFile(file);
    ASSERT_TRUE(check.ok) << check.message.toStdString();
    EXPECT_FALSE(check.individual);
    const ImportResult result = gImport_Merge(target, file, false, {});
    ASSERT_FALSE(result.failed) << result.message.toStdString();
    ASSERT_GT(count(source, "SELECT count(*) FROM tbl_zefra_persons_quals"), 0);
    for (const QString& table : catalogueTables()) {
        if (table == u"tbl_zefra_station_info")
            continue;
        EXPECT_EQ(differences(target, paths["src"], table), 0) << table.toStdString();
    }
    // Stations come under new ids, their links follow them.
    EXPECT_EQ(differences(target, paths["src"], "tbl_zefra_station_info",
                          "si_station_address_line1, si_station_address_city, si_station_address_zip"), 0);
    AttachedFile src(target, paths["src"], QStringLiteral("s"));
    const QString links = QStringLiteral(
        "SELECT l.os_state_nwcg, l.os_org_level1_abbrev, l.os_org_level2_abbrev, l.os_org_level3_abbrev, "
        "l.os_org_level4_abbrev, t.si_station_address_line1 FROM %1.tbl_zefra_orgs_stations l "
        "JOIN %1.tbl_zefra_station_info t ON t.si_station_id = l.os_station_id");
    EXPECT_EQ(count(target, "SELECT count(*) FROM (" + links.arg("main") + " EXCEPT " + links.arg("s") + ")"), 0);
    EXPECT_EQ(count(target, "SELECT count(*) FROM main.tbl_zefra_orgs_stations"),
              count(target, "SELECT count(*) FROM s.tbl_zefra_orgs_stations"));
}

TEST_F(Exchange, AMissingFolderIsNamedNotTheWorkFile)
{
    const QString folder = dir.filePath(QStringLiteral("nowhere"));
    const QString file = folder + QStringLiteral("/ZefraExp.mdb");
    for (const bool individual : {false, true}) {
        try {
            if (individual)
                gExport_WriteIndividual(source, file);
            else
                gExport_WriteRegular(source, file, catalogueTables(), {});
            ADD_FAILURE() << "no refusal";
        } catch (const eng::RaisedError& e) {
            EXPECT_TRUE(e.description().contains(QDir::toNativeSeparators(folder))) << e.description().toStdString();
            EXPECT_FALSE(e.description().contains(u".part")) << e.description().toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A link (to a file or to nothing) or a folder at the name of the export's work file or of its lock
// file refuses the export, which names that file as it stands, for the user to remove: not the
// export file, which is not made. The link and what it names stay as they were.
TEST_F(Exchange, ALinkOrFolderAtAWorkFilesNameIsNamed)
{
    const QString file = dir.filePath(QStringLiteral("ZefraExp010203.mdb"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    {
        QFile f(elsewhere);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not the export's");
    }
    const QString part = file + QStringLiteral(".part");
    const QString lock = part + QStringLiteral(".lock");
    const struct {
        const char* what;
        QString path;
        QString target; // empty: a folder
        QString expected;
    } cases[] = {
        {"a link to a file at the work file", part, elsewhere,
         QStringLiteral("Path/File access error: cannot create '%1': File exists.").arg(part)},
        {"a link to nothing at the work file", part, dir.filePath(QStringLiteral("gone")),
         QStringLiteral("Path/File access error: cannot create '%1': File exists.").arg(part)},
        {"a folder at the work file", part, {}, QStringLiteral("Path/File access error: cannot create '%1': File exists.").arg(part)},
        {"a link to a file at the lock file", lock, elsewhere,
         QStringLiteral("Path/File access error: cannot lock '%1': it is a symbolic link, not a file of this program's own; it "
                        "was left as it is.").arg(lock)},
        {"a link to nothing at the lock file", lock, dir.filePath(QStringLiteral("gone")),
         QStringLiteral("Path/File access error: cannot lock '%1': it is a symbolic link, not a file of this program's own; it "
                        "was left as it is.").arg(lock)},
        {"a folder at the lock file", lock, {},
         QStringLiteral("Path/File access error: cannot lock '%1': it is a folder, not a file of this program's own; it was "
                        "left as it is.").arg(lock)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.target.isEmpty())
            ASSERT_TRUE(QDir().mkpath(c.path));
        else
            ASSERT_TRUE(QFile::link(c.target, c.path));
        try {
            gExport_WriteRegular(source, file, catalogueTables(), {});
            ADD_FAILURE() << "no refusal";
        } catch (const eng::RaisedError& e) {
            EXPECT_EQ(e.number(), 75);
            EXPECT_EQ(e.description(), c.expected);
        }
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(QFileInfo(c.path).isSymLink(), !c.target.isEmpty());
        if (c.target.isEmpty())
            ASSERT_TRUE(QDir().rmdir(c.path));
        else
            ASSERT_TRUE(QFile::remove(c.path));
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.part*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }
    QFile kept(elsewhere);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not the export's"));
}

// A write the file system refuses is told with the file the user chose and the disk or folder that
// refused it: an export onto a full disk or into a folder that takes no file, and an import whose
// file (into which it writes the unit and its answers) lies on such a disk or in such a folder. Never
// the export's work file, nor the application database and the temporary folder.
class ExchangeWriteRefusals : public Exchange {
protected:
    // In a child process with `folder` full or read-only: each write's message, one per line, or the
    // failure to write (a write that went through is no answer).
    std::function<int()> writes(const QString& folder, const QString& importFile, const QString& fullDiskPlace = {})
    {
        return [=, this] {
            QStringList shown;
            const QString exported = folder + QStringLiteral("/ZefraExp121626.mdb");
            for (const bool individual : {false, true}) {
                try {
                    if (individual)
                        gExport_WriteIndividual(source, exported);
                    else
                        gExport_WriteRegular(source, exported, catalogueTables(), {});
                    shown << QStringLiteral("(export written)");
                } catch (const eng::RaisedError& e) {
                    shown << e.description();
                }
            }
            if (!fullDiskPlace.isEmpty())
                mMakeRoomFor(importFile, fullDiskPlace);
            const ImportResult imported = gImport_Merge(target, importFile, true, kUnit);
            shown << (imported.failed ? imported.message : QStringLiteral("(import written)"));
            const QStringList expected = mExpected.split(u'\n');
            if (shown == expected && QDir(folder).entryList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden).isEmpty())
                return 0;
            std::fprintf(stderr, "shown:\n%s\nexpected:\n%s\n", qPrintable(shown.join(u'\n')), qPrintable(mExpected));
            return 1;
        };
    }
    // An individual export of two persons, to be imported.
    QString individualFile(const QString& path)
    {
        gExport_MakeTmpPersons(source, eng::SqlFragment("p.p_person_id IN (SELECT p_person_id FROM tbl_zefra_persons "
                                                        "ORDER BY p_person_id LIMIT 2)"));
        gExport_WriteIndividual(source, path);
        return path;
    }
    QString mExpected;

private:
    // The full disk takes the import file (copied from `from`), then is full again.
    static void mMakeRoomFor(const QString& importFile, const QString& from)
    {
        const QString folder = QFileInfo(importFile).absolutePath();
        QFile::remove(folder + QStringLiteral("/filler"));
        QFile::copy(from, importFile);
        QFile filler(folder + QStringLiteral("/filler"));
        if (filler.open(QIODevice::WriteOnly)) {
            const QByteArray block(4096, '\0');
            while (filler.write(block) > 0 && filler.flush()) {
            }
        }
    }
};

TEST_F(ExchangeWriteRefusals, OnAFullDisk)
{
    const QString folder = dir.filePath(QStringLiteral("full"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString staged = individualFile(dir.filePath(QStringLiteral("staged.mdb")));
    const QString importFile = folder + QStringLiteral("/ZefraExp121526.mdb");
    const QString full = QStringLiteral("Not enough space on disk: the disk that holds '%1' is full, so '%2' could not be written.");
    mExpected = QStringList{full.arg(folder, folder + QStringLiteral("/ZefraExp121626.mdb")),
                            full.arg(folder, folder + QStringLiteral("/ZefraExp121626.mdb")),
                            u' ' + QString::number(3026) + QStringLiteral(" : ") + full.arg(folder, importFile)}
                    .join(u'\n');
    const int rc = testsupport::inFullDisk(folder, writes(folder, importFile, staged));
    if (rc == testsupport::kNoFullDisk)
        GTEST_SKIP() << "no small disk can be mounted here (needs root with CAP_SYS_ADMIN)";
    EXPECT_EQ(rc, 0);
}

TEST_F(ExchangeWriteRefusals, InAFolderThatTakesNoFile)
{
    const QString folder = dir.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString importFile = individualFile(folder + QStringLiteral("/ZefraExp121526.mdb"));
    const auto expectedFor = [&](const QString& reason) {
        const QString refusal = QStringLiteral("Path/File access error: the folder '%1' does not let '%2' be written (%3).");
        const QString exported = folder + QStringLiteral("/ZefraExp121626.mdb");
        return QStringList{refusal.arg(folder, exported, reason), refusal.arg(folder, exported, reason),
                           QStringLiteral(" 75 : ") + refusal.arg(folder, importFile, reason)}
            .join(u'\n');
    };
    mExpected = expectedFor(QStringLiteral("Read-only file system"));
    const int rc = testsupport::inReadOnlyMount(folder, writes(folder, importFile));
    if (rc != testsupport::kNoReadOnlyMount) {
        EXPECT_EQ(rc, 0);
        return;
    }
    // Without a mount: a folder this account may not write, which only refuses an account other than root.
    if (::geteuid() == 0)
        GTEST_SKIP() << "no read-only mount can be made here and root writes any folder";
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    mExpected = expectedFor(QStringLiteral("Permission denied"));
    EXPECT_EQ(writes(folder, importFile)(), 0);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

// The texts without a mount, root or not: a work file is never named, the disk of a file with room
// left is SQLite's temporary folder, and a folder that is no folder takes no file.
TEST_F(ExchangeWriteRefusals, TheTextsNameTheChosenFile)
{
    const QString temp = dir.filePath(QStringLiteral("sqlite-temp"));
    ASSERT_TRUE(QDir().mkpath(temp));
    const testsupport::EnvironmentSetting sqliteTemp("SQLITE_TMPDIR", QFile::encodeName(temp));
    const QString file = dir.filePath(QStringLiteral("ZefraExp121626.mdb"));
    const QString part = file + QStringLiteral(".part");
    QFile notAFolder(dir.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    const QString underAFile = notAFolder.fileName() + QStringLiteral("/ZefraExp121626.mdb");
    const struct {
        const char* what;
        int number;
        QString description;
        QString file;
        ExchangeFailure expected;
    } cases[] = {
        {"disk full", 3026,
         QStringLiteral("Not enough space on disk: the disk that holds '/var/tmp' is full, so '%1' could not be written.")
             .arg(paths["src"]),
         file,
         {3026, QStringLiteral("Not enough space on disk: the disk that holds '%1' is full, so '%2' could not be written.")
                    .arg(temp, file)}},
        {"the work file's lock", 70, QStringLiteral("Permission denied: cannot lock '%1'.").arg(part), file,
         {70, QStringLiteral("Permission denied: cannot lock '%1'.").arg(file)}},
        {"a folder under a file", 70,
         QStringLiteral("Permission denied: cannot lock '%1'.").arg(underAFile + QStringLiteral(".part")), underAFile,
         {75, QStringLiteral("Path/File access error: the folder '%1' does not let '%2' be written (Not a directory).")
                  .arg(notAFolder.fileName(), underAFile)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ExchangeFailure told = gExchange_WorkFileFailure(c.number, c.description, c.file, c.file + QStringLiteral(".part"));
        EXPECT_EQ(told.number, c.expected.number);
        EXPECT_EQ(told.description, c.expected.description);
    }
    EXPECT_EQ(gsExchange_WriteRefusal(file, true), QString());
    EXPECT_EQ(gsExchange_WriteRefusal(underAFile, true), cases[2].expected.description);
}

// An export file chosen through a link (here through a second link) replaces the file the links name,
// whole and with its work file beside it: the links stay links. The import's backup, whose name is no
// user's choice, is never replaced through a link (OwnFilesTest.cpp): the links and the file stay.
TEST_F(Exchange, AFileChosenThroughALinkIsReplacedWhereItPoints)
{
    const QString shared = dir.filePath(QStringLiteral("shared"));
    const QString mine = dir.filePath(QStringLiteral("mine"));
    ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(mine));
    const auto linkTo = [&](const QString& name) {
        const QString real = shared + u'/' + name;
        QFile old(real);
        EXPECT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file\n");
        old.close();
        EXPECT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(mine + QStringLiteral("/via-") + name).constData()), 0);
        EXPECT_EQ(::symlink(QFile::encodeName(QStringLiteral("via-") + name).constData(), QFile::encodeName(mine + u'/' + name).constData()), 0);
        return real;
    };
    const QString exported = linkTo(QStringLiteral("ZefraExp.mdb"));
    const QString backup = linkTo(QStringLiteral("Zefra_BU.mdb"));

    gExport_WriteRegular(source, mine + QStringLiteral("/ZefraExp.mdb"), catalogueTables(), {});
    EXPECT_THROW(gImport_Backup(target, mine + QStringLiteral("/Zefra_BU.mdb")), eng::RaisedError);

    for (const QString& name : {QStringLiteral("ZefraExp.mdb"), QStringLiteral("Zefra_BU.mdb")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(QFileInfo(mine + u'/' + name).symLinkTarget(), mine + QStringLiteral("/via-") + name);
        EXPECT_EQ(QFileInfo(mine + QStringLiteral("/via-") + name).symLinkTarget(), shared + u'/' + name);
    }
    EXPECT_EQ(QDir(mine).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(), 4);
    QStringList left = QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("ZefraExp.mdb"), QStringLiteral("Zefra_BU.mdb")}));
    const ExportFileCheck check = gImport_CheckFile(exported);
    EXPECT_TRUE(check.ok) << check.message.toStdString();
    QFile old(backup);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("an older file\n"));
}

TEST_F(Exchange, SecondImportAddsNothingAndAnswersEveryRow)
{
    const QString file = exportAll();
    ASSERT_FALSE(gImport_Merge(target, file, false, {}).failed);
    const qint64 before = totalRows(target);
    const ImportResult again = gImport_Merge(target, file, false, {});
    ASSERT_FALSE(again.failed) << again.message.toStdString();
    EXPECT_EQ(totalRows(target), before);
    EXPECT_EQ(again.added, 0);
    AttachedFile exported(target, file, QStringLiteral("f"));
    EXPECT_EQ(count(target, "SELECT count(*) FROM f.tbl_zefra_persons_IP3 WHERE UpdateMsg <> ' 3022 : Record already in database.'"), 0);
    EXPECT_GT(count(target, "SELECT count(*) FROM f.tbl_zefra_station_info_IP1"), 0);
    EXPECT_EQ(count(target, "SELECT count(*) FROM f.tbl_zefra_station_info_IP1 WHERE UpdateMsg <> '3022 : Record already in database.'"), 0);
    // Every row of the file is answered and counted, the station links too.
    qint64 fileRows = 0;
    for (const QString& table : gExchange_Tables(target, QStringLiteral("f"))) {
        SCOPED_TRACE(table.toStdString());
        const QString from = QStringLiteral(" FROM f.") + eng::quoteIdentifier(table);
        EXPECT_EQ(count(target, "SELECT count(*)" + from + " WHERE trim(coalesce(UpdateMsg, '')) = ''"), 0);
        fileRows += count(target, "SELECT count(*)" + from);
    }
    EXPECT_EQ(again.alreadyPresent + again.refused, fileRows);
}

// A key that holds only for some rows (at most one undated training row of a course per person)
// answers only the rows it holds for: a dated row whose course the person has under another date is
// added, not answered as already present.
TEST_F(Exchange, APartialKeyRefusesOnlyTheRowsItCovers)
{
    // The first dated row's course, undated too.
    source.execute(eng::SqlFragment(
        "INSERT INTO tbl_zefra_persons_training (ptra_person_id, ptra_course_code, ptra_course_risk_type, ptra_planned_date) "
        "SELECT ptra_person_id, ptra_course_code, ptra_course_risk_type, NULL FROM tbl_zefra_persons_training "
        "WHERE ptra_planned_date IS NOT NULL ORDER BY 1, 2, 3, 4 LIMIT 1"));
    const QString file = exportAll();
    ASSERT_FALSE(gImport_Merge(target, file, false, {}).failed);
    const QString dated = "SELECT ptra_person_id, ptra_course_code, ptra_course_risk_type, ptra_planned_date FROM "
                          "tbl_zefra_persons_training WHERE ptra_planned_date IS NOT NULL ORDER BY 1, 2, 3, 4 LIMIT 1";
    eng::Recordset row = target.openRecordset(eng::SqlFragment(dated), eng::dbOpenForwardOnly, eng::dbReadOnly);
    ASSERT_FALSE(row.eof()) << "the demo has a dated training row";
    const QVariantList key{row.value(0), row.value(1), row.value(2), row.value(3)};
    row.close();
    // Here the row stands under another date: the file's row is not here.
    target.execute(eng::SqlFragment("UPDATE tbl_zefra_persons_training SET ptra_planned_date = '1999-01-01' WHERE ptra_person_id = ? "
                                    "AND ptra_course_code = ? AND ptra_course_risk_type = ? AND ptra_planned_date = ?",
                                    key));
    const QString undated = "SELECT count(*) FROM tbl_zefra_persons_training WHERE ptra_planned_date IS NULL";
    const qint64 undatedBefore = count(target, undated);
    ASSERT_EQ(undatedBefore, 1);
    const ImportResult again = gImport_Merge(target, file, false, {});
    ASSERT_FALSE(again.failed) << again.message.toStdString();
    EXPECT_EQ(again.added, 1);
    EXPECT_EQ(target.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons_training WHERE ptra_person_id = ? AND "
                                             "ptra_course_code = ? AND ptra_course_risk_type = ? AND ptra_planned_date = ?",
                                             key)).toInt(),
              1);
    // Undated rows the person has already are still answered as present.
    EXPECT_EQ(count(target, undated), undatedBefore);
    AttachedFile f(target, file, QStringLiteral("f"));
    const QString exported =
        target.lookup(eng::SqlFragment("SELECT name FROM f.sqlite_master WHERE name LIKE 'tbl_zefra_persons_training_IP%'")).toString();
    EXPECT_EQ(count(target, "SELECT count(*) FROM f." + exported + " WHERE UpdateMsg <> ' 3022 : Record already in database.'"), 1);
}

// A large table's checks read every row before one is taken: the count moves through the checks of
// its values and through the search for the rows already here, not only once they are taken.
TEST_F(Exchange, ImportCountMovesWhileATableIsChecked)
{
    const qint64 rows = 20000;
    const QString file = handMadeFile(
        QStringLiteral("many.mdb"),
        {"CREATE TABLE tbl_zefra_risk_types_IP1 (UpdateMsg TEXT, risk_type TEXT, risk_type_description TEXT)",
         QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                        "INSERT INTO tbl_zefra_risk_types_IP1 SELECT '  ', 'MANY' || i, 'Risk ' || i FROM n").arg(rows)});
    ASSERT_FALSE(gImport_Merge(target, file, false, {}).failed);
    QList<qint64> told;
    const ImportResult again = gImport_Merge(target, file, false, {}, [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, rows);
        told.append(done);
    });
    ASSERT_FALSE(again.failed) << again.message.toStdString();
    EXPECT_EQ(again.alreadyPresent, rows);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.last(), rows);
    const auto within = [&](qint64 from, qint64 to) {
        return std::any_of(told.begin(), told.end(), [&](qint64 n) { return n > from && n < to; });
    };
    EXPECT_TRUE(within(0, rows / 2)) << "while the values were checked";
    EXPECT_TRUE(within(rows / 2, rows)) << "while the rows already here were sought";
}

// SQLite stores any value in any column: a row with a value its column forbids is refused with the
// engine's answer, counted, and every other row is added.
TEST_F(Exchange, ValuesTheColumnsForbidAreRefusedRowByRow)
{
    const QString file = exportAll();
    const qint64 persons = count(source, "SELECT count(*) FROM tbl_zefra_persons");
    {
        AttachedFile f(target, file, QStringLiteral("f"));
        const QString ids = "(SELECT rowid FROM f.tbl_zefra_persons_IP3 ORDER BY rowid LIMIT 1 OFFSET %1)";
        target.execute(eng::SqlFragment("UPDATE f.tbl_zefra_persons_IP3 SET p_person_id = 'ABC' WHERE rowid = " + ids.arg(0)));
        target.execute(eng::SqlFragment("UPDATE f.tbl_zefra_persons_IP3 SET p_last_name = ? WHERE rowid = " + ids.arg(1),
                                        {QString(10000, u'x')}));
        target.execute(eng::SqlFragment("UPDATE f.tbl_zefra_persons_IP3 SET p_date_of_birth = 'not a date' WHERE rowid = " + ids.arg(2)));
        target.execute(eng::SqlFragment("UPDATE f.tbl_zefra_persons_IP3 SET p_sex = 'QQQQQ' WHERE rowid = " + ids.arg(3)));
    }
    const ImportResult result = gImport_Merge(target, file, false, {});
    ASSERT_FALSE(result.failed) << result.message.toStdString();
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_persons"), persons - 4);
    EXPECT_GE(result.refused, 4);
    AttachedFile f(target, file, QStringLiteral("f"));
    const auto answer = [&](int offset) {
        return target.lookup(eng::SqlFragment("SELECT UpdateMsg FROM f.tbl_zefra_persons_IP3 ORDER BY rowid LIMIT 1 OFFSET ?",
                                              {offset})).toString();
    };
    EXPECT_EQ(answer(0), " 3421 : The Person ID must be 9 digits long.");
    EXPECT_TRUE(answer(1).startsWith(" 3163 : The field is too small")) << answer(1).toStdString();
    EXPECT_EQ(answer(2), " 3421 : Data type conversion error.");
    EXPECT_TRUE(answer(3).startsWith(" 3163 : ")) << answer(3).toStdString();
    EXPECT_EQ(answer(4), "  ");
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_persons WHERE length(p_last_name) > 50 OR p_sex = 'QQQQQ' "
                            "OR length(p_person_id) <> 9 OR p_date_of_birth = 'not a date'"), 0);
}

TEST_F(Exchange, IndividualExportCarriesChosenPersonsIntoTheChosenUnit)
{
    gExport_MakeTmpPersons(source, eng::SqlFragment("p.p_person_id IN (SELECT pq_person_id FROM tbl_zefra_persons_quals "
                                                    "GROUP BY pq_person_id ORDER BY pq_person_id LIMIT 3)"));
    // The working table belongs to this connection: the shared database holds none.
    EXPECT_EQ(count(target, "SELECT count(*) FROM sqlite_master WHERE name = 'tmp_persons'"), 0);
    const QString file = dir.filePath(QStringLiteral("O'Brien's exports/ind.mdb"));
    QDir().mkpath(QFileInfo(file).path());
    gExport_WriteIndividual(source, file);
    const ExportFileCheck check = gImport_CheckFile(file);
    ASSERT_TRUE(check.ok);
    EXPECT_TRUE(check.individual);
    {
        AttachedFile f(source, file, QStringLiteral("f"));
        // The sixteen tables and the five code tables the rows may name.
        EXPECT_EQ(count(source, "SELECT count(*) FROM f.sqlite_master WHERE type = 'table'"), 21);
        EXPECT_EQ(count(source, "SELECT count(*) FROM f.tbl_zefra_persons_IP1 WHERE p_state_nwcg IS NULL AND p_org_level1 IS NULL"), 3);
    }
    const ImportResult result = gImport_Merge(target, file, true, kUnit);
    ASSERT_FALSE(result.failed) << result.message.toStdString();
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQNOR' AND p_org_level1 = 'RG1' "
                            "AND p_org_level4 = '(Placeholder)'"), 3);
    AttachedFile src(target, paths["src"], QStringLiteral("s"));
    EXPECT_EQ(count(target, "SELECT count(*) FROM (SELECT * FROM s.tbl_zefra_persons_quals WHERE pq_person_id IN "
                            "(SELECT p_person_id FROM main.tbl_zefra_persons) EXCEPT SELECT * FROM main.tbl_zefra_persons_quals)"), 0);
    EXPECT_GT(count(target, "SELECT count(*) FROM tbl_zefra_persons_quals"), 0);
}

// Codes the receiving installation lacks travel with the rows that name them: the incident's risk
// type, the person's fitness level, the qualification's type and standard, the experience's type
// and evaluation. Nothing is refused, and the closing message is plain success.
TEST_F(Exchange, IndividualExportCarriesEveryCodeItsRowsName)
{
    const QString job = source.lookup(eng::SqlFragment("SELECT job_code FROM tbl_zefra_jobs_skills ORDER BY 1 LIMIT 1")).toString();
    const QString risk =
        source.lookup(eng::SqlFragment("SELECT job_risk_type FROM tbl_zefra_jobs_skills WHERE job_code = ?", {job})).toString();
    for (const char* sql : {
             "INSERT INTO tbl_zefra_risk_types (risk_type) VALUES ('ZZRT')",
             "INSERT INTO tbl_zefra_fitness_levels (fitness_code, fitness_period) VALUES ('ZF', 12)",
             "INSERT INTO tbl_zefra_qual_types (qual_type) VALUES ('ZQT')",
             "INSERT INTO tbl_zefra_standards_picklist (standard_name) VALUES ('Z standard')",
             "INSERT INTO tbl_zefra_exp_types (exp_type) VALUES ('ZXT')",
             "INSERT INTO tbl_zefra_evaluations (eval_code) VALUES ('ZE')",
             "INSERT INTO tbl_zefra_incidents (incident_no, incident_name, incident_risk_type, incident_start_date) "
             "VALUES ('ZZ-1', 'Far Fire', 'ZZRT', '2024-07-01')",
             "INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, p_org_level2, "
             "p_org_level3, p_org_level4, p_fitness_level) VALUES ('999999991', 'Far', 'Flo', 'X', 'X', 'X', 'X', 'X', 'ZF')",
         })
        source.execute(eng::SqlFragment(QString::fromLatin1(sql)));
    source.execute(eng::SqlFragment("INSERT INTO tbl_zefra_persons_experience (pe_person_id, pe_exp_type, pe_job_code, "
                                    "pe_job_risk_type, pe_incident_no, pe_experience_date, pe_evaluation) VALUES "
                                    "('999999991', 'ZXT', ?, ?, 'ZZ-1', '2024-07-02', 'ZE')",
                                    {job, risk}));
    source.execute(eng::SqlFragment("INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, "
                                    "pq_qual_risk_type, pq_effective_date, pq_expiration_date, pq_qualification_level) VALUES "
                                    "('999999991', 'ZQT', ?, ?, '2024-01-01', '2029-01-01', 'Z standard')",
                                    {job, risk}));
    gExport_MakeTmpPersons(source, eng::SqlFragment("p.p_person_id = '999999991'"));
    const QString file = dir.filePath(QStringLiteral("far.mdb"));
    gExport_WriteIndividual(source, file);
    const ImportResult result = gImport_Merge(target, file, true, kUnit);
    ASSERT_FALSE(result.failed) << result.message.toStdString();
    EXPECT_EQ(result.refused, 0);
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_persons_experience WHERE pe_person_id = '999999991' AND "
                            "pe_exp_type = 'ZXT' AND pe_evaluation = 'ZE'"), 1);
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_incidents WHERE incident_risk_type = 'ZZRT'"), 1);
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_persons_quals WHERE pq_person_id = '999999991' AND "
                            "pq_qual_type = 'ZQT' AND pq_qualification_level = 'Z standard'"), 1);
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_persons WHERE p_person_id = '999999991' AND p_fitness_level = 'ZF'"), 1);
    EXPECT_EQ(gImport_EndMessage(result.refused, file).text, "Import Function successfully completed.");
}

// Rows refused for any reason but "already in the database" are counted, and the closing message
// says how many and where their reasons stand.
TEST_F(Exchange, RefusedRowsAreCountedAndNamedInTheClosingMessage)
{
    const QString file = handMadeFile(
        QStringLiteral("refused.mdb"),
        {"CREATE TABLE tbl_zefra_risk_types_IP1 (UpdateMsg TEXT, risk_type TEXT)",
         "INSERT INTO tbl_zefra_risk_types_IP1 VALUES ('  ', 'NEWRT')",
         "CREATE TABLE tbl_zefra_incidents_IP2 (UpdateMsg TEXT, incident_no TEXT, incident_name TEXT, "
         "incident_risk_type TEXT, incident_start_date TEXT)",
         "INSERT INTO tbl_zefra_incidents_IP2 VALUES ('  ', 'A-1', 'Kept', 'NEWRT', '2024-01-01'), "
         "('  ', 'A-2', 'No risk type', 'NORT', '2024-01-01'), ('  ', 'A-3', 'No risk type either', 'NORT', '2024-01-01')"});
    const ImportResult first = gImport_Merge(target, file, false, {});
    ASSERT_FALSE(first.failed) << first.message.toStdString();
    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(first.refused, 2);
    EXPECT_EQ(first.alreadyPresent, 0);
    const ImportEndMessage end = gImport_EndMessage(first.refused, file);
    EXPECT_TRUE(end.rowsRefused);
    EXPECT_EQ(end.text, "Import Function completed, but 2 rows were refused and not imported.\r\n\r\nThe reason for each "
                        "refused row is in the UpdateMsg column of its table in the export file:\r\n\r\n   " +
                            QDir::toNativeSeparators(file));
    EXPECT_TRUE(gImport_EndMessage(1, file).text.startsWith("Import Function completed, but 1 row was refused"));
    // Again: the rows already taken are not refusals; the two without a risk type still are.
    const ImportResult again = gImport_Merge(target, file, false, {});
    EXPECT_EQ(again.alreadyPresent, 2);
    EXPECT_EQ(again.refused, 2);
}

// Persons come before the unit codes they name when the file holds them in that order (an
// installation's catalogue may carry the unit tables after the persons): they are taken all the same,
// the codes with the file's names; a code no table of the file brings is put back, named as restored,
// and the station links it brings stay too.
TEST_F(Exchange, PersonsComeBeforeTheirUnitCodesAndMissingCodesArePutBack)
{
    target.execute("INSERT INTO tbl_zefra_tables (Table_name, screen_name, import_priority, table_type) VALUES "
                   "('tbl_zefra_nwcgs', 'State-NWCG Units', 4, 'REF'), ('tbl_zefra_orgs_level1', 'Org Level 1', 4, 'REF')");
    const QString file = handMadeFile(
        QStringLiteral("units.mdb"),
        {"CREATE TABLE tbl_zefra_persons_IP3 (UpdateMsg TEXT(255), p_person_id TEXT(9), p_last_name TEXT(50), "
         "p_first_name TEXT(50), p_state_nwcg TEXT(6), p_org_level1 TEXT(20), p_org_level2 TEXT(20), p_org_level3 TEXT(20), "
         "p_org_level4 TEXT(20))",
         "INSERT INTO tbl_zefra_persons_IP3 VALUES ('  ', '900000001', 'Doe', 'Jo', 'ZQNEW', 'RGNEW', 'DSTGONE', "
         "'(Placeholder)', '(Placeholder)'), ('  ', '900000002', 'Roe', 'Al', 'zqnew', 'RGNEW', '(Placeholder)', "
         "'(Placeholder)', '(Placeholder)')",
         "CREATE TABLE tbl_zefra_nwcgs_IP4 (UpdateMsg TEXT(255), state_nwcg TEXT(6), state_nwcg_name TEXT(100), "
         "nwcg_geograpnic_area TEXT(50))",
         "INSERT INTO tbl_zefra_nwcgs_IP4 VALUES ('  ', 'ZQNEW', 'New Demo Unit', 'Demo Area North')",
         "CREATE TABLE tbl_zefra_orgs_level1_IP4 (UpdateMsg TEXT(255), org_level1_abbrev TEXT(20), org_level1_name TEXT(100))",
         "INSERT INTO tbl_zefra_orgs_level1_IP4 VALUES ('  ', 'RGNEW', 'New Region')",
         "CREATE TABLE tbl_zefra_orgs_stations_IP9 (UpdateMsg TEXT(255), os_station_id TEXT(10), os_state_nwcg TEXT(6), "
         "os_org_level1_abbrev TEXT(20), os_org_level2_abbrev TEXT(20), os_org_level3_abbrev TEXT(20), os_org_level4_abbrev TEXT(20))",
         "INSERT INTO tbl_zefra_orgs_stations_IP9 VALUES ('  ', '0000000005', 'ZQFAR', 'RGNEW', '(Placeholder)', "
         "'(Placeholder)', '(Placeholder)')",
         "CREATE TABLE tbl_zefra_station_info_IP1 (UpdateMsg TEXT(255), si_station_id TEXT(10), si_station_address_line1 TEXT(100), "
         "si_station_address_city TEXT(50), si_station_address_state TEXT(20), si_station_address_zip TEXT(10))",
         "INSERT INTO tbl_zefra_station_info_IP1 VALUES ('  ', '0000000005', '1 Fir St', 'Aspen', 'CO', '81611')"});
    const ImportResult result = gImport_Merge(target, file, false, {});
    ASSERT_FALSE(result.failed) << result.message.toStdString();
    EXPECT_EQ(result.refused, 0);
    EXPECT_EQ(result.added, 6);
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQNEW'"), 2);
    EXPECT_EQ(target.lookup("SELECT group_concat(state_nwcg || '=' || state_nwcg_name, ';') FROM (SELECT * FROM "
                            "tbl_zefra_nwcgs ORDER BY 1)")
                  .toString(),
              "*=wildcard;ZQFAR=Restored (was missing);ZQNEW=New Demo Unit");
    EXPECT_EQ(target.lookup("SELECT org_level1_name FROM tbl_zefra_orgs_level1 WHERE org_level1_abbrev = 'RGNEW'").toString(),
              "New Region");
    EXPECT_EQ(target.lookup("SELECT org_level2_name FROM tbl_zefra_orgs_level2 WHERE org_level2_abbrev = 'DSTGONE'").toString(),
              "Restored (was missing)");
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_orgs_stations WHERE os_state_nwcg = 'ZQFAR'"), 1);
    EXPECT_EQ(count(target, "SELECT count(*) FROM pragma_foreign_key_check"), 0);
}

TEST_F(Exchange, IndividualExportWithoutATableIsAFailure)
{
    gExport_MakeTmpPersons(source, eng::SqlFragment("1 = 1"));
    const QString file = dir.filePath(QStringLiteral("ind.mdb"));
    gExport_WriteIndividual(source, file);
    {
        eng::Database f = eng::DBEngine::instance().openDatabase(file);
        f.execute(eng::SqlFragment("DROP TABLE tbl_zefra_persons_quals_IP4"));
        f.close();
    }
    const ImportResult result = gImport_Merge(target, file, true, kUnit);
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.message.contains("tbl_zefra_persons_quals_IP4"));
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_persons"), 0);
}

// The import's backup is the installation's from its first byte: its work file has the group's mode
// whenever a stretch of it has been written, and so has anything SQLite writes beside it, so one left
// by a killed import is not readable by other accounts either.
TEST_F(Exchange, TheImportBackupIsTheGroupsWhileItIsWritten)
{
    const QString folder = QFileInfo(paths["dst"]).absolutePath();
    const gid_t group = testsupport::shareFolder(folder);
    const mode_t umaskBefore = ::umask(022);
    target.close();
    {
        testsupport::WriteModeWatch watch;
        target = eng::DBEngine::instance().openDatabase(paths["dst"]);
        const QString backup = QDir(folder).filePath(QStringLiteral("Zefra_BU.mdb"));
        QStringList partModes;
        gImport_Backup(target, backup, [&](qint64, qint64) {
            partModes << testsupport::fileMode(backup + QStringLiteral(".part")).section(u' ', 2);
        });
        ::umask(umaskBefore);
        ASSERT_FALSE(partModes.isEmpty());
        for (const QString& mode : partModes)
            EXPECT_EQ(mode, QStringLiteral("gid %1 mode 0660").arg(group));
        const QList<testsupport::WriteModeWatch::Seen> seen = watch.of(folder, QStringLiteral("Zefra_BU.mdb"));
        for (const auto& s : seen) {
            EXPECT_EQ(s.mode, 0660u) << s.path.toStdString() << (s.write ? " written" : " opened");
            EXPECT_EQ(s.group, group) << s.path.toStdString();
        }
    }
    ::umask(umaskBefore);
    EXPECT_EQ(testsupport::fileMode(QDir(folder).filePath(QStringLiteral("Zefra_BU.mdb"))).section(u' ', 4), QStringLiteral("mode 0660"));
}

TEST_F(Exchange, AFailedImportLeavesDatabaseAndFileAsTheyWere)
{
    const QString file = exportAll();
    {
        // A late table that cannot be taken: its column is not in this installation.
        eng::Database f = eng::DBEngine::instance().openDatabase(file);
        f.execute(eng::SqlFragment("ALTER TABLE tbl_zefra_persons_taskbooks_IP4 ADD COLUMN ptas_unknown TEXT(5)"));
        f.close();
    }
    const qint64 before = totalRows(target);
    const QString counter = target.lookup("SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = 'si_station_id'").toString();
    const ImportResult result = gImport_Merge(target, file, false, {});
    EXPECT_TRUE(result.failed);
    EXPECT_TRUE(result.message.contains("ptas_unknown")) << result.message.toStdString();
    EXPECT_EQ(totalRows(target), before);
    EXPECT_EQ(target.lookup("SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = 'si_station_id'").toString(), counter);
    AttachedFile f(target, file, QStringLiteral("f"));
    EXPECT_EQ(count(target, "SELECT count(*) FROM f.tbl_zefra_persons_IP3 WHERE UpdateMsg <> '  '"), 0);
}

TEST_F(Exchange, ColumnsAreMatchedByNameNotPosition)
{
    // The same columns in another order, as an older installation might write them.
    const QString file = handMadeFile("reordered.mdb", {
        "CREATE TABLE tbl_zefra_risk_types_IP1 (UpdateMsg TEXT(255), risk_type_description TEXT(50), risk_type TEXT(20))",
        "INSERT INTO tbl_zefra_risk_types_IP1 VALUES ('  ', 'Described', 'ZZRISK')"});
    const ImportResult result = gImport_Merge(target, file, false, {});
    ASSERT_FALSE(result.failed) << result.message.toStdString();
    EXPECT_EQ(target.lookup("SELECT risk_type FROM tbl_zefra_risk_types WHERE risk_type_description = 'Described'").toString(), "ZZRISK");
}

TEST_F(Exchange, OnlyCatalogueTablesAreImportTargets)
{
    struct Case {
        const char* table;
        const char* says;
    };
    const Case cases[] = {
        {"tbl_zefra_uac_ago_groups_IP1", "never imported"},
        {"tbl_zefra_uac_ola_user_org_IP2", "never imported"},
        {"tbl_zefra_parameters_IP1", "never imported"},
        {"tbl_zefra_persons_instructors_IP1", "does not import"},
    };
    for (const Case& c : cases) {
        const QString file = handMadeFile(QString::fromUtf8(c.table) + ".mdb",
                                          {QStringLiteral("CREATE TABLE %1 (UpdateMsg TEXT(255), PT_Key TEXT(50))").arg(c.table)});
        const ImportResult result = gImport_Merge(target, file, false, {});
        EXPECT_TRUE(result.failed) << c.table;
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.says))) << result.message.toStdString();
    }
}

TEST_F(Exchange, PrioritiesAreWholeNumbers)
{
    // Priority 12 goes to the courses after the risk types of priority 2 that they name.
    const QString file = handMadeFile("prio.mdb", {
        "CREATE TABLE tbl_zefra_courses_IP12 (UpdateMsg TEXT(255), course_code TEXT(20), risk_type TEXT(20))",
        "INSERT INTO tbl_zefra_courses_IP12 VALUES ('  ', 'C-1', 'ZZRISK')",
        "CREATE TABLE tbl_zefra_risk_types_IP2 (UpdateMsg TEXT(255), risk_type TEXT(20))",
        "INSERT INTO tbl_zefra_risk_types_IP2 VALUES ('  ', 'ZZRISK')"});
    const ImportResult result = gImport_Merge(target, file, false, {});
    ASSERT_FALSE(result.failed) << result.message.toStdString();
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_courses WHERE course_code = 'C-1'"), 1);
}

TEST_F(Exchange, StationsTakeTheNextCounterValue)
{
    target.execute("UPDATE tbl_zefra_parameters SET PT_Value = '41' WHERE PT_Key = 'si_station_id'");
    const QString file = handMadeFile("st.mdb", {
        "CREATE TABLE tbl_zefra_orgs_stations_IP9 (UpdateMsg TEXT(255), os_station_id TEXT(10), os_state_nwcg TEXT(6), "
        "os_org_level1_abbrev TEXT(20), os_org_level2_abbrev TEXT(20), os_org_level3_abbrev TEXT(20), os_org_level4_abbrev TEXT(20))",
        "INSERT INTO tbl_zefra_orgs_stations_IP9 VALUES ('  ', '0000000005', 'AB123', 'R1', 'D1', 'C1', 'S1')",
        "CREATE TABLE tbl_zefra_station_info_IP1 (UpdateMsg TEXT(255), si_station_id TEXT(10), si_station_address_line1 TEXT(100), "
        "si_station_address_city TEXT(50), si_station_address_state TEXT(20), si_station_address_zip TEXT(10))",
        "INSERT INTO tbl_zefra_station_info_IP1 VALUES ('  ', '0000000005', '1 Fir St', 'Aspen', 'CO', '81611'), "
        "('  ', '0000000006', '1 Fir St', 'Aspen', 'CO', '81611')"});
    const ImportResult result = gImport_Merge(target, file, false, {});
    ASSERT_FALSE(result.failed) << result.message.toStdString();
    EXPECT_EQ(target.lookup("SELECT si_station_id FROM tbl_zefra_station_info WHERE si_station_address_line1 = '1 Fir St'").toString(),
              "0000000042");
    EXPECT_EQ(target.lookup("SELECT os_station_id FROM tbl_zefra_orgs_stations").toString(), "0000000042");
    EXPECT_EQ(target.lookup("SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = 'si_station_id'").toString(), "42");
    AttachedFile f(target, file, QStringLiteral("f"));
    EXPECT_EQ(target.lookup("SELECT UpdateMsg FROM f.tbl_zefra_station_info_IP1 WHERE si_station_id = '0000000006'").toString(),
              "3022 : Record already in database.");
}

// A station not taken (its first address line already here, or a value it cannot hold) leaves its
// links out too: each is answered as its station was, so every row of the file is either added or
// answered, on the first import and on the second.
TEST_F(Exchange, LinksOfAStationNotTakenAreAnsweredLikeIt)
{
    const QString file = handMadeFile("links.mdb", {
        "CREATE TABLE tbl_zefra_orgs_stations_IP9 (UpdateMsg TEXT(255), os_station_id TEXT(10), os_state_nwcg TEXT(6), "
        "os_org_level1_abbrev TEXT(20), os_org_level2_abbrev TEXT(20), os_org_level3_abbrev TEXT(20), os_org_level4_abbrev TEXT(20))",
        "INSERT INTO tbl_zefra_orgs_stations_IP9 VALUES ('  ', '0000000005', 'AB123', 'R1', 'D1', 'C1', 'S1'), "
        "('  ', '0000000006', 'AB123', 'R1', 'D1', 'C1', 'S2'), ('  ', '0000000007', 'AB123', 'R1', 'D1', 'C1', 'S3')",
        "CREATE TABLE tbl_zefra_station_info_IP1 (UpdateMsg TEXT(255), si_station_id TEXT(10), si_station_address_line1 TEXT(100), "
        "si_station_address_city TEXT(50), si_station_address_state TEXT(20), si_station_address_zip TEXT(10))",
        "INSERT INTO tbl_zefra_station_info_IP1 VALUES ('  ', '0000000005', '1 Fir St', 'Aspen', 'CO', '81611'), "
        "('  ', '0000000006', '1 Fir St', 'Aspen', 'CO', '81611'), "
        "('  ', '0000000007', '2 Elm St', 'Aspen', 'CO', '81611-0000-0000'), "
        // Without an id a station has no links, taken or not.
        "('  ', NULL, '1 Fir St', 'Aspen', 'CO', '81611'), ('  ', NULL, '3 Oak St', 'Aspen', 'CO', '81611')"});
    const auto answers = [&](const char* table) {
        AttachedFile f(target, file, QStringLiteral("f"));
        return target.lookup(eng::SqlFragment(QStringLiteral("SELECT group_concat(si || '=' || UpdateMsg, ';') FROM (SELECT "
                                                             "%1 AS si, UpdateMsg FROM f.%2 ORDER BY 1)")
                                                  .arg(QString::fromLatin1(table).contains(u"station_info") ? "si_station_id" : "os_station_id",
                                                       QString::fromLatin1(table))))
            .toString();
    };
    const ImportResult first = gImport_Merge(target, file, false, {});
    ASSERT_FALSE(first.failed) << first.message.toStdString();
    EXPECT_EQ(first.added, 3);
    EXPECT_EQ(first.alreadyPresent, 3);
    EXPECT_EQ(first.refused, 2);
    const QString tooLong = answers("tbl_zefra_station_info_IP1").section(u';', 2).section(u'=', 1);
    EXPECT_TRUE(tooLong.startsWith(u" 3163 : ")) << tooLong.toStdString();
    EXPECT_EQ(answers("tbl_zefra_orgs_stations_IP9"),
              "0000000005=  ;0000000006=3022 : Record already in database.;0000000007=" + tooLong);
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_orgs_stations"), 1);

    const ImportResult again = gImport_Merge(target, file, false, {});
    ASSERT_FALSE(again.failed) << again.message.toStdString();
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.alreadyPresent, 6);
    EXPECT_EQ(again.refused, 2);
    EXPECT_EQ(answers("tbl_zefra_orgs_stations_IP9"), "0000000005=3022 : Record already in database.;0000000006=3022 : Record "
                                                      "already in database.;0000000007=" + tooLong);
    EXPECT_EQ(count(target, "SELECT count(*) FROM tbl_zefra_orgs_stations"), 1);
}

TEST_F(Exchange, OrganisationExportHoldsOnlyTheUnitsPersonsUnderTheDataFilter)
{
    const QString state = source.lookup("SELECT p_state_nwcg FROM tbl_zefra_persons ORDER BY p_person_id").toString();
    PersonSelection selection;
    selection.kind = SelectionKind::Organizations;
    selection.orgWhere = gExport_OrgWhere(state, {"(Wildcard)", "x", "x", "x"});
    const QString file = dir.filePath(QStringLiteral("org.mdb"));
    gExport_WriteRegular(source, file, catalogueTables(), selection);
    AttachedFile f(source, file, QStringLiteral("f"));
    const qint64 inUnit = count(source, "SELECT count(*) FROM tbl_zefra_persons WHERE p_state_nwcg = ?", {state});
    EXPECT_EQ(count(source, "SELECT count(*) FROM f.tbl_zefra_persons_IP3"), inUnit);
    EXPECT_EQ(count(source, "SELECT count(*) FROM f.tbl_zefra_persons_quals_IP4 WHERE pq_person_id NOT IN "
                            "(SELECT p_person_id FROM f.tbl_zefra_persons_IP3)"), 0);
    f.detach();
    // The user's data filter narrows it further.
    selection.dataFilter = eng::SqlFragment("p_person_id = (SELECT min(p_person_id) FROM tbl_zefra_persons)");
    gExport_WriteRegular(source, file, catalogueTables(), selection);
    AttachedFile g(source, file, QStringLiteral("g"));
    EXPECT_EQ(count(source, "SELECT count(*) FROM g.tbl_zefra_persons_IP3"), 1);
}

TEST_F(Exchange, OnlyWholeExportFilesAreTaken)
{
    const QString good = exportAll();
    QFile text(dir.filePath("notes.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is plain text, not a database\n");
    text.close();
    const QString noTables = handMadeFile("plain.mdb", {"CREATE TABLE people (name TEXT)"});
    const QString withTrigger = handMadeFile("trig.mdb", {
        "CREATE TABLE tbl_zefra_risk_types_IP1 (UpdateMsg TEXT(255), risk_type TEXT(20))",
        "CREATE TRIGGER t AFTER UPDATE ON tbl_zefra_risk_types_IP1 BEGIN DELETE FROM tbl_zefra_risk_types_IP1; END"});
    QFile::copy(good, dir.filePath("upper.MdB"));
    struct Case {
        QString path;
        bool ok;
        QString message;
    };
    const QString legal = QStringLiteral("This is not a legal Access database. Either choose the correct database or press the Cancel button.");
    const Case cases[] = {
        {good, true, {}},
        {dir.filePath("upper.MdB"), true, {}},
        {dir.filePath("export.mde"), false, legal},
        {text.fileName(), false, gsImport_NotAnExport},
        {noTables, false, gsImport_NotAnExport},
        {withTrigger, false, gsImport_NotAnExport},
    };
    for (const Case& c : cases) {
        const ExportFileCheck check = gImport_CheckFile(c.path);
        EXPECT_EQ(check.ok, c.ok) << c.path.toStdString();
        EXPECT_EQ(check.message, c.message) << c.path.toStdString();
    }
}

// The import asks a file it checked whether it is an individual export by its table names alone: a
// page damaged since is not read (the whole check refuses the file, the names still tell its kind).
TEST_F(Exchange, AFileCheckedBeforeIsToldByItsTableNames)
{
    gExport_MakeTmpPersons(source, eng::SqlFragment("p.p_person_id IN (SELECT min(p_person_id) FROM tbl_zefra_persons)"));
    const QString individual = dir.filePath(QStringLiteral("ind.mdb"));
    gExport_WriteIndividual(source, individual);
    const QString regular = exportAll();
    for (const QString& file : {individual, regular}) {
        const bool isIndividual = file == individual;
        const ExportFileCheck whole = gImport_CheckFile(file);
        ASSERT_TRUE(whole.ok) << file.toStdString();
        EXPECT_EQ(whole.individual, isIndividual);
        // Zeros over the file's last page, a table's page: quick_check refuses it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(f.size() - 4096));
        f.write(QByteArray(4096, '\0'));
        f.close();
        EXPECT_FALSE(gImport_CheckFile(file).ok) << file.toStdString();
        const ExportFileCheck named = gImport_CheckFile(file, {}, FileCheck::NamesOnly);
        EXPECT_TRUE(named.ok) << file.toStdString();
        EXPECT_EQ(named.individual, isIndividual);
    }
}

TEST_F(Exchange, AKilledImportLeavesTheTargetIntact)
{
    const QString file = exportAll();
    const QString targetPath = paths["dst"];
    target.close();
    const pid_t child = fork();
    if (child == 0) {
        eng::DBEngine engine;
        eng::Database db = engine.openDatabase(targetPath);
        for (;;)
            gImport_Merge(db, file, false, {}); // killed somewhere inside
    }
    // Kill while the import's journal is on disk (inside its transaction).
    EXPECT_TRUE(testsupport::waitForFile(targetPath + QStringLiteral("-journal"))) << "the import never began";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    eng::DBEngine engine;
    eng::Database db = engine.openDatabase(targetPath);
    EXPECT_EQ(db.lookup("PRAGMA integrity_check").toString(), "ok");
    const qint64 persons = count(db, "SELECT count(*) FROM tbl_zefra_persons");
    const qint64 quals = count(db, "SELECT count(*) FROM tbl_zefra_persons_quals");
    // Either nothing or the whole first import: never a part of it.
    EXPECT_TRUE((persons == 0 && quals == 0) ||
                (persons == count(source, "SELECT count(*) FROM tbl_zefra_persons") &&
                 quals == count(source, "SELECT count(*) FROM tbl_zefra_persons_quals")));
    db.close();
}

// The export and the import's backup put their finished file in place by one rename over the old one,
// which keeps the old file's mode (here one closed to the group's writes) and leaves no work file.
TEST_F(Exchange, TheNewFileTakesTheOldOnesPlaceAndMode)
{
    const QString exported = dir.filePath(QStringLiteral("ZefraExp010203.mdb"));
    const QString backup = QFileInfo(paths["dst"]).absolutePath() + QStringLiteral("/Zefra_BU.mdb");
    for (const QString& file : {exported, backup}) {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the file before");
        old.close();
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    }
    gExport_WriteRegular(source, exported, catalogueTables(), {});
    gImport_Backup(target, backup);
    for (const QString& file : {exported, backup}) {
        SCOPED_TRACE(file.toStdString());
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_GT(st.st_size, 1000);
        EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList({QStringLiteral("*.part*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
    }
    EXPECT_TRUE(gImport_CheckFile(exported).ok);
}

// Killed with SIGKILL in the middle of its work, an export leaves its work file and lock file in the
// folder the user chose, and the import's backup its work file beside the database. The next start
// finds them (the export's through its record) and removes them, and so does the next run of the
// same job; the files they were to replace stay as they were.
TEST_F(Exchange, WhatAKilledExportOrBackupLeftGoesWithTheNextStartOrRun)
{
    const QString folder = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString exported = folder + QStringLiteral("/ZefraExp010203.mdb");
    const QString backup = QFileInfo(paths["src"]).absolutePath() + QStringLiteral("/Zefra_BU.mdb");
    for (const QString& file : {exported, backup}) {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the file before");
    }
    const QString sourcePath = paths["src"];
    const QStringList tables = catalogueTables();
    // Rows enough for the backup's copy to take turns.
    source.execute(eng::SqlFragment("CREATE TABLE bulk (x)"));
    source.execute(eng::SqlFragment("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                    "INSERT INTO bulk SELECT randomblob(500) FROM n"));
    // The job in a child process of its own, killed once it has begun writing (after `meanwhile`).
    const auto killedInTheMiddle = [&](bool exporting, const std::function<void()>& meanwhile = {}) {
        testsupport::Pipe ready(testsupport::Pipe::FromChild);
        const pid_t job = testsupport::startChild([&] {
            eng::DBEngine own;
            eng::Database db = own.openDatabase(sourcePath);
            // The export once rows are written; the backup at its first turn (its pages stay in
            // memory until they are all made).
            const auto stop = [&](qint64 done, qint64) {
                if (done > 0 || !exporting) {
                    ready.signal();
                    for (;;)
                        ::pause();
                }
            };
            if (exporting)
                gExport_WriteRegular(db, exported, tables, {}, stop);
            else
                gImport_Backup(db, backup, stop);
            return 0;
        });
        const bool began = ready.wait();
        if (began && meanwhile)
            meanwhile();
        ::kill(job, SIGKILL);
        EXPECT_EQ(testsupport::waitChild(job), -1);
        return began;
    };
    const auto left = [&] {
        QStringList names = QDir(folder).entryList({QStringLiteral("*.part*")}, QDir::AllEntries | QDir::Hidden);
        names += QDir(QFileInfo(backup).absolutePath()).entryList({QStringLiteral("*.part*")}, QDir::AllEntries | QDir::Hidden);
        return names;
    };
    const auto records = [] { return QDir(zefra::gsWorkFileRecords_Folder()).entryList(QDir::Files | QDir::Hidden); };
    // While it lives, another export of the same file is refused and takes nothing of it away, and a
    // start removes nothing.
    ASSERT_TRUE(killedInTheMiddle(true, [&] {
        try {
            gExport_WriteRegular(source, exported, tables, {});
            ADD_FAILURE() << "a second export of the file went through";
        } catch (const eng::RaisedError& e) {
            EXPECT_EQ(e.number(), 70);
            EXPECT_EQ(e.description(), QStringLiteral("Permission denied: '%1' is in use.").arg(exported));
        }
        EXPECT_EQ(zefra::gWorkFiles_RemoveRecordedLeft(), QStringList());
        EXPECT_TRUE(left().contains(QStringLiteral("ZefraExp010203.mdb.part")));
    }));
    ASSERT_TRUE(killedInTheMiddle(false));
    EXPECT_TRUE(left().contains(QStringLiteral("ZefraExp010203.mdb.part")));
    EXPECT_TRUE(left().contains(QStringLiteral("ZefraExp010203.mdb.part.lock")));
    EXPECT_TRUE(left().contains(QStringLiteral("Zefra_BU.mdb.part")));
    EXPECT_EQ(records().size(), 1);
    // The next start: the application database open, this account's records read.
    zefra::gWorkFiles_RemoveLeftBeside(sourcePath);
    EXPECT_EQ(zefra::gWorkFiles_RemoveRecordedLeft(), QStringList{exported + QStringLiteral(".part")});
    EXPECT_EQ(left(), QStringList());
    EXPECT_EQ(records(), QStringList());
    for (const QString& file : {exported, backup}) {
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("the file before"));
    }
    // The next run of the same job.
    ASSERT_TRUE(killedInTheMiddle(true));
    ASSERT_TRUE(killedInTheMiddle(false));
    ASSERT_FALSE(left().isEmpty());
    gExport_WriteRegular(source, exported, tables, {});
    gImport_Backup(source, backup);
    EXPECT_EQ(left(), QStringList());
    EXPECT_EQ(records(), QStringList());
    EXPECT_TRUE(gImport_CheckFile(exported).ok);
}
