// The five unit tables keep the codes that rows hold: a code in use is not deleted, a changed code
// follows into every row that holds it; a database made before gets the same rule when opened.
#include "foundation/UnitCodes.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "support/UnitTriggersRemoved.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

using namespace zefra;
namespace eng = platform::engine;

namespace {

QString script(const char* name)
{
    QFile file(QStringLiteral(":/schema/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// Each unit table with the code the using rows name, another code nothing uses and a new code.
struct Unit {
    const char* table;
    const char* code;
    const char* used;
    const char* unused;
};
const std::array<Unit, 5> kUnits = {{
    {"tbl_zefra_nwcgs", "state_nwcg", "ZQLAKE", "ZQFREE"},
    {"tbl_zefra_orgs_level1", "org_level1_abbrev", "ZQN", "FREE1"},
    {"tbl_zefra_orgs_level2", "org_level2_abbrev", "DST01", "FREE2"},
    {"tbl_zefra_orgs_level3", "org_level3_abbrev", "CRW01", "FREE3"},
    {"tbl_zefra_orgs_level4", "org_level4_abbrev", "SQD01", "FREE4"},
}};

const char* const kCodes = "INSERT INTO tbl_zefra_nwcgs VALUES ('ZQLAKE', 'Lakeview Demo Station', 'Demo Area North'),"
                           " ('ZQFREE', 'Unused', NULL);"
                           "INSERT INTO tbl_zefra_orgs_level1 VALUES ('ZQN', 'Northmoor'), ('FREE1', 'Unused');"
                           "INSERT INTO tbl_zefra_orgs_level2 VALUES ('DST01', 'District 1'), ('FREE2', 'Unused');"
                           "INSERT INTO tbl_zefra_orgs_level3 VALUES ('CRW01', 'Crew 1'), ('FREE3', 'Unused');"
                           "INSERT INTO tbl_zefra_orgs_level4 VALUES ('SQD01', 'Squad 1'), ('FREE4', 'Unused');"
                           "INSERT INTO tbl_zefra_station_info VALUES ('0000000001', '1 Demo Lane', 'Demo Town', 'ZQ', "
                           "'99001');";

// A row of each kind that carries a whole unit, with its unit columns in the order of kUnits.
struct Using {
    const char* what;
    const char* table;
    std::array<const char*, 5> columns;
    const char* insert;
};
const std::array<Using, 4> kUsing = {{
    {"person",
     "tbl_zefra_persons",
     {"p_state_nwcg", "p_org_level1", "p_org_level2", "p_org_level3", "p_org_level4"},
     "INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, p_org_level2,"
     " p_org_level3, p_org_level4) VALUES ('900000001', 'Doe', 'Jo', 'ZQLAKE', 'ZQN', 'DST01', 'CRW01', 'SQD01')"},
    {"access row",
     "tbl_zefra_uac_ola_user_org",
     {"olauo_state_nwcg", "olauo_org_level1", "olauo_org_level2", "olauo_org_level3", "olauo_org_level4"},
     "INSERT INTO tbl_zefra_uac_ola_user_org VALUES ('dataentry', -1, 'ZQLAKE', 'ZQN', 'DST01', 'CRW01', 'SQD01', NULL)"},
    {"station link",
     "tbl_zefra_orgs_stations",
     {"os_state_nwcg", "os_org_level1_abbrev", "os_org_level2_abbrev", "os_org_level3_abbrev", "os_org_level4_abbrev"},
     "INSERT INTO tbl_zefra_orgs_stations VALUES ('0000000001', 'ZQLAKE', 'ZQN', 'DST01', 'CRW01', 'SQD01')"},
    {"workforce requirement",
     "tbl_zefra_training_needs",
     {"tn_state_nwcg", "tn_org_level1", "tn_org_level2", "tn_org_level3", "tn_org_level4"},
     "INSERT INTO tbl_zefra_training_needs (tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3, tn_org_level4,"
     " tn_job_code, tn_risk_type, tn_total_needs) VALUES ('ZQLAKE', 'ZQN', 'DST01', 'CRW01', 'SQD01', 'FFT2', 'WF', 3)"},
}};

QString s(const char* text) { return QString::fromLatin1(text); }

QString text(eng::Database& db, const QString& sql)
{
    return db.lookup(eng::SqlFragment(sql)).toString();
}

// A new database's schema, or one made before the unit tables kept their codes and opened once
// since.
enum class Made { New, Before };

class UnitTies : public ::testing::Test {
protected:
    // A database of the given making with the reference rows and `rows`, closed. The schema and
    // reference rows are made once and copied.
    QString make(Made made, const QString& rows, const QString& name)
    {
        if (schema.isEmpty()) {
            schema = dir.filePath(QStringLiteral("schema.db"));
            eng::DBEngine engine;
            eng::Database db = engine.createDatabase(schema);
            db.executeScript(script("application.sql"));
            db.executeScript(script("application_rows.sql"));
            db.close();
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(QFile::copy(schema, path));
        if (made == Made::Before) {
            EXPECT_EQ(testsupport::removeUnitTriggers(path), QString());
        }
        eng::DBEngine engine;
        eng::Database db = engine.openDatabase(path);
        if (!rows.isEmpty())
            db.executeScript(rows);
        if (made == Made::Before) {
            EXPECT_TRUE(gApplicationDb_UpgradeUnitCodes(db).upgraded);
        }
        db.close();
        return path;
    }
    QString copyOf(const QString& path)
    {
        const QString copy = dir.filePath(QStringLiteral("case%1.db").arg(++copies));
        EXPECT_TRUE(QFile::copy(path, copy));
        return copy;
    }

    QTemporaryDir dir;
    QString schema;
    int copies = 0;
};

} // namespace

// Every unit table against a row of each kind, in a new database and in one made before:
// the code the row names is refused on delete with the dependent-rows error (the editors' "You
// cannot delete this record. Other records in the database are dependent ..."), a code nothing
// names goes, and a changed code is carried into the row.
TEST_F(UnitTies, ACodeInUseStaysAndAChangedCodeFollowsIntoEveryRow)
{
    for (const Made made : {Made::New, Made::Before}) {
        for (const Using& row : kUsing) {
            const QString base = make(made, s(kCodes) + u';' + s(row.insert),
                                      QStringLiteral("%1-%2.db").arg(int(made)).arg(s(row.table)));
            for (std::size_t k = 0; k < kUnits.size(); ++k) {
                const Unit& unit = kUnits[k];
                SCOPED_TRACE(std::string(made == Made::New ? "new database, " : "database made before, ") + row.what +
                             ", " + unit.table);
                eng::DBEngine engine;
                eng::Database db = engine.openDatabase(copyOf(base));
                const QString count = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = '%3'");

                int refusal = 0;
                try {
                    db.execute(eng::SqlFragment(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(s(unit.table), s(unit.code)),
                                                {s(unit.used)}));
                } catch (const eng::RaisedError& e) {
                    refusal = e.number();
                }
                EXPECT_EQ(refusal, eng::err::DependentRows);
                EXPECT_EQ(text(db, count.arg(s(unit.table), s(unit.code), s(unit.used))), u"1");
                EXPECT_EQ(text(db, count.arg(s(row.table), s(row.columns[k]), s(unit.used))), u"1");

                EXPECT_EQ(db.execute(eng::SqlFragment(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(s(unit.table), s(unit.code)),
                                                      {s(unit.unused)})),
                          1);

                db.execute(eng::SqlFragment(QStringLiteral("UPDATE %1 SET %2 = 'NEW01' WHERE %2 = ?").arg(s(unit.table), s(unit.code)),
                                            {s(unit.used)}));
                EXPECT_EQ(text(db, count.arg(s(row.table), s(row.columns[k]), QStringLiteral("NEW01"))), u"1");
                EXPECT_EQ(text(db, count.arg(s(row.table), s(row.columns[k]), s(unit.used))), u"0");
                // The rest of the unit stays as it was.
                for (std::size_t other = 0; other < kUnits.size(); ++other) {
                    if (other != k) {
                        EXPECT_EQ(text(db, count.arg(s(row.table), s(row.columns[other]), s(kUnits[other].used))), u"1");
                    }
                }
                db.close();
            }
        }
    }
}

// A change of letter case alone reaches the rows too: their codes compare without case, so a key's
// cascade would leave them as they were.
TEST_F(UnitTies, AChangeOfLetterCaseAloneIsCarried)
{
    const QString path = make(Made::New, s(kCodes) + u';' + s(kUsing[0].insert), QStringLiteral("case.db"));
    eng::DBEngine engine;
    eng::Database db = engine.openDatabase(path);
    db.execute(eng::SqlFragment("UPDATE tbl_zefra_orgs_level2 SET org_level2_abbrev = 'Dst01' WHERE org_level2_abbrev = 'DST01'"));
    EXPECT_EQ(text(db, QStringLiteral("SELECT p_org_level2 FROM tbl_zefra_persons")), u"Dst01");
    db.close();
}

namespace {

// The unit tables' triggers of a database, word for word.
QString unitTriggers(eng::Database& db)
{
    return db
        .lookup(eng::SqlFragment("SELECT group_concat(sql, char(10)) FROM (SELECT sql FROM sqlite_schema WHERE type = "
                                 "'trigger' AND tbl_name IN ('tbl_zefra_nwcgs', 'tbl_zefra_orgs_level1', "
                                 "'tbl_zefra_orgs_level2', 'tbl_zefra_orgs_level3', 'tbl_zefra_orgs_level4') ORDER BY name)"))
        .toString();
}

// How many rows each table holds.
QString everyRow(eng::Database& db)
{
    QString all;
    for (const eng::TableDef& table : db.tableDefs()) {
        if (!table.connect.isEmpty())
            continue;
        all += table.name + u'=' +
               db.lookup(eng::SqlFragment(QStringLiteral("SELECT count(*) FROM %1")
                                              .arg(eng::quoteIdentifier(table.name))))
                   .toString() +
               u'\n';
    }
    return all;
}

} // namespace

// A demo installation made before the unit tables kept their codes: the opening gives it the
// triggers a new database has, word for word, and changes no row. Done once.
TEST_F(UnitTies, ADatabaseMadeBeforeGetsTheTriggersWhenOpened)
{
    const QString fresh = make(Made::New, QString(), QStringLiteral("fresh.db"));
    const QString path = dir.filePath(QStringLiteral("old.db"));
    {
        eng::DBEngine engine;
        eng::Database db = engine.createDatabase(path);
        db.executeScript(script("application.sql"));
        db.executeScript(script("application_rows.sql"));
        // Dated as the installer dates it, from the program's clock.
        const QDateTime now = platform::runtime::Clock::now();
        const auto quoted = [&](const char* format) { return u'\'' + now.toString(QLatin1String(format)) + u'\''; };
        db.executeScript(script("demo.sql")
                             .replace(QStringLiteral(":today"), quoted("yyyy-MM-dd"))
                             .replace(QStringLiteral(":stamp"), quoted("yyyy-MM-dd HH:mm:ss")));
        db.close();
    }
    ASSERT_EQ(testsupport::removeUnitTriggers(path), QString());

    eng::DBEngine engine;
    eng::Database expected = engine.openDatabase(fresh);
    eng::Database db = engine.openDatabase(path);
    EXPECT_EQ(unitTriggers(db), QString());
    ASSERT_FALSE(unitTriggers(expected).isEmpty());
    const QString before = everyRow(db);
    ASSERT_GT(db.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons_quals")).toInt(), 1000);

    const UnitCodesUpgrade upgrade = gApplicationDb_UpgradeUnitCodes(db);
    EXPECT_TRUE(upgrade.upgraded);
    EXPECT_TRUE(upgrade.restored.isEmpty()) << qPrintable(upgrade.restored.join(u", "));
    EXPECT_EQ(unitTriggers(db), unitTriggers(expected));
    EXPECT_EQ(everyRow(db), before);
    EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT count(*) FROM pragma_foreign_key_check")).toInt(), 0);
    EXPECT_EQ(db.lookup(eng::SqlFragment("PRAGMA integrity_check")).toString(), u"ok");

    // The codes are kept from now on; the next opening finds nothing to do.
    int refusal = 0;
    try {
        db.execute(eng::SqlFragment("DELETE FROM tbl_zefra_nwcgs WHERE state_nwcg = 'ZQLAKE'"));
    } catch (const eng::RaisedError& e) {
        refusal = e.number();
    }
    EXPECT_EQ(refusal, eng::err::DependentRows);
    const UnitCodesUpgrade again = gApplicationDb_UpgradeUnitCodes(db);
    EXPECT_FALSE(again.upgraded);
    EXPECT_TRUE(again.restored.isEmpty());
}

// A database made before whose rows already name codes their tables lack (deleted while nothing
// kept them, or spelled in another case): every such code is put back once, the system rows as a
// new database holds them and the rest named as restored.
TEST_F(UnitTies, CodesThatRowsNameAndTheirTablesLackArePutBack)
{
    const QString path = make(
        Made::New,
        s(kCodes) +
            QStringLiteral(";"
            "INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, p_org_level2,"
            " p_org_level3, p_org_level4) VALUES ('900000001', 'Doe', 'Jo', 'ZQLAKE', 'ZQN', 'DST01', 'CRW01', 'SQD01'),"
            " ('900000002', 'Roe', 'Al', 'ZQLAKE', 'ZQN', 'DST01', '(Placeholder)', '(Placeholder)');"
            "INSERT INTO tbl_zefra_uac_ola_user_org VALUES ('viewer', -1, 'zqlake', '(Wildcard)', '(Wildcard)',"
            " '(Wildcard)', '(Wildcard)', NULL);"
            "INSERT INTO tbl_zefra_orgs_stations VALUES ('0000000001', '*', 'ZQN', 'DST01', 'CRW01', 'SQD01');"
            "INSERT INTO tbl_zefra_training_needs (tn_state_nwcg, tn_org_level1, tn_org_level2, tn_org_level3,"
            " tn_org_level4, tn_job_code, tn_risk_type, tn_total_needs) VALUES ('ZQLAKE', 'ZQN', 'DST01', 'CRW01', 'SQ-OLD',"
            " 'FFT2', 'WF', 3)"),
        QStringLiteral("gone.db"));
    ASSERT_EQ(testsupport::removeUnitTriggers(path), QString());
    {
        eng::DBEngine engine;
        eng::Database db = engine.openDatabase(path);
        // Gone while nothing kept them: the rows still name them.
        db.executeScript(QStringLiteral("DELETE FROM tbl_zefra_nwcgs WHERE state_nwcg IN ('ZQLAKE', '*');"
                                        "DELETE FROM tbl_zefra_orgs_level2 WHERE org_level2_abbrev = 'DST01';"
                                        "DELETE FROM tbl_zefra_orgs_level1 WHERE org_level1_abbrev = '(Wildcard)'"));
        db.close();
    }

    eng::DBEngine engine;
    eng::Database db = engine.openDatabase(path);
    const UnitCodesUpgrade upgrade = gApplicationDb_UpgradeUnitCodes(db);
    EXPECT_TRUE(upgrade.upgraded);
    EXPECT_EQ(upgrade.restored, QStringList({QStringLiteral("State-NWCG *"), QStringLiteral("State-NWCG ZQLAKE"),
                                             QStringLiteral("Org Level 1 (Wildcard)"), QStringLiteral("Org Level 2 DST01"),
                                             QStringLiteral("Org Level 4 SQ-OLD")}));
    EXPECT_EQ(text(db, QStringLiteral("SELECT group_concat(state_nwcg || '=' || state_nwcg_name, ';') FROM (SELECT * FROM "
                                      "tbl_zefra_nwcgs ORDER BY 1)")),
              u"*=wildcard;ZQFREE=Unused;ZQLAKE=Restored (was missing)");
    EXPECT_EQ(text(db, QStringLiteral("SELECT org_level1_name FROM tbl_zefra_orgs_level1 WHERE org_level1_abbrev = "
                                      "'(Wildcard)'")),
              u"(Wildcard)");
    EXPECT_EQ(text(db, QStringLiteral("SELECT org_level2_name FROM tbl_zefra_orgs_level2 WHERE org_level2_abbrev = 'DST01'")),
              gsUnitCode_RestoredName);
    EXPECT_EQ(text(db, QStringLiteral("SELECT org_level4_name FROM tbl_zefra_orgs_level4 WHERE org_level4_abbrev = 'SQ-OLD'")),
              gsUnitCode_RestoredName);
    EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT count(*) FROM pragma_foreign_key_check")).toInt(), 0);
    EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT count(*) FROM tbl_zefra_persons")).toInt(), 2);

    // Said once, with the codes; nothing is missing at the next opening.
    const QString message = gsUnitCodes_RestoredMessage(upgrade.restored);
    EXPECT_TRUE(message.contains(QStringLiteral("   State-NWCG ZQLAKE\r\n   Org Level 1 (Wildcard)"))) << qPrintable(message);
    EXPECT_TRUE(gApplicationDb_UpgradeUnitCodes(db).restored.isEmpty());
}
