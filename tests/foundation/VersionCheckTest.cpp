/*
 * Checks the version rules between the program and its two databases, and the links from the
 * reports database to the application database. The first tests call functions that return a
 * refusal text, empty when the version passes. The fixture tests then alter the installed files,
 * run the check or the relinking, and read the outcome from the recorded boxes, the ended state
 * and the flag passed in. That flag goes both ways: false on entry means start-up, true means a
 * database is being selected, and a refused selection sets it to false. Loops rebuild the
 * installation and reset the ended state for each case, so no damage carries over.
 */
#include "foundation/InstalledFixture.h"

#include "foundation/VersionCheck.h"

#include "foundation/Configuration.h"
#include "foundation/Installation.h"

#include <QFile>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

#include <unistd.h>

using namespace zefra;
namespace eng = platform::engine;

namespace {

// The closing sentence several expected messages share; most of those comparisons are of the whole
// text, so its wording must match to the last character.
const QString kSupport = QStringLiteral("Please contact your Zefra representative or go to "
                                        "https://www.veltmar.com/corvantis/support.");

} // namespace

TEST(VersionNumbers, ProgramNumberAndDigits)
{
    // Bound to the build's own version, so this expectation has to move with it.
    EXPECT_EQ(giApp_VersionNumber(), 500); // this build is 5.0.0
    struct Case {
        const char* text;
        int count;
        const char* digits;
    };
    // The count limits digits, not dotted parts: "v10.2.3" with 3 gives "102" and drops the last
    // part. Other characters are skipped wherever they stand, and text with too few digits gives a
    // shorter result, down to an empty one.
    const Case cases[] = {{"V5.0.0", 3, "500"}, {"4.12", 3, "412"}, {"5.1", 3, "51"}, {"v10.2.3", 3, "102"},
                          {"abc", 3, ""},       {"V5.2", 1, "5"},    {"x7y", 1, "7"}};
    for (const Case& c : cases)
        EXPECT_EQ(gsVersion_Digits(QLatin1String(c.text), c.count), QLatin1String(c.digits)) << c.text;
}

TEST(VersionNumbers, ReportsVersionsNotNewerThanTheProgramPass)
{
    // Versions compare as their joined digits: V5.0.1 is 501 and is refused by program 500, while
    // V4.9.9 is 499 and passes. An equal number passes too, as 105 against 105 shows. "5.1" has
    // only two digits and gets the format error instead of a comparison.
    struct Case {
        const char* text;
        // Passed in rather than taken from the build, so the rule can be tried against program
        // numbers such as 2112 and 105.
        int program;
        const char* refusalStart; // nullptr: passes
    };
    const Case cases[] = {
        {"V5.0.0", 500, nullptr},
        {"V4.9.9", 500, nullptr},
        {"V5.0.1", 500, "There is a compatibility error in your version of Zefra"},
        {"5.1", 500, "There is an error in the Report Version Number: it must consist of 3 numbers. "},
        {"9.9.9", 2112, nullptr}, // 2.1.12 compares as 2112
        {"1.0.5", 105, nullptr},
        {"1.0.6", 105, "There is a compatibility error"},
    };
    for (const Case& c : cases) {
        // Only the beginning of a refusal is compared here; the endings, which depend on the
        // selection flag, are pinned below.
        const QString refusal = gsVersion_ReportsRefusal(QLatin1String(c.text), false, c.program);
        if (!c.refusalStart)
            EXPECT_TRUE(refusal.isEmpty()) << c.text;
        else
            EXPECT_TRUE(refusal.startsWith(QLatin1String(c.refusalStart))) << c.text << ": " << refusal.toStdString();
    }
    // In selection mode the sentence about not selecting the database stands between the version
    // list and the support sentence.
    EXPECT_EQ(gsVersion_ReportsRefusal(QStringLiteral("V5.0.1"), true, 500),
              QStringLiteral("There is a compatibility error in your version of Zefra - your Reports Database version is "
                             "newer than your Application version. This combination will not work. \nYour current "
                             "versions are as follows: \n          Application Version Number : 500\n          "
                             "Reports Database Version   : 501\n\nYou cannot select this database.") +
                  kSupport);
    // The last characters, two more than the support sentence is long, must be the blank line and
    // that sentence: at start-up nothing about selecting comes between.
    EXPECT_EQ(gsVersion_ReportsRefusal(QStringLiteral("V5.0.1"), false, 500).right(kSupport.size() + 2),
              QStringLiteral("\n\n") + kSupport);
    // "10" yields two digits. In selection mode this format error ends without the support
    // sentence, unlike the compatibility error above.
    EXPECT_EQ(gsVersion_ReportsRefusal(QStringLiteral("10"), true, 500),
              QStringLiteral("There is an error in the Report Version Number: it must consist of 3 numbers. You cannot "
                             "select this database."));
}

TEST(VersionNumbers, TheApplicationsFirstDigitMustBeTheMajorNumber)
{
    // Only the first digit counts for the application database, so V5.2 passes with major number 5
    // although the program is 5.0.0.
    EXPECT_TRUE(gsVersion_ApplicationRefusal(QStringLiteral("V5.2"), false, 5, 500).isEmpty());
    // The first digit 6 differs from 5. The message quotes the version without its leading letter,
    // as 6.1.
    EXPECT_EQ(gsVersion_ApplicationRefusal(QStringLiteral("v6.1"), true, 5, 500),
              QStringLiteral("There is a compatibility error between your Database version and your Application version "
                             "- the first digit of both version numbers must be the same. Unless they are the same the "
                             "Application will not work properly. \n\nYour versions currently are as follows: \n"
                             "          Application Version Number: 500\n          Database Version Number  : 6.1\n\n"
                             "You cannot select this database."));
    // Text with no digit at all gets its own message, since there is nothing to compare with the
    // major number.
    EXPECT_EQ(gsVersion_ApplicationRefusal(QStringLiteral("none"), false, 5, 500),
              QStringLiteral("There is an error in the Database Version Number: it must consist of at least 1 number. ") +
                  kSupport);
}

// Adds to the installed fixture a way to read what the version check writes to the process's error
// stream, which the box recorder does not see.
class VersionCheck : public InstalledFixture {
protected:
    // Runs the version check with the error output caught; returns what it wrote there.
    static QString checkVersionsCatchingErrorOutput()
    {
        QTemporaryFile log;
        if (!log.open()) {
            ADD_FAILURE() << "no file for the error output";
            return {};
        }
        // Text already buffered must leave before the descriptor is switched, or it would land in
        // the log and spoil the exact comparisons.
        std::fflush(stderr);
        // Keeps the real error stream open under another number, so it can be put back after the
        // check.
        const int saved = ::dup(STDERR_FILENO);
        // From here until the descriptor is put back, everything written to the error stream goes
        // to the temporary file, including the test framework's own output there.
        if (::dup2(log.handle(), STDERR_FILENO) < 0) {
            ADD_FAILURE() << "the error output could not be caught";
            ::close(saved);
            return {};
        }
        bool startup = false;
        gInit_CheckVersions(startup);
        // Flushed while the descriptor still points at the log; text flushed later would go to the
        // real stream and be lacking from the result.
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        // Opened a second time by name, because the first handle shares its position with the
        // redirected stream and stands at the end of what was written. This must happen before the
        // temporary file goes out of scope and is deleted.
        QFile logged(log.fileName());
        if (!logged.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "the caught error output could not be read";
            return {};
        }
        return QString::fromLocal8Bit(logged.readAll());
    }
};

TEST_F(VersionCheck, MatchingDatabasesPassInBothModes)
{
    // The flag needs a variable because the check can write to it; after a pass in selection mode
    // it must still be true.
    bool startup = false;
    gInit_CheckVersions(startup);
    bool selection = true;
    gInit_CheckVersions(selection);
    EXPECT_FALSE(ended());
    EXPECT_TRUE(selection);
    EXPECT_EQ(gsApplicationMdb, install.applicationMdb);
    // Two passes in a row show no box at all.
    EXPECT_EQ(recorder.records().size(), 0);
}

TEST_F(VersionCheck, StartUpEndsAfterARefusalAndSelectionClearsTheChoice)
{
    // Each case runs twice on the same altered files, first as start-up, then as selection. The
    // two texts differ only for the dropped version table.
    struct Case {
        const char* reportsVersion;
        const char* applicationVersion;
        // Removes the reports version table after its row was updated, so the version given for
        // that case has no effect.
        bool dropReports;
        const char* startupText;
        const char* selectionText;
    };
    // The first case fails the reports rule, 501 against 500; the second passes it with 500 and
    // fails on the application's first digit, 6 against 5; the third has no reports version to
    // read.
    const Case cases[] = {
        {"V5.0.1", "V5.0", false, "There is a compatibility error in your version", "There is a compatibility error in your version"},
        {"V5.0.0", "6.0", false, "There is a compatibility error between", "There is a compatibility error between"},
        {"V5.0.0", "V5.0", true, "The Reports Database is an old version. Please contact",
         "This Reports Database is an old version. You cannot select this database."},
    };
    for (const Case& c : cases) {
        makeInstallation();
        platform::ui::resetProgramEnded();
        platform::engine::DBEngine other;
        {
            // The databases are changed through a separate engine and closed before the check
            // opens them.
            eng::Database rpts = other.openDatabase(install.reportsMdb);
            rpts.execute(eng::SqlFragment("UPDATE tbl_zefra_version_rpts SET vr_version = ?", {c.reportsVersion}));
            if (c.dropReports)
                rpts.execute(eng::SqlFragment("DROP TABLE tbl_zefra_version_rpts"));
            rpts.close();
            eng::Database app = other.openDatabase(install.applicationMdb);
            app.execute(eng::SqlFragment("UPDATE tbl_zefra_version_info SET vi_version = ?", {c.applicationVersion}));
            app.close();
        }
        bool startup = false;
        gInit_CheckVersions(startup);
        EXPECT_TRUE(ended()) << c.startupText;
        EXPECT_EQ(exitCode, 1);
        // Takes the start-up box off the record, so the next take below returns the box of the
        // selection run.
        auto shown = recorder.takeNext();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->text.startsWith(QLatin1String(c.startupText))) << shown->text.toStdString();
        EXPECT_EQ(shown->title, QStringLiteral("Zefra"));
        EXPECT_EQ(shown->icon(), QStringLiteral("Information"));

        // Without this reset the ended state of the start-up run would still stand, and the
        // selection run could not be shown to leave the program running.
        platform::ui::resetProgramEnded();
        bool selection = true;
        gInit_CheckVersions(selection);
        EXPECT_FALSE(ended());
        EXPECT_FALSE(selection);
        // A refused selection also empties the application path, where a pass leaves it set.
        EXPECT_TRUE(gsApplicationMdb.isEmpty());
        shown = recorder.takeNext();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->text.startsWith(QLatin1String(c.selectionText))) << shown->text.toStdString();
        EXPECT_EQ(recorder.beeps(), 0);
    }
}

// An owner account the workgroup file refuses: start-up shows the sentence naming the file and the
// account, writes the same to the error output as its other faults, and ends; no password anywhere.
TEST_F(VersionCheck, ARefusedOwnerAccountIsShownAndWrittenToTheErrorOutput)
{
    const QString password = QStringLiteral("Not-This-One9");
    // Puts a password in the configuration that the workgroup file does not hold for the owner
    // account, so the sign-in is refused.
    ASSERT_EQ(platform::registry::setStringValue(platform::registry::HKEY_LOCAL_MACHINE, gsRegistry_SecurityKey,
                                                 gsSecurity_OwnerPassword, password),
              platform::registry::ERROR_SUCCESS);
    const QString written = checkVersionsCatchingErrorOutput();

    EXPECT_TRUE(ended());
    EXPECT_EQ(exitCode, 1);
    const auto shown = recorder.takeNext();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, QStringLiteral("The workgroup file '%1' does not accept the owner account 'ZefraOwner' that "
                                          "the configuration '%2' names.")
                               .arg(install.workGroupMdw, install.registryPath));
    // Equality with the whole output means one prefixed line and nothing else beside it.
    EXPECT_EQ(written, QStringLiteral("zefra: ") + shown->text + u'\n');
    EXPECT_FALSE(written.contains(password));
}

// Every reports database the start ends for is written to the error output as the box says it, as
// every start-up fault: one that cannot be read, an empty file, an old version.
TEST_F(VersionCheck, AReportsDatabaseTheStartEndsForIsWrittenToTheErrorOutput)
{
    // The damage is done by a function given the reports file's path, because the fixture rebuilds
    // that file for each case.
    struct Case {
        const char* what;
        std::function<void(const QString&)> damage;
        const char* shownStart;
    };
    // Builds a damaging function that keeps its own copy of the bytes, since the argument is a
    // temporary gone by the time the loop calls it.
    const auto overwrite = [](const QByteArray& bytes) {
        return [bytes](const QString& file) {
            QFile f(file);
            // A failed assertion here leaves only this lambda; the test itself goes on and is
            // marked failed.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        };
    };
    // The cases fail at different points: 4096 letters are not a database, an empty file opens in
    // SQLite as a database without tables, and the last is a real reports database without its
    // version table.
    const Case cases[] = {
        {"unreadable", overwrite(QByteArray(4096, 'x')), "The database '"},
        {"empty", overwrite(QByteArray()), "The file '"},
        {"old version",
         [](const QString& file) {
             eng::DBEngine other;
             eng::Database rpts = other.openDatabase(file);
             rpts.execute(eng::SqlFragment("DROP TABLE tbl_zefra_version_rpts"));
             rpts.close();
         },
         "The Reports Database is an old version. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeInstallation();
        platform::ui::resetProgramEnded();
        c.damage(install.reportsMdb);
        const QString written = checkVersionsCatchingErrorOutput();
        EXPECT_TRUE(ended());
        const auto shown = recorder.takeNext();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->text.startsWith(QLatin1String(c.shownStart))) << shown->text.toStdString();
        // The expected line is built from the box actually shown, so the two can differ only by
        // the prefix and the line end.
        EXPECT_EQ(written, QStringLiteral("zefra: ") + shown->text + u'\n');
    }
}

TEST_F(VersionCheck, AnUnreadableDatabaseEndsTheProgramInEitherMode)
{
    QFile::remove(install.applicationMdb);
    QFile garbage(install.applicationMdb);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a database at all, not even close to one");
    garbage.close();
    // Selection mode is the telling one here: a version refusal would only clear the flag, but a
    // file that cannot be read ends the program.
    bool selection = true;
    gInit_CheckVersions(selection);
    EXPECT_TRUE(ended());
    ASSERT_TRUE(recorder.takeNext());
}

// An empty or foreign file, or a version table without its row, is not called an old version:
// the message names the file and what is wrong with it.
TEST_F(VersionCheck, AnEmptyOrForeignDatabaseIsNamedNotCalledOld)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> damage;
        const char* text;
    };
    // Three files that open but give no version: one without content, one with a single unrelated
    // table, and one whose version table is there but has no row. The first two share a message;
    // the third has its own, because the tables show that it is a Zefra database.
    const Case cases[] = {
        {"zero bytes", [](const QString& file) { QFile f(file); f.open(QIODevice::WriteOnly | QIODevice::Truncate); },
         "is not a Zefra database"},
        {"foreign", [](const QString& file) {
             // The installed file goes first, so the new database holds only the unrelated table.
             QFile::remove(file);
             eng::DBEngine other;
             other.createDatabase(file).executeScript(QStringLiteral("CREATE TABLE t (x INTEGER);"));
         },
         "is not a Zefra database"},
        {"version table empty", [](const QString& file) {
             eng::DBEngine other;
             other.openDatabase(file).execute(eng::SqlFragment("DELETE FROM tbl_zefra_version_info"));
         },
         "holds no version number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeInstallation();
        platform::ui::resetProgramEnded();
        c.damage(install.applicationMdb);
        bool startup = false;
        gInit_CheckVersions(startup);
        EXPECT_TRUE(ended());
        const auto shown = recorder.takeNext();
        ASSERT_TRUE(shown);
        // Both the reason and the path must appear, so the user can tell which of the two
        // databases is meant.
        EXPECT_TRUE(shown->text.contains(QLatin1String(c.text)) && shown->text.contains(install.applicationMdb))
            << shown->text.toStdString();
        EXPECT_FALSE(shown->text.contains(QStringLiteral("old version")));
    }
}

// The installation check says what the start says of a configured reports database whose version
// cannot be read, after the file's name: an application database in its place is an old version, an
// empty file no Zefra database.
TEST_F(VersionCheck, TheInstallationCheckSaysWhatTheStartSaysOfAReportsDatabaseWithoutItsVersion)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> damage;
        // Empty stands for the message about a file with no Zefra tables; that message contains
        // the path, so it is put together inside the loop.
        QString text;
    };
    const Case cases[] = {
        {"an application database", [this](const QString& file) {
             // QFile::copy does not overwrite, so the reports file has to be removed before the
             // application database can take its place.
             ASSERT_TRUE(QFile::remove(file));
             ASSERT_TRUE(QFile::copy(install.applicationMdb, file));
         },
         QStringLiteral("The Reports Database is an old version. ") + kSupport},
        {"zero bytes", [](const QString& file) { QFile f(file); ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeInstallation();
        platform::ui::resetProgramEnded();
        c.damage(install.reportsMdb);
        // Built after the installation is made, because the path in it belongs to that
        // installation.
        const QString expected =
            c.text.isEmpty() ? QStringLiteral("The file '%1' is not a Zefra database: it holds none of Zefra's tables (it "
                                              "may be empty or damaged).")
                                   .arg(install.reportsMdb)
                             : c.text;
        bool startup = false;
        gInit_CheckVersions(startup);
        EXPECT_TRUE(ended());
        const auto shown = recorder.takeNext();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text, expected);
        // The installation check runs on the same damaged file and returns its finding instead of
        // showing it; the sentence must equal the box text after the file's label and path.
        const InstallCheck check = checkInstallation();
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(check.message, QStringLiteral("Reports database: %1: %2").arg(install.reportsMdb, expected));
    }
}

TEST_F(VersionCheck, RelinkingPointsEveryLinkAtTheApplicationDatabase)
{
    // A copy under another name is a valid target that no link names yet, so every link has to
    // change.
    const QString moved = dir.filePath(QStringLiteral("moved.mdb"));
    ASSERT_TRUE(QFile::copy(install.applicationMdb, moved));
    EXPECT_TRUE(gbRelinkReportTables(moved, install.reportsMdb));
    platform::engine::DBEngine other;
    eng::Database rpts = other.openDatabase(install.reportsMdb);
    // Counted because the loop would also pass if there were no links; tables with an empty
    // connect string are local and are skipped.
    int links = 0;
    for (const eng::TableDef& def : rpts.tableDefs())
        if (!def.connect.isEmpty()) {
            EXPECT_EQ(def.connect, QStringLiteral(";DATABASE=") + moved) << def.name.toStdString();
            ++links;
        }
    EXPECT_GE(links, 2);
    rpts.close();
    // Links already naming the database are left as they are.
    EXPECT_TRUE(gbRelinkReportTables(moved, install.reportsMdb));
    // Read again after the second run, which must return true and leave the same targets.
    rpts = other.openDatabase(install.reportsMdb);
    for (const eng::TableDef& def : rpts.tableDefs()) {
        if (!def.connect.isEmpty()) {
            EXPECT_EQ(def.connect, QStringLiteral(";DATABASE=") + moved);
        }
    }
    rpts.close();
    EXPECT_EQ(recorder.records().size(), 0);
}

TEST_F(VersionCheck, AWalkThatFailsHalfwayKeepsTheLinksItRefreshed)
{
    // The links as they stand before the walk, in the order the engine lists them. The test relies
    // on the relinking taking them in that order: the first is refreshed, the second stops it.
    QList<eng::TableDef> links;
    {
        platform::engine::DBEngine other;
        eng::Database rpts = other.openDatabase(install.reportsMdb);
        for (const eng::TableDef& def : rpts.tableDefs())
            if (!def.connect.isEmpty())
                links.append(def);
        rpts.close();
    }
    // One link has to succeed and another to fail, so fewer than two would prove nothing.
    ASSERT_GE(links.size(), 2);
    // The moved database lacks the table behind the second link, so the walk stops there.
    const QString moved = dir.filePath(QStringLiteral("moved.mdb"));
    ASSERT_TRUE(QFile::copy(install.applicationMdb, moved));
    {
        // Opens the copy through SQLite directly, which lets the statement below switch foreign
        // keys off for this connection.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(moved).constData(), &db), SQLITE_OK);
        // With foreign keys on, dropping a table that other rows refer to can be refused. The
        // source name is used because the table must be found under its name in the application
        // database, not under the link's name.
        const QByteArray drop = "PRAGMA foreign_keys=OFF; DROP TABLE " +
                                eng::quoteIdentifier(links.at(1).sourceTableName).toUtf8() + ';';
        const int rc = sqlite3_exec(db, drop.constData(), nullptr, nullptr, nullptr);
        // Closed before the result is asserted, so a failed drop does not leave the handle open.
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK);
    }

    EXPECT_FALSE(gbRelinkReportTables(moved, install.reportsMdb));
    const auto shown = recorder.takeNext();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->text.startsWith(QStringLiteral("A problem was encountered establising report links")));

    platform::engine::DBEngine other;
    eng::Database rpts = other.openDatabase(install.reportsMdb);
    for (const eng::TableDef& def : rpts.tableDefs()) {
        if (def.connect.isEmpty())
            continue;
        // Only the first link should carry the new target; names are matched without regard to
        // case.
        const bool refreshed = def.name.compare(links.at(0).name, Qt::CaseInsensitive) == 0;
        // One original target stands for all the links not refreshed, which holds as long as the
        // installation points them all at the same database.
        const QString original = links.at(1).connect;
        // The first link keeps its new target although the walk failed: links already refreshed
        // are not put back.
        EXPECT_EQ(def.connect, refreshed ? QStringLiteral(";DATABASE=") + moved : original) << def.name.toStdString();
    }
    rpts.close();
}

TEST_F(VersionCheck, ALinkThatCannotBeRefreshedStopsTheWalkWithItsMessage)
{
    // No file exists at this path, so the relinking already fails at its first link; it returns
    // false and shows one critical box.
    EXPECT_FALSE(gbRelinkReportTables(dir.filePath(QStringLiteral("absent.mdb")), install.reportsMdb));
    const auto shown = recorder.takeNext();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->text, QStringLiteral("A problem was encountered establising report links to database. Please exit "
                                          "and restart the application."));
    EXPECT_EQ(shown->icon(), QStringLiteral("Critical"));
}
