#pragma once

#include "foundation/ReportsWorkingCopy.h"
#include "platform/engine/Engine.h"
#include "platform/reports/ReportDefinition.h"

#include <functional>
#include <memory>

// The incident qualification card: the bar-code table it reads, and its layout with the MaxiCode.
namespace zefra {

// At most this many qualifications reach a person's card.
constexpr int kCardQualifications = 8;
// Between the card's fields in the MaxiCode (ASCII group separator: never part of a typed value).
constexpr char kCardFieldSeparator = '\x1d';

// Empties and refills tbl_zefra_bar_code of `reports` from the persons of `app` that meet `where`
// (their qualifications limited by `level` when it is not empty): one row per person, the first
// eight qualifications in priority order. One transaction: a failure leaves the table as it was.
// Returns the number of persons written. `progress`, when given, hears the persons read of all as
// they are read, and again while their rows are written.
using CardProgress = std::function<void(qint64 done, qint64 total)>;
int gFillBarCodeTable(platform::engine::Database& app, platform::engine::Database& reports,
                      const platform::engine::SqlFragment& where, const platform::engine::SqlFragment& level,
                      const CardProgress& progress = {});

// A card run: a copy of its own of the working reports database (ReportsRunCopy), its bar-code table
// filled by gFillBarCodeTable through the owner account. The run's card is read from that copy
// (ReportProgram::produce with its path), so another run's fill, of this program or any other,
// cannot replace the run's persons before its card is read. The copy goes with the object.
std::unique_ptr<ReportsRunCopy> gFillBarCodeRun(platform::engine::Database& app, const QString& workingReportsMdb,
                                                const platform::engine::SqlFragment& where,
                                                const platform::engine::SqlFragment& level,
                                                const CardProgress& progress = {});

// The card's fields of one record of rptIncidentQualCard joined by kCardFieldSeparator: person id
// (masked when the switch is on), name, State-NWCG (as shown, "@@-@@@"), jetport, then each
// qualification as the first letter of its type (J for JOB, T for TRN) followed by its code.
QByteArray gIncidentCard_Payload(const platform::reports::ReportRecord& card);
// The payload as the card's MaxiCode symbols: one, or a structured-append sequence when one
// symbol cannot hold every qualification the card prints.
QList<QByteArray> gIncidentCard_SymbolParts(const platform::reports::ReportRecord& card);

platform::reports::ReportDefinition gIncidentCardDefinition();

// The card's settings in the reports database: the approval texts and the mask switch. A settings
// table that lost its row gets it back on the next write.
struct CardDefaults {
    QString approvedBy;
    QDate dateApproved;
    QString title;
};
CardDefaults gObtain_Card_Defaults(platform::engine::Database& reports);
// The date as typed (mm/dd/yyyy or ISO); a text that is no date raises 3421 and writes nothing.
void gUpdate_Card_Defaults(platform::engine::Database& reports, const QString& approvedBy, const QString& dateText,
                           const QString& title);
bool gbObtain_SSN_Mask(platform::engine::Database& reports);
void gUpdate_SSN_Mask(platform::engine::Database& reports, bool masked);

} // namespace zefra
