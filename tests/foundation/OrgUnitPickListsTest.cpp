/*
 * Tests the State-NWCG and Org Level pick lists from three sides: the plain text rules, the SQL
 * that lists codes or tests access, and the combos of a screen. The fixtures build on one another:
 * the first fills the code tables and writes access rows with grant(), the second adds live
 * controls on the same database. Results are read back as sorted first columns, query plans,
 * record counts or recorded prompts. Access rows have to be written before a list is opened or
 * refreshed, because the query reads them when it runs.
 */
#include "foundation/AppDatabaseFixture.h"
#include "foundation/ComboTyping.h"

#include "foundation/OrgUnitPickLists.h"
#include "foundation/Sound.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/RecordGrid.h"

#include <QWidget>

#include <sqlite3.h>

#include <memory>

using namespace zefra;
namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

using OrgLevels = std::array<QString, 4>;
const QString kOrgTestWildcard = QStringLiteral("(Wildcard)");
const QString kOrgTestPlaceholder = QStringLiteral("(Placeholder)");

} // namespace

TEST(OrgUnitRules, StateNwcgDashAndCarryDown)
{
    struct Dash {
        const char* text;
        const char* format;
        const char* undashed;
    };
    // The format follows the length of the text alone: five characters give @@-@@@, six give
    // @@-@@@@, and the other lengths here none. AB-123 counts six with its dash and so gets the
    // longer format, although its code has five characters.
    const Dash dashes[] = {
        {"AB123", "@@-@@@", "AB123"},   {"AB1234", "@@-@@@@", "AB1234"}, {"AB-123", "@@-@@@@", "AB123"},
        {"AB-1234", "", "AB1234"},      {"ABCD", "", "ABCD"},            {"", "", ""},
        {"A-B12", "@@-@@@", "A-B12"}, // a dash elsewhere is part of the code
        {"ABCDEFG", "", "ABCDEFG"},
        // Shown through the format of a code of the other length, "*" through "@@-@@@"
        {"QQL-MNO", "", "QQLMNO"},      {" Q-QABC", "", "QQABC"},        {"  -  *", "@@-@@@@", "*"},
        {"AB12-3", "@@-@@@@", "AB12-3"}, {"-AB123", "@@-@@@@", "-AB123"},
    };
    for (const Dash& d : dashes) {
        EXPECT_EQ(gsStateNwcg_DisplayFormat(d.text), QLatin1String(d.format)) << d.text;
        // A dash comes off as the third or fourth character, together with padding spaces. Formats
        // fill from the right, so the five characters of QQABC shown through @@-@@@@ read "
        // Q-QABC" and must come back as QQABC.
        EXPECT_EQ(gsStateNwcg_RemoveDash(d.text), QLatin1String(d.undashed)) << d.text;
    }

    const QString& P = kOrgTestPlaceholder;
    struct Carry {
        OrgLevels in;
        // Levels count from 1. The search starts at this level, and found is the level whose
        // system value was carried down, or 0 when there was none. A find at level 4 changes
        // nothing, as no level follows it.
        int from;
        int found;
        OrgLevels out;
    };
    const Carry carries[] = {
        {{"R1", "(Placeholder)", "C1", "S1"}, 1, 2, {"R1", "(Placeholder)", "(Placeholder)", "(Placeholder)"}},
        {{"(Wildcard)", "D1", "", "S1"}, 1, 1, {"(Wildcard)", "(Wildcard)", "(Wildcard)", "(Wildcard)"}},
        {{"R1", "D1", "C1", "(Placeholder)"}, 1, 4, {"R1", "D1", "C1", "(Placeholder)"}},
        {{"R1", "D1", "C1", "S1"}, 1, 0, {"R1", "D1", "C1", "S1"}},
        // The system rows compare as codes do; a code that merely begins alike is a code.
        {{"R1", "(placeholder)", "C1", "S1"}, 1, 2, {"R1", "(placeholder)", "(placeholder)", "(placeholder)"}},
        {{P, "D1", "C1", "S1"}, 2, 0, {P, "D1", "C1", "S1"}}, // from level 2 on (a link grid's column)
        {{"R1", "D1", "(Wildcard)", "S1"}, 2, 3, {"R1", "D1", "(Wildcard)", "(Wildcard)"}},
        {{"Placerville", "Wildwood", "C1", "S1"}, 1, 0, {"Placerville", "Wildwood", "C1", "S1"}},
    };
    for (const Carry& c : carries) {
        // The function overwrites its array, so it gets a copy. The text found is itself copied
        // down, case included: "(placeholder)" at level 2 fills levels 3 and 4 in lower case.
        OrgLevels levels = c.in;
        EXPECT_EQ(giOrgUnit_CarryDown(levels, c.from), c.found) << c.in[1].toStdString();
        EXPECT_EQ(levels, c.out) << c.in[1].toStdString();
    }
}

// Units AB123 and CD4567 (and the 'wildcard' row "*"), level codes R1, R2, O'X / D1, D2 / C1 / S1.
class OrgUnitPickListsTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        // EF999 has no name, so the state lists further down also show that a NULL name does not
        // drop a unit.
        sql("INSERT INTO tbl_zefra_nwcgs (state_nwcg, state_nwcg_name) VALUES ('AB123', 'Alpha'), ('CD4567', 'Delta'),"
            " ('EF999', NULL)");
        sql("INSERT INTO tbl_zefra_orgs_level1 VALUES ('R1', 'Region 1'), ('R2', 'Region 2'), ('O''X', 'Quoted')");
        sql("INSERT INTO tbl_zefra_orgs_level2 VALUES ('D1', 'District 1'), ('D2', 'District 2')");
        sql("INSERT INTO tbl_zefra_orgs_level3 VALUES ('C1', 'Crew 1')");
        sql("INSERT INTO tbl_zefra_orgs_level4 VALUES ('S1', 'Squad 1')");
        // The data filter and the combos get no user id from these tests. The global therefore has
        // to name the same user as the default of grant(), or they would look at other access
        // rows.
        gsUser_Id = QStringLiteral("alice");
    }
    // Writes one access row. The values are bound as parameters, so O'X goes in as it stands,
    // whereas the literal in SetUp has to double its quote.
    void grant(const OrgLevels& l, const char* state = "AB123", const char* user = "alice")
    {
        sql("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_state_nwcg, olauo_org_level1,"
            " olauo_org_level2, olauo_org_level3, olauo_org_level4) VALUES (?, ?, ?, ?, ?, ?)",
            {QString::fromUtf8(user), QString::fromUtf8(state), l[0], l[1], l[2], l[3]});
    }
    // Sorts without regard to case, so the expected lists do not depend on the order the query
    // gives. Duplicates are kept, so a code offered twice fails the comparison.
    static QStringList firstColumn(const eng::SqlFragment& query)
    {
        QStringList out;
        eng::Recordset rs = gdbApplication.openRecordset(query, eng::dbOpenSnapshot);
        for (; !rs.eof(); rs.moveNext())
            out << rs.field(0).value().toString();
        out.sort(Qt::CaseInsensitive);
        return out;
    }
    // The next message shown is this warning.
    bool told(const char* text)
    {
        // Takes the prompt out of the recorder, so a later uncheckedCount() of 0 speaks only of
        // prompts not yet taken. Without a prompt the result is false.
        const std::optional<platform::ui::PromptRecord> r = recorder.takeNext();
        return r && r->text == QLatin1String(text) && r->icon() == QLatin1String("Exclamation");
    }
    // SQLite's plan of the query, read on a plain connection of the test's own (the engine's
    // functions stand in as stubs: only the plan is wanted).
    QString plan(const eng::SqlFragment& query) const
    {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        auto stub = [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, 1); };
        // A query that calls an unknown function does not prepare, so jetlike must exist on this
        // connection too, with two arguments. EXPLAIN QUERY PLAN reports the strategy without
        // running the query, so neither the stub's answer nor the unbound parameters matter.
        sqlite3_create_function_v2(db, "jetlike", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, stub, nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = (QStringLiteral("EXPLAIN QUERY PLAN ") + query.text()).toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        QStringList out;
        // Column 3 holds the readable text of a plan step. A failed prepare leaves stmt null,
        // which skips the loop, and sqlite3_finalize accepts null.
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return out.join(u'|');
    }
};


TEST_F(OrgUnitPickListsTest, LevelListsFollowTheUsersAccessRows)
{
    const QStringList allLevel1 = {kOrgTestPlaceholder, "O'X", "R1", "R2"};
    const QStringList allLevel2 = {kOrgTestPlaceholder, "D1", "D2"};
    struct Case {
        const char* what;
        QList<OrgLevels> rows;
        int level;
        const char* state;
        OrgLevels chosen;
        QStringList expected;
    };
    // A wildcard at the level asked for opens the whole list, provided the earlier levels match
    // the row: {R1, (Wildcard), ...} gives (Placeholder), D1 and D2 once R1 is chosen, and nothing
    // for R2. Where the rows name codes, just those are offered: {R1, D1, ...} and {R1, D2, C1,
    // S1} add up to D1 and D2, without (Placeholder).
    const Case cases[] = {
        {"all wildcards: every level-1 code", {{kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}}, 1, "AB123", {}, allLevel1},
        {"all wildcards: the whole level 2", {{kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}}, 2, "AB123", {"R1"}, allLevel2},
        {"another state gives nothing", {{kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}}, 1, "CD4567", {}, {}},
        {"a specific level 1", {{"R1", kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}}, 1, "AB123", {}, {"R1"}},
        {"then the whole level 2", {{"R1", kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}}, 2, "AB123", {"R1"}, allLevel2},
        {"another level 1 chosen: nothing", {{"R1", kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}}, 2, "AB123", {"R2"}, {}},
        {"wildcard then a code: every level 1", {{kOrgTestWildcard, "D1", kOrgTestWildcard, kOrgTestWildcard}}, 1, "AB123", {}, allLevel1},
        // The joined list needs the earlier code itself.
        {"wildcard then a code: empty level 2", {{kOrgTestWildcard, "D1", kOrgTestWildcard, kOrgTestWildcard}}, 2, "AB123", {"R1"}, {}},
        {"two rows add up", {{"R1", "D1", kOrgTestWildcard, kOrgTestWildcard}, {"R1", "D2", "C1", "S1"}}, 2, "AB123", {"R1"}, {"D1", "D2"}},
        {"exact rows at level 4", {{"R1", "D1", "C1", "S1"}}, 4, "AB123", {"R1", "D1", "C1"}, {"S1"}},
        {"a typed apostrophe is just a character", {{"O'X", kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}}, 1, "AB123", {}, {"O'X"}},
        {"and the code behind it is found", {{"O'X", kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}}, 2, "AB123", {"O'X"}, allLevel2},
        // A stored code keeps its pattern meaning.
        {"a stored pattern offers its codes", {{"R*", kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}}, 1, "AB123", {}, {"R1", "R2"}},
        {"and opens level 2 for them", {{"R*", kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}}, 2, "AB123", {"R2"}, allLevel2},
        // A typed text is never a pattern.
        {"a typed star matches nothing", {{"R1", kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}}, 2, "AB123", {"R*"}, {}},
        {"a typed quote matches nothing", {{"R1", kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}}, 2, "AB123", {"R1' OR '1'='1"}, {}},
    };
    for (const Case& c : cases) {
        // The cases share one database. A row of wildcards left from an earlier case would open
        // lists that a later one expects to be empty.
        sql("DELETE FROM tbl_zefra_uac_ola_user_org");
        for (const OrgLevels& row : c.rows)
            grant(row);
        grant({"R1", "D1", "C1", "S1"}, "AB123", "bob"); // another user's rows never count
        grant({kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}, "AB123", "bob");
        const QStringList got =
            firstColumn(gOrgPick_LevelListSql(OrgPickVariant::PersonScreen, c.level, "alice", c.state, c.chosen));
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(OrgUnitPickListsTest, FilterPanelsKeepTheWildcardRowsAndTakeAStarForEveryState)
{
    grant({"R1", "D1", kOrgTestWildcard, kOrgTestWildcard});
    grant({"R2", kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}, "CD4567");
    const auto list = [](OrgPickVariant v, int level, const char* state, OrgLevels chosen) {
        return firstColumn(gOrgPick_LevelListSql(v, level, "alice", state, chosen));
    };
    // For a filter panel the star drops the state condition: R1 comes from the AB123 row and R2
    // from the CD4567 row. The person screen takes it as a state code, for which alice has no row
    // yet.
    EXPECT_EQ(list(OrgPickVariant::FilterPanel, 1, "*", {}), QStringList({"R1", "R2"}));
    EXPECT_EQ(list(OrgPickVariant::PersonScreen, 1, "*", {}), QStringList());
    // The whole list of a filter panel holds "(Wildcard)".
    EXPECT_TRUE(list(OrgPickVariant::FilterPanel, 3, "AB123", {"R1", "D1"}).contains(kOrgTestWildcard));
    EXPECT_FALSE(list(OrgPickVariant::PersonScreen, 3, "AB123", {"R1", "D1"}).contains(kOrgTestWildcard));
    // ... and so does its joined list when an access row names it.
    EXPECT_EQ(list(OrgPickVariant::FilterPanel, 2, "AB123", {"R1"}), QStringList({"D1"}));
    // The access test of a filter panel takes "*" for every state; the person screen's never does.
    const OrgLevels r2 = {"R2", "D1", "C1", "S1"};
    // Only the CD4567 row covers this unit. The star finds it there, the default variant on the
    // next line does not, and naming AB123 confines the search to a row that grants R1 with D1.
    EXPECT_TRUE(gbOLA_User_Org_Exists("alice", "*", r2, OrgPickVariant::FilterPanel));
    EXPECT_FALSE(gbOLA_User_Org_Exists("alice", "*", r2));
    EXPECT_FALSE(gbOLA_User_Org_Exists("alice", "AB123", r2, OrgPickVariant::FilterPanel));

    // The State-NWCG lists: the user's states; the person screen leaves the 'wildcard' row out.
    grant({kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}, "*");
    grant({kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}, "EF999");
    EXPECT_EQ(firstColumn(gOrgPick_StateListSql(OrgPickVariant::PersonScreen, "alice")),
              QStringList({"AB123", "CD4567", "EF999"}));
    EXPECT_EQ(firstColumn(gOrgPick_StateListSql(OrgPickVariant::FilterPanel, "alice")),
              QStringList({"*", "AB123", "CD4567", "EF999"}));
    // No access row means no state: bob gets an empty list, not the full one.
    EXPECT_EQ(firstColumn(gOrgPick_StateListSql(OrgPickVariant::PersonScreen, "bob")), QStringList());
}

// Two separate pieces of SQL must give the same verdict: the access test takes the unit as values,
// the data filter compares the columns of a stored person. If they drifted apart, a screen could
// show a person whose unit the test refuses, or hide one it accepts.
TEST_F(OrgUnitPickListsTest, AccessTestAgreesWithTheDataFilter)
{
    grant({"R1", kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard});
    grant({"R2", "D1", "C1", "S1"});
    grant({"O'X", "D2", kOrgTestWildcard, kOrgTestWildcard});
    grant({"R*", "D2", "C1", "S1"}, "CD4567");
    struct Case {
        const char* state;
        OrgLevels unit;
        bool allowed;
    };
    // The R2 row has no wildcard, so D2 under R2 is refused, while the R1 row covers even
    // (Placeholder) at levels 2 to 4. The R* row belongs to CD4567 and still needs D2, C1 and S1:
    // R1 with D2 passes there, R1 with D1 does not.
    const Case cases[] = {
        {"AB123", {"R1", "D2", "C1", "S1"}, true},
        {"AB123", {"R1", kOrgTestPlaceholder, kOrgTestPlaceholder, kOrgTestPlaceholder}, true},
        {"AB123", {"R2", "D1", "C1", "S1"}, true},
        {"AB123", {"R2", "D2", "C1", "S1"}, false},
        {"AB123", {"O'X", "D2", kOrgTestPlaceholder, kOrgTestPlaceholder}, true},
        {"AB123", {"O'X", "D1", kOrgTestPlaceholder, kOrgTestPlaceholder}, false},
        {"CD4567", {"R1", "D2", "C1", "S1"}, true}, // a stored pattern covers R1 and R2
        {"CD4567", {"Q1", "D2", "C1", "S1"}, false},
        {"CD4567", {"R1", "D1", "C1", "S1"}, false},
        {"ab123", {"r1", "d2", "c1", "s1"}, true}, // codes compare without case
        {"AB123", {"*", "*", "*", "*"}, false},    // typed stars are only stars
        {"AB123", {"R1' OR 'x'='x", "D1", "C1", "S1"}, false},
        {"", {"R1", "D1", "C1", "S1"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gbOLA_User_Org_Exists("alice", c.state, c.unit), c.allowed)
            << c.state << " " << c.unit[0].toStdString() << " " << c.unit[1].toStdString();
        // The persons the screen's filter shows are the units the test allows.
        sql("DELETE FROM tbl_zefra_persons");
        // The table holds this one person, so the filtered result is either empty or that person,
        // which gives the yes or no compared below.
        sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1,"
            " p_org_level2, p_org_level3, p_org_level4) VALUES ('123456789', 'Doe', 'Jo', ?, ?, ?, ?, ?)",
            {QString::fromUtf8(c.state), c.unit[0], c.unit[1], c.unit[2], c.unit[3]});
        AGO_DataFilter filter;
        filter.sCol_State_nwcg = "p_state_nwcg";
        filter.sCol_Org_Level1 = "p_org_level1";
        filter.sCol_Org_Level2 = "p_org_level2";
        filter.sCol_Org_Level3 = "p_org_level3";
        filter.sCol_Org_Level4 = "p_org_level4";
        // Fills sWhere_Clause from the column names set above. The clause is appended right after
        // the table name, so it has to bring its own WHERE.
        gAGO_DataFilter_OLA(filter);
        const QStringList shown = firstColumn(eng::SqlFragment("SELECT p_person_id FROM tbl_zefra_persons") + filter.sWhere_Clause);
        EXPECT_EQ(!shown.isEmpty(), c.allowed) << c.state << " " << c.unit[0].toStdString();
    }
    // Any failure is a refusal, without a message.
    gdbApplication.close();
    // The same unit was allowed as the first case, so only the closed database explains the
    // refusal. An error must never grant access.
    EXPECT_FALSE(gbOLA_User_Org_Exists("alice", "AB123", {"R1", "D2", "C1", "S1"}));
    EXPECT_EQ(recorder.uncheckedCount(), 0);
}

TEST_F(OrgUnitPickListsTest, QueriesSearchTheUsersRowsByKey)
{
    // Odd numbers go to bob and even ones to carol, 150 rows each with distinct level 1 codes.
    // alice has none, since the plan is examined and not the result.
    for (int i = 0; i < 300; ++i)
        grant({QStringLiteral("U%1").arg(i), kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard}, "AB123", i % 2 ? "bob" : "carol");
    const OrgLevels unit = {"R1", "D1", "C1", "S1"};
    for (const eng::SqlFragment& q :
         {gOrgPick_AccessTestSql("alice", "AB123", unit), gOrgPick_WildcardCountSql(OrgPickVariant::PersonScreen, 3, "alice", "AB123", unit),
          gOrgPick_JoinedListSql(OrgPickVariant::PersonScreen, 2, "alice", "AB123", unit),
          gOrgPick_StateListSql(OrgPickVariant::PersonScreen, "alice")}) {
        const QString p = plan(q);
        EXPECT_FALSE(p.contains(QLatin1String("SCAN tbl_zefra_uac_ola_user_org"))) << p.toStdString();
        // A plan names a table by its alias where the query gives one, so testing for the full
        // name alone could miss a scan.
        EXPECT_FALSE(p.contains(QLatin1String("SCAN O"))) << p.toStdString();
        // SQLite gives the sqlite_autoindex name to the index behind a primary key or unique
        // constraint. A covering index answers without reading the table at all, so either form
        // passes.
        EXPECT_TRUE(p.contains(QLatin1String("USING INDEX sqlite_autoindex_tbl_zefra_uac_ola_user_org")) ||
                    p.contains(QLatin1String("USING COVERING INDEX sqlite_autoindex_tbl_zefra_uac_ola_user_org")))
            << p.toStdString();
    }
}

// The combos of a screen: lists built for the user, texts checked on leaving, the carry-down.
class OrgUnitCombosTest : public OrgUnitPickListsTest {
protected:
    void SetUp() override
    {
        OrgUnitPickListsTest::SetUp();
        form = std::make_unique<QWidget>();
        c.caption = QStringLiteral("Zefra  Person/Org");
        // The form is the parent of the controls, so Qt deletes them with it. The raw pointers
        // kept in c are dead once TearDown has reset the form.
        c.cbosState_nwcg = new ui::DataCombo(form.get());
        c.datNWCGs = new ui::DataControl(form.get());
        c.datNWCGs->setDatabase(gdbApplication);
        c.datNWCGs->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_zefra_nwcgs ORDER BY 1"));
        c.cbosState_nwcg->setDataControl(c.datNWCGs);
        c.cbosState_nwcg->addColumn("State-NWCG", "state_nwcg");
        for (int n = 1; n <= 4; ++n) {
            auto* dat = new ui::DataControl(form.get());
            dat->setDatabase(gdbApplication);
            dat->setRecordSource(gOrgPick_WholeListSql(OrgPickVariant::PersonScreen, n));
            auto* combo = new ui::DataCombo(form.get());
            combo->setDataControl(dat);
            combo->addColumn("Code", QStringLiteral("org_level%1_abbrev").arg(n));
            // Levels count from 1 in names and calls but from 0 in the arrays, so level 4 sits at
            // index 3.
            c.datOrgs_Level[static_cast<size_t>(n - 1)] = dat;
            c.cbosOrg_Level[static_cast<size_t>(n - 1)] = combo;
        }
        // A refresh loads from the database and record source, so both must be set by now. The
        // level lists start out whole; only the OLA test narrows them.
        c.datNWCGs->refresh();
        for (ui::DataControl* dat : c.datOrgs_Level)
            dat->refresh();
        lists = new OrgUnitPickLists(form.get(), OrgPickVariant::PersonScreen, c);
        // The callbacks stand in for the screen. Their counters show whether leaving a combo led
        // to the unit check or to a refused text.
        lists->validateUnit = [this] { ++unitChecks; };
        lists->validationFailed = [this] { ++failures; };
        lists->attach();
    }
    void TearDown() override
    {
        // The controls work on the application database, so they go before the base fixture takes
        // its own set-up down.
        form.reset();
        OrgUnitPickListsTest::TearDown();
    }
    // Unlike setText, this sets off the checks made on leaving the combo.
    void type(ui::DataCombo* combo, const QString& text) { gTest_TypeIntoCombo(combo, text); }
    ui::DataCombo* level(int n) { return c.cbosOrg_Level[static_cast<size_t>(n - 1)]; }

    std::unique_ptr<QWidget> form;
    OrgUnitCombos c;
    OrgUnitPickLists* lists = nullptr;
    int unitChecks = 0;
    int failures = 0;
};

TEST_F(OrgUnitCombosTest, StateNwcgIsCheckedWithoutItsDashAndShownWithIt)
{
    // The table stores AB123, so the dash has to come off for the look-up and go back on for
    // display. msStateCode() returns the bare code, while mState_nwcg_RemoveDash() changes the
    // text of the combo itself.
    type(c.cbosState_nwcg, "AB-123");
    EXPECT_EQ(recorder.uncheckedCount(), 0);
    EXPECT_FALSE(lists->mbState_nwcg_Invalid);
    EXPECT_EQ(c.cbosState_nwcg->text(), "AB-123");
    EXPECT_EQ(lists->msStateCode(), "AB123");
    lists->mState_nwcg_RemoveDash();
    EXPECT_EQ(c.cbosState_nwcg->text(), "AB123");

    // A quote could end an SQL literal early, and AB12% would match AB123 if it were read as a
    // pattern. Both have to be looked up as plain text and fail like the unknown ZZ999.
    for (const char* bad : {"AB'12", "ZZ999", "AB12%"}) {
        type(c.cbosState_nwcg, QString::fromUtf8(bad));
        EXPECT_TRUE(lists->mbState_nwcg_Invalid) << bad;
        EXPECT_TRUE(told("You must enter or select an existing '* State-NWCG:' value.")) << bad;
    }
    // While the state is in error, the levels stand still.
    type(level(1), "ZZ");
    // ZZ is no level 1 code and would otherwise bring a message of its own.
    EXPECT_EQ(recorder.uncheckedCount(), 0);
    type(c.cbosState_nwcg, "CD4567");
    EXPECT_FALSE(lists->mbState_nwcg_Invalid);
    EXPECT_EQ(c.cbosState_nwcg->text(), "CD-4567");
}

TEST_F(OrgUnitCombosTest, TheStateListShowsEachCodeByItsLength)
{
    ui::RecordGrid* list = c.cbosState_nwcg->dropDownList()->list();
    QStringList shown;
    for (int row = 0; row < list->dataRowCount(); ++row)
        shown << list->cellText(row, QStringLiteral("State-NWCG"));
    // A single character has no format, so the star stays bare; through @@-@@@ it would read "  -
    // *". The rows are read in grid order, which comes from the ORDER BY of the record source.
    EXPECT_EQ(shown, QStringList({"*", "AB-123", "CD-4567", "EF-999"}));
}

TEST_F(OrgUnitCombosTest, LevelsAreCheckedCarriedDownAndLimitedForOlaUsers)
{
    grant({"R1", kOrgTestWildcard, kOrgTestWildcard, kOrgTestWildcard});
    lists->msAGO_DataFilter = QStringLiteral("ola");
    lists->mAGO_Apply_DataFilter_OLA_cbosState_Nwcg();
    EXPECT_EQ(c.datNWCGs->recordCount(), 1);
    // The level lists depend on the state, so its text must be in place before they are limited.
    c.cbosState_nwcg->setText("AB123");
    lists->mAGO_Apply_DataFilter_OLA_AllLevels();
    EXPECT_EQ(c.datOrgs_Level[0]->recordCount(), 1); // R1 only

    // R2 exists in the table but is not granted to alice. The check runs against the limited list,
    // so a real code gets the same message as an unknown one.
    type(level(1), "R2");
    EXPECT_TRUE(told("You must enter or select an existing '* Org Level 1:' value."));
    EXPECT_TRUE(lists->mbOrg_Level_Invalid);
    EXPECT_EQ(failures, 1);

    type(level(1), "R1");
    EXPECT_FALSE(lists->mbOrg_Level_Invalid);
    EXPECT_EQ(c.datOrgs_Level[1]->recordCount(), 3); // the whole level 2 after R1

    // "(Placeholder)" at level 2 fills levels 3 and 4 and checks the unit.
    type(level(2), kOrgTestPlaceholder);
    EXPECT_EQ(unitChecks, 0); // a placeholder text itself is not checked on leaving
    // The click handler carries the typed value down. It does not call validateUnit: the counter
    // still stands at 0 after D1 is entered below.
    lists->cbosOrg_Level_Click(2);
    EXPECT_EQ(level(3)->text(), kOrgTestPlaceholder);
    EXPECT_EQ(level(4)->text(), kOrgTestPlaceholder);
    EXPECT_TRUE(lists->mbOLA_User_Org_Exists());

    // Real codes replace the carried-down placeholders, so the unit is complete when D1 is typed.
    // Leaving level 2 still does not check it; that waits for level 4.
    level(3)->setText("C1");
    level(4)->setText("S1");
    type(level(2), "D1");
    EXPECT_EQ(unitChecks, 0);
    type(level(4), "S1");
    EXPECT_EQ(unitChecks, 1); // level 4 left with a listed code: the unit is checked
    EXPECT_EQ(recorder.uncheckedCount(), 0);
}
