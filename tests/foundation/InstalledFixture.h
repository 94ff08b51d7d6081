#pragma once

#include <gtest/gtest.h>

#include "foundation/AppDatabase.h"
#include "foundation/Globals.h"
#include "foundation/Installation.h"
#include "platform/engine/Engine.h"
#include "platform/registry/Registry.h"
#include "platform/security/Workgroup.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/Terminator.h"
#include "support/PreparedInstallation.h"

#include <QTemporaryDir>

#include <optional>

// A fresh installation that the configuration names (a copy of the prepared one), with the
// program's paths set to it and the end of the program recorded instead of done.
class InstalledFixture : public ::testing::Test {
protected:
    void SetUp() override { makeInstallation(); }
    // Another fresh installation, which the configuration names from now on (the options as given,
    // in a folder of its own, `folder` within the test's temporary folder when given).
    void makeInstallation(zefra::InstallOptions options = {}, const QString& folder = {})
    {
        ++installs;
        options.dir = dir.filePath(folder.isEmpty() ? QStringLiteral("inst%1").arg(installs) : folder);
        install = testsupport::preparedInstallation(options);
        ASSERT_TRUE(install.ok) << install.message.toStdString();
        platform::registry::setStorePath(install.registryPath);
        auto& engine = platform::engine::DBEngine::instance();
        engine.setSystemDB(install.workGroupMdw);
        platform::security::installAuthenticator(engine);
        zefra::gsApplicationMdb = install.applicationMdb;
        zefra::gsApplicationMdb_Dir = options.dir;
        zefra::gsReportsMdb = install.reportsMdb;
        zefra::gsWorkGroupMdw = install.workGroupMdw;
        platform::ui::setTerminator([this](int code) { exitCode = code; });
    }
    void TearDown() override
    {
        zefra::gCloseApplicationDatabase();
        platform::ui::setTerminator({});
        platform::ui::resetProgramEnded();
        platform::registry::setStorePath(QString());
        zefra::gsApplicationMdb.clear();
        zefra::gsApplicationMdb_Dir.clear();
        zefra::gsReportsMdb.clear();
        zefra::gsWorkGroupMdw.clear();
        zefra::gbSounds = false;
        zefra::gbRegistry_Writable = false;
    }
    // Runs a statement on a database file as another workstation would.
    static void sqlOn(const QString& file, const char* statement)
    {
        platform::engine::DBEngine other;
        platform::engine::Database db = other.openDatabase(file);
        db.execute(platform::engine::SqlFragment(statement));
        db.close();
    }
    bool ended() const { return platform::ui::programEnded(); }

    QTemporaryDir dir;
    int installs = 0;
    zefra::InstallResult install;
    std::optional<int> exitCode;
    platform::ui::PromptRecorder recorder;
};
