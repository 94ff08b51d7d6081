/*
 * Fills the table behind the incident qualification cards, lays out the card with its MaxiCode
 * symbols, and keeps the stored card settings. Persons and their qualifications are read from the
 * application database into memory, then written as one row per person to tbl_zefra_bar_code in a
 * reports database. The report definition prints from its own record source and calls back to draw
 * the symbols, whose content is joined from the same fields of the record. Approval defaults and
 * the mask flag are single-row tables that are updated, or inserted when still empty.
 */
#include "reports/IncidentCard.h"

#include "foundation/AppDatabase.h"
#include "platform/reports/MaxiCode.h"
#include "platform/runtime/Clock.h"

#include <QPainter>

namespace zefra {

namespace engine = platform::engine;
using platform::reports::ReportDefinition;
using platform::reports::ReportItem;
using platform::reports::ReportRecord;

namespace {

// One card in memory. The order of head must match the first four columns of the INSERT; quals
// holds pairs of code and type, no more than kCardQualifications of them.
struct CardRow {
    QVariantList head; // id, name, state, jetport
    QList<std::pair<QVariant, QVariant>> quals;
};

} // namespace

// Replaces the content of tbl_zefra_bar_code and returns the number of cards. where may use only
// columns of p, because the count for the progress runs it without the qualifications table. The
// query sorts by person first, since the loop starts a new card whenever the id changes, and then
// by priority, which decides what is kept when a person has too many qualifications.
int gFillBarCodeTable(engine::Database& app, engine::Database& reports, const engine::SqlFragment& where,
                      const engine::SqlFragment& level, const CardProgress& progress)
{
    // Read everything first, so the write transaction of the reports database holds no lock on the
    // application database.
    // Only qualifications in force today reach the card; a person with none still gets a card.
    const QString today = platform::runtime::Clock::today().toString(Qt::ISODate);
    // A missing effective date counts as already in force and a missing expiration date as never
    // expiring. Both ends are inclusive, so a qualification that expires today still counts.
    engine::SqlFragment sql(
        "SELECT p.p_person_id, p.p_name_last_first_mi, p.p_state_nwcg, p.p_primary_jet_port, q.pq_qual_code, "
        "q.pq_qual_type FROM tbl_zefra_persons p LEFT JOIN tbl_zefra_persons_quals q ON q.pq_person_id = p.p_person_id "
        "AND (q.pq_effective_date IS NULL OR date(q.pq_effective_date) <= ?) "
        "AND (q.pq_expiration_date IS NULL OR date(q.pq_expiration_date) >= ?)",
        {today, today});
    // level joins the ON clause, not the WHERE, so a person without a qualification at that level
    // keeps a row and gets a card. It is added without brackets: a condition with OR must bring
    // its own, or the OR would bypass the date tests.
    if (!level.isEmpty())
        sql += engine::SqlFragment(" AND ") + level;
    if (!where.isEmpty())
        sql += engine::SqlFragment(" WHERE (") + where + engine::SqlFragment(")");
    // By priority position (1 first, none last), then qualified before trainee, then by position.
    sql.append(QStringLiteral(" ORDER BY p.p_person_id, coalesce(nullif(trim(q.pq_preferrred_position), ''), '~'), "
                              "CASE WHEN upper(q.pq_qual_type) = 'JOB' THEN 0 ELSE 1 END, q.pq_qual_code, q.pq_qual_risk_type"));
    qint64 total = 0;
    // The count query runs only when somebody listens. With nobody selected the total is 0, so the
    // callback must not divide by it.
    if (progress) {
        engine::SqlFragment count("SELECT count(*) FROM tbl_zefra_persons p");
        if (!where.isEmpty())
            count += engine::SqlFragment(" WHERE (") + where + engine::SqlFragment(")");
        total = app.lookup(count).toLongLong();
        progress(0, total);
    }
    QList<CardRow> cards;
    {
        engine::Recordset rs = app.openRecordset(sql, engine::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext()) {
            const QVariant id = rs.value(0);
            // The size is reported before the new card is added, so the callback hears 0 at the
            // first person and 1 at the second.
            if (cards.isEmpty() || cards.back().head.front() != id) {
                if (progress)
                    progress(cards.size(), total);
                cards.append(CardRow{{id, rs.value(1), rs.value(2), rs.value(3)}, {}});
            }
            // The left join gives a person without qualifications one row with a null code, which
            // makes a card but no entry. Entries past the limit are dropped, the lowest in the
            // sort order first to go.
            if (!rs.value(4).isNull() && cards.back().quals.size() < kCardQualifications)
                cards.back().quals.append({rs.value(4), rs.value(5)});
        }
        rs.close();
    }
    // Columns and question marks grow in the same loop so that they stay equal in number: 4 plus 2
    // for each qualification. arg replaces both %1 at once, so i = 3 adds Qual_Code3 and
    // Qual_Type3.
    QString insert = QStringLiteral("INSERT INTO tbl_zefra_bar_code (Person_Id, Last_first_mi, State_NWCG, Primary_jetport");
    QString marks = QStringLiteral("?, ?, ?, ?");
    for (int i = 1; i <= kCardQualifications; ++i) {
        insert += QStringLiteral(", Qual_Code%1, Qual_Type%1").arg(i);
        marks += QStringLiteral(", ?, ?");
    }
    insert += QStringLiteral(") VALUES (") + marks + u')';
    // Delete and inserts share one transaction, so the old cards are given up only when the new
    // ones are complete.
    engine::Transaction tx(reports.workspace());
    reports.execute(engine::SqlFragment("DELETE FROM tbl_zefra_bar_code"));
    for (const CardRow& card : cards) {
        QVariantList values = card.head;
        for (int i = 0; i < kCardQualifications; ++i) {
            // Unused places are filled with nulls, because the statement expects a value for each
            // mark.
            values << (i < card.quals.size() ? card.quals.at(i).first : QVariant());
            values << (i < card.quals.size() ? card.quals.at(i).second : QVariant());
        }
        reports.execute(engine::SqlFragment(insert, values));
        if (progress)
            progress(cards.size(), total);
    }
    tx.commit();
    return static_cast<int>(cards.size());
}

// Fills the table in a separate copy of the reports database and hands that copy to the caller,
// who owns it. The declaration order matters: run comes first and is destroyed last, so if the
// fill throws, the database opened on its path is gone before the copy is.
std::unique_ptr<ReportsRunCopy> gFillBarCodeRun(engine::Database& app, const QString& workingReportsMdb,
                                                const engine::SqlFragment& where, const engine::SqlFragment& level,
                                                const CardProgress& progress)
{
    auto run = std::make_unique<ReportsRunCopy>(workingReportsMdb);
    engine::Workspace ws = gOwnerWorkspace();
    const WorkspaceCloser closer{ws};
    engine::Database reports = ws.openDatabase(run->path());
    gFillBarCodeTable(app, reports, where, level, progress);
    return run;
}

// Joins the card's fields into the text of the symbols. The first four are added even when empty,
// so their positions are fixed; the number of qualifications after them varies. Each is the first
// letter of its type in front of the code, so type JOB with code ABC gives JABC.
QByteArray gIncidentCard_Payload(const ReportRecord& card)
{
    // The id comes from card_person_id, the field printed after "ID: ", and not from Person_Id, so
    // symbol and print agree.
    QStringList fields{card.text(QStringLiteral("card_person_id")), card.text(QStringLiteral("Last_first_mi")),
                       card.text(QStringLiteral("card_state_nwcg")), card.text(QStringLiteral("Primary_jetport"))};
    for (int i = 1; i <= kCardQualifications; ++i) {
        const QString code = card.text(QStringLiteral("Qual_Code%1").arg(i));
        if (!code.isEmpty())
            fields << card.text(QStringLiteral("Qual_Type%1").arg(i)).trimmed().left(1).toUpper() + code;
    }
    return fields.join(QLatin1Char(kCardFieldSeparator)).toUtf8();
}

QList<QByteArray> gIncidentCard_SymbolParts(const ReportRecord& card)
{
    return platform::reports::maxiCodeParts(gIncidentCard_Payload(card), kCardFieldSeparator);
}

namespace {

// The card's symbols side by side (two to a row) in the area kept for them, each at MaxiCode's
// fixed size: up to four fit. More (only codes of mixed letter case at their longest need them)
// are drawn smaller to stay on the card.
void drawCardSymbols(QPainter& painter, const QRectF& area, const ReportRecord& card)
{
    const QList<QByteArray> parts = gIncidentCard_SymbolParts(card);
    const int n = static_cast<int>(parts.size());
    // Without this return, across would be 0 and the next division would fail.
    if (n == 0)
        return;
    const int across = std::min(n, 2);
    // Rounds up: 3 parts give (3 + 1) / 2 = 2 rows and 5 parts give 3.
    const int down = (n + across - 1) / across;
    QSizeF cell = platform::reports::maxiCodeFixedSize(72); // the report's units are points
    // Each symbol gets an equal share of the area and keeps its shape. Five parts in the 230 by
    // 178 area get 115 by about 59 each.
    if (cell.width() * across > area.width() || cell.height() * down > area.height())
        cell.scale(area.width() / across, area.height() / down, Qt::KeepAspectRatio);
    // The symbols stand together in the middle of the area.
    const QPointF origin = area.center() - QPointF(cell.width() * across, cell.height() * down) / 2;
    for (int i = 0; i < n; ++i) {
        const QRectF at(origin + QPointF((i % across) * cell.width(), (i / across) * cell.height()), cell);
        // Only a divided payload carries part numbers, counted from 1; a single symbol is drawn
        // with the default part.
        platform::reports::drawMaxiCode(painter, at, parts.at(i), nullptr,
                                        n > 1 ? platform::reports::MaxiCodePart{i + 1, n} : platform::reports::MaxiCodePart{});
    }
}

} // namespace

ReportDefinition gIncidentCardDefinition()
{
    ReportDefinition d;
    d.name = QStringLiteral("rptIncidentQualCard");
    d.title = QStringLiteral("Incident Qualification Card");
    d.recordSource = d.name;
    d.orderBy = {QStringLiteral("Last_first_mi"), QStringLiteral("Person_Id")};
    // Tall enough for two rows of symbols at their fixed size; three cards still go on a page.
    d.bandHeight = 190;
    // Every text keeps to its place, smaller where it is long: a name or a code of up to twenty
    // characters shows whole and clear of its neighbours and of the symbols.
    auto text = [](const char* label, const char* field, double x, double y, double w, bool bold = false) {
        return ReportItem{QString::fromLatin1(label), QString::fromLatin1(field), QRectF(x, y, w, 13), bold, bold ? 11 : 9, false, true};
    };
    d.items = {text("", "Last_first_mi", 8, 8, 300, true),
               text("ID: ", "card_person_id", 8, 24, 150),
               text("Unit: ", "card_state_nwcg", 160, 24, 120),
               text("Jetport: ", "Primary_jetport", 8, 38, 150)};
    // Two columns of four qualifications, each a code and its type ("JOB" or "TRN") after it.
    for (int i = 0; i < kCardQualifications; ++i) {
        // Place i = 5 falls in the second column, second line: x = 8 + 150 = 158, y = 58 + 14 =
        // 72. That column ends at 158 + 119 + 27 = 304, just short of the symbols at 310.
        const double x = 8 + (i / 4) * 150;
        const double y = 58 + (i % 4) * 14;
        d.items << ReportItem{QString(), QStringLiteral("Qual_Code%1").arg(i + 1), QRectF(x, y, 116, 13), false, 9, false, true}
                << ReportItem{QString(), QStringLiteral("Qual_Type%1").arg(i + 1), QRectF(x + 119, y, 27, 13), false, 9, false, true};
    }
    // card_no_quals stands where the first qualification does, so the record source must leave one
    // of them empty or they print over each other. The last item has neither label nor field; it
    // reserves the area for the symbols.
    d.items << text("Approved By: ", "card_approved_by", 8, 118, 300) << text("Title: ", "card_title", 8, 132, 300)
            << text("Date Approved: ", "card_date_approved", 8, 146, 300)
            << text("", "card_no_quals", 8, 58, 300)
            << ReportItem{QString(), QString(), QRectF(310, 6, 230, 178), false, 9, true};
    d.picture = drawCardSymbols;
    // These are the fields gIncidentCard_Payload reads; one added there has to be added here too.
    d.pictureFields = {QStringLiteral("card_person_id"), QStringLiteral("Last_first_mi"), QStringLiteral("card_state_nwcg"),
                       QStringLiteral("Primary_jetport")};
    for (int i = 1; i <= kCardQualifications; ++i)
        d.pictureFields << QStringLiteral("Qual_Code%1").arg(i) << QStringLiteral("Qual_Type%1").arg(i);
    return d;
}

// An empty table gives a default CardDefaults, and a null date comes back as an invalid QDate, so
// callers should test the date before formatting it.
CardDefaults gObtain_Card_Defaults(engine::Database& reports)
{
    CardDefaults d;
    engine::Recordset rs = reports.openRecordset(
        engine::SqlFragment("SELECT cd_approved_by, cd_date_approved, cd_title FROM tbl_zefra_card_defaults LIMIT 1"),
        engine::dbOpenForwardOnly);
    if (!rs.eof()) {
        d.approvedBy = rs.value(0).toString();
        d.dateApproved = rs.value(1).toDate();
        d.title = rs.value(2).toString();
    }
    rs.close();
    return d;
}

void gUpdate_Card_Defaults(engine::Database& reports, const QString& approvedBy, const QString& dateText,
                           const QString& title)
{
    // Month first is tried before the ISO form, so 04/05 with a year means the fifth of April. The
    // check comes before the transaction: text that is no date, empty text included, raises an
    // error and leaves the stored row alone.
    QDate date = QDate::fromString(dateText.trimmed(), QStringLiteral("MM/dd/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(dateText.trimmed(), Qt::ISODate);
    if (!date.isValid())
        throw engine::RaisedError{3421, QStringLiteral("'%1' is not a date.").arg(dateText), QStringLiteral("gUpdate_Card_Defaults")};
    engine::Transaction tx(reports.workspace());
    // The UPDATE has no WHERE because the table is meant to hold one row; when it changes nothing,
    // the row does not exist yet and is inserted.
    if (reports.execute(engine::SqlFragment("UPDATE tbl_zefra_card_defaults SET cd_approved_by = ?, cd_date_approved = ?, "
                                            "cd_title = ?",
                                            {approvedBy, date, title})) == 0)
        reports.execute(engine::SqlFragment("INSERT INTO tbl_zefra_card_defaults (cd_approved_by, cd_date_approved, cd_title) "
                                            "VALUES (?, ?, ?)",
                                            {approvedBy, date, title}));
    tx.commit();
}

bool gbObtain_SSN_Mask(engine::Database& reports)
{
    // A null flag converts to 0 and reads as not masked; a nonzero number such as 1 or -1 reads as
    // masked.
    return reports.lookup(engine::SqlFragment("SELECT sm_mask_ssn FROM tbl_zefra_ssn_mask LIMIT 1")).toInt() != 0;
}

void gUpdate_SSN_Mask(engine::Database& reports, bool masked)
{
    // Update and insert stay in one transaction, as for the card defaults, so the flag is either
    // fully stored or left as it was.
    engine::Transaction tx(reports.workspace());
    if (reports.execute(engine::SqlFragment("UPDATE tbl_zefra_ssn_mask SET sm_mask_ssn = ?", {masked})) == 0)
        reports.execute(engine::SqlFragment("INSERT INTO tbl_zefra_ssn_mask (sm_mask_ssn) VALUES (?)", {masked}));
    tx.commit();
}

} // namespace zefra
