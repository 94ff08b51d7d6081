#include "shell/AdministratorFixture.h"

#include "support/ForkedChild.h"
#include "support/KilledWriter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

using namespace zefra;
namespace eng = platform::engine;

class Compact : public AdministratorFixture {
protected:
    QString inInstall(const char* name) const { return gsApplicationMdb_Dir + u'/' + QLatin1String(name); }
    int groupRows()
    {
        return gdbApplication.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_uac_ago_groups")).toInt();
    }
};

TEST_F(Compact, ReplacesTheDatabaseByItsCompactedCopyAndKeepsABackup)
{
    const int before = groupRows();
    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    compact();
    EXPECT_EQ(recorder.records().size(), 2);
    EXPECT_EQ(recorder.records().last().text, QStringLiteral("Database successfully compacted."));
    EXPECT_TRUE(QFileInfo::exists(inInstall("ZefraCMPBU.mdb")));
    EXPECT_FALSE(QFileInfo::exists(inInstall("Zefra_temp.mdb")));
    ASSERT_TRUE(gdbApplication.isOpen());
    EXPECT_EQ(groupRows(), before);
}

TEST_F(Compact, ASecondProcessHoldingTheDatabaseLeavesItUntouchedAndOpen)
{
    testsupport::Pipe ready(testsupport::Pipe::FromChild);
    testsupport::Pipe done(testsupport::Pipe::ToChild);
    const QString file = gsApplicationMdb;
    const pid_t child = testsupport::startChild([&] {
        eng::DBEngine engine;
        eng::Database held = engine.openDatabase(file);
        ready.signal();
        done.wait();
        held.close();
        return 0;
    });
    ASSERT_TRUE(ready.wait());
    const QByteArray before = [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    recorder.answer(platform::ui::OK);
    compact();
    done.signal();
    EXPECT_EQ(testsupport::waitChild(child), 0);
    ASSERT_EQ(recorder.records().size(), 1);
    EXPECT_EQ(recorder.records().first().text,
              QStringLiteral("There are other people using the database. Please ask them to leave the Zefra software until "
                             "the Import function is complete."));
    EXPECT_FALSE(QFileInfo::exists(inInstall("ZefraCMPBU.mdb")));
    ASSERT_TRUE(gdbApplication.isOpen());
    EXPECT_GT(groupRows(), 0);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(Compact, AFailedCompactLeavesTheOriginalInPlace)
{
    // The work file cannot be made: a folder holds its name.
    ASSERT_TRUE(QDir().mkpath(inInstall("Zefra_temp.mdb")));
    const int before = groupRows();
    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    compact();
    ASSERT_EQ(recorder.records().size(), 2);
    EXPECT_EQ(recorder.records().last().text, QStringLiteral("The compact operation failed but your database was "
                                                            "restored automatically. If this problem persists please "
                                                            "ask for help."));
    ASSERT_TRUE(gdbApplication.isOpen());
    EXPECT_EQ(gdbApplication.name(), gsApplicationMdb);
    EXPECT_EQ(groupRows(), before);
}

TEST_F(Compact, AfterAWorkstationDiedMidTransactionTheBackupAndTheDatabaseHoldWhatWasCommitted)
{
    sqlOn(gsApplicationMdb, "CREATE TABLE scratch (x LONGTEXT)");
    const int before = groupRows();
    // Nobody reads the database after the death, so the hot journal is still pending at the compact.
    ASSERT_TRUE(testsupport::killWriterMidTransaction(gsApplicationMdb, QStringLiteral("scratch")));
    recorder.answer(platform::ui::OK);
    recorder.answer(platform::ui::OK);
    compact();
    ASSERT_EQ(recorder.records().size(), 2);
    EXPECT_EQ(recorder.records().last().text, QStringLiteral("Database successfully compacted."));
    for (const QString& file : {gsApplicationMdb, inInstall("ZefraCMPBU.mdb")}) {
        SCOPED_TRACE(file.toStdString());
        eng::DBEngine other;
        eng::Database db = other.openDatabase(file);
        EXPECT_EQ(db.lookup(eng::SqlFragment("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT count(*) FROM scratch")).toInt(), 0);
        EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_uac_ago_groups")).toInt(), before);
    }
}
