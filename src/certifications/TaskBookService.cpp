/*
 * Keeps a person's qualification and target position rows in step with a task book, using SQL with
 * bound values. A trainee (TRN) row is made or won back from a JOB row, certification turns it
 * into JOB, and deleting the task book removes it again. The type tests share one query builder
 * keyed on person, job code and risk type, and their results choose between update, insert and no
 * write. User decisions arrive as callbacks or flags, and the caller supplies the clock and user
 * name, so nothing here opens a window.
 */
#include "certifications/TaskBookService.h"

#include "certifications/TabRules.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/DateMath.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Format.h"

namespace zefra {

namespace eng = platform::engine;
namespace rt = platform::runtime;
using eng::Database;
using eng::SqlFragment;

namespace {

// The position's rows of one qualification type (no regard to its case).
SqlFragment qualOfType(const char* columns, const TaskBookFacts& f, const QString& type)
{
    // The column list is spliced in because a placeholder can only stand for a value, so it must
    // stay a literal from the code. Only the stored type is upper-cased: a stored 'Job' matches
    // the argument JOB, but an argument of 'Job' would match nothing.
    return SqlFragment(QStringLiteral("SELECT ") + QLatin1String(columns) +
                           QStringLiteral(" FROM tbl_zefra_persons_quals WHERE pq_person_id = ? AND upper(pq_qual_type) = ? "
                                          "AND pq_qual_code = ? AND pq_qual_risk_type = ?"),
                       {f.personId, type, f.jobCode, f.jobRiskType});
}

bool holdsType(Database& db, const TaskBookFacts& f, const QString& type)
{
    return db.lookup(qualOfType("count(*)", f, type)).toInt() > 0;
}

eng::RaisedError notADate() { return eng::RaisedError{13, eng::standardDescription(13), QStringLiteral("gTaskBook_MakeTrainee")}; }

} // namespace

bool gbTaskBook_AlreadyQualified(Database db, const TaskBookFacts& f, const QDate& today)
{
    // A value that does not convert to a date counts as not qualified. The comparison is strict:
    // with today at 06/15/2024, a row expiring that day gives false and one expiring 06/16/2024
    // gives true.
    const auto expires = rt::toDateTime(db.lookup(qualOfType("pq_expiration_date", f, QStringLiteral("JOB"))));
    return expires && expires->date() > today;
}

TraineeOutcome gTaskBook_MakeTrainee(Database db, const TaskBookFacts& f, const QString& user, const QDateTime& now,
                                     const std::function<void()>& beforeConvert)
{
    // Tested before the JOB row is read, so a person holding both types keeps the JOB row
    // untouched.
    if (holdsType(db, f, QStringLiteral("TRN")))
        return TraineeOutcome::Existed;
    const QDate effective = f.initiated;
    // Counted from the initiated date, whatever the old row held: 03/10/2022 gives 03/10/2025.
    const QDate expires = rt::addYears(effective, 3);
    eng::Recordset job = db.openRecordset(qualOfType("pq_effective_date, pq_expiration_date, pq_comments", f, QStringLiteral("JOB")),
                                          eng::dbOpenForwardOnly);
    if (!job.eof()) {
        // The old values are taken out before the recordset closes, because the UPDATE below
        // overwrites both dates and the comment.
        const QVariant oldEffective = job.value(0);
        const QVariant oldExpiration = job.value(1);
        const QString comment = job.value(2).toString();
        job.close();
        if (beforeConvert)
            beforeConvert();
        // Both old dates must convert before anything is written. Throwing here leaves the JOB row
        // as it was, although beforeConvert has already run.
        const auto from = rt::toDateTime(oldEffective);
        const auto to = rt::toDateTime(oldExpiration);
        if (!from || !to)
            throw notADate();
        const QString kept = gsTaskBook_ConvertedComment(comment, rt::format(QVariant(from->date())), rt::format(QVariant(to->date())));
        // The creation stamp is replaced too, so the converted row looks newly made, while the
        // certifier column is not named and keeps its value. Values bind by position, which is why
        // now and user appear twice.
        db.execute(SqlFragment("UPDATE tbl_zefra_persons_quals SET pq_qual_type = 'TRN', pq_effective_date = ?, "
                               "pq_expiration_date = ?, pq_comments = ?, pq_created_date = ?, pq_created_by = ?, "
                               "pq_modified_date = ?, pq_modified_by = ? WHERE pq_person_id = ? AND upper(pq_qual_type) = 'JOB' "
                               "AND pq_qual_code = ? AND pq_qual_risk_type = ?",
                               {effective, expires, kept, now, user, now, user, f.personId, f.jobCode, f.jobRiskType}));
        return TraineeOutcome::Converted;
    }
    job.close();
    db.execute(SqlFragment("INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type, "
                           "pq_effective_date, pq_expiration_date, pq_created_date, pq_created_by, pq_modified_date, "
                           "pq_modified_by) VALUES (?, 'TRN', ?, ?, ?, ?, ?, ?, ?, ?)",
                           {f.personId, f.jobCode, f.jobRiskType, effective, expires, now, user, now, user}));
    return TraineeOutcome::Created;
}

bool gbTaskBook_QualificationExists(Database db, const TaskBookFacts& f)
{
    return holdsType(db, f, QStringLiteral("TRN")) || holdsType(db, f, QStringLiteral("JOB"));
}

int giTaskBook_OtherRiskTypes(Database db, const TaskBookFacts& f)
{
    // In SQL a comparison with NULL is not true, so rows without a risk type are not counted.
    return db.lookup(SqlFragment("SELECT count(*) FROM tbl_zefra_jobs_skills WHERE job_code = ? AND job_risk_type <> ?",
                                 {f.jobCode, f.jobRiskType}))
        .toInt();
}

bool gbTaskBook_TargetExists(Database db, const TaskBookFacts& f)
{
    return db.lookup(SqlFragment("SELECT count(*) FROM tbl_zefra_persons_targets WHERE ptar_person_id = ? AND ptar_job_code = ? "
                                 "AND ptar_job_risk_type = ?",
                                 {f.personId, f.jobCode, f.jobRiskType}))
               .toInt() > 0;
}

void gTaskBook_AddTarget(Database db, const TaskBookFacts& f, const QString& user, const QDateTime& now)
{
    // Both date columns receive only the day of now, unlike the qualification rows, whose stamps
    // take the full date and time.
    db.execute(SqlFragment("INSERT INTO tbl_zefra_persons_targets (ptar_person_id, ptar_job_code, ptar_job_risk_type, "
                           "ptar_target_created_date, ptar_created_date, ptar_created_by) VALUES (?, ?, ?, ?, ?, ?)",
                           {f.personId, f.jobCode, f.jobRiskType, now.date(), now.date(), user}));
}

void gTaskBook_DeleteTarget(Database db, const TaskBookFacts& f)
{
    // The values follow this statement's own placeholder order, person last, so the condition and
    // the list must be changed together.
    db.execute(SqlFragment("DELETE FROM tbl_zefra_persons_targets WHERE ptar_job_code = ? AND ptar_job_risk_type = ? "
                           "AND ptar_person_id = ?",
                           {f.jobCode, f.jobRiskType, f.personId}));
}

CertifyOutcome gTaskBook_Certify(Database db, const TaskBookFacts& f, int certPeriod, const QString& user, const QDateTime& now,
                                 const std::function<bool()>& askAdd)
{
    const QDate effective = f.certification;
    // The period is in years: a certification on 05/01/2023 with a period of 5 expires on
    // 05/01/2028.
    const QDate expires = rt::addYears(effective, certPeriod);
    // Any JOB row stops the certification, even an expired one; gbTaskBook_AlreadyQualified is the
    // test that looks at the date.
    if (holdsType(db, f, QStringLiteral("JOB")))
        return CertifyOutcome::AlreadyQualified;
    if (holdsType(db, f, QStringLiteral("TRN"))) {
        // Comment and creation stamp are not named and so survive, including old dates that
        // gTaskBook_MakeTrainee put into the comment.
        db.execute(SqlFragment("UPDATE tbl_zefra_persons_quals SET pq_qual_type = 'JOB', pq_certifier = ?, pq_effective_date = ?, "
                               "pq_expiration_date = ?, pq_modified_date = ?, pq_modified_by = ? WHERE pq_person_id = ? "
                               "AND upper(pq_qual_type) = 'TRN' AND pq_qual_code = ? AND pq_qual_risk_type = ?",
                               {f.certifier, effective, expires, now, user, f.personId, f.jobCode, f.jobRiskType}));
        return CertifyOutcome::Converted;
    }
    // Reached only when neither row exists. An empty callback counts as a no, so a caller that
    // cannot ask gets no new row.
    if (!askAdd || !askAdd())
        return CertifyOutcome::Declined;
    db.execute(SqlFragment("INSERT INTO tbl_zefra_persons_quals (pq_person_id, pq_qual_type, pq_qual_code, pq_qual_risk_type, "
                           "pq_certifier, pq_effective_date, pq_expiration_date, pq_created_date, pq_created_by) "
                           "VALUES (?, 'JOB', ?, ?, ?, ?, ?, ?, ?)",
                           {f.personId, f.jobCode, f.jobRiskType, f.certifier, effective, expires, now, user}));
    return CertifyOutcome::Added;
}

void gTaskBook_Delete(Database db, const TaskBookFacts& f, bool withTarget)
{
    // An exception in one of the deletes leaves the function before the commit, so the steps stand
    // or fall together.
    eng::Transaction tx(db.workspace());
    db.execute(SqlFragment("DELETE FROM tbl_zefra_persons_taskbooks WHERE ptas_person_id = ? AND ptas_job_code = ? "
                           "AND ptas_job_risk_type = ?",
                           {f.personId, f.jobCode, f.jobRiskType}));
    // The type condition spares a JOB row, so a qualification already earned outlives its task
    // book.
    db.execute(SqlFragment("DELETE FROM tbl_zefra_persons_quals WHERE pq_qual_type = 'TRN' AND pq_qual_code = ? "
                           "AND pq_qual_risk_type = ? AND pq_person_id = ?",
                           {f.jobCode, f.jobRiskType, f.personId}));
    if (withTarget)
        gTaskBook_DeleteTarget(db, f);
    tx.commit();
}

} // namespace zefra
