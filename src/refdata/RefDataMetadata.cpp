/*
 * Reads the stored descriptions of reference-data columns and drop-downs, and works out from them
 * how a grid shows a table and which SQL fetches its rows. Nothing is kept between calls: the
 * database is passed in where it is needed, and results are returned by value. The row query comes
 * in two pieces, the SELECT with its FROM and the condition or order that follows it. Exceptions
 * for particular tables are found by comparing exact, case-sensitive names, so a renamed table or
 * field falls back to the plain treatment.
 */
#include "refdata/RefDataMetadata.h"

#include "platform/engine/FieldTypes.h"
#include "platform/engine/Recordset.h"

#include <algorithm>
#include <cmath>

namespace zefra {

namespace eng = platform::engine;

namespace {

// Rounds to the nearest whole twip: 1.5 inches at 1440 give 2160.
int inchesToTwips(double inches, int perInch) { return static_cast<int>(std::lround(inches * perInch)); }

// Null counts as no and every non-zero number as yes, so -1 and 1 mean the same.
bool yes(const QVariant& v) { return !v.isNull() && v.toInt() != 0; }

const QString kDateFormat = QStringLiteral("mm/dd/yyyy");
const QString kDateMask = QStringLiteral("##/##/####");
const QString kLineBreak = QStringLiteral("\r\n");

} // namespace

// The columns come in rdoc_seq order; an object without rows gives an empty list, not an error.
QList<RefDataColumn> gRefData_ReadColumns(eng::Database& db, const QString& objName)
{
    QList<RefDataColumn> out;
    eng::Recordset rs = db.openRecordset(
        eng::SqlFragment(" SELECT   *  FROM     tbl_zefra_refdata_object_cols  WHERE    rdoc_obj_name = ?  ORDER BY rdoc_seq ",
                         {objName}),
        eng::dbOpenForwardOnly);
    while (!rs.eof()) {
        RefDataColumn c;
        c.datafield = rs.value(QStringLiteral("rdoc_datafield")).toString();
        c.caption = rs.value(QStringLiteral("rdoc_caption")).toString();
        c.width = rs.value(QStringLiteral("rdoc_width")).toDouble();
        c.locked = yes(rs.value(QStringLiteral("rdoc_locked")));
        c.dropdownName = rs.value(QStringLiteral("rdoc_dropdown_name")).toString();
        c.boundColumn = rs.value(QStringLiteral("rdoc_dropdown_bound_column_name")).toString();
        // Kept as a number, not reduced to yes or no, because gbRefData_ListCheckApplies treats -1
        // and -2 differently. Null becomes 0, which means no check.
        c.limitToList = rs.value(QStringLiteral("rdoc_dropdown_LimitToList")).toInt();
        out.append(c);
        rs.moveNext();
    }
    rs.close();
    return out;
}

// An unknown name gives nullopt, while a known drop-down without column rows gives a value with an
// empty column list.
std::optional<RefDataDropDown> gRefData_ReadDropDown(eng::Database& db, const QString& dropdownName)
{
    eng::Recordset rs = db.openRecordset(eng::SqlFragment(" SELECT  rdd_captions          ,rdd_table_name "
                                                          " FROM    tbl_zefra_refdata_dropdowns "
                                                          " WHERE   rdd_dropdown_name = ? ",
                                                          {dropdownName}),
                                         eng::dbOpenForwardOnly);
    if (rs.eof()) {
        rs.close();
        return std::nullopt;
    }
    RefDataDropDown dd;
    dd.captions = yes(rs.value(QStringLiteral("rdd_captions")));
    dd.table = rs.value(QStringLiteral("rdd_table_name")).toString();
    rs.close();
    eng::Recordset cols = db.openRecordset(
        eng::SqlFragment(" SELECT   *  FROM     tbl_zefra_refdata_dropdown_cols  WHERE    rddc_dropdown_name = ?  ORDER BY rddc_seq ",
                         {dropdownName}),
        eng::dbOpenForwardOnly);
    while (!cols.eof()) {
        // Filled by position: field, caption, width must stay in the order of the struct's
        // members.
        dd.columns.append({cols.value(QStringLiteral("rddc_datafield")).toString(), cols.value(QStringLiteral("rddc_caption")).toString(),
                           cols.value(QStringLiteral("rddc_width")).toDouble()});
        cols.moveNext();
    }
    cols.close();
    return dd;
}

RefDataColumnLook gRefData_ColumnLook(const QString& table, const QString& field, const QString& caption, double widthInches)
{
    struct Special {
        const char* table;
        const char* field;
        // Has an effect only together with secondLine; the certifiers entry sets it and still
        // keeps a one-line heading.
        bool dateLine; // the heading's second line: the date format, else the phone pattern
        bool secondLine;
        int perInch;
        bool date;
    };
    static const Special specials[] = {
        {"tbl_zefra_jobs_skills", "job_active_date", true, true, 1440, true},
        {"tbl_zefra_jobs_skills", "job_inactive_date", true, true, 1440, true},
        {"tbl_zefra_courses", "course_active_date", true, true, 1440, true},
        {"tbl_zefra_courses", "course_inactive_date", true, true, 1440, true},
        {"tbl_zefra_incidents", "incident_start_date", true, true, 1440, true},
        {"tbl_zefra_certifiers", "certifier_inactive_date", true, false, 3000, true},
        {"tbl_zefra_issuers", "issuer_inactive_date", true, true, 3000, true},
        {"tbl_zefra_training_locations", "tl_contact_phone", false, true, 1440, false},
        {"tbl_zefra_training_locations", "tl_contact_fax", false, true, 1440, false},
    };
    // Table and field must both match, so a field of the same name in another table is treated as
    // a plain column.
    for (const Special& s : specials) {
        if (table != QLatin1String(s.table) || field != QLatin1String(s.field))
            continue;
        RefDataColumnLook look;
        look.heading = caption;
        if (s.secondLine)
            look.heading += kLineBreak + (s.dateLine ? kDateFormat : QStringLiteral("(___) ___-____"));
        // Listed columns get 250 twips on top: 1 inch gives 1690 at 1440 per inch and 3250 at
        // 3000, against 1440 for a plain column.
        look.widthTwips = inchesToTwips(widthInches, s.perInch) + 250;
        if (s.date) {
            look.format = kDateFormat;
            look.mask = kDateMask;
        }
        return look;
    }
    return {caption, inchesToTwips(widthInches, 1440), QString(), QString()};
}

bool gbRefData_TwoHeadLines(const QString& table)
{
    for (const char* name : {"tbl_zefra_jobs_skills", "tbl_zefra_incidents", "tbl_zefra_courses", "tbl_zefra_training_locations"}) {
        if (table == QLatin1String(name))
            return true;
    }
    return false;
}

// The result starts with a space or is empty, so it can directly follow gRefData_SelectFrom. An
// empty one leaves the rows unfiltered and in no promised order.
eng::SqlFragment gRefData_RecordSourceClause(const QString& table)
{
    for (int level = 1; level <= 4; ++level) {
        if (table == QStringLiteral("tbl_zefra_orgs_level%1").arg(level)) {
            // Level 2, for example, filters and sorts on org_level2_abbrev; arg() replaces both %1
            // in the clause.
            const QString column = QStringLiteral("org_level%1_abbrev").arg(level);
            return eng::SqlFragment(QStringLiteral(" WHERE %1  NOT IN ( ?, ? )  ORDER BY %1").arg(column),
                                    {QStringLiteral("(Placeholder)"), QStringLiteral("(Wildcard)")});
        }
    }
    if (table == u"tbl_zefra_nwcgs")
        return eng::SqlFragment(" WHERE state_nwcg  <> ? ", {QStringLiteral("*")});
    if (table == u"tbl_zefra_incidents")
        return eng::SqlFragment(" order by incident_start_date Desc, incident_no");
    return {};
}

eng::SqlFragment gRefData_SelectFrom(eng::Database& db, const QString& table, const QStringList& fields)
{
    // Table and column names cannot be bound as parameters, so they are checked against the
    // database and quoted before they enter the SQL text.
    const QString checkedTable = db.checkTable(table);
    QStringList list;
    for (const QString& f : fields)
        list << eng::quoteIdentifier(db.checkColumn(checkedTable, f));
    return eng::SqlFragment(QStringLiteral(" SELECT ") + list.join(QStringLiteral("  ,")) + QStringLiteral(" FROM ") +
                            eng::quoteIdentifier(checkedTable) + QLatin1Char(' '));
}

// With -1 the check applies to empty text too; with -2 an empty cell passes unchecked; other
// values switch it off.
bool gbRefData_ListCheckApplies(int limitToList, const QString& text)
{
    return limitToList == -1 || (limitToList == -2 && !text.isEmpty());
}

// Types other than dbText give 0 in place of a text length.
int giRefData_DataWidth(const eng::FieldDef& field) { return field.type == eng::dbText ? field.size : 0; }

// Shrinks a grid, and its window with it, to the columns plus 500. With grid 10000, window 11000,
// columns 6000, margin 300, left 120 and frame 100, 6300 is needed, the grid becomes 6800 and the
// window 7140.
RefDataFit gRefData_FitWidths(int gridWidth, int windowWidth, int builtWidths, int gridMargin, int gridLeft, int frameWidth)
{
    const int needed = builtWidths + gridMargin;
    if (gridWidth <= needed)
        return {gridWidth, windowWidth};
    // Columns just short of the grid would have it grow by the 500 of room; it never grows.
    const int grid = std::min(needed + 500, gridWidth);
    // The left offset counts twice to leave the same gap on the right; the window, like the grid,
    // is never widened.
    return {grid, std::min(grid + 2 * gridLeft + frameWidth, windowWidth)};
}

} // namespace zefra
