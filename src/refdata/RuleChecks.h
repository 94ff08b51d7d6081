#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// The checks of the rule editors' rows as data: each editor lists its steps in order, with the
// selector that runs a step alone when its column is left (0: only in the whole-row check), and one
// function runs them. The screens show the verdict; the tests read the tables.
namespace zefra {

// The reference tables a rule row names.
enum class RuleLookup { Positions, Courses, Standards, QualTypes };

// Whether the reference table holds the code (one value) or the code with its risk type (two
// values), compared as the database compares codes: without regard to case. The values are bound,
// so a code with an apostrophe is simply found or not.
bool gbRuleLookup_Holds(RuleLookup table, const QStringList& values);

struct RuleStep {
    enum Kind {
        Code,    // required, and found in the lookup by itself
        Pair,    // required, and found in the lookup together with the code column `other`
        Numeric, // required and numeric
        Coded,   // required; a shown word becomes its code; then one of the codes
        OneOf,   // empty or one of the codes
        NotSelf, // the pair `other`/`field` differs from the pair `self`
    };
    Kind kind = Code;
    int sel = 0;       // the selector that runs the step alone; 0: only the whole-row check
    QString field;     // the column checked, made current when the step fails
    RuleLookup lookup = RuleLookup::Positions;
    QString other = {}; // Pair, NotSelf: the code column that goes with `field`
    QStringList self = {}; // NotSelf: the code and risk type columns of the rule's own course or position
    QList<std::pair<QString, QString>> items = {}; // Coded: shown word and code; OneOf: the codes
    bool trimmed = true;   // blanks alone count as empty
    QString message = {};  // NotSelf: the refusal
};

// What a check reads of the row: a column's value as text, and its caption as messages quote it.
struct RuleRow {
    std::function<QString(const QString& field)> text;
    std::function<QString(const QString& field)> caption;
    std::function<bool(RuleLookup, const QStringList&)> holds = gbRuleLookup_Holds;
};

struct RuleVerdict {
    bool ok = true;
    QString field;   // the failing column
    QString message; // its message
    // Values the check turned into codes ("Required" into "RT"), to be written into the row
    // whatever the verdict.
    QList<std::pair<QString, QString>> rewrites;
};

// Whether a typed text is in a column's value list (its shown words and its codes): empty, or one of
// them exactly ("required" is not "Required").
bool gbValueList_Holds(const QStringList& words, const QString& text);

// Runs the steps that the selector asks for (0: every step, in order) and stops at the first failure.
RuleVerdict gRule_Check(const QList<RuleStep>& steps, int sel, const RuleRow& row);
// The selector of each column that has a column check, by field.
QList<std::pair<QString, int>> gaRule_ColumnSelectors(const QList<RuleStep>& steps);

// The steps of each rule editor, in the order its whole-row check runs them.
const QList<RuleStep>& gaCourses_equivalencies_Checks();
const QList<RuleStep>& gaCourses_prereq_Jobs_Checks();
const QList<RuleStep>& gaCourses_prereq_courses_Checks();
const QList<RuleStep>& gaJobs_currency_Checks();
const QList<RuleStep>& gaJobs_prereq_experiences_Checks();
const QList<RuleStep>& gaJobs_prereq_training_Checks();

} // namespace zefra
