#include "EngineFixture.h"

#include "support/FileBytes.h"

#include "platform/engine/SavedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>
#include <unistd.h>

using namespace platform::engine;

namespace {

// What lies in the folder: each name with its bytes, a link with what it names.
QMap<QString, QByteArray> folderState(const QString& folder)
{
    QMap<QString, QByteArray> state;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isSymLink())
            state[entry.fileName()] = "-> " + QFile::encodeName(entry.symLinkTarget());
        else if (entry.isFile())
            state[entry.fileName()] = testsupport::fileBytes(entry.filePath());
        else
            state[entry.fileName()] = "folder";
    }
    return state;
}

} // namespace

class ReplacedFiles : public EngineFixture {};

// A file the user chose is written whole in the place of the file the name leads to: through a link
// to an ordinary file too, the link kept. A database in use, whatever name leads to it (a link, a
// second name, another spelling of its path), is never replaced: the refusal names the name chosen and
// the database, and the folder is left as it was, nothing made beside it.
TEST_F(ReplacedFiles, ADatabaseInUseIsReplacedByNoNameAndALinkToAFileIsFollowed)
{
    const auto at = [this](const char* name) { return path(QLatin1String(name)); };
    // The live database, open in this process; the installation's reports database, open nowhere.
    Database live = create(QStringLiteral("Zefra.mdb"), QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1);"));
    create(QStringLiteral("Zefra_Rpts.mdb"), QStringLiteral("CREATE TABLE r (x);")).close();
    setInstallationDatabases([&] { return QStringList{at("Zefra_Rpts.mdb")}; });
    const auto noInstallation = qScopeGuard([] { setInstallationDatabases({}); });
    // One another workstation has open (the lock an open holds), one another program is writing.
    create(QStringLiteral("other.mdb")).close();
    DatabaseFileHold other;
    ASSERT_EQ(other.acquire(at("other.mdb")), 0);
    create(QStringLiteral("written.mdb"), QStringLiteral("CREATE TABLE w (x);")).close();
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(at("written.mdb")).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; INSERT INTO w VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto closeWriter = qScopeGuard([&] { sqlite3_close(writer); });
    engine.setBusyTimeoutMs(200);

    ASSERT_TRUE(QDir(folder()).mkdir(QStringLiteral("sub")));
    ASSERT_TRUE(testsupport::writeFile(at("plain.txt"), "the old file"));
    ASSERT_TRUE(testsupport::writeFile(at("other.txt"), "the old file"));
    ASSERT_TRUE(testsupport::writeFile(at("empty.txt"), ""));
    ASSERT_TRUE(QFile::link(at("Zefra.mdb"), at("ZefraExp.mdb")));
    ASSERT_EQ(::link(QFile::encodeName(at("Zefra.mdb")).constData(), QFile::encodeName(at("second.mdb")).constData()), 0);
    ASSERT_TRUE(QFile::link(at("Zefra_Rpts.mdb"), at("reports.mdb")));
    ASSERT_TRUE(QFile::link(at("written.mdb"), at("writing.mdb")));
    ASSERT_TRUE(QFile::link(at("plain.txt"), at("via.txt")));
    ASSERT_TRUE(QFile::link(at("via.txt"), at("chosen.txt")));

    const QString denied = QStringLiteral("Permission denied: '%1' is in use: it is the database '%2'.");
    const struct {
        const char* what;
        QString chosen;
        QString refusal;  // "" when it is replaced
        QString replaced; // the file that then holds the new bytes
    } cases[] = {
        {"a symbolic link to the live database", at("ZefraExp.mdb"), denied.arg(at("ZefraExp.mdb"), at("Zefra.mdb")), {}},
        {"a second name of the live database", at("second.mdb"), denied.arg(at("second.mdb"), at("Zefra.mdb")), {}},
        {"the live database through ./", folder() + QStringLiteral("/./Zefra.mdb"),
         denied.arg(folder() + QStringLiteral("/./Zefra.mdb"), at("Zefra.mdb")), {}},
        {"the live database through ..", folder() + QStringLiteral("/sub/../Zefra.mdb"),
         denied.arg(folder() + QStringLiteral("/sub/../Zefra.mdb"), at("Zefra.mdb")), {}},
        {"the live database by its own name", at("Zefra.mdb"),
         QStringLiteral("Permission denied: '%1' is in use.").arg(at("Zefra.mdb")), {}},
        {"a link to the installation's reports database, open nowhere", at("reports.mdb"),
         denied.arg(at("reports.mdb"), at("Zefra_Rpts.mdb")), {}},
        {"a database another workstation has open", at("other.mdb"),
         QStringLiteral("Permission denied: '%1' is in use.").arg(at("other.mdb")), {}},
        {"a link to a database another program writes", at("writing.mdb"),
         QStringLiteral("Permission denied: '%1' is in use: it is the file '%2'.").arg(at("writing.mdb"), at("written.mdb")), {}},
        {"a chain of links to an ordinary file", at("chosen.txt"), {}, at("plain.txt")},
        {"an ordinary file", at("other.txt"), {}, at("other.txt")},
        {"an empty file, which SQLite takes for an empty database", at("empty.txt"), {}, at("empty.txt")},
        {"a new name", at("new.txt"), {}, at("new.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMap<QString, QByteArray> expected = folderState(folder());
        SavedFile file(c.chosen, engine);
        const QString why = file.open();
        EXPECT_EQ(why, c.refusal);
        if (why.isEmpty()) {
            EXPECT_EQ(file.device().write("the new file"), 12);
            EXPECT_EQ(file.commit(), QString());
            expected[QFileInfo(c.replaced).fileName()] = "the new file";
        } else {
            EXPECT_EQ(errorOf([&] { engine.takeReplacedFile(c.chosen); }), 70);
        }
        EXPECT_EQ(folderState(folder()), expected);
    }
    EXPECT_EQ(live.lookup("SELECT count(*) FROM t").toInt(), 1);
}
