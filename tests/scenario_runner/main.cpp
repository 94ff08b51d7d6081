// zefra-scenario: runs scenario files (or every *.scn below a folder) against the program offscreen.
#include "foundation/Configuration.h"
#include "platform/security/PasswordHash.h"
#include "platform/ui/Fonts.h"
#include "scenario_runner/Procedures.h"
#include "scenario_runner/ScenarioRunner.h"
#include "support/LeakSuppressions.h"
#include "support/TemporaryFolder.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <algorithm>

namespace {

// Folders are searched with all their subfolders and their files sorted, so the run order does not
// hang on the file system. A file named directly is taken whatever its suffix, and one named twice
// runs twice. Paths that are neither go to missing.
QStringList scenarioFiles(const QStringList& paths, QStringList& missing)
{
    QStringList files;
    for (const QString& p : paths) {
        const QFileInfo info(p);
        if (info.isDir()) {
            QStringList found;
            QDirIterator it(p, {QStringLiteral("*.scn")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                found << it.next();
            std::sort(found.begin(), found.end());
            files << found;
        } else if (info.isFile()) {
            files << p;
        } else {
            missing << p;
        }
    }
    return files;
}

} // namespace

// One existing file runs in this process; otherwise the program starts itself once per file and
// counts exit codes. Parent and child thus depend on the exit code and on the wording of the last
// output line.
int main(int argc, char** argv)
{
    const RunFolders folders;
    // Never a display: the program is driven offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zefra::gConfigurePlatform();
    platform::ui::installClassicFonts();
    // Hashing at the minimum cost keeps scenarios that create accounts fast.
    platform::security::setHashCost(platform::security::HashCost::Minimum);
    QTextStream out(stdout);

    // Read from the application object, since Qt has by then taken out its own options; mid(1)
    // skips the program name.
    const QStringList paths = app.arguments().mid(1);
    if (paths.isEmpty()) {
        out << "usage: zefra-scenario FILE.scn|FOLDER...\n"
            << "steps: " << zefra::scenario::stepNames().join(QStringLiteral(", ")) << "\n"
            << "procedures: " << zefra::scenario::procedureNames().join(QStringLiteral(", ")) << "\n"
            << "0 passed, 0 failed\n";
        return 1;
    }
    QStringList missing;
    const QStringList files = scenarioFiles(paths, missing);
    int passed = 0;
    // A path that was not found counts as a failure from the start, so a mistyped name fails the
    // run even when every scenario passes.
    int failed = static_cast<int>(missing.size());
    for (const QString& m : missing)
        out << "FAIL " << m << ": no such file or folder\n";

    // Each child is given one existing file and so ends up here, which keeps the processes to one
    // level.
    if (files.size() == 1 && missing.isEmpty()) {
        const zefra::scenario::RunResult result = zefra::scenario::runScenario(zefra::scenario::loadScenario(files.first()));
        if (result.passed) {
            out << "PASS " << files.first() << "\n";
            ++passed;
        } else {
            out << result.report;
            ++failed;
        }
    } else {
        // One process per scenario: each starts from a clean program state.
        for (const QString& f : files) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {f});
            // -1 waits without a limit; the default would give up after 30 seconds.
            child.waitForFinished(-1);
            QString text = QString::fromUtf8(child.readAll());
            // Drop the child's own summary line.
            QStringList lines = text.split(u'\n');
            // The final line break leaves an empty last entry after the split, which would hide
            // the summary from the test below.
            while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
                lines.removeLast();
            if (!lines.isEmpty() && lines.last().endsWith(QLatin1String(" failed")))
                lines.removeLast();
            if (!lines.isEmpty())
                out << lines.join(u'\n') << "\n";
            // The exit code means something only after a normal exit, so both are tested.
            const bool ok = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
            if (ok) {
                ++passed;
            } else {
                ++failed;
                // An ordinary failure is reported in the child's own output; after a crash that
                // report may be absent.
                if (child.exitStatus() != QProcess::NormalExit)
                    out << "FAIL " << f << ": the runner crashed\n";
            }
        }
    }
    out << passed << " passed, " << failed << " failed\n";
    out.flush();
    return failed == 0 ? 0 : 1;
}
