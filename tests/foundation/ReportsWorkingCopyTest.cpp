#include "foundation/InstalledFixture.h"

#include "foundation/ReportsWorkingCopy.h"
#include "support/ForkedChild.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using namespace zefra;
namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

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
    static mode_t modeOf(const QString& path)
    {
        struct stat st = {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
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
    EXPECT_EQ(modeOf(gsReportsCopies_Folder()), 0700u);
    EXPECT_EQ(links(copy), QStringLiteral("tbl_zefra_persons=;DATABASE=%1|tbl_zefra_version_info=;DATABASE=%1").arg(install.applicationMdb));
    EXPECT_EQ(links(install.reportsMdb), configuredLinks);

    const QString otherCopy = gsReportsMdb_Establish(other, install.reportsMdb);
    EXPECT_NE(otherCopy, copy);
    EXPECT_EQ(links(otherCopy), QStringLiteral("tbl_zefra_persons=;DATABASE=%1|tbl_zefra_version_info=;DATABASE=%1").arg(other));
    EXPECT_EQ(links(copy), QStringLiteral("tbl_zefra_persons=;DATABASE=%1|tbl_zefra_version_info=;DATABASE=%1").arg(install.applicationMdb));
    EXPECT_TRUE(recorder.failures().isEmpty());
}

// A copy of the configured version is kept as it is (its settings with it); one of another version
// is made again from the configured database keeping this account's settings; one that cannot be
// read is made again with the configured settings. Change the Reports Database makes it again from
// the chosen database, settings included.
TEST_F(ReportsWorkingCopy, ACopyOfAnotherVersionOrUnreadableIsMadeAgain)
{
    sqlOn(install.reportsMdb, "UPDATE tbl_zefra_card_defaults SET cd_approved_by = 'Installation'");
    struct Case {
        const char* what;
        const char* change;  // on the copy; nullptr: its bytes are damaged
        bool remake;
        const char* version; // of the copy afterwards
        const char* approver;
    };
    const Case cases[] = {
        {"same version", "UPDATE tbl_zefra_version_rpts SET vr_version = '5.0.0'", false, "5.0.0", "Mine"},
        {"older version", "UPDATE tbl_zefra_version_rpts SET vr_version = 'V4.9.9'", false, "V5.0.0", "Mine"},
        {"no version table", "DROP TABLE tbl_zefra_version_rpts", false, "V5.0.0", "Installation"},
        {"damaged", nullptr, false, "V5.0.0", "Installation"},
        {"made again on a change", "UPDATE tbl_zefra_version_rpts SET vr_version = 'V5.0.0'", true, "V5.0.0", "Installation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString copy = gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
        sqlOn(copy, "UPDATE tbl_zefra_card_defaults SET cd_approved_by = 'Mine'");
        if (c.change) {
            sqlOn(copy, c.change);
        } else {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(4096, 'x'));
        }
        EXPECT_EQ(gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb, c.remake), copy);
        EXPECT_EQ(lookup(copy, "SELECT vr_version FROM tbl_zefra_version_rpts"), QLatin1String(c.version));
        EXPECT_EQ(lookup(copy, "SELECT cd_approved_by FROM tbl_zefra_card_defaults"), QLatin1String(c.approver));
        EXPECT_EQ(lookup(copy, "SELECT count(*) FROM tbl_zefra_card_defaults"), QStringLiteral("1"));
        EXPECT_EQ(QDir(QFileInfo(copy).absolutePath()).entryList({QStringLiteral("*.part-*")}, QDir::Files), QStringList());
    }
    EXPECT_EQ(lookup(install.reportsMdb, "SELECT cd_approved_by FROM tbl_zefra_card_defaults"), QStringLiteral("Installation"));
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

// A card run's copy holds the working copy's settings and links, lies in a folder of its own and
// goes with the run; one left by a program that died, and a copy it was making, are removed by the
// next start.
TEST_F(ReportsWorkingCopy, ARunCopyGoesWithItsRunOrWithTheNextStart)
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
    }
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(second).absolutePath()));

    // A process that is gone: a child that ended.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_EQ(testsupport::waitChild(gone), 0);
    const QString runs = QFileInfo(working).absolutePath() + QStringLiteral("/runs");
    const QString abandoned = runs + QStringLiteral("/%1-0a1b2c3d4e5f").arg(gone);
    const QString mine = runs + QStringLiteral("/%1-0a1b2c3d4e5f").arg(::getpid());
    const QString part = working + QStringLiteral(".part-%1").arg(gone);
    ASSERT_TRUE(QDir().mkpath(abandoned));
    ASSERT_TRUE(QDir().mkpath(mine));
    for (const QString& file : {part, part + QStringLiteral("-journal")}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    gsReportsMdb_MakeWorking(install.reportsMdb, install.applicationMdb);
    EXPECT_FALSE(QFileInfo::exists(abandoned));
    EXPECT_FALSE(QFileInfo::exists(part));
    EXPECT_FALSE(QFileInfo::exists(part + QStringLiteral("-journal")));
    EXPECT_TRUE(QFileInfo::exists(mine));
    QDir(mine).removeRecursively();
}
