/*
 * Builds the queries that list persons with their fitness columns, and copies one certifier or
 * effective date to many persons. Both queries share one column list, so their rows have the same
 * shape. The copy walks the ids inside one transaction, derives each expiration date from the
 * person's own level, and commits after the last id.
 */
#include "posting/FitnessRules.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/DateMath.h"

namespace zefra {

namespace eng = platform::engine;

namespace {

const char* const kFitnessColumns = " SELECT p_person_id, p_name_last_first_mi AS xName_LastFirstMid, p_name_last_first_mi,"
                                    " p_fitness_level, p_fitness_certifier, p_fitness_effective_date,"
                                    " p_fitness_expiration_date, p_fitness_comment, p_modified_by, p_modified_date,"
                                    " p_quals_updated FROM tbl_zefra_persons ";

} // namespace

eng::SqlFragment gsFitness_PersonsSql(const OrgUnitChoice& unit, const eng::SqlFragment& dataFilter)
{
    eng::SqlFragment sql(QString::fromLatin1(kFitnessColumns) + QStringLiteral(" WHERE 1 = 1 "));
    sql += gsOrgUnit_PersonsCondition(unit);
    // The parentheses keep an OR inside the data filter from reaching past the unit condition.
    if (!dataFilter.isEmpty())
        sql += eng::SqlFragment(" AND (") + dataFilter + eng::SqlFragment(") ");
    return sql;
}

eng::SqlFragment gsFitness_IdListSql(const eng::SqlFragment& filterWhere)
{
    eng::SqlFragment sql(QString::fromLatin1(kFitnessColumns));
    sql += filterWhere;
    sql.append(QStringLiteral(" ORDER BY p_person_id"));
    return sql;
}

QDate gdFitness_Expiration(const QDate& effective, int months) { return platform::runtime::addMonths(effective, months); }

PropagationResult gFitness_Propagate(eng::Database db, PropagateWhat what, const QVariant& value, const QString& sourcePersonId,
                                     const QStringList& personIds, const QString& user, const QDateTime& now,
                                     const std::function<void(qint64, qint64)>& progress)
{
    PropagationResult result;
    eng::Transaction tx(db.workspace());
    qint64 done = 0;
    for (const QString& id : personIds) {
        // The count is of ids already passed, the source included: three ids report 0, 1 and 2 of
        // 3, and the call after the loop reports 3 of 3.
        if (progress)
            progress(done++, personIds.size());
        if (id.compare(sourcePersonId, Qt::CaseInsensitive) == 0)
            continue;
        if (what == PropagateWhat::Certifier) {
            db.execute(eng::SqlFragment("UPDATE tbl_zefra_persons SET p_fitness_certifier = ?, p_modified_by = ?, "
                                        "p_modified_date = ? WHERE p_person_id = ?",
                                        {value, user, now, id}));
            ++result.written;
            continue;
        }
        const QDate effective = value.toDate();
        const QVariant level =
            db.lookup(eng::SqlFragment("SELECT p_fitness_level FROM tbl_zefra_persons WHERE p_person_id = ?", {id}));
        // Stands for a null or blank level: an effective date of 1 March 2023 then expires on 1
        // March 2024.
        int months = 12;
        if (!level.isNull() && !level.toString().trimmed().isEmpty()) {
            eng::Recordset rs = db.openRecordset(
                eng::SqlFragment("SELECT fitness_period FROM tbl_zefra_fitness_levels WHERE fitness_code = ?", {level}),
                eng::dbOpenForwardOnly);
            // An unknown level code is no error: the id is handed back in skipped and the
            // remaining persons are still written.
            if (rs.eof()) {
                result.skipped << id;
                continue;
            }
            const QVariant period = rs.value(0);
            rs.close();
            // A level that exists without a period ends the whole copy: the exception leaves
            // before the commit, so persons written earlier in the loop are not kept either.
            if (period.isNull())
                throw eng::RaisedError{94, eng::standardDescription(94), QStringLiteral("gFitness_Propagate")};
            months = period.toInt();
        }
        db.execute(eng::SqlFragment("UPDATE tbl_zefra_persons SET p_fitness_effective_date = ?, "
                                    "p_fitness_expiration_date = ?, p_modified_by = ?, p_modified_date = ? "
                                    "WHERE p_person_id = ?",
                                    {effective, gdFitness_Expiration(effective, months), user, now, id}));
        ++result.written;
    }
    if (progress)
        progress(personIds.size(), personIds.size());
    tx.commit();
    return result;
}

} // namespace zefra
