// zefra: the program. Without arguments it starts as a person uses it; --check-start proves,
// without any window, that the configured installation opens.

#include "app/Startup.h"
#include "foundation/AppVersion.h"
#include "foundation/Configuration.h"
#include "foundation/Globals.h"
#include "foundation/Installation.h"
#include "foundation/ReportsWorkingCopy.h"
#include "platform/security/ProcessProtection.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Terminator.h"
#include "reports/ReportMode.h"

#include <QApplication>

#include <cstdio>

namespace ui = platform::ui;

namespace {

void print(FILE* stream, const QString& text) { std::fputs(qPrintable(text + u'\n'), stream); }

// Headless: every question start-up would ask goes to the error output and gets the cautious
// answer (No, Cancel), which ends the check.
class PrintingPrompts : public ui::PromptHandler {
public:
    ui::MsgResult messageBox(const QString& prompt, int style, const QString& title) override
    {
        print(stderr, QStringLiteral("[%1] %2").arg(title.isEmpty() ? ui::applicationTitle() : title, prompt));
        return ui::safeAnswer(style);
    }
};

int checkStart()
{
    const zefra::InstallCheck check = zefra::checkInstallation();
    for (const QString& line : check.checked)
        print(stdout, line);
    if (!check.ok) {
        print(stderr, QStringLiteral("zefra: the installation does not open: %1").arg(check.message));
        return 1;
    }
    PrintingPrompts prompts;
    ui::setPromptHandler(&prompts);
    ui::setModalHook([](QWidget*) {}); // a window that would wait for a person is left at once
    int code = 0;
    ui::setTerminator([&code](int exitCode) { code = exitCode == 0 ? 1 : exitCode; });
    zefra::gInit_CheckInstallation();
    // The start's relinking step says what the check found of this account's copy and of the places
    // it cannot write, and goes on.
    if (!ui::programEnded() && !check.reportsNotMade.isEmpty()) {
        zefra::gReportsMdb_TellNotMade(check.reportsNotMade);
        zefra::gbReports_Available = false;
    }
    if (!ui::programEnded() && !check.writeDenied.isEmpty())
        zefra::gInit_TellWriteDenied(check.writeDenied);
    ui::setPromptHandler(nullptr);
    if (ui::programEnded()) {
        print(stderr, QStringLiteral("zefra: start-up stopped."));
        return code;
    }
    // A start goes on without the reports interface it could not establish (its warning is above).
    print(stdout, zefra::gbReports_Available ? QStringLiteral("The installation opens.")
                                             : QStringLiteral("The installation opens, without reports."));
    return 0;
}

// The report program's command line (the program path, the reports database, /wrkgrp ...).
bool isReportCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == u"--report" || a.compare(QStringLiteral("/Runtime"), Qt::CaseInsensitive) == 0 ||
            a.compare(QStringLiteral("/wrkgrp"), Qt::CaseInsensitive) == 0 || a.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Passwords typed at the log-on live in this process: no core dump may hold them.
    platform::security::protectProcessMemory();
    bool check = false;
    const bool report = isReportCommandLine(argc, argv);
    for (int i = 1; i < argc && !report; ++i) {
        if (qstrcmp(argv[i], "--check-start") == 0) {
            check = true;
        } else if (qstrcmp(argv[i], "--version") == 0) {
            print(stdout, QStringLiteral("zefra (Corvantis) ") + zefra::appVersionNumber() + u'\n' + zefra::appDescription());
            return 0;
        } else if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            print(stdout, QStringLiteral("Usage: zefra [--check-start | --version]\n"
                                         "  --check-start  open the configured installation without windows, "
                                         "print what was checked and stop\n"
                                         "  --version      print the version and description and stop\n"
                                         "  --report --socket NAME --program PID  the report process; Zefra starts it itself\n"
                                         "The configuration is the file CORVANTIS_REGISTRY names "
                                         "(default /etc/corvantis/registry.reg)."));
            return 0;
        } else {
            print(stderr, QStringLiteral("zefra: unknown argument '%1' (try --help).").arg(QString::fromLocal8Bit(argv[i])));
            return 2;
        }
    }
    // The check needs no screen.
    if (check && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    zefra::gConfigurePlatform();
    platform::ui::installClassicFonts();
    QApplication::setApplicationName(QStringLiteral("Corvantis"));
    ui::setApplicationTitle(QStringLiteral("Corvantis"));
    if (check)
        return checkStart();
    if (report) {
        // The report process is started by the program with the socket it serves and the program's
        // process id; started any other way it has nobody to serve.
        QString socket;
        qint64 programPid = 0;
        for (int i = 1; i + 1 < argc; ++i) {
            if (qstrcmp(argv[i], "--socket") == 0)
                socket = QString::fromLocal8Bit(argv[i + 1]);
            else if (qstrcmp(argv[i], "--program") == 0)
                programPid = QByteArray(argv[i + 1]).toLongLong();
        }
        if (socket.isEmpty() || programPid <= 0) {
            ui::msgBox(QStringLiteral("Reports are produced from within Zefra."), ui::Information);
            return 3;
        }
        return zefra::gReportMode_Run(socket, programPid);
    }
    // The desktop's log-out (SIGTERM), a closed session (SIGHUP) or Ctrl+C ends it without a question.
    zefra::gInit_EndOnSignals();
    zefra::Main();
    if (ui::programEnded())
        return 0;
    return QApplication::exec();
}
