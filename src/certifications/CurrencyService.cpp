/*
 * Moves a person's qualification expiration dates forward after an experience, and warns when the
 * person holds no current qualification for it. gCurrency_UpdateAndCheck drives the work:
 * gCurrency_Update extends the position's own qualification and then the related ones, and
 * gbCurrency_HoldsCurrent reads the stored date again afterwards. The small date rules between
 * them decide what counts as extending, lapsed, replaceable and current. Messages go through
 * gUnitNotice, and the caller's warningShown flag both silences further warnings and switches the
 * update off.
 */
#include "certifications/CurrencyService.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/Sound.h"
#include "foundation/UnitNotices.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateMath.h"
#include "platform/ui/Prompts.h"

#include <QList>

namespace zefra {

using platform::engine::Database;
using platform::engine::SqlFragment;

namespace {

// Null, blank or unreadable values give nullopt, which makes each date rule below answer false:
// such an expiration is neither lapsed, nor replaceable, nor current.
std::optional<QDateTime> asDateTime(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Text that does not parse whole falls back to its first ten characters at midnight, so
    // "2024-03-05 late" still yields 5 March 2024.
    QDateTime when = QDateTime::fromString(text, Qt::ISODate);
    if (!when.isValid())
        when = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return when.isValid() ? std::optional(when) : std::nullopt;
}

// The certification period of a position: 0 for a position the jobs table does not hold; a held
// position without a period is a fault of the reference data and stops the update.
int giCertPeriod(Database& db, const QString& jobCode, const QString& riskType)
{
    platform::engine::Recordset rs = db.openRecordset(
        SqlFragment("SELECT job_cert_period FROM tbl_zefra_jobs_skills WHERE job_code = ? AND job_risk_type = ?",
                    {jobCode, riskType}),
        platform::engine::dbOpenForwardOnly);
    if (rs.eof())
        return 0;
    const QVariant period = rs.value(0);
    rs.close();
    if (period.isNull())
        throw platform::engine::RaisedError{94, platform::engine::standardDescription(94),
                                            QStringLiteral("gCurrency_Update")};
    return period.toInt();
}

// The person and qualification type come from the facts, but code and risk are passed separately,
// so that the same statement serves the position itself and its related positions.
void mWriteExpiration(Database& db, const ExperienceFacts& f, const QString& code, const QString& risk,
                      const QDate& newDate, const QString& user, const QDateTime& now)
{
    db.execute(SqlFragment("UPDATE tbl_zefra_persons_quals SET pq_expiration_date = ?, pq_modified_date = ?, "
                           "pq_modified_by = ? WHERE pq_person_id = ? AND pq_qual_type = ? AND pq_qual_code = ? "
                           "AND pq_qual_risk_type = ?",
                           {newDate, now, user, f.personId, f.expType, code, risk}));
}

} // namespace

// Case and surrounding blanks do not matter: " trn" as type or "u" as evaluation blocks the
// extension, while an empty evaluation lets it through.
bool gbCurrency_Extends(const QString& expType, const QString& evaluation)
{
    return expType.trimmed().toUpper() != QLatin1String("TRN") && evaluation.trimmed().toUpper() != QLatin1String("U");
}

QDate gdCurrency_NewExpiration(const QDate& experienceDate, int years)
{
    return platform::runtime::addYears(experienceDate, years);
}

// Compares with the moment, not the day: an expiration stored as 10 May at midnight has lapsed by
// 08:00 on 10 May.
bool gbCurrency_Lapsed(const QVariant& expiration, const QDateTime& now)
{
    const std::optional<QDateTime> when = asDateTime(expiration);
    return when && *when < now;
}

// An expiration is never moved back. An equal date passes too, so the row is written again with a
// new modification stamp and counted.
bool gbCurrency_Replaces(const QDate& newDate, const QVariant& expiration)
{
    const std::optional<QDateTime> when = asDateTime(expiration);
    return when && QDateTime(newDate, QTime(0, 0)) >= *when;
}

// The expiration day itself no longer counts: a date of 10 May is current through 9 May.
bool gbCurrency_IsCurrentOn(const QVariant& expiration, const QDate& today)
{
    const std::optional<QDateTime> when = asDateTime(expiration);
    return when && when->date() > today;
}

CurrencyUpdateResult gCurrency_Update(Database db, const ExperienceFacts& f, bool warningShown, const QString& user,
                                      const QDateTime& now)
{
    CurrencyUpdateResult result;
    if (!gbCurrency_Extends(f.expType, f.evaluation) || warningShown)
        return result;

    // Read before the person's own row, so a position with an empty period raises the error even
    // for someone who holds no qualification in it.
    const int period = giCertPeriod(db, f.jobCode, f.jobRiskType);
    platform::engine::Recordset own = db.openRecordset(
        SqlFragment("SELECT pq_expiration_date FROM tbl_zefra_persons_quals WHERE pq_person_id = ? AND pq_qual_type = ? "
                    "AND pq_qual_code = ? AND pq_qual_risk_type = ?",
                    {f.personId, f.expType, f.jobCode, f.jobRiskType}),
        platform::engine::dbOpenForwardOnly);
    if (own.eof())
        return result; // no qualification of the position: nothing is extended, related ones neither
    const QVariant expiration = own.value(0);
    own.close();
    if (expiration.isNull())
        return result;
    // A lapsed qualification ends the update here, before the related positions are read, so
    // neither it nor they are extended.
    if (gbCurrency_Lapsed(expiration, now)) {
        result.lapsedWarning = true;
        return result;
    }
    // With a two-year period, an experience of 2024-05-10 gives 2026-05-10 and replaces a stored
    // 2025-01-31. An experience of 2022-01-15 gives 2024-01-15 and leaves it alone, yet the
    // related positions are still examined.
    const QDate newDate = gdCurrency_NewExpiration(f.experienceDate, period);
    if (gbCurrency_Replaces(newDate, expiration)) {
        mWriteExpiration(db, f, f.jobCode, f.jobRiskType, newDate, user, now);
        ++result.rowsWritten;
    }

    // known is false when the left join finds no jobs row. That separates a position missing from
    // the table, which counts as zero years, from one present with a null period, which raises the
    // error.
    struct Related {
        QString code, risk;
        QVariant expiration;
        QVariant period;
        bool known = false;
    };
    QList<Related> related;
    {
        // The experience's position is matched on the jc_c_ columns, and the qualifications to
        // extend on the other pair. The rows are collected first, so the updates below do not run
        // while this recordset is being walked.
        platform::engine::Recordset rs = db.openRecordset(
            SqlFragment("SELECT q.pq_qual_code, q.pq_qual_risk_type, q.pq_expiration_date, j.job_cert_period, "
                        "j.job_code IS NOT NULL "
                        "FROM tbl_zefra_persons_quals q "
                        "JOIN tbl_zefra_jobs_currency c ON c.jc_job_code = q.pq_qual_code "
                        "AND c.jc_risk_type = q.pq_qual_risk_type "
                        "LEFT JOIN tbl_zefra_jobs_skills j ON j.job_code = q.pq_qual_code "
                        "AND j.job_risk_type = q.pq_qual_risk_type "
                        "WHERE q.pq_person_id = ? AND q.pq_qual_type = ? AND c.jc_c_job_code = ? "
                        "AND c.jc_c_risk_type = ?",
                        {f.personId, f.expType, f.jobCode, f.jobRiskType}),
            platform::engine::dbOpenForwardOnly);
        for (; !rs.eof(); rs.moveNext())
            related.append({rs.value(0).toString(), rs.value(1).toString(), rs.value(2), rs.value(3),
                            rs.value(4).toInt() != 0});
    }
    for (const Related& r : related) {
        if (r.known && r.period.isNull())
            throw platform::engine::RaisedError{94, platform::engine::standardDescription(94),
                                                QStringLiteral("gCurrency_Update")};
        // Each related position uses its own period, counted from the same experience date. Only
        // gbCurrency_Replaces is asked here, not gbCurrency_Lapsed.
        const QDate date = gdCurrency_NewExpiration(f.experienceDate, r.known ? r.period.toInt() : 0);
        if (!gbCurrency_Replaces(date, r.expiration))
            continue;
        mWriteExpiration(db, f, r.code, r.risk, date, user, now);
        ++result.rowsWritten;
    }
    return result;
}

bool gbCurrency_HoldsCurrent(Database db, const ExperienceFacts& f, const QDate& today)
{
    const QVariant expiration =
        db.lookup(SqlFragment("SELECT pq_expiration_date FROM tbl_zefra_persons_quals WHERE pq_person_id = ? "
                              "AND pq_qual_type = ? AND pq_qual_code = ? AND pq_qual_risk_type = ?",
                              {f.personId, f.expType, f.jobCode, f.jobRiskType}));
    return gbCurrency_IsCurrentOn(expiration, today);
}

QString gsCurrency_WarningText()
{
    return QStringLiteral("This Person does not have a current 'Qualification' ") +
           QStringLiteral("for this 'Experience'. Your currency for this position ") +
           QStringLiteral("and other related positions will NOT be maintained.");
}

// Returns the number of rows written, which stays 0 when the update raises an error. Engine errors
// become notices and do not reach the caller.
int gCurrency_UpdateAndCheck(platform::engine::Database db, const QString& caption, const ExperienceFacts& facts, bool& warningShown)
{
    namespace ui = platform::ui;
    int written = 0;
    // warningShown changes only when the notice runs, so this local copy is what keeps the second
    // check from queuing another warning in the same call.
    bool warned = warningShown;
    auto warn = [&](const QString& title, int beeps) {
        warned = true;
        // The flag is captured by reference: the caller's variable must still exist when the
        // notice runs.
        gUnitNotice([&warningShown, title, beeps] {
            warningShown = true;
            gSound_Beep(beeps);
            ui::msgBox(gsCurrency_WarningText(), ui::Exclamation, title);
        });
    };
    auto failed = [&](const QString& procedure, const QString& text, const QString& title) {
        gUnitNotice_ErrorHandler(caption + QLatin1Char('.') + procedure + QStringLiteral("_Error"));
        gUnitNotice([text, title] {
            gSound_Beep(1);
            ui::msgBox(text, ui::Exclamation, title);
        });
    };
    try {
        const CurrencyUpdateResult r =
            gCurrency_Update(db, facts, warningShown, gsUser_Id, platform::runtime::Clock::now());
        written = r.rowsWritten;
        if (r.lapsedWarning)
            warn(QStringLiteral("Update Persons' Qualification Currency -- Warning"), 0);
    } catch (const platform::engine::RaisedError&) {
        failed(QStringLiteral("m_grdtPersons_experience_CurrencyUpdate_pq"),
               QStringLiteral("Unable to Update some or all 'Qualification' status' for this 'Experience'."),
               QStringLiteral("Update Persons' Qualification Currency -- Error"));
    }
    // Has its own try block so that the status is checked even after a failed update. The lookup
    // comes before the warned test, so its failure is reported even when a warning was already
    // given.
    try {
        if (!gbCurrency_HoldsCurrent(db, facts, platform::runtime::Clock::today()) && !warned)
            warn(QStringLiteral("Qualification Status Check -- Warning"), 1);
    } catch (const platform::engine::RaisedError&) {
        failed(QStringLiteral("m_grdtPersons_experience_CurrencyCheck_pq"),
               QStringLiteral("Unable to confirm 'Qualification' status for this 'Experience'."),
               QStringLiteral("Qualification Status Check -- Error"));
    }
    return written;
}

} // namespace zefra
