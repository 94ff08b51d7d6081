#pragma once

// The main of the benchmarks that drive the program's windows: offscreen, the platform configured
// as the program does it, and every message box printed and answered cautiously (nobody is there
// to answer it).
#include <benchmark/benchmark.h>

#include "foundation/AppDatabase.h"
#include "foundation/Configuration.h"
#include "foundation/Globals.h"
#include "foundation/Installation.h"
#include "foundation/Permissions.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace bench {

// An installation made by this build in a temporary folder: a demo of that many persons, or
// (demo false) one that holds only the reference rows.
struct DemoInstallation {
    QTemporaryDir dir;
    zefra::InstallResult install;
};

inline DemoInstallation* makeInstallation(int persons, bool demo)
{
    auto* made = new DemoInstallation;
    zefra::InstallOptions options;
    options.dir = made->dir.filePath(demo ? QStringLiteral("demo") : QStringLiteral("installation"));
    options.demo = demo;
    options.persons = persons;
    options.programPath = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/zefra");
    made->install = zefra::createInstallation(options);
    if (!made->install.ok)
        std::fprintf(stderr, "installation failed: %s\n", qPrintable(made->install.message));
    return made;
}

inline DemoInstallation* makeDemoInstallation(int persons) { return makeInstallation(persons, true); }

// The demo installation, made once and opened as the application database for the administrator.
inline DemoInstallation& openDemoAsAdmin(int persons)
{
    static DemoInstallation* d = [persons] {
        DemoInstallation* made = makeDemoInstallation(persons);
        zefra::gsApplicationMdb = made->install.applicationMdb;
        zefra::gOpenApplicationDatabase(made->install.applicationMdb);
        zefra::gsUser_Id = QStringLiteral("admin");
        zefra::glAGO_LoadGroups({QStringLiteral("ZefraManager")});
        return made;
    }();
    return *d;
}

class PrintingPrompts : public platform::ui::PromptHandler {
public:
    platform::ui::MsgResult messageBox(const QString& prompt, int style, const QString& title) override
    {
        std::fprintf(stderr, "[%s] %s\n", qPrintable(title), qPrintable(prompt));
        return platform::ui::safeAnswer(style);
    }
};

inline int runWindowBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    zefra::gConfigurePlatform();
    platform::ui::setApplicationTitle(QStringLiteral("Corvantis"));
    PrintingPrompts prompts;
    platform::ui::setPromptHandler(&prompts);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
