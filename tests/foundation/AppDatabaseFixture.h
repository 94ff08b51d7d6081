/*
 * Gives each test a fresh application database in a temporary folder, built from two embedded
 * scripts and published in the globals that the tested code reads. Extra statements go through
 * sql() on the same connection. Tear-down closes that connection and resets the globals it lists,
 * so their values do not leak into the next test.
 */
#pragma once

#include <gtest/gtest.h>

#include "foundation/AppDatabase.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "platform/engine/Engine.h"
#include "platform/ui/PromptRecorder.h"

#include <QFile>
#include <QTemporaryDir>

// An application database with the schema and its reference rows as gdbApplication (and its file as
// gsApplicationMdb, as start-up leaves them).
class AppDatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("Zefra.mdb"));
        platform::engine::Database db = platform::engine::DBEngine::instance().createDatabase(path);
        db.executeScript(script("application.sql"));
        // The rows need the tables that the first script creates.
        db.executeScript(script("application_rows.sql"));
        zefra::gdbApplication = db;
        zefra::gsApplicationMdb = path;
    }
    void TearDown() override
    {
        // Closing comes before the members are destroyed, because dir then deletes the folder with
        // the file.
        zefra::gCloseApplicationDatabase();
        zefra::gsApplicationMdb.clear();
        zefra::gaAGO.clear();
        zefra::gsUser_Id.clear();
        zefra::gsTitle.clear();
        zefra::gbSounds = false;
    }
    static QString script(const char* name)
    {
        QFile file(QStringLiteral(":/schema/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return QString::fromUtf8(file.readAll());
    }
    void sql(const char* statement, const QVariantList& values = {})
    {
        zefra::gdbApplication.execute(platform::engine::SqlFragment(statement, values));
    }

    QTemporaryDir dir;
    QString path;
    platform::ui::PromptRecorder recorder;
};
