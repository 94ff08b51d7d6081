#pragma once

#include "foundation/AppVersion.h"
#include "platform/engine/EngineError.h"

#include <QString>

// The versions of the application and reports databases against the program's, and the links of
// the reports database to the application database.
namespace zefra {

// The support line that ends the start-up refusals.
QString gsVersion_SupportLine();

// The program's major, minor and revision written one after the other, as a number (5.0.0: 500).
int giApp_VersionNumber();

// The first count digit characters of the text, in their order.
QString gsVersion_Digits(const QString& text, int count);

// Why a reports database of that version text cannot serve this program ("" when it can), and why
// an application database cannot; bSelection gives the texts of a database being chosen.
// The program's numbers are given for tests of other versions.
QString gsVersion_ReportsRefusal(const QString& versionText, bool bSelection, int programNumber = giApp_VersionNumber());
QString gsVersion_ApplicationRefusal(const QString& versionText, bool bSelection, int programMajor = appVersionMajor(),
                                     int programNumber = giApp_VersionNumber());

// The body of the "reports database is newer" refusal, up to its two final line feeds.
QString gsVersion_ReportsNewer(int programNumber, const QString& digits);

// The first column of the first row of the version table, read through the owner account. The
// engine's error goes to the caller (3078 when the table does not exist).
QString gsVersion_Read(const QString& path, const QString& table);

// What the check says when the version of a database cannot be read (the engine's error of
// gsVersion_Read on that file; bReports for the reports database): an old version (no version
// table), a file that is no Zefra database, a version table without a row, a file that cannot be
// read (a reports database this account may not read, or no longer finds, in gsReportsMdb_Problem's
// sentence), or the owner account's own sentence. rbEndsAlways: whether the program ends after it in
// every mode, not only at start-up. --check-start says the same.
QString gsVersion_ReadRefusal(const platform::engine::RaisedError& error, const QString& file, bool bReports,
                              bool bSelection, bool* rbEndsAlways = nullptr);

// Checks both databases through the owner account. rbSelectionMode false (start-up): returns only
// when both suit the program, otherwise the program ends after the reason. True (a chosen
// gsApplicationMdb): a refusal shows the reason, clears the flag and gsApplicationMdb and returns.
// A failure other than a missing version table ends the program in both modes.
void gInit_CheckVersions(bool& rbSelectionMode);

// Whether a link's connection text names that database file: its path, or another path to the same
// file (a link naming a path that merely contains it, such as a backup's, does not).
bool gbConnect_NamesFile(const QString& sConnect, const QString& sPath);

// Points every linked table of the reports database at the application database (a link already
// naming that file is left as it is). True when every
// link was fine or refreshed; false after the first that could not be (with its message).
bool gbRelinkReportTables(const QString& sApplicationMdb, const QString& sReportsMdb);
// The same without a message: the engine's error goes to the caller.
void gRelinkReportTables(const QString& sApplicationMdb, const QString& sReportsMdb);

} // namespace zefra
