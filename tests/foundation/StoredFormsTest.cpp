// Rows kept in older stored forms are brought to the one form once per database.
#include "foundation/StoredForms.h"

#include "platform/engine/Engine.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zefra;
namespace eng = platform::engine;

TEST(StoredForms, DateTimesAndDashedStationLinksAreConvertedOnce)
{
    QTemporaryDir dir;
    eng::DBEngine engine;
    eng::Database db = engine.createDatabase(dir.filePath(QStringLiteral("app.db")));
    db.executeScript(QStringLiteral(
        "CREATE TABLE tbl_zefra_nwcgs (state_nwcg TEXT(6) COLLATE NOCASE NOT NULL PRIMARY KEY);"
        "CREATE TABLE tbl_zefra_orgs_stations (os_station_id TEXT(10) COLLATE NOCASE NOT NULL,"
        " os_state_nwcg TEXT(6) COLLATE NOCASE NOT NULL, os_org_level1_abbrev TEXT(20) COLLATE NOCASE NOT NULL,"
        " PRIMARY KEY (os_state_nwcg, os_org_level1_abbrev));"
        "CREATE TABLE tbl_zefra_persons (p_person_id TEXT(9) COLLATE NOCASE PRIMARY KEY, p_created_date DATETIME,"
        " p_note TEXT(30) COLLATE NOCASE, p_modified_date DATETIME);"
        "INSERT INTO tbl_zefra_nwcgs VALUES ('QQLMNO'), ('QQABC'), ('AB123');"
        "INSERT INTO tbl_zefra_orgs_stations VALUES ('S1', 'QQL-MNO', 'A'), ('S2', 'QQ-ABC', 'B'),"
        " ('S3', 'AB-123', 'C'), ('S4', 'AB123', 'C'), ('S5', 'ZZ-999', 'D');"
        "INSERT INTO tbl_zefra_persons VALUES ('111111111', '2026-12-14T10:00:00.000', '2026-12-14T10:00:00.000', NULL),"
        " ('222222222', '2025-01-01 08:26:00', NULL, '2025-02-03T04:05:06'), ('333333333', '2025-01-02', NULL, '2025-01-02');"));

    EXPECT_TRUE(gbApplicationDb_UpgradeStoredForms(db));
    EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT group_concat(p_created_date, ';') FROM (SELECT p_created_date FROM "
                                         "tbl_zefra_persons ORDER BY p_person_id)"))
                  .toString(),
              QStringLiteral("2026-12-14 10:00:00;2025-01-01 08:26:00;2025-01-02"));
    // Each date column of a row on its own: one in the old form, the other not.
    EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT group_concat(ifnull(p_modified_date, 'null'), ';') FROM (SELECT p_modified_date "
                                         "FROM tbl_zefra_persons ORDER BY p_person_id)"))
                  .toString(),
              QStringLiteral("null;2025-02-03 04:05:06;2025-01-02"));
    // A text column is no date, whatever it holds.
    EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT p_note FROM tbl_zefra_persons WHERE p_person_id = '111111111'")).toString(),
              QStringLiteral("2026-12-14T10:00:00.000"));
    // The unit that already had its link keeps it; a dashed text that is no code stays as it is.
    EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT group_concat(os_station_id || '=' || os_state_nwcg, ';') FROM (SELECT * "
                                         "FROM tbl_zefra_orgs_stations ORDER BY os_station_id)"))
                  .toString(),
              QStringLiteral("S1=QQLMNO;S2=QQABC;S4=AB123;S5=ZZ-999"));
    EXPECT_EQ(db.lookup(eng::SqlFragment("PRAGMA user_version")).toInt(), 1);

    // Done once: a row written in the old form afterwards is not looked for again.
    db.executeScript(QStringLiteral("UPDATE tbl_zefra_persons SET p_created_date = '2027-01-01T00:00:00.000' "
                                    "WHERE p_person_id = '333333333'"));
    EXPECT_FALSE(gbApplicationDb_UpgradeStoredForms(db));
    EXPECT_EQ(db.lookup(eng::SqlFragment("SELECT p_created_date FROM tbl_zefra_persons WHERE p_person_id = '333333333'"))
                  .toString(),
              QStringLiteral("2027-01-01T00:00:00.000"));
}
