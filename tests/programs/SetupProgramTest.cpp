/*
 * Runs the built zefra-setup and zefra programs as separate processes and judges them by exit
 * code, printed text and the files they leave behind. A test passes its arguments, environment and
 * input to run(), which hands back a ProgramRun to check. The usual order is to let zefra-setup
 * fill a folder, then point zefra --check-start at that folder's registry.reg through
 * CORVANTIS_REGISTRY. The tests expect 0 for success, 1 for a refusal or a failed start, and 2 for
 * a malformed command line. The fixture gives each test a fresh temporary folder, so no
 * installation carries over from one test to the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/AppVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <grp.h>
#include <sys/stat.h>

namespace {

// What one finished process left behind. The default exit code -1 stands for a run that did not
// end normally, and differs from the 0, 1 and 2 the tests expect.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Builds the path of a program under the build folder named by the environment. With the variable
// unset the path would start at /src, so SetUp skips the test before calling this.
QString binary(const char* name)
{
    return QString::fromLocal8Bit(qgetenv("ZEFRA_TEST_BINARY_DIR")) + QStringLiteral("/src/") + QLatin1String(name);
}

// Runs one program to its end and collects its result. The optional parameters default to no
// registry, no input, no extra variables and the test's own working folder.
ProgramRun run(const char* program, const QStringList& arguments, const QString& registry = {},
               const QByteArray& input = {}, const QList<std::pair<QString, QString>>& extraEnv = {},
               const QString& workingFolder = {})
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    // The child starts from the test's own environment. With no registry given, CORVANTIS_REGISTRY
    // keeps whatever value that environment has, if any.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets Qt start without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!registry.isEmpty())
        env.insert(QStringLiteral("CORVANTIS_REGISTRY"), registry);
    // Applied last, so an extra variable replaces one of the same name set above.
    for (const auto& [name, value] : extraEnv)
        env.insert(name, value);
    process.setProcessEnvironment(env);
    process.start(binary(program), arguments);
    process.write(input);
    // Closes standard input once the buffered bytes are written. A program that reads its input to
    // the end would otherwise wait until the timeout.
    process.closeWriteChannel();
    // A program that cannot start, runs longer than two minutes or crashes gives the default
    // ProgramRun, with exit code -1 and empty texts. The QProcess destructor kills one that is
    // still running.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// Holds a temporary folder for each test and the path at which the test may have an installation
// made.
class SetupProgramTest : public ::testing::Test {
protected:
    // Both the skip and a failed assertion here keep the test body from running, so the bodies can
    // rely on the programs' location.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ZEFRA_TEST_BINARY_DIR"))
            GTEST_SKIP() << "ZEFRA_TEST_BINARY_DIR is set by ctest";
        ASSERT_TRUE(QFileInfo(binary("zefra-setup")).isExecutable());
        // Only the path is set. The folder itself is left for zefra-setup to create, which lets
        // tests check that a refused run made nothing.
        target = dir.filePath(QStringLiteral("inst"));
    }
    QTemporaryDir dir;
    QString target;
};

TEST_F(SetupProgramTest, UsageErrorsAndRefusalsCreateNothing)
{
    // One command line with its expected exit code and a fragment, not the whole, of the expected
    // error text.
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    const QString t = dir.filePath(QStringLiteral("inst"));
    // Exit code 2 goes with a malformed command line, 1 with a well-formed one whose value is
    // refused. The values sit just past a limit where there is one: 15 letters against a maximum
    // of 14. "fire" fills positions 1 to 4, so the joiner is reported at position 5, counted from
    // 1.
    const Case cases[] = {
        {{}, 2, "--dir FOLDER is required"},
        {{QStringLiteral("--dir")}, 2, "Missing value after '--dir'"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--bogus")}, 2, "Unknown option 'bogus'"},
        {{QStringLiteral("--dir"), t, QStringLiteral("extra")}, 2, "unexpected argument 'extra'"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--persons"), QStringLiteral("5")}, 2, "--persons needs --demo"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--demo"), QStringLiteral("--persons"), QStringLiteral("-1")}, 2,
         "whole number from 0"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--demo"), QStringLiteral("--persons"), QStringLiteral("many")}, 2,
         "whole number from 0"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--admin"), QStringLiteral("bad|name")}, 1, "not a valid user id"},
        // A joiner, invisible on the command line, is named by its code and place.
        {{QStringLiteral("--dir"), t, QStringLiteral("--admin"), QStringLiteral("fire") + QChar(0x200D) + QStringLiteral("boss")}, 1,
         "It cannot hold the character U+200D at position 5."},
        {{QStringLiteral("--dir"), t, QStringLiteral("--password"), QString(15, u'p')}, 1, "at most 14 characters"},
        {{QStringLiteral("--dir"), t, QStringLiteral("--program"), dir.filePath(QStringLiteral("nothing"))}, 1,
         "does not exist"},
    };
    // Copied into a vector because one more case is added only where the account and the system's
    // groups allow it.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // An account outside the group could not give the files to it: refused, not installed for itself.
    if (const struct group* foreign = ::getgrnam("nogroup"); foreign && ::geteuid() != 0 && foreign->gr_gid != ::getegid())
        all.push_back({{QStringLiteral("--dir"), t, QStringLiteral("--group"), QStringLiteral("nogroup")}, 1,
                       "You are not a member of the group 'nogroup'"});
    for (const Case& c : all) {
        const ProgramRun r = run("zefra-setup", c.arguments);
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(r.exitCode, c.exitCode) << what;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << what << "\n" << r.err.toStdString();
        // Checked after each case, since all of them name the same folder. One left behind by an
        // earlier case would change what the later ones meet.
        EXPECT_FALSE(QFileInfo::exists(t)) << what;
    }
}

TEST_F(SetupProgramTest, CreatesAnInstallationThatStartsAndRefusesToOverwriteIt)
{
    const QString password = QStringLiteral("Xq7-Sekrit");
    ProgramRun r = run("zefra-setup", {QStringLiteral("--dir"), target, QStringLiteral("--demo"), QStringLiteral("--persons"),
                                QStringLiteral("4"), QStringLiteral("--admin"), QStringLiteral("boss"),
                                QStringLiteral("--password"), password});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString registry = target + QStringLiteral("/registry.reg");
    // The tool prints a ready start command. The program's path is compared in canonical form,
    // with symbolic links resolved.
    EXPECT_TRUE(r.out.contains(QStringLiteral("CORVANTIS_REGISTRY=%1 %2")
                                   .arg(registry, QFileInfo(binary("zefra")).canonicalFilePath())))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Administrator: boss"))) << r.out.toStdString();
    // The password given on the command line must not be echoed on either output stream.
    EXPECT_FALSE(r.out.contains(password) || r.err.contains(password));
    // The program beside the setup tool produces the reports.
    QFile configuration(registry);
    ASSERT_TRUE(configuration.open(QIODevice::ReadOnly));
    EXPECT_TRUE(configuration.readAll().contains(
        QStringLiteral("\"MSAccess_Path\"=\"%1\"").arg(QFileInfo(binary("zefra")).canonicalFilePath()).toUtf8()));

    r = run("zefra", {QStringLiteral("--check-start")}, registry);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The count matches the --persons 4 given to the setup, so the demo data was really read
    // through the links of the reports database.
    EXPECT_TRUE(r.out.contains(QStringLiteral("4 persons read through its links"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("The installation opens."))) << r.out.toStdString();

    // Listed after the start check, so files that check may have added are in both lists and only
    // the refused second setup can make them differ.
    const QStringList before = QDir(target).entryList(QDir::Files);
    r = run("zefra-setup", {QStringLiteral("--dir"), target});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("already holds an installation"))) << r.err.toStdString();
    EXPECT_EQ(QDir(target).entryList(QDir::Files), before);

    // A configuration that does not exist is a failed start (1), while the unknown option below is
    // a usage error (2).
    r = run("zefra", {QStringLiteral("--check-start")}, dir.filePath(QStringLiteral("missing.reg")));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("does not exist"))) << r.err.toStdString();
    r = run("zefra", {QStringLiteral("--bogus")});
    EXPECT_EQ(r.exitCode, 2);
}

// The password from a file or standard input, never the command line; files for the owner and the
// group with the modes each needs; a random owner password for every installation.
TEST_F(SetupProgramTest, PasswordFromFileOrStdinGroupModesAndOwnPasswords)
{
    // Only the superuser may give the files to a group it is not a member of.
    const struct group* shared = ::geteuid() == 0 ? ::getgrnam("nogroup") : nullptr;
    // An empty name means that --group is left out, and the files are then expected to carry the
    // test's own effective group. The entry from getgrnam lies in static storage and is read again
    // in the mode checks, so no other group lookup may come in between.
    const QString groupName = shared ? QStringLiteral("nogroup") : QString();
    const QString passwordFile = dir.filePath(QStringLiteral("pw.txt"));
    QFile pw(passwordFile);
    ASSERT_TRUE(pw.open(QIODevice::WriteOnly));
    pw.write("From-File9\n");
    // Closing flushes the text to disk before the child process reads it.
    pw.close();
    // The name serves as both trace label and installation folder, so the two cases do not
    // collide.
    struct Case {
        const char* name;
        QStringList extra;
        QByteArray input;
        QString password;
    };
    // The file ends in a line feed and the piped input in a carriage return and line feed, while
    // the expected passwords hold neither. The "-" selects standard input.
    const Case cases[] = {
        {"file", {QStringLiteral("--password-file"), passwordFile}, {}, QStringLiteral("From-File9")},
        {"stdin", {QStringLiteral("--password-file"), QStringLiteral("-")}, "From-Stdin7\r\n", QStringLiteral("From-Stdin7")},
    };
    QStringList ownerPasswords;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QLatin1String(c.name));
        QStringList arguments = {QStringLiteral("--dir"), folder, QStringLiteral("--admin"), QStringLiteral("boss")};
        arguments << c.extra;
        if (!groupName.isEmpty())
            arguments << QStringLiteral("--group") << groupName;
        ProgramRun r = run("zefra-setup", arguments, {}, c.input);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains(QStringLiteral("default password"))) << r.out.toStdString();
        const QString registry = folder + QStringLiteral("/registry.reg");
        QFile configuration(registry);
        ASSERT_TRUE(configuration.open(QIODevice::ReadOnly));
        const QByteArray text = configuration.readAll();
        // The searched text is 18 characters long, so the value starts at at + 18 and runs to the
        // next quote. With at = 100 it starts at 118, and a closing quote at 132 gives 132 - 100 -
        // 18 = 14 characters.
        const qsizetype at = text.indexOf("\"Owner_Password\"=\"");
        // Must stop the test here: with at = -1 the cut below would start at 17 and take unrelated
        // text.
        ASSERT_GE(at, 0);
        const QByteArray owner = text.mid(at + 18, text.indexOf('"', at + 18) - at - 18);
        EXPECT_EQ(owner.size(), 14);
        EXPECT_NE(owner, QByteArray("TabKorm"));
        ownerPasswords << QString::fromLatin1(owner);
        // The administrator's password must not stand in the configuration as plain text.
        EXPECT_FALSE(text.contains(c.password.toUtf8()));

        // The databases are writable by owner and group, the configuration is only readable by the
        // group, and others get nothing. The leading 2 on Reports is the set-group-ID bit, which
        // makes files created in it take the folder's group.
        const struct {
            const char* file;
            mode_t mode;
        } modes[] = {{"Zefra.mdb", 0660}, {"Zefra_Rpts.mdb", 0660}, {"Zefra.mdw", 0660}, {"registry.reg", 0640},
                     {"Reports", 02770}};
        for (const auto& m : modes) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(folder + u'/' + QLatin1String(m.file)).constData(), &st), 0) << m.file;
            // The mask drops the file type and keeps the permission and special bits: a folder's
            // 042770 becomes 02770.
            EXPECT_EQ(st.st_mode & 07777, m.mode) << m.file;
            EXPECT_EQ(st.st_gid, shared ? shared->gr_gid : ::getegid()) << m.file;
        }
        // No working folder of the setup may remain beside the installation. Its name starts with
        // a dot, so the listing needs QDir::Hidden to see it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).filter(".setup-").size(), 0);

        // The administrator logs on with the password that came through the file or the input.
        r = run("zefra", {QStringLiteral("--check-start")}, registry);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    // Two installations made by the same steps must still get different owner passwords.
    EXPECT_NE(ownerPasswords.value(0), ownerPasswords.value(1));

    // Giving the password in two ways is a usage error, whereas an unknown group is a refused
    // value. Both runs name the same target, so the single check at the end covers them.
    const ProgramRun both = run("zefra-setup", {QStringLiteral("--dir"), target, QStringLiteral("--password"),
                                                QStringLiteral("x"), QStringLiteral("--password-file"), passwordFile});
    EXPECT_EQ(both.exitCode, 2);
    const ProgramRun noGroup = run("zefra-setup", {QStringLiteral("--dir"), target, QStringLiteral("--group"),
                                                   QStringLiteral("no-such-group-here")});
    EXPECT_EQ(noGroup.exitCode, 1);
    EXPECT_TRUE(noGroup.err.contains(QStringLiteral("There is no group 'no-such-group-here'"))) << noGroup.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

// The configuration named by a path relative to the folder the program is started in: start-up
// changes its current folder, and the check still opens the same installation.
TEST_F(SetupProgramTest, ARelativeConfigurationPathOpensTheInstallation)
{
    ASSERT_EQ(run("zefra-setup", {QStringLiteral("--dir"), target}).exitCode, 0);
    // The path is relative to the temporary folder, which is also the child's working folder, so
    // it means target/registry.reg. The output must show it in absolute form.
    const ProgramRun r = run("zefra", {QStringLiteral("--check-start")}, QStringLiteral("inst/registry.reg"), {}, {}, dir.path());
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Configuration: %1/registry.reg").arg(target))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("The installation opens."))) << r.out.toStdString();
}

// A folder whose name holds ";" is set up and opened as any other: the links of the reports
// database and of this account's copy of it (in a data folder of such a name too) name its
// database whole.
TEST_F(SetupProgramTest, AFolderWithASemicolonHoldsAnInstallationThatOpens)
{
    // A path cut at the semicolon would end in "semi", which does not exist. The space and the dot
    // are further characters that a link must carry through.
    const QString odd = dir.filePath(QStringLiteral("semi;colon a.b"));
    const ProgramRun made = run("zefra-setup", {QStringLiteral("--dir"), odd, QStringLiteral("--demo"), QStringLiteral("--persons"),
                                                QStringLiteral("3")});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // Not created here. It is passed as XDG_DATA_HOME, and the printed path of the working copy
    // shows that the program used it whole.
    const QString data = dir.filePath(QStringLiteral("data;home"));
    const ProgramRun r = run("zefra", {QStringLiteral("--check-start")}, odd + QStringLiteral("/registry.reg"), {},
                             {{QStringLiteral("XDG_DATA_HOME"), data}});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Reports working copy: %1/corvantis/reports/").arg(data))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("3 persons read through its links"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("The installation opens."))) << r.out.toStdString();
}

// A read-only switch that is neither on nor off stops the start with a message naming it.
TEST_F(SetupProgramTest, ReadOnlySwitchWithAnUnknownValueStopsTheStart)
{
    ASSERT_EQ(run("zefra-setup", {QStringLiteral("--dir"), target}).exitCode, 0);
    const QString registry = target + QStringLiteral("/registry.reg");
    // "on" is the control case: the same installation must open with it, so the failure with
    // "maybe" comes from the value alone.
    for (const char* value : {"on", "maybe"}) {
        SCOPED_TRACE(value);
        const ProgramRun r = run("zefra", {QStringLiteral("--check-start")}, registry, {},
                                 {{QStringLiteral("CORVANTIS_REGISTRY_READONLY"), QString::fromLatin1(value)}});
        const bool known = qstrcmp(value, "on") == 0;
        EXPECT_EQ(r.exitCode, known ? 0 : 1) << r.err.toStdString();
        // Compares presence with expectation, so the message must appear for "maybe" and must be
        // absent for "on".
        EXPECT_EQ(r.err.contains(QStringLiteral("CORVANTIS_REGISTRY_READONLY holds 'maybe'")), !known) << r.err.toStdString();
    }
}

// A copy of the reports database this account cannot make (its copies folder's lock is a folder):
// the check prints the start's box and its error output, and says that the installation opens
// without reports (exit code 0), as the start goes on without them.
TEST_F(SetupProgramTest, TheCheckOpensWithoutReportsWhereTheStartGoesOnWithoutThem)
{
    ASSERT_EQ(run("zefra-setup", {QStringLiteral("--dir"), target}).exitCode, 0);
    const QString registry = target + QStringLiteral("/registry.reg");
    const QString data = dir.filePath(QStringLiteral("data"));
    const QList<std::pair<QString, QString>> env = {{QStringLiteral("XDG_DATA_HOME"), data}};
    // This first check succeeds and makes the copies folder with its lock file. The same
    // environment is used again below, so the second check meets the altered lock.
    ASSERT_EQ(run("zefra", {QStringLiteral("--check-start")}, registry, {}, env).exitCode, 0);
    // The test does not know the name of the copy's folder, so it lists the parent and insists on
    // exactly one entry.
    const QStringList copies = QDir(data + QStringLiteral("/corvantis/reports")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(copies.size(), 1);
    const QString lock = data + QStringLiteral("/corvantis/reports/") + copies.front() + QStringLiteral("/.making.lock");
    ASSERT_TRUE(QFile::remove(lock));
    // A folder in place of the lock file makes opening it for writing fail with "Is a directory",
    // even for the superuser, whom file modes would not stop.
    ASSERT_TRUE(QDir().mkdir(lock));
    const ProgramRun r = run("zefra", {QStringLiteral("--check-start")}, registry, {}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("The installation opens, without reports.\n"))) << r.out.toStdString();
    // Both paths go into one arg() call, which fills the places in a single pass, so a percent
    // sign in a path is not taken for a place.
    const QString sentence = QStringLiteral("This account's copy of the Reports Database '%1/Zefra_Rpts.mdb' could not be made: "
                                            "Path/File access error: the lock '%2' cannot be made (Is a directory).")
                                 .arg(target, lock);
    // The same sentence is expected twice, once as the program's own error line and once under the
    // title of the start's box.
    EXPECT_TRUE(r.err.contains(QStringLiteral("zefra: ") + sentence)) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("[Establish Reports Interface] ") + sentence)) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("does not open"))) << r.err.toStdString();
}

// A configured reports database whose version cannot be read stops the check (exit code 1) with
// what the start says of it, after the file's name: an application database put in its place is an
// old version, an empty file is no Zefra database.
TEST_F(SetupProgramTest, TheCheckSaysWhatTheStartSaysOfAReportsDatabaseWithoutItsVersion)
{
    ASSERT_EQ(run("zefra-setup", {QStringLiteral("--dir"), target}).exitCode, 0);
    const QString registry = target + QStringLiteral("/registry.reg");
    const QString reports = target + QStringLiteral("/Zefra_Rpts.mdb");
    const QString stopped = QStringLiteral("zefra: the installation does not open: Reports database: %1: ").arg(reports);
    // QFile::copy does not overwrite an existing file, so the reports database has to go first.
    ASSERT_TRUE(QFile::remove(reports));
    ASSERT_TRUE(QFile::copy(target + QStringLiteral("/Zefra.mdb"), reports));
    ProgramRun r = run("zefra", {QStringLiteral("--check-start")}, registry);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(stopped + QStringLiteral("The Reports Database is an old version. Please contact your Zefra "
                                                        "representative or go to https://www.veltmar.com/corvantis/support.\n")))
        << r.err.toStdString();

    QFile empty(reports);
    // Truncating leaves a file of zero bytes at the configured path, so the check meets an
    // existing but empty file and not a missing one.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
    empty.close();
    r = run("zefra", {QStringLiteral("--check-start")}, registry);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(stopped + QStringLiteral("The file '%1' is not a Zefra database: it holds none of Zefra's "
                                                        "tables (it may be empty or damaged).\n")
                                             .arg(reports)))
        << r.err.toStdString();
    // The plain sentence must stand in for the engine's error number.
    EXPECT_FALSE(r.err.contains(QStringLiteral("error 3078"))) << r.err.toStdString();
}

} // namespace

// The version and description the about box shows come from the same place.
TEST_F(SetupProgramTest, ZefraPrintsItsVersionAndDescription)
{
    // Needs no installation: neither a registry nor a setup run comes before it.
    const ProgramRun r = run("zefra", {QStringLiteral("--version")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Compared whole, so any extra line on standard output fails the test.
    EXPECT_EQ(r.out, QStringLiteral("zefra (Corvantis) %1\n%2\n").arg(zefra::appVersionNumber(), zefra::appDescription()));
    EXPECT_EQ(zefra::appVersionText(), QStringLiteral("Version: ") + zefra::appVersionNumber());
}
