/*
 * Checks the functions that turn reference-data metadata into what an editor grid needs: column
 * looks, record source clauses, list checks, widths and SELECT lists. The tests of the first half
 * call them with literal arguments and need no database. The later ones run on RefDataFixture and
 * pass gdbApplication in, because table and field names are checked against its schema. There the
 * path goes from an object name to its columns, from a column to its drop-down definition, and
 * from table and fields to a checked SELECT list. Expected SQL is compared character by character,
 * blanks included.
 */
#include "refdata/RefDataFixture.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/FieldTypes.h"
#include "refdata/RefDataMetadata.h"

namespace {

namespace eng = platform::engine;
using namespace zefra;

// ---- how a column shows ----

struct LookCase {
    const char* name;
    const char* table;
    const char* field;
    double inches;
    // The whole expected heading, with its second line where the column shows an entry pattern.
    const char* heading;
    int width;
    // True expects both the date format and the date mask. The phone and fax cases are false
    // although their headings have a pattern line, since they get neither.
    bool date;
};

class ColumnLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(ColumnLook, HeadingWidthFormatAndMask)
{
    const LookCase& c = GetParam();
    // The caption is the same in all cases, so whatever follows "Cap" in a heading was added by
    // the function.
    const RefDataColumnLook look = gRefData_ColumnLook(QLatin1String(c.table), QLatin1String(c.field), QStringLiteral("Cap"), c.inches);
    EXPECT_EQ(look.heading, QString::fromUtf8(c.heading));
    // Columns with a pattern get 250 twips on top of their inches: 0.75 x 1440 + 250 = 1330, or 1
    // x 3000 + 250 = 3250 at the wider scale. Plain columns get nothing extra: 2.5 x 1440 = 3600.
    EXPECT_EQ(look.widthTwips, c.width);
    EXPECT_EQ(look.format, c.date ? QStringLiteral("mm/dd/yyyy") : QString());
    EXPECT_EQ(look.mask, c.date ? QStringLiteral("##/##/####") : QString());
}

// The name of a case becomes part of its test's name, so it must be unique and without blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnLook,
    ::testing::Values(
        LookCase{"JobActiveDate", "tbl_zefra_jobs_skills", "job_active_date", 1, "Cap\r\nmm/dd/yyyy", 1690, true},
        LookCase{"JobInactiveDate", "tbl_zefra_jobs_skills", "job_inactive_date", 0.75, "Cap\r\nmm/dd/yyyy", 1330, true},
        LookCase{"CourseActiveDate", "tbl_zefra_courses", "course_active_date", 0.5, "Cap\r\nmm/dd/yyyy", 970, true},
        LookCase{"CourseInactiveDate", "tbl_zefra_courses", "course_inactive_date", 1, "Cap\r\nmm/dd/yyyy", 1690, true},
        LookCase{"IncidentStart", "tbl_zefra_incidents", "incident_start_date", 1, "Cap\r\nmm/dd/yyyy", 1690, true},
        // The certifier and issuer dates use 3000 twips an inch; only the issuer's has two lines.
        LookCase{"CertifierInactive", "tbl_zefra_certifiers", "certifier_inactive_date", 1, "Cap", 3250, true},
        LookCase{"IssuerInactive", "tbl_zefra_issuers", "issuer_inactive_date", 1, "Cap\r\nmm/dd/yyyy", 3250, true},
        LookCase{"Phone", "tbl_zefra_training_locations", "tl_contact_phone", 1, "Cap\r\n(___) ___-____", 1690, false},
        LookCase{"Fax", "tbl_zefra_training_locations", "tl_contact_fax", 1.1, "Cap\r\n(___) ___-____", 1834, false},
        LookCase{"PlainColumn", "tbl_zefra_jobs_skills", "job_title", 2.5, "Cap", 3600, false},
        // Names compare exactly: another case, or the field of another table, is a plain column.
        LookCase{"TableInOtherCase", "TBL_ZEFRA_JOBS_SKILLS", "job_active_date", 1, "Cap", 1440, false},
        LookCase{"FieldInOtherCase", "tbl_zefra_incidents", "Incident_Start_Date", 1, "Cap", 1440, false},
        LookCase{"FieldOfAnotherTable", "tbl_zefra_courses", "job_active_date", 1, "Cap", 1440, false}),
    [](const ::testing::TestParamInfo<LookCase>& test) { return std::string(test.param.name); });

TEST(RefDataTables, TwoHeadLinesOnlyForTheFourTablesSpelledExactly)
{
    for (const char* table : {"tbl_zefra_jobs_skills", "tbl_zefra_incidents", "tbl_zefra_courses", "tbl_zefra_training_locations"})
        EXPECT_TRUE(gbRefData_TwoHeadLines(QLatin1String(table))) << table;
    for (const char* table : {"tbl_zefra_issuers", "tbl_zefra_certifiers", "TBL_ZEFRA_COURSES", "tbl_zefra_risk_types", ""})
        EXPECT_FALSE(gbRefData_TwoHeadLines(QLatin1String(table))) << table;
}

TEST(RefDataTables, RecordSourceClausesBindTheirValues)
{
    // The four organisation levels share one clause that differs only in the digit. arg() replaces
    // both %1 marks in the expected text, so level 2 filters and sorts by org_level2_abbrev.
    for (int level = 1; level <= 4; ++level) {
        const eng::SqlFragment clause = gRefData_RecordSourceClause(QStringLiteral("tbl_zefra_orgs_level%1").arg(level));
        EXPECT_EQ(clause.text(), QStringLiteral(" WHERE org_level%1_abbrev  NOT IN ( ?, ? )  ORDER BY org_level%1_abbrev").arg(level));
        // The order matters, as the values fill the question marks from left to right.
        EXPECT_EQ(clause.values(), (QVariantList{QStringLiteral("(Placeholder)"), QStringLiteral("(Wildcard)")}));
    }
    const eng::SqlFragment nwcgs = gRefData_RecordSourceClause(QStringLiteral("tbl_zefra_nwcgs"));
    EXPECT_EQ(nwcgs.text(), QStringLiteral(" WHERE state_nwcg  <> ? "));
    EXPECT_EQ(nwcgs.values(), QVariantList{QStringLiteral("*")});
    // This clause only sorts, newest start date first, and has no question mark to bind a value
    // to.
    EXPECT_EQ(gRefData_RecordSourceClause(QStringLiteral("tbl_zefra_incidents")).text(),
              QStringLiteral(" order by incident_start_date Desc, incident_no"));
    // Near misses give an empty fragment rather than an error: an unlisted table, another case, a
    // fifth level and a trailing blank.
    for (const char* table : {"tbl_zefra_risk_types", "TBL_ZEFRA_NWCGS", "tbl_zefra_orgs_level5", "tbl_zefra_orgs_level1 "})
        EXPECT_TRUE(gRefData_RecordSourceClause(QLatin1String(table)).isEmpty()) << table;
}

TEST(RefDataTables, ListCheckByLimit)
{
    struct Case {
        int limit;
        const char* text;
        bool applies;
    };
    // With -1 the check applies even to empty text, so an empty cell can be refused. With -2 it
    // applies only once something is entered. Other limits, such as 0, 1 and -3, switch it off.
    const Case cases[] = {
        {-1, "", true}, {-1, "AB", true}, {-2, "", false}, {-2, "AB", true},
        {0, "", false}, {0, "AB", false}, {1, "AB", false}, {-3, "AB", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gbRefData_ListCheckApplies(c.limit, QLatin1String(c.text)), c.applies) << c.limit << " '" << c.text << "'";
}

TEST(RefDataTables, DataWidthOnlyForTextFields)
{
    EXPECT_EQ(giRefData_DataWidth({QStringLiteral("a"), eng::dbText, 50, false}), 50);
    // A date's or a number's storage size would cut its typed text ("01/15/2020" is 10 characters).
    EXPECT_EQ(giRefData_DataWidth({QStringLiteral("b"), eng::dbDate, 8, false}), 0);
    // Numbers follow the date rule: the 8 is a storage size, not a count of characters, so it must
    // not come back as a width.
    EXPECT_EQ(giRefData_DataWidth({QStringLiteral("c"), eng::dbDouble, 8, false}), 0);
    EXPECT_EQ(giRefData_DataWidth({QStringLiteral("d"), eng::dbMemo, 0, false}), 0);
}

TEST(RefDataTables, FittingShrinksAWideGridAndTheWindowOnly)
{
    struct Case {
        int grid, window, built, margin;
        RefDataFit fit;
    };
    // First case: 3000 + 525 + 500 = 4025 for the grid, and 4025 + 2 x 240 = 4505 for the window.
    // Fourth case: 9179 + 525 = 9704 is below 9705, but adding the 500 gives 10204, so the old
    // width stays. The last case gives 8500 + 525 + 500 = 9525 and 9525 + 480 = 10005.
    const Case cases[] = {
        {9705, 10020, 3000, 525, {4025, 4505}},  // columns plus margin plus 500; the window follows
        {9705, 10020, 9180, 525, {9705, 10020}}, // exactly as wide: nothing changes
        {9705, 10020, 12000, 525, {9705, 10020}}, // wider columns scroll; the window never widens
        {9705, 10020, 9179, 525, {9705, 10020}},  // one twip narrower: the 500 of room never widens it
        {9705, 10020, 8500, 525, {9525, 10005}},  // the window follows a grid that shrinks
    };
    for (const Case& c : cases) {
        const RefDataFit fit = gRefData_FitWidths(c.grid, c.window, c.built, c.margin, 240, 0);
        EXPECT_EQ(fit.gridWidth, c.fit.gridWidth) << c.built;
        EXPECT_EQ(fit.windowWidth, c.fit.windowWidth) << c.built;
    }
}

// ---- reading the metadata and naming the schema ----

using RefDataSchema = RefDataFixture;

TEST_F(RefDataSchema, SelectListIsCheckedAndQuoted)
{
    // The names go in upper case and come back as the schema spells them, so the SQL is built from
    // the schema's names and not from the caller's text.
    const eng::SqlFragment select =
        gRefData_SelectFrom(zefra::gdbApplication, QStringLiteral("TBL_ZEFRA_RISK_TYPES"), {QStringLiteral("RISK_TYPE"), QStringLiteral("risk_type_description")});
    EXPECT_EQ(select.text(), QStringLiteral(" SELECT \"risk_type\"  ,\"risk_type_description\" FROM \"tbl_zefra_risk_types\" "));

    struct Bad {
        const char* table;
        const char* field;
        int number;
    };
    // A name with SQL in it is looked up as one whole name, so it fails like a misspelt one. The
    // error number tells a missing table from a missing field, and an empty field name counts as
    // missing.
    const Bad bad[] = {
        {"tbl_zefra_nothing", "risk_type", eng::err::TableNotFound},
        {"tbl_zefra_risk_types", "no_such_field", eng::err::ItemNotFound},
        {"tbl_zefra_risk_types", "risk_type\" FROM tbl_zefra_risk_types; DROP TABLE tbl_zefra_risk_types; --", eng::err::ItemNotFound},
        {"tbl_zefra_risk_types; DROP TABLE tbl_zefra_risk_types", "risk_type", eng::err::TableNotFound},
        {"tbl_zefra_risk_types", "", eng::err::ItemNotFound},
    };
    for (const Bad& b : bad) {
        try {
            gRefData_SelectFrom(zefra::gdbApplication, QString::fromUtf8(b.table), {QString::fromUtf8(b.field)});
            // Without this line a call that raises nothing would let the case pass.
            ADD_FAILURE() << "accepted " << b.table << " / " << b.field;
        } catch (const eng::RaisedError& e) {
            EXPECT_EQ(e.number(), b.number) << b.table << " / " << b.field;
        }
    }
    // The table named in the DROP texts must still exist after the refusals.
    EXPECT_NO_THROW(zefra::gdbApplication.checkTable(QStringLiteral("tbl_zefra_risk_types")));
}

TEST_F(RefDataSchema, ColumnsAndListsReadByBoundKeys)
{
    // Keys with apostrophes are found as values, never break the query.
    sql("INSERT INTO tbl_zefra_refdata_objects VALUES ('frmRefData_o''brien', 'tbl_zefra_risk_types', 'O''Brien', 900)");
    // The -1 turns the list's captions on and 0 turns them off. ddEmpty gets no column rows below,
    // which makes it a definition with nothing to show.
    sql("INSERT INTO tbl_zefra_refdata_dropdowns VALUES ('dd''x', -1, 'tbl_zefra_risk_types'), ('ddEmpty', 0, 'tbl_zefra_risk_types')");
    // The rows go in with sequence 2 before 1, so the expected order below proves that the reader
    // sorts by sequence and does not rely on insertion order.
    sql("INSERT INTO tbl_zefra_refdata_dropdown_cols VALUES ('dd''x', 2, 'risk_type_description', 'Description', 2), "
        "('dd''x', 1, 'risk_type', 'Type', 0.5)");
    sql("INSERT INTO tbl_zefra_refdata_object_cols VALUES "
        "('frmRefData_o''brien', 2, 'risk_type_description', 'Description', 3, -1, NULL, NULL, 0), "
        "('frmRefData_o''brien', 1, 'risk_type', 'Type', 0.75, 0, 'dd''x', 'risk_type', -2)");

    // The object name is matched without regard to case: the row was stored as frmRefData_o'brien.
    const QList<RefDataColumn> cols = gRefData_ReadColumns(zefra::gdbApplication, QStringLiteral("FRMREFDATA_O'BRIEN"));
    // This has to be an ASSERT, because the lines below index into the list.
    ASSERT_EQ(cols.size(), 2);
    EXPECT_EQ(cols[0].datafield, QStringLiteral("risk_type"));
    EXPECT_EQ(cols[0].dropdownName, QStringLiteral("dd'x"));
    EXPECT_EQ(cols[0].boundColumn, QStringLiteral("risk_type"));
    EXPECT_EQ(cols[0].limitToList, -2);
    EXPECT_FALSE(cols[0].locked);
    EXPECT_EQ(cols[1].caption, QStringLiteral("Description"));
    EXPECT_DOUBLE_EQ(cols[1].width, 3.0);
    EXPECT_TRUE(cols[1].locked);
    // The NULL drop-down name arrives as empty text, which callers test to see whether a column
    // has a list.
    EXPECT_TRUE(cols[1].dropdownName.isEmpty());

    const std::optional<RefDataDropDown> dd = gRefData_ReadDropDown(zefra::gdbApplication, QStringLiteral("dd'x"));
    ASSERT_TRUE(dd.has_value());
    EXPECT_TRUE(dd->captions);
    EXPECT_EQ(dd->table, QStringLiteral("tbl_zefra_risk_types"));
    ASSERT_EQ(dd->columns.size(), 2);
    EXPECT_EQ(dd->columns[0].datafield, QStringLiteral("risk_type"));
    EXPECT_DOUBLE_EQ(dd->columns[0].width, 0.5);

    // A definition without columns still yields a value, with an empty column list. Only a name
    // that has no definition yields nullopt, as the ddNone line shows.
    const std::optional<RefDataDropDown> empty = gRefData_ReadDropDown(zefra::gdbApplication, QStringLiteral("ddEmpty"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->captions);
    EXPECT_TRUE(empty->columns.isEmpty());
    EXPECT_FALSE(gRefData_ReadDropDown(zefra::gdbApplication, QStringLiteral("ddNone")).has_value());
    EXPECT_TRUE(gRefData_ReadColumns(zefra::gdbApplication, QStringLiteral("frmRefData_none")).isEmpty());
}

// Every shipped entry names tables and fields that exist, and at most five lists each.
TEST_F(RefDataSchema, ShippedEntriesMatchTheSchema)
{
    eng::Recordset rs = zefra::gdbApplication.openRecordset(eng::SqlFragment("SELECT rdo_obj_name, rdo_table_name FROM tbl_zefra_refdata_objects"),
                                                            eng::dbOpenSnapshot);
    int entries = 0;
    while (!rs.eof()) {
        ++entries;
        const QString obj = rs.value(QStringLiteral("rdo_obj_name")).toString();
        const QString table = rs.value(QStringLiteral("rdo_table_name")).toString();
        QStringList fields;
        int lists = 0;
        for (const RefDataColumn& c : gRefData_ReadColumns(zefra::gdbApplication, obj)) {
            // The field is collected before columns without a list are skipped, so the SELECT
            // check after the loop covers all columns of the entry.
            fields << c.datafield;
            if (c.dropdownName.isEmpty())
                continue;
            const std::optional<RefDataDropDown> dd = gRefData_ReadDropDown(zefra::gdbApplication, c.dropdownName);
            ASSERT_TRUE(dd.has_value()) << obj.toStdString();
            ++lists;
            QStringList listFields;
            for (const RefDataListColumn& lc : dd->columns)
                listFields << lc.datafield;
            // The SELECT is built only for its checks: it raises an error if the list's table or
            // one of its fields is not in the schema.
            EXPECT_NO_THROW(gRefData_SelectFrom(zefra::gdbApplication, dd->table, listFields)) << obj.toStdString();
            // The comparison is exact, so a shipped bound column must be spelled, case included,
            // like one of its list's own columns.
            EXPECT_TRUE(listFields.contains(c.boundColumn)) << obj.toStdString();
        }
        EXPECT_NO_THROW(gRefData_SelectFrom(zefra::gdbApplication, table, fields)) << obj.toStdString();
        EXPECT_LE(lists, kRefData_DropDownCount) << obj.toStdString();
        rs.moveNext();
    }
    rs.close();
    // The count keeps an empty metadata table from passing with no entry checked. It has to change
    // when an entry is added to or removed from the installation.
    EXPECT_EQ(entries, 24);
}

} // namespace
