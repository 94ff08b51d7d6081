/*
 * Builds the roster query, checks two kinds of typed value and gathers a person's phone numbers,
 * keeping no state between calls. The two functions that read data take an open database and walk
 * their rows from first to last. The others work on what they are given and touch no database.
 */
#include "scheduling/InstructorRules.h"

#include "platform/engine/Database.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Numeric.h"

namespace zefra {

namespace eng = platform::engine;
namespace rt = platform::runtime;

// With the id as second sort key, persons who share a name come out in the same order each time.
eng::SqlFragment gsInstructors_HeaderSql(const eng::SqlFragment& where, bool byId)
{
    eng::SqlFragment sql(" SELECT "
                         "     pi_person_id "
                         "    ,pi_name_last_first_mi "
                         "    ,pi_first_name "
                         "    ,pi_last_name "
                         "    ,pi_middle_initial "
                         "    ,pi_name_last_first_mi AS xName_LastFirstMid "
                         "    ,pi_instructor "
                         "    ,pi_coordinator "
                         "    ,pi_electronic_address "
                         "    ,pi_pager "
                         "    ,pi_phone "
                         "    ,pi_fax "
                         "    ,pi_agency "
                         " FROM tbl_zefra_persons_instructors ");
    // An empty condition leaves the keyword out as well, since WHERE with nothing after it is not
    // valid SQL.
    if (!where.isEmpty()) {
        sql.append(QStringLiteral(" WHERE "));
        sql += where;
    }
    // The search name is the composed name, rebuilt on every save; its index keeps the list quick.
    sql.append(byId ? QStringLiteral(" ORDER BY pi_person_id") : QStringLiteral(" ORDER BY pi_name_last_first_mi, pi_person_id"));
    return sql;
}

// Blank is let through before the conversion is tried, so "  " passes while "abc" does not.
bool gbHoursTaught_IsValid(const QString& text) { return text.trimmed().isEmpty() || rt::toNumber(text).has_value(); }

bool gbHistoryLevel_IsListed(eng::Database& db, const QString& level)
{
    // Comparing here and not in SQL makes the result independent of the database's collation: "
    // ADV " matches a stored "ADV", but "Adv" does not. A blank level gets no special pass.
    const QString wanted = level.trimmed();
    eng::Recordset rs = db.openRecordset(eng::SqlFragment("SELECT iql_level FROM tbl_zefra_instructor_qualification_levels"));
    for (; !rs.eof(); rs.moveNext()) {
        if (rs.value(0).toString().trimmed() == wanted)
            return true;
    }
    return false;
}

InstructorPhones gInstructor_PhonesOf(eng::Database& db, const QString& personId)
{
    InstructorPhones out;
    eng::Recordset rs = db.openRecordset(eng::SqlFragment("SELECT pph_phone_number_type, pph_phone_number FROM tbl_zefra_persons_phone_numbers"
                                                          " WHERE pph_person_id = ? ORDER BY pph_phone_number_type",
                                                          {personId}));
    for (; !rs.eof(); rs.moveNext()) {
        const QString type = rs.value(0).toString().trimmed();
        const QVariant number = rs.value(1);
        // Skipping a Null keeps an earlier HOME number when the WORK row has none. A text that is
        // empty but not Null is still taken.
        if (number.isNull())
            continue;
        if (type == u"FAX")
            out.fax = number.toString();
        else if (type == u"PAGER")
            out.pager = number.toString();
        else if (type == u"HOME" || type == u"WORK")
            out.phone = number.toString().trimmed();
    }
    return out;
}

} // namespace zefra
