#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

#include <QDir>
#include <QTemporaryDir>

// A fresh engine and a folder for its databases.
class EngineFixture : public ::testing::Test {
protected:
    QString path(const QString& name) const { return QDir(folder()).filePath(name); }
    // The folder of the fixture's files: its own temporary folder, or the one the test gave (useFolder).
    QString folder() const { return mFolder.isEmpty() ? mDir.path() : mFolder; }
    void useFolder(const QString& folder) { mFolder = folder; }

    // A new database holding what the script creates.
    platform::engine::Database create(const QString& name, const QString& script = {})
    {
        platform::engine::Database db = engine.createDatabase(path(name));
        if (!script.isEmpty())
            db.executeScript(script);
        return db;
    }

    // A closed file of two rows that several processes or connections open: its path.
    QString createShared(int textSize)
    {
        create(QStringLiteral("shared.db"),
               QStringLiteral("CREATE TABLE r (id INTEGER PRIMARY KEY, v TEXT(%1) COLLATE NOCASE);"
                              "INSERT INTO r VALUES (1, 'one'), (2, 'two');")
                   .arg(textSize))
            .close();
        return path(QStringLiteral("shared.db"));
    }

    // The error number a call raises, 0 when it succeeds.
    template <typename F>
    static int errorOf(F&& f)
    {
        try {
            f();
        } catch (const platform::engine::RaisedError& e) {
            return e.number();
        }
        return 0;
    }

    QTemporaryDir mDir;
    QString mFolder;
    platform::engine::DBEngine engine;
};
