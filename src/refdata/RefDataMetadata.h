#pragma once

#include "platform/engine/Database.h"
#include "platform/engine/SqlFragment.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What the reference editor makes of the rows of its four metadata tables: the columns of an entry,
// its drop-down lists, the heading, width and mask of each column, the clause each table's rows are
// read with, and the fitting of the window to the built columns. Plain functions; the screen
// (frmRefData) applies them.
namespace zefra {

// The editor owns this many drop-down lists; a column beyond them is a configuration error.
inline constexpr int kRefData_DropDownCount = 5;

// One row of tbl_zefra_refdata_object_cols.
struct RefDataColumn {
    QString datafield;
    QString caption;
    double width = 0; // inches
    bool locked = false;
    QString dropdownName; // empty: no list
    QString boundColumn;  // the list's field that the column holds
    int limitToList = 0;  // 0, -1 or -2
};

// One row of tbl_zefra_refdata_dropdown_cols.
struct RefDataListColumn {
    QString datafield;
    QString caption;
    double width = 0; // inches
};

// A row of tbl_zefra_refdata_dropdowns with its columns.
struct RefDataDropDown {
    bool captions = false;
    QString table;
    QList<RefDataListColumn> columns;
};

// The rows of the entry (by rdoc_seq), of a list definition (none when no row names it) and of its
// columns (by rddc_seq). Keys are bound. Failures go to the caller.
QList<RefDataColumn> gRefData_ReadColumns(platform::engine::Database& db, const QString& objName);
std::optional<RefDataDropDown> gRefData_ReadDropDown(platform::engine::Database& db, const QString& dropdownName);

// How a column shows: its heading (a second line for the special date and phone columns), width in
// twips, display format and edit mask. Table and field names compare exactly, letter case included.
struct RefDataColumnLook {
    QString heading;
    int widthTwips = 0;
    QString format;
    QString mask;
};
RefDataColumnLook gRefData_ColumnLook(const QString& table, const QString& field, const QString& caption, double widthInches);
// Whether the table's grid shows two heading lines.
bool gbRefData_TwoHeadLines(const QString& table);
// The clause after "FROM <table>": hides the system rows of the unit code tables and orders some
// tables; values bound. Empty for other tables.
platform::engine::SqlFragment gRefData_RecordSourceClause(const QString& table);
// "SELECT <fields> FROM <table> " with every name checked against the schema and quoted; an unknown
// name throws the engine's error (3078 table, 3265 field).
platform::engine::SqlFragment gRefData_SelectFrom(platform::engine::Database& db, const QString& table,
                                                  const QStringList& fields);

// Whether the list check searches the column's text in its list: -1 always (an empty text too),
// -2 unless the text is empty; other values never.
bool gbRefData_ListCheckApplies(int limitToList, const QString& text);

// The most characters a column takes: the size of a text field; 0 (no limit) for other types, whose
// storage size says nothing of the length of their text.
int giRefData_DataWidth(const platform::engine::FieldDef& field);

// Fitting the grid to the built columns (twips). A grid wider than the columns need shrinks to them
// plus its margin plus 500, and the window follows; neither ever grows.
struct RefDataFit {
    int gridWidth = 0;
    int windowWidth = 0;
};
RefDataFit gRefData_FitWidths(int gridWidth, int windowWidth, int builtWidths, int gridMargin, int gridLeft, int frameWidth);

} // namespace zefra
