/*
 * Checks a rule row by walking a list of steps and stopping at the first that fails. The step
 * lists further down are built on the first call and then shared by reference. gRule_Check reads
 * the row only through the callbacks of RuleRow, whose default lookup, gbRuleLookup_Holds, queries
 * the database. It does not write to the row: codes that replace shown words come back in the
 * verdict for the caller to store. The selectors that gaRule_ColumnSelectors gives out are the
 * numbers gRule_Check takes to run one column's step alone.
 */
#include "refdata/RuleChecks.h"

#include "foundation/AppDatabase.h"
#include "foundation/RecordValidation.h"
#include "foundation/TextHelpers.h"
#include "platform/engine/SqlFragment.h"
#include "platform/runtime/Numeric.h"

namespace zefra {

namespace eng = platform::engine;

namespace {

// These names go into the SQL as text, because an identifier cannot be bound. They must stay
// literals and never come from a row.
struct LookupTable {
    const char* table;
    const char* code;
    const char* risk; // nullptr: a code alone
};

LookupTable lookupTable(RuleLookup table)
{
    switch (table) {
    case RuleLookup::Positions: return {"tbl_zefra_jobs_skills", "job_code", "job_risk_type"};
    case RuleLookup::Courses: return {"tbl_zefra_courses", "course_code", "risk_type"};
    case RuleLookup::Standards: return {"tbl_zefra_standards_picklist", "standard_name", nullptr};
    case RuleLookup::QualTypes: return {"tbl_zefra_qual_types", "qual_type", nullptr};
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return {"tbl_zefra_standards_picklist", "standard_name", nullptr};
}

bool isEmpty(const QString& text, bool trimmed) { return trimmed ? text.trimmed().isEmpty() : text.isEmpty(); }


// A Coded step reads the shown word first and the stored code second. The lists below copy this
// one when they are first called, so that call must come after the statics of this file are
// initialised.
const QList<std::pair<QString, QString>> kTrainingTypes = {{QStringLiteral("Required"), QStringLiteral("RT")},
                                                           {QStringLiteral("Suggested"), QStringLiteral("ST")}};

} // namespace

bool gbRuleLookup_Holds(RuleLookup table, const QStringList& values)
{
    const LookupTable t = lookupTable(table);
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(QLatin1String(t.table), QLatin1String(t.code));
    QVariantList bound = {values.value(0)};
    // The risk type counts only if the table has one and the caller gave one. Two values for
    // Courses give "course_code = ? AND risk_type = ?", bound in that order; a second value for
    // Standards is ignored.
    if (t.risk && values.size() > 1) {
        sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(t.risk));
        bound.append(values.value(1));
    }
    // The constant 1 is not null for a matching row, so null can only mean that no row matched.
    return !gdbApplication.lookup(eng::SqlFragment(sql, bound)).isNull();
}

bool gbValueList_Holds(const QStringList& words, const QString& text)
{
    return text.isEmpty() || words.contains(text, Qt::CaseSensitive);
}

RuleVerdict gRule_Check(const QList<RuleStep>& steps, int sel, const RuleRow& row)
{
    RuleVerdict verdict;
    // A refusal keeps the codes already turned from shown words.
    auto refuse = [&verdict](const QString& field, const QString& message) {
        verdict.ok = false;
        verdict.field = field;
        verdict.message = message;
        return verdict;
    };
    for (const RuleStep& step : steps) {
        // With sel 2, steps numbered 1 or 0 are passed over and only those numbered 2 run; with
        // sel 0 nothing is passed over.
        if (sel != 0 && (step.sel == 0 || step.sel != sel))
            continue;
        const QString value = row.text(step.field);
        const QString caption = row.caption(step.field);
        switch (step.kind) {
        case RuleStep::Code:
            if (isEmpty(value, step.trimmed))
                return refuse(step.field, gsMsg_MustEnter(caption));
            // Trimming serves the empty test alone; the lookup gets the value as it stands, outer
            // blanks included.
            if (!row.holds(step.lookup, {value}))
                return refuse(step.field, gsMsg_MustSelectExisting(caption));
            break;
        case RuleStep::Pair:
            if (isEmpty(value, step.trimmed))
                return refuse(step.field, gsMsg_MustEnter(caption));
            // The code comes first and the risk type second, as gbRuleLookup_Holds binds them. An
            // empty code is not reported here: in the whole-row check the earlier Code step has
            // caught it, but when the step runs alone it goes into the lookup as it is.
            if (!row.holds(step.lookup, {row.text(step.other), value}))
                return refuse(step.field, gsMsg_MustSelectCombination(row.caption(step.other), caption));
            break;
        case RuleStep::Numeric:
            if (!platform::runtime::isNumeric(value))
                return refuse(step.field, gsMsg_MustEnter(caption) + gsCrLf(2) + QStringLiteral("The value entered must be Numeric."));
            break;
        case RuleStep::Coded: {
            if (isEmpty(value, step.trimmed))
                return refuse(step.field, gsMsg_MustEnter(caption));
            // Letter case counts: "Required" becomes "RT" and is noted as a rewrite, "RT" matches
            // no shown word and stays, and "required" stays too and is refused below. The row
            // itself still holds the word while the remaining steps run.
            QString code = value;
            for (const auto& [shown, stored] : step.items) {
                if (value == shown) {
                    code = stored;
                    verdict.rewrites.append({step.field, stored});
                }
            }
            bool known = false;
            for (const auto& item : step.items)
                known = known || code == item.second;
            if (!known)
                return refuse(step.field, gsMsg_MustSelectExisting(caption));
            break;
        }
        case RuleStep::OneOf: {
            // Blanks pass here whatever step.trimmed says, because the column is optional.
            if (value.trimmed().isEmpty())
                break;
            bool known = false;
            // Only the codes are compared, without regard to case, and nothing is rewritten: "And"
            // matches "AND" and remains "And" in the row.
            for (const auto& item : step.items)
                known = known || value.compare(item.second, Qt::CaseInsensitive) == 0;
            if (!known)
                return refuse(step.field, gsMsg_MustSelectExisting(caption));
            break;
        }
        case RuleStep::NotSelf:
            // Both halves must match for a refusal, so the same code under another risk type
            // passes. Case is ignored, as in the database lookup: "ab1" is the same course as
            // "AB1". A step whose self does not hold exactly two fields passes.
            if (step.self.size() == 2 && row.text(step.other).compare(row.text(step.self[0]), Qt::CaseInsensitive) == 0 &&
                value.compare(row.text(step.self[1]), Qt::CaseInsensitive) == 0)
                return refuse(step.field, step.message);
            break;
        }
    }
    return verdict;
}

QList<std::pair<QString, int>> gaRule_ColumnSelectors(const QList<RuleStep>& steps)
{
    QList<std::pair<QString, int>> out;
    for (const RuleStep& step : steps) {
        // A step with selector 0 is left out, so leaving its column does not run it.
        // cpc_p_course_risk_type therefore appears once, with 2 for its Pair step, while its
        // NotSelf step waits for the whole-row check.
        if (step.sel > 0)
            out.append({step.field, step.sel});
    }
    return out;
}

// Captions are read from the grid when a check runs; the steps name columns by field.

const QList<RuleStep>& gaCourses_equivalencies_Checks()
{
    // Each code stands before the pair that uses it, so an unknown code is reported on its own
    // column and not as a wrong combination.
    static const QList<RuleStep> steps = {
        {.kind = RuleStep::Code, .sel = 1, .field = "equiv_course_code", .lookup = RuleLookup::Courses},
        {.kind = RuleStep::Pair, .sel = 2, .field = "equiv_course_risk_type", .lookup = RuleLookup::Courses, .other = "equiv_course_code"},
        {.kind = RuleStep::Code, .sel = 3, .field = "equiv_course_eq_code", .lookup = RuleLookup::Courses},
        {.kind = RuleStep::Pair, .sel = 4, .field = "equiv_course_eq_risk_type", .lookup = RuleLookup::Courses,
         .other = "equiv_course_eq_code"},
        {.kind = RuleStep::Code, .sel = 5, .field = "equiv_course_standard", .lookup = RuleLookup::Standards},
    };
    return steps;
}

const QList<RuleStep>& gaCourses_prereq_Jobs_Checks()
{
    // The type codes here are RJ and SJ, not the RT and ST of kTrainingTypes, so that list cannot
    // be shared.
    static const QList<RuleStep> steps = {
        {.kind = RuleStep::Code, .sel = 1, .field = "cpj_p_job_code", .lookup = RuleLookup::Positions},
        {.kind = RuleStep::Pair, .sel = 2, .field = "cpj_p_risk_type", .lookup = RuleLookup::Positions, .other = "cpj_p_job_code"},
        {.kind = RuleStep::Numeric, .sel = 3, .field = "cpj_exp_group_no"},
        {.kind = RuleStep::Numeric, .sel = 4, .field = "cpj_exp_sub_group_no"},
        {.kind = RuleStep::Coded, .sel = 5, .field = "cpj_p_type",
         .items = {{"Required", "RJ"}, {"Suggested", "SJ"}}},
        {.kind = RuleStep::Code, .sel = 6, .field = "cpj_standard", .lookup = RuleLookup::Standards},
        // The grid offers "And", "Or" and nothing; anything else typed there is not stored.
        {.kind = RuleStep::OneOf, .sel = 0, .field = "cpj_exp_bool_operator", .items = {{"And", "AND"}, {"Or", "OR"}}},
    };
    return steps;
}

const QList<RuleStep>& gaCourses_prereq_courses_Checks()
{
    // With trimmed off, a code of blanks alone passes the empty test and is left to the lookup.
    // The NotSelf step comes last, when both halves of the pair are known to be filled and to
    // exist together.
    static const QList<RuleStep> steps = {
        {.kind = RuleStep::Code, .sel = 1, .field = "cpc_p_course_code", .lookup = RuleLookup::Courses, .trimmed = false},
        {.kind = RuleStep::Pair, .sel = 2, .field = "cpc_p_course_risk_type", .lookup = RuleLookup::Courses,
         .other = "cpc_p_course_code"},
        {.kind = RuleStep::Coded, .sel = 0, .field = "cpc_p_type", .items = kTrainingTypes},
        {.kind = RuleStep::Code, .sel = 3, .field = "cpc_standard", .lookup = RuleLookup::Standards},
        {.kind = RuleStep::NotSelf, .sel = 0, .field = "cpc_p_course_risk_type", .other = "cpc_p_course_code",
         .self = {"cpc_course_code", "cpc_risk_type"}, .message = "A course cannot be a prerequisite of itself."},
    };
    return steps;
}

const QList<RuleStep>& gaJobs_currency_Checks()
{
    // None of these steps trims, so blanks alone are judged by the lookup and not reported as a
    // missing entry.
    static const QList<RuleStep> steps = {
        {.kind = RuleStep::Code, .sel = 1, .field = "jc_c_job_code", .lookup = RuleLookup::Positions, .trimmed = false},
        {.kind = RuleStep::Pair, .sel = 2, .field = "jc_c_risk_type", .lookup = RuleLookup::Positions, .other = "jc_c_job_code",
         .trimmed = false},
        {.kind = RuleStep::Code, .sel = 3, .field = "jc_standard", .lookup = RuleLookup::Standards, .trimmed = false},
    };
    return steps;
}

const QList<RuleStep>& gaJobs_prereq_experiences_Checks()
{
    // Selectors are numbered within their own list: 3 is the risk type here but the standard in
    // gaJobs_currency_Checks. A selector must therefore be used with the list it came from.
    static const QList<RuleStep> steps = {
        {.kind = RuleStep::Code, .sel = 1, .field = "jpe_p_prereq_type", .lookup = RuleLookup::QualTypes},
        {.kind = RuleStep::Code, .sel = 2, .field = "jpe_p_job_code", .lookup = RuleLookup::Positions},
        {.kind = RuleStep::Pair, .sel = 3, .field = "jpe_p_risk_type", .lookup = RuleLookup::Positions, .other = "jpe_p_job_code"},
        {.kind = RuleStep::Numeric, .sel = 4, .field = "jpe_exp_group_no"},
        {.kind = RuleStep::Code, .sel = 5, .field = "jpe_standard", .lookup = RuleLookup::Standards},
    };
    return steps;
}

const QList<RuleStep>& gaJobs_prereq_training_Checks()
{
    // The type has selector 0, so its shown word is turned into a code only in the whole-row
    // check.
    static const QList<RuleStep> steps = {
        {.kind = RuleStep::Code, .sel = 1, .field = "jpt_p_course_code", .lookup = RuleLookup::Courses},
        {.kind = RuleStep::Pair, .sel = 2, .field = "jpt_p_course_risk_type", .lookup = RuleLookup::Courses,
         .other = "jpt_p_course_code"},
        {.kind = RuleStep::Coded, .sel = 0, .field = "jpt_p_type", .items = kTrainingTypes},
        {.kind = RuleStep::Code, .sel = 3, .field = "jpt_standard", .lookup = RuleLookup::Standards},
    };
    return steps;
}

} // namespace zefra
