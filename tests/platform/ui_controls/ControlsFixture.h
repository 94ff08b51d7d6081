#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/RecordGrid.h"

#include <QTemporaryDir>

#include <memory>

// A database with a small code table, a data control on it and a grid bound to that data control.
class ControlsFixture : public ::testing::Test {
protected:
    static constexpr const char* kSchema =
        "CREATE TABLE tbl_codes (code TEXT(10) PRIMARY KEY COLLATE NOCASE, name TEXT(50) COLLATE NOCASE,"
        " kind TEXT(2) COLLATE NOCASE, n LONG, d DATE, flag YESNO);"
        "INSERT INTO tbl_codes VALUES ('AB123', 'Alpha', 'RT', 1, '2004-03-15', -1);"
        "INSERT INTO tbl_codes VALUES ('AC200', 'Beta', 'ST', 2, NULL, 0);"
        "INSERT INTO tbl_codes VALUES ('BX001', 'Gamma', NULL, 3, NULL, 0);"
        "INSERT INTO tbl_codes VALUES ('CA001', 'Delta', 'RT', 4, NULL, -1);";

    void SetUp() override
    {
        file = dir.filePath("controls.db");
        db = engine.createDatabase(file);
        db.executeScript(QString::fromUtf8(kSchema));
        dat = std::make_unique<platform::ui::DataControl>();
        dat->setObjectName("datCodes");
        dat->setDatabase(db);
        dat->setRecordSource("SELECT * FROM tbl_codes ORDER BY code");
        grid = std::make_unique<platform::ui::RecordGrid>();
        grid->setObjectName("grdtCodes");
        grid->addColumn("*Code", "code", 900);
        grid->addColumn("Name", "name", 2000);
        grid->addColumn("Kind", "kind", 900);
        grid->addColumn("Number", "n", 600);
        grid->setDataControl(dat.get());
        dat->refresh();
    }

    // A value read straight from the database.
    QVariant stored(const QString& column, const QString& code)
    {
        return db.lookup(platform::engine::SqlFragment(
            QStringLiteral("SELECT %1 FROM tbl_codes WHERE code = ?").arg(column), {code}));
    }
    int count() { return db.lookup("SELECT COUNT(*) FROM tbl_codes").toInt(); }

    QTemporaryDir dir;
    QString file;
    platform::engine::DBEngine engine;
    platform::engine::Database db;
    platform::ui::PromptRecorder prompts;
    std::unique_ptr<platform::ui::DataControl> dat;
    std::unique_ptr<platform::ui::RecordGrid> grid;
};
