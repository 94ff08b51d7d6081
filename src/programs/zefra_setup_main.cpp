// zefra-setup: creates a complete installation (databases, workgroup file, configuration) in a folder.

#include "foundation/Configuration.h"
#include "foundation/Installation.h"
#include "platform/security/ProcessProtection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <termios.h>
#include <unistd.h>

namespace {

// A refused command line ends with 2 and work that failed with 1, so a script can tell a mistyped
// call from an installation that was not made.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// The largest count --persons takes, itself included: 10000000 passes, 10000001 is refused.
constexpr int kMaxDemoPersons = 10'000'000;

void print(FILE* stream, const QString& text)
{
    std::fputs(qPrintable(text + u'\n'), stream);
}

// Hands back the exit code so that main can refuse and leave in one statement. The reason and the
// help go to the error output, which keeps standard output for results and for help that was asked
// for.
int usageError(const QCommandLineParser& parser, const QString& why)
{
    print(stderr, QStringLiteral("zefra-setup: %1").arg(why));
    print(stderr, parser.helpText());
    return kExitUsage;
}

// The first line of a file or of standard input, without its line end; false when it cannot be read.
// Typed at a terminal, it is not echoed.
bool readPasswordLine(const QString& path, QString& password)
{
    QFile file;
    // An empty path stands for standard input; main passes one when the option's value is "-".
    const bool fromStdin = path.isEmpty();
    const bool fromTerminal = fromStdin && ::isatty(STDIN_FILENO);
    struct termios saved {};
    if (fromTerminal && ::tcgetattr(STDIN_FILENO, &saved) == 0) {
        // The change is made on a copy, because the saved settings are needed unaltered to restore
        // the terminal after the read.
        struct termios quiet = saved;
        // Only the echo is switched off. The terminal still collects a whole line, so Backspace
        // works and the read returns at Enter. TCSAFLUSH also drops whatever was typed before the
        // prompt.
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        // The prompt goes to the error output, so it stays visible when standard output is
        // redirected.
        std::fputs("Administrator password: ", stderr);
    }
    // The comma expression names the file first and then yields the result of opening it.
    const bool opened = fromStdin ? file.open(stdin, QIODevice::ReadOnly) : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    QByteArray line = opened ? file.readLine(4096) : QByteArray();
    // The echo comes back before the failure return below; otherwise a failed open would leave the
    // person's shell typing blind.
    if (fromTerminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter that ended the password was not echoed either, so the cursor is moved to a new
        // line here.
        std::fputs("\n", stderr);
    }
    if (!opened)
        return false;
    // Removes LF and CRLF endings alike: "abc\r\n" becomes "abc". Spaces are kept, since they may
    // belong to the password.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = QString::fromUtf8(line);
    // The raw bytes are cleared as soon as they are decoded; the decoded text is the caller's to
    // wipe, which main does after the installation.
    platform::security::wipe(line);
    return true;
}

} // namespace

// Every option is checked, the password read and the program located before createInstallation is
// called, so a refused command line leaves nothing behind in the folder.
int main(int argc, char** argv)
{
    // The administrator's password passes through this process: no core dump may hold it.
    platform::security::protectProcessMemory();
    QCoreApplication app(argc, argv);
    zefra::gConfigurePlatform();
    QCoreApplication::setApplicationName(QStringLiteral("zefra-setup"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates a Zefra installation in FOLDER: the application database Zefra.mdb, the reports database "
        "Zefra_Rpts.mdb, the workgroup file Zefra.mdw and the configuration registry.reg. A folder that already "
        "holds an installation is refused, never overwritten."));
    parser.addHelpOption();
    const QCommandLineOption dirOption(QStringLiteral("dir"), QStringLiteral("The installation folder (made when missing)."),
                                       QStringLiteral("FOLDER"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("Add fictional sample data and demo users."));
    const QCommandLineOption personsOption(QStringLiteral("persons"),
                                           QStringLiteral("Number of demo persons (with --demo; default 300)."),
                                           QStringLiteral("N"));
    const QCommandLineOption adminOption(QStringLiteral("admin"),
                                         QStringLiteral("User id of the administrator account (default admin)."),
                                         QStringLiteral("NAME"));
    const QCommandLineOption passwordOption(
        QStringLiteral("password"), QStringLiteral("Password of the administrator account (default admin)."),
        QStringLiteral("PASSWORD"));
    const QCommandLineOption programOption(
        QStringLiteral("program"), QStringLiteral("Path of the zefra program (default: the one beside zefra-setup)."),
        QStringLiteral("PATH"));
    const QCommandLineOption passwordFileOption(
        QStringLiteral("password-file"),
        QStringLiteral("Read the administrator's password from the first line of FILE (- for standard input) "
                       "instead of the command line, where other users of the machine can see it."),
        QStringLiteral("FILE"));
    const QCommandLineOption groupOption(
        QStringLiteral("group"),
        QStringLiteral("The group whose members use the installation (default: your own group). They may read "
                       "and write the databases and read the configuration."),
        QStringLiteral("NAME"));
    parser.addOptions({dirOption, demoOption, personsOption, adminOption, passwordOption, passwordFileOption,
                       groupOption, programOption});

    // parse() only reports, where process() would print and exit by itself. That lets errors end
    // with this program's usage code, and it is why help is answered by hand below.
    if (!parser.parse(app.arguments()))
        return usageError(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, parser.helpText());
        return 0;
    }
    // Catches a folder name with an unquoted space: "--dir /srv/my data" leaves "data" over, which
    // would otherwise be ignored and the wrong folder used.
    if (!parser.positionalArguments().isEmpty())
        return usageError(parser, QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().front()));
    if (!parser.isSet(dirOption) || parser.value(dirOption).trimmed().isEmpty())
        return usageError(parser, QStringLiteral("--dir FOLDER is required."));

    zefra::InstallOptions options;
    options.dir = parser.value(dirOption);
    options.demo = parser.isSet(demoOption);
    // Each value is set only when its option is present; without it the default held by
    // InstallOptions stands.
    if (parser.isSet(personsOption)) {
        if (!options.demo)
            return usageError(parser, QStringLiteral("--persons needs --demo."));
        // toInt gives 0 for "12a" or for a number too large for an int, and 0 is an accepted
        // count, so only the flag tells a bad value from a real zero.
        bool ok = false;
        options.persons = parser.value(personsOption).toInt(&ok);
        if (!ok || options.persons < 0 || options.persons > kMaxDemoPersons)
            return usageError(parser, QStringLiteral("--persons takes a whole number from 0 to %1, not '%2'.")
                                          .arg(kMaxDemoPersons)
                                          .arg(parser.value(personsOption)));
    }
    if (parser.isSet(adminOption))
        options.adminName = parser.value(adminOption);
    if (parser.isSet(groupOption))
        options.group = parser.value(groupOption);
    // Refused rather than ranked: the file is read after the option is taken, so its password
    // would silently replace the other.
    if (parser.isSet(passwordOption) && parser.isSet(passwordFileOption))
        return usageError(parser, QStringLiteral("give the password either with --password or with --password-file."));
    if (parser.isSet(passwordOption))
        options.adminPassword = parser.value(passwordOption);
    if (parser.isSet(passwordFileOption)) {
        const QString source = parser.value(passwordFileOption);
        if (!readPasswordLine(source == u"-" ? QString() : source, options.adminPassword)) {
            print(stderr, QStringLiteral("zefra-setup: cannot read the password from '%1'.").arg(source));
            return kExitFailed;
        }
    }
    // Goes by the options present, not by the password's value: giving the default explicitly
    // still counts as given. It only decides the closing message.
    const bool passwordGiven = parser.isSet(passwordOption) || parser.isSet(passwordFileOption);

    if (parser.isSet(programOption)) {
        options.programPath = parser.value(programOption);
    } else {
        // Looked for in the folder of this executable, not the current one, so the call works from
        // anywhere.
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/zefra");
        if (!QFileInfo(beside).isExecutable()) {
            print(stderr, QStringLiteral("zefra-setup: cannot find the zefra program beside zefra-setup (%1); "
                                         "give its path with --program PATH.")
                              .arg(beside));
            return kExitFailed;
        }
        options.programPath = beside;
    }

    const zefra::InstallResult result = zefra::createInstallation(options);
    // Wiped before the result is looked at, so the success and failure paths both drop this copy.
    platform::security::wipe(options.adminPassword);
    if (!result.ok) {
        print(stderr, QStringLiteral("zefra-setup: %1").arg(result.message));
        return kExitFailed;
    }
    print(stdout, QStringLiteral("Created the installation:"));
    print(stdout, QStringLiteral("  application database  %1").arg(result.applicationMdb));
    print(stdout, QStringLiteral("  reports database      %1").arg(result.reportsMdb));
    print(stdout, QStringLiteral("  workgroup file        %1").arg(result.workGroupMdw));
    print(stdout, QStringLiteral("  configuration         %1").arg(result.registryPath));
    if (options.demo)
        print(stdout, QStringLiteral("  demo data             %1 persons, users dataentry, viewer, selfentry and "
                                     "selfview (each chooses a password at its first log-on)")
                          .arg(options.persons));
    // Both texts are filled in by one arg() call, so an administrator name that contains "%2" is
    // printed as it is.
    print(stdout, QStringLiteral("Administrator: %1%2").arg(options.adminName,
                                                             passwordGiven
                                                                 ? QString()
                                                                 : QStringLiteral(" with the default password; change it "
                                                                                  "after the first log-on")));
    print(stdout, QStringLiteral("Start Zefra on it with:"));
    // The canonical path makes a relative --program absolute and resolves links, so the printed
    // command can be run from any folder.
    print(stdout, QStringLiteral("  CORVANTIS_REGISTRY=%1 %2")
                      .arg(result.registryPath, QFileInfo(options.programPath).canonicalFilePath()));
    return 0;
}
