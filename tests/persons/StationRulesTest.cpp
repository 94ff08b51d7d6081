/*
 * Checks the rules that tie organisation units to stations, against tables seeded afresh before
 * each test with two stations and three links. Links are made and stations deleted through the
 * functions under test, then the tables are read back with plain SQL, so a wrong write cannot hide
 * behind a matching wrong read. Station 0000000007 starts with two links and 0000000009 with one,
 * and the expected counts below build on that.
 */
#include "foundation/AppDatabaseFixture.h"

#include "persons/StationRules.h"

using namespace zefra;
namespace eng = platform::engine;

class StationRules : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first: the inserts below need its database and tables.
        AppDatabaseFixture::SetUp();
        sql("INSERT INTO tbl_zefra_station_info VALUES ('0000000007', '1 Fir St', 'Aspen', 'CO', '81611'),"
            " ('0000000009', '9 Elm St', 'Boise', 'ID', '83702')");
        // The doubled quote is SQL escaping, so the stored code is O'K, as the lookup case passes
        // it.
        sql("INSERT INTO tbl_zefra_orgs_stations VALUES ('0000000007', 'AB123', 'R1', 'D1', 'C1', 'S1'),"
            " ('0000000007', 'AB123', 'R2', '(Placeholder)', '(Placeholder)', '(Placeholder)'),"
            " ('0000000009', 'AB123', 'O''K', 'D1', 'C1', 'S1')");
    }
    QString value(const char* query) { return gdbApplication.lookup(eng::SqlFragment(query)).toString(); }
    // A unit without a link gives an empty string, which the cases expect as "".
    QString stationOf(const OrgUnit& unit) { return gdbApplication.lookup(gsStation_OfUnitSql(unit)).toString(); }
};

TEST_F(StationRules, UnitsFindTheirStationByBoundCodes)
{
    struct Case {
        OrgUnit unit;
        const char* station;
    };
    // Letter case is ignored, but a code must match whole: O does not find O'K, and quotes inside
    // a code stay data.
    const Case cases[] = {
        {{"AB123", {"R1", "D1", "C1", "S1"}}, "0000000007"},
        {{"AB-123", {"R1", "D1", "C1", "S1"}}, "0000000007"}, // a display dash is not part of the code
        {{"ab123", {"r2", "(placeholder)", "(placeholder)", "(placeholder)"}}, "0000000007"},
        {{"AB123", {"O'K", "D1", "C1", "S1"}}, "0000000009"},
        {{"AB123", {"O", "D1", "C1", "S1"}}, ""},
        {{"AB123", {"R1' OR '1'='1", "D1", "C1", "S1"}}, ""},
        {{"", {"", "", "", ""}}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stationOf(c.unit), QLatin1String(c.station)) << c.unit.levels[0].toStdString();
}

TEST_F(StationRules, LinkingAddsOrMovesTheUnitsOneLink)
{
    gStation_LinkUnit({"CD-4567", {"R1", "D1", "C1", "S1"}}, "0000000009");
    // The dash is dropped before storing: CD-4567 is kept as CD4567.
    EXPECT_EQ(value("SELECT os_station_id || os_state_nwcg FROM tbl_zefra_orgs_stations WHERE os_state_nwcg LIKE 'CD%'"),
              "0000000009CD4567");
    gStation_LinkUnit({"AB123", {"R1", "D1", "C1", "S1"}}, "0000000009");
    EXPECT_EQ(stationOf({"AB123", {"R1", "D1", "C1", "S1"}}), "0000000009");
    // Three seeded links plus CD4567 make 4; AB123's link moved, or there would be 5.
    EXPECT_EQ(value("SELECT COUNT(*) FROM tbl_zefra_orgs_stations"), "4");
    // A station that is gone cannot be linked: the engine refuses and nothing changes.
    EXPECT_THROW(gStation_LinkUnit({"AB123", {"R1", "D1", "C1", "S1"}}, "0000000001"), eng::RaisedError);
    EXPECT_EQ(stationOf({"AB123", {"R1", "D1", "C1", "S1"}}), "0000000009");
}

TEST_F(StationRules, AStationGoesWithItsLinksOrNotAtAll)
{
    EXPECT_TRUE(gbStation_Delete("0000000007"));
    // A single id here means both links of 0000000007 went.
    EXPECT_EQ(value("SELECT group_concat(os_station_id) FROM tbl_zefra_orgs_stations"), "0000000009");
    EXPECT_EQ(value("SELECT group_concat(si_station_id) FROM tbl_zefra_station_info"), "0000000009");
    EXPECT_FALSE(gbStation_Delete("0000000007"));

    // When the station row cannot go, its links stay.
    sql("CREATE TRIGGER keep_station BEFORE DELETE ON tbl_zefra_station_info BEGIN SELECT RAISE(ABORT, 'kept'); END");
    EXPECT_THROW(gbStation_Delete("0000000009"), eng::RaisedError);
    EXPECT_EQ(value("SELECT COUNT(*) FROM tbl_zefra_orgs_stations WHERE os_station_id = '0000000009'"), "1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM tbl_zefra_station_info"), "1");
}
