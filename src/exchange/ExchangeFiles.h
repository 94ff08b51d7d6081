#pragma once

#include "platform/engine/Database.h"
#include "platform/engine/SqlFragment.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Export databases: their names, the catalogue of exportable tables and the two writers (whole
// tables of the catalogue, or chosen persons with what hangs on them).
namespace zefra::exchange {

// "ZefraExp" + MMDDYY + ".mdb".
QString gsExport_DefaultName(const QDate& today);

// The test of a chosen export path. accepted: take `path` (".MDB" may have been appended, then
// `notice` holds the message that says so); otherwise `message` is shown and the dialog asked again.
struct ExportPathCheck {
    bool accepted = false;
    QString path;
    QString message;
    QString notice;
};
// checkFolder: the table-group export also refuses a folder that does not exist. The extension is
// that of the file's own name (a dot in a folder is none), matched without case; `named` is how the
// refusal writes it. The length and "ZEFRA.MDB" tests read the whole path.
ExportPathCheck gExport_CheckPath(const QString& chosen, bool checkFolder, const QString& extension = QStringLiteral("MDB"),
                                  const QString& named = QStringLiteral(".mdb"));

// A row of tbl_zefra_tables.
struct CatalogueRow {
    QString screenName;
    QString tableName;
    int importPriority = 0;
    QString tableType; // "PERS", "REF", "TRAIN"
    // A row without a screen name is listed but never exported nor counted as chosen.
    bool exported() const { return !screenName.isEmpty(); }
};
// Every row, by import priority and table name.
QList<CatalogueRow> gExport_Catalogue(platform::engine::Database& db);

// Which persons the person tables of an export hold.
enum class SelectionKind { None, Individuals, Organizations };
struct PersonSelection {
    SelectionKind kind = SelectionKind::None;
    // Organizations: a condition on tbl_zefra_persons with its values bound.
    platform::engine::SqlFragment orgWhere;
    // The user's data filter on tbl_zefra_persons (empty: none); it limits every person table.
    platform::engine::SqlFragment dataFilter;
};

// The condition of an organisation unit on tbl_zefra_persons: the state, then each level until the
// first whose text holds "wild" in any case.
platform::engine::SqlFragment gExport_OrgWhere(const QString& state, const QStringList& levels);

// The working table of a person selection: a temporary table of this connection (so another
// workstation's selection never replaces it), every person with Selected 'N', or 'Y' under `where`.
void gExport_MakeTmpPersons(platform::engine::Database& db, const platform::engine::SqlFragment& where = {},
                            const platform::engine::SqlFragment& dataFilter = {});
void gExport_DropTmpPersons(platform::engine::Database& db);

// The sixteen tables of an individual export, in their order.
const QStringList& gaExport_IndividualTableNames();
// The code tables an individual export also carries, so that an installation lacking a code the
// exported rows name does not refuse them: fitness levels, qualification types, standards,
// experience types and evaluations. Files written before them lack them.
const QStringList& gaExport_IndividualCodeTableNames();

// A regular export of the chosen catalogue tables (names of tbl_zefra_tables rows), replacing
// `file` whole. Errors go to the caller; the file is then left as it was.
// `progress`, when given, hears the rows written so far of all as the tables are copied.
using ExportProgress = std::function<void(qint64 rows, qint64 total)>;
void gExport_WriteRegular(platform::engine::Database& db, const QString& file, const QStringList& chosenTables,
                          const PersonSelection& selection, const ExportProgress& progress = {});
// An individual export of the persons marked 'Y' in tmp_persons.
void gExport_WriteIndividual(platform::engine::Database& db, const QString& file, const ExportProgress& progress = {});

} // namespace zefra::exchange
