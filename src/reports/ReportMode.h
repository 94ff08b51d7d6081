#pragma once

#include "platform/engine/Engine.h"
#include "platform/reports/ReportChannel.h"
#include "platform/reports/ReportOutput.h"

#include <QVariantMap>

// The report process: `zefra --report --socket NAME --program PID`, started by the program (process
// PID), serving only it and living no longer than it.
namespace zefra {

// Request keys: "cmd" ("open", "show": raise the preview, or "close"), "report" (its name), "reports" (optional: the
// reports database to read for this request instead of the process's own, a card run's copy), "view" (kView...), "where" (condition
// text with ? marks), "values" (the bound values), "persons" and "personsValues" (optional: the condition on the persons
// the rows list, kept apart for the reports that count persons they do not list), "typed" (true: "where" is a condition the user
// typed), "pdf" (optional: write the report to this file instead), "over" (optional: the frame of
// the window that asked, in screen pixels; the preview is centred over it), "overInside" (optional:
// that window's inside, so its frame is known). Answer: "ok", "message", "pages", "file",
// "cancelled". While a report is written or printed, progress maps carry "done" and "pages".
constexpr int kViewPrint = 0;
constexpr int kViewPreview = 2;

// How long typed criteria may run before they are stopped (the user is told so).
inline int gnReports_TypedCriteriaLimitMs = 10000;

// The variable through which the program names the reports database its report process reads: the
// program's own working copy, not what the configuration names, which other programs share.
inline constexpr char kReportsMdbVariable[] = "CORVANTIS_REPORTS_MDB";

// The rows of report `def` for a request's conditions, as of `today`: from the statement made for the
// request where the report has one (gsReport_RowsStatement), else from its view limited by both.
platform::reports::ReportRows gReport_FetchRows(platform::engine::Database& db, const platform::reports::ReportDefinition& def,
                                                const platform::engine::SqlFragment& where,
                                                const platform::engine::SqlFragment& persons, const QDate& today,
                                                const platform::reports::ReadProgress& progress = {}, bool* stopped = nullptr);

// The reports database opened read-only with the report views, its connection then only reading.
platform::engine::Database gOpenReportsForReading(const QString& reportsMdb);

// Answers the requests of one report process; the preview stays until the next request or close.
class ReportProcessor {
public:
    ReportProcessor(platform::engine::Database reports, QString pdfFolder);
    QVariantMap handle(const QVariantMap& request, const platform::reports::ReportChannelServer::Progress& progress = {});

private:
    platform::engine::Database mReports;
    QString mPdfFolder;
};

// The report process's main loop for the program of process id programPid; returns the exit code.
// It ends as soon as that program is gone (whatever it is doing then), and when no program has
// connected within the program's own wait (giReportProgram_WaitSeconds).
int gReportMode_Run(const QString& socketName, qint64 programPid);

} // namespace zefra
