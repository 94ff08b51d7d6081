// zefra: the program. Until its windows arrive it opens the configured installation and says so.

#include "foundation/Installation.h"
#include "platform/ui/Prompts.h"

#include <QApplication>

#include <cstdio>

namespace ui = platform::ui;

namespace {

void print(FILE* stream, const QString& text) { std::fputs(qPrintable(text + u'\n'), stream); }

} // namespace

int main(int argc, char** argv)
{
    bool checkStart = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--check-start") == 0) {
            checkStart = true;
        } else if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0) {
            print(stdout, QStringLiteral("Usage: zefra [--check-start]\n"
                                         "  --check-start  open the configured installation without windows, "
                                         "print what was checked and stop\n"
                                         "The configuration is the file CORVANTIS_REGISTRY names "
                                         "(default /etc/corvantis/registry.reg)."));
            return 0;
        } else {
            print(stderr, QStringLiteral("zefra: unknown argument '%1' (try --help).").arg(QString::fromLocal8Bit(argv[i])));
            return 2;
        }
    }
    // The check needs no screen.
    if (checkStart && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvantis"));
    ui::setApplicationTitle(QStringLiteral("Corvantis"));

    const zefra::InstallCheck check = zefra::checkInstallation();
    if (checkStart) {
        for (const QString& line : check.checked)
            print(stdout, line);
        if (!check.ok) {
            print(stderr, QStringLiteral("zefra: the installation does not open: %1").arg(check.message));
            return 1;
        }
        print(stdout, QStringLiteral("The installation opens."));
        return 0;
    }
    if (!check.ok) {
        ui::msgBox(QStringLiteral("The installation does not open:\n\n%1").arg(check.message), ui::Critical,
                   QStringLiteral("Initialization Error"));
        return 1;
    }
    ui::msgBox(QStringLiteral("The installation opens:\n\n%1\n\nThe program's windows are not part of this "
                              "version yet.")
                   .arg(check.checked.join(u'\n')),
               ui::Information);
    return 0;
}
