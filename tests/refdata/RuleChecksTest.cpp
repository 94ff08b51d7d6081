/*
 * Runs the rule grids' check lists against rows given as plain field-to-text maps, so no grid or
 * window is needed. Each grid has a function that returns its steps; gRule_Check walks them for a
 * whole row or a single column and returns a verdict with the failing field, the message and any
 * values to rewrite. Codes are looked up in the application database, which the fixture fills
 * first. runCases compares each verdict with a table of cases, most of them a valid row with one
 * value changed. Column selectors and value lists are tested at the end.
 */
#include "refdata/RuleChecks.h"
#include "foundation/AppDatabaseFixture.h"

#include <QHash>

namespace {

using zefra::RuleStep;
using zefra::RuleVerdict;

// Positions FFT2 under WF and PF and O'NEIL under WF, courses S-130 and S-190 under WF, the
// standards and qualification types the application rows deliver.
class RuleChecksTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the statements below need the application
        // database open.
        AppDatabaseFixture::SetUp();
        // The risk type goes in before the rows that name it, and OR IGNORE lets the insert pass
        // if WF is already there.
        sql("INSERT OR IGNORE INTO tbl_zefra_risk_types (risk_type) VALUES ('WF')");
        // FFT2 exists under two risk types but not under AH, which lets the cases tell an unknown
        // code from a known code in a wrong pair. The doubled apostrophe stores O'NEIL.
        sql("INSERT INTO tbl_zefra_jobs_skills (job_code, job_risk_type) VALUES ('FFT2', 'WF'), ('FFT2', 'PF'), ('O''NEIL', 'WF')");
        sql("INSERT INTO tbl_zefra_courses (course_code, risk_type) VALUES ('S-130', 'WF'), ('S-190', 'WF')");
    }
};

struct Case {
    const char* what;
    // Field names with their cell texts. A field left out reads as empty text, so a case may give
    // only the columns it needs.
    QHash<QString, QString> row;
    // 0 checks the whole row, as before saving. Another number checks the one column with that
    // selector, as on leaving it.
    int sel;
    const char* field;   // the failing column; nullptr: accepted
    // Compared in full, so captions, line breaks and punctuation are all part of the expectation.
    QString message;     // expected when refused
};

// The captions the grids show for the fields (the training risk type after the first activation).
const QHash<QString, QString> kCaptions = {
    {"jc_c_job_code", "*Job Code"},       {"jc_c_risk_type", "*Risk Type"},        {"jc_standard", "*Standard"},
    {"jpe_p_prereq_type", "*Type"},       {"jpe_p_job_code", "*Job Code"},         {"jpe_p_risk_type", "*Risk Type"},
    {"jpe_exp_group_no", "*Group Number"}, {"jpe_standard", "*Standard"},          {"jpt_p_course_code", "*Course Code"},
    {"jpt_p_course_risk_type", "*Risk\rType"}, {"jpt_p_type", "*Type"},            {"jpt_standard", "*Standard"},
    {"equiv_course_code", "*Course Code"}, {"equiv_course_risk_type", "*Risk Type"},
    {"equiv_course_eq_code", "*Equivalent\r Course Code"}, {"equiv_course_eq_risk_type", "*Equivalent\r Risk Type"},
    {"equiv_course_standard", "*Standard"}, {"cpj_p_job_code", "Job Code"},        {"cpj_p_risk_type", "Risk Type"},
    {"cpj_exp_group_no", "Group Number"}, {"cpj_exp_sub_group_no", "Sub Group Number"}, {"cpj_exp_bool_operator", "Bool"},
    {"cpj_p_type", "Type"},               {"cpj_standard", "Standard"},            {"cpc_p_course_code", "Course Code"},
    {"cpc_p_course_risk_type", "Risk Type"}, {"cpc_p_type", "Type"},               {"cpc_standard", "Standard"},
};

// Wraps a case as the row the checker reads. The row reaches the checker only through the two
// callbacks, which stand in for a grid's cells and headings.
RuleVerdict check(const QList<RuleStep>& steps, const Case& c)
{
    zefra::RuleRow row;
    // The reference to c is enough, because the row does not outlive this call.
    row.text = [&c](const QString& field) { return c.row.value(field); };
    // A field without a caption falls back to its own name, so a gap in the caption table shows up
    // in the message instead of leaving an empty pair of quotes.
    row.caption = [](const QString& field) { return kCaptions.value(field, field); };
    return zefra::gRule_Check(steps, c.sel, row);
}

void runCases(const QList<RuleStep>& steps, const QList<Case>& cases)
{
    for (const Case& c : cases) {
        const RuleVerdict v = check(steps, c);
        // An accepted case ends here. Its field and message are not compared, but the message is
        // printed if the row is refused after all.
        if (!c.field) {
            EXPECT_TRUE(v.ok) << c.what << ": " << v.message.toStdString();
            continue;
        }
        EXPECT_FALSE(v.ok) << c.what;
        // The field is checked as well as the message, because captions repeat: jpe_p_job_code and
        // jc_c_job_code both show "*Job Code".
        EXPECT_EQ(v.field, QLatin1String(c.field)) << c.what;
        EXPECT_EQ(v.message, c.message) << c.what;
    }
}

// The row with one column changed.
QHash<QString, QString> with(QHash<QString, QString> row, const char* field, const QString& value)
{
    // The row was taken by value, so the caller's valid row stays as it is for the next case. An
    // existing value is replaced and a missing field is added.
    row.insert(QLatin1String(field), value);
    return row;
}

// Follows the "must enter" message of the group number columns, both when the cell is empty and
// when its text is not a number.
const QString kNumeric = QStringLiteral("\r\n\r\nThe value entered must be Numeric.");

TEST_F(RuleChecksTest, JobCurrencyRows)
{
    const QHash<QString, QString> good = {{"jc_c_job_code", "FFT2"}, {"jc_c_risk_type", "WF"}, {"jc_standard", "National"}};
    // A code is looked up before its pair. ZZZ fails at the job code, while FFT2 with AH passes
    // there and fails at the risk type, with both captions in the message. The text with OR '1'='1
    // is refused like any unknown code, since it is compared as one value. With selector 3 only
    // the standard is read, so the missing job code does no harm.
    runCases(zefra::gaJobs_currency_Checks(),
             {
                 {"a valid rule", good, 0, nullptr, {}},
                 {"lower-case codes are found", {{"jc_c_job_code", "fft2"}, {"jc_c_risk_type", "wf"}, {"jc_standard", "national"}}, 0, nullptr, {}},
                 {"a code with an apostrophe is found", with(good, "jc_c_job_code", "O'NEIL"), 0, nullptr, {}},
                 {"an empty job code", with(good, "jc_c_job_code", ""), 0, "jc_c_job_code", "You must enter a '*Job Code' value."},
                 {"an unknown job code", with(good, "jc_c_job_code", "ZZZ"), 1, "jc_c_job_code", "You must enter or select an existing '*Job Code' value."},
                 {"an unknown code with an apostrophe", with(good, "jc_c_job_code", "D'OH"), 0, "jc_c_job_code",
                  "You must enter or select an existing '*Job Code' value."},
                 {"text that would widen a pasted criterion", with(good, "jc_c_job_code", "x' OR '1'='1"), 1, "jc_c_job_code",
                  "You must enter or select an existing '*Job Code' value."},
                 {"a 500-character code", with(good, "jc_c_job_code", QString(500, 'F')), 0, "jc_c_job_code",
                  "You must enter or select an existing '*Job Code' value."},
                 {"the code under another risk type only", with(good, "jc_c_risk_type", "AH"), 0, "jc_c_risk_type",
                  "You must enter or select an existing combination of '*Job Code / *Risk Type' values."},
                 {"an empty risk type", with(good, "jc_c_risk_type", ""), 2, "jc_c_risk_type", "You must enter a '*Risk Type' value."},
                 {"an empty standard", with(good, "jc_standard", ""), 0, "jc_standard", "You must enter a '*Standard' value."},
                 {"an unknown standard", with(good, "jc_standard", "Planet"), 3, "jc_standard", "You must enter or select an existing '*Standard' value."},
                 {"the standard's column alone ignores the others", {{"jc_standard", "State"}}, 3, nullptr, {}},
                 {"the position itself may keep itself current", good, 0, nullptr, {}},
             });
}

TEST_F(RuleChecksTest, JobPrerequisiteExperienceRows)
{
    // The prerequisite is FFT2 under PF, its second risk type, so the valid row shows that the
    // pair is searched together and not just the first match for the code.
    const QHash<QString, QString> good = {{"jpe_p_prereq_type", "JOB"}, {"jpe_p_job_code", "FFT2"}, {"jpe_p_risk_type", "PF"},
                                          {"jpe_exp_group_no", "1"}, {"jpe_standard", "National"}};
    // Selector 3 belongs to the risk type, yet its check also reads the job code, because it looks
    // for the pair FFT2 and AH. Blanks alone count as an empty job code here and give the "enter a
    // value" message, not the "existing" one. Type codes are found in lower case, as trn shows.
    runCases(zefra::gaJobs_prereq_experiences_Checks(),
             {
                 {"a valid rule", good, 0, nullptr, {}},
                 {"a lower-case type", with(good, "jpe_p_prereq_type", "trn"), 1, nullptr, {}},
                 {"an empty type", with(good, "jpe_p_prereq_type", ""), 0, "jpe_p_prereq_type", "You must enter a '*Type' value."},
                 {"an unknown type", with(good, "jpe_p_prereq_type", "XXX"), 1, "jpe_p_prereq_type",
                  "You must enter or select an existing '*Type' value."},
                 {"blanks for a job code", with(good, "jpe_p_job_code", "   "), 2, "jpe_p_job_code", "You must enter a '*Job Code' value."},
                 {"the pair not found together", with(good, "jpe_p_risk_type", "AH"), 3, "jpe_p_risk_type",
                  "You must enter or select an existing combination of '*Job Code / *Risk Type' values."},
                 {"an empty group number", with(good, "jpe_exp_group_no", ""), 0, "jpe_exp_group_no",
                  "You must enter a '*Group Number' value." + kNumeric},
                 {"a group number that is not a number", with(good, "jpe_exp_group_no", "two"), 4, "jpe_exp_group_no",
                  "You must enter a '*Group Number' value." + kNumeric},
                 {"an unknown standard", with(good, "jpe_standard", "O'Planet"), 5, "jpe_standard",
                  "You must enter or select an existing '*Standard' value."},
                 {"the whole row stops at the first failure", with(good, "jpe_p_prereq_type", ""), 0, "jpe_p_prereq_type",
                  "You must enter a '*Type' value."},
             });
}

TEST_F(RuleChecksTest, JobPrerequisiteTrainingRows)
{
    const QHash<QString, QString> good = {{"jpt_p_course_code", "S-130"}, {"jpt_p_course_risk_type", "WF"}, {"jpt_p_type", "RT"},
                                          {"jpt_standard", "National"}};
    // The Type column is checked only with the whole row. Selector 3 is the standard's, so the row
    // with the empty type passes there and is refused with 0. The two-line caption goes into the
    // message as it stands, carriage return included.
    runCases(zefra::gaJobs_prereq_training_Checks(),
             {
                 {"a valid rule", good, 0, nullptr, {}},
                 {"a suggested course", with(good, "jpt_p_type", "ST"), 0, nullptr, {}},
                 {"a code under another risk type, with the two-line caption", with(good, "jpt_p_course_risk_type", "AH"), 2,
                  "jpt_p_course_risk_type", "You must enter or select an existing combination of '*Course Code / *Risk\rType' values."},
                 {"an empty type, whole row", with(good, "jpt_p_type", ""), 0, "jpt_p_type", "You must enter a '*Type' value."},
                 {"an empty type is not a column check", with(good, "jpt_p_type", ""), 3, nullptr, {}},
                 {"another type", with(good, "jpt_p_type", "XX"), 0, "jpt_p_type", "You must enter or select an existing '*Type' value."},
                 {"a 500-character type", with(good, "jpt_p_type", QString(500, 'R')), 0, "jpt_p_type",
                  "You must enter or select an existing '*Type' value."},
             });
    // The shown words become their codes, in the row, whatever follows.
    Case shown = {"shown word", with(good, "jpt_p_type", "Suggested"), 0, nullptr, {}};
    // "Suggested" is accepted, but the table stores codes, so the verdict carries the change to ST
    // for the caller to apply. The check itself leaves the row's text alone.
    RuleVerdict v = check(zefra::gaJobs_prereq_training_Checks(), shown);
    EXPECT_TRUE(v.ok);
    // This has to be an ASSERT, because the next lines read the first rewrite.
    ASSERT_EQ(v.rewrites.size(), 1);
    EXPECT_EQ(v.rewrites[0].first, QStringLiteral("jpt_p_type"));
    EXPECT_EQ(v.rewrites[0].second, QStringLiteral("ST"));
    // Emptying the standard makes a later step fail. The type was already translated by then, so
    // the refused verdict must still hold its one rewrite.
    shown.row.insert("jpt_standard", "");
    v = check(zefra::gaJobs_prereq_training_Checks(), shown);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.rewrites.size(), 1);
}

TEST_F(RuleChecksTest, CourseEquivalencyRows)
{
    const QHash<QString, QString> good = {{"equiv_course_code", "S-130"}, {"equiv_course_risk_type", "WF"},
                                          {"equiv_course_eq_code", "S-190"}, {"equiv_course_eq_risk_type", "WF"},
                                          {"equiv_course_standard", "National"}};
    // Both halves of the rule use the same kind of lookup: S-999 fails as a code, and S-190 with
    // PF fails as a pair. The rule sets no bar against naming the same course twice, and s-130
    // also shows that codes are found in another case.
    runCases(zefra::gaCourses_equivalencies_Checks(),
             {
                 {"a valid rule", good, 0, nullptr, {}},
                 {"an empty risk type", with(good, "equiv_course_risk_type", " "), 2, "equiv_course_risk_type", "You must enter a '*Risk Type' value."},
                 {"an unknown equivalent", with(good, "equiv_course_eq_code", "S-999"), 3, "equiv_course_eq_code",
                  "You must enter or select an existing '*Equivalent\r Course Code' value."},
                 {"the equivalent pair not found", with(good, "equiv_course_eq_risk_type", "PF"), 0, "equiv_course_eq_risk_type",
                  "You must enter or select an existing combination of '*Equivalent\r Course Code / *Equivalent\r Risk Type' values."},
                 {"a course may be its own equivalent", with(good, "equiv_course_eq_code", "s-130"), 0, nullptr, {}},
             });
}

TEST_F(RuleChecksTest, CoursePrerequisiteRows)
{
    // The operator may be empty, so a valid row can leave it out; the other columns all carry a
    // value.
    const QHash<QString, QString> job = {{"cpj_p_job_code", "FFT2"}, {"cpj_p_risk_type", "WF"}, {"cpj_exp_group_no", "1"},
                                         {"cpj_exp_sub_group_no", "2"}, {"cpj_exp_bool_operator", ""}, {"cpj_p_type", "RJ"},
                                         {"cpj_standard", "State"}};
    // The operator accepts OR but not XOR. The type RT, valid for training rules, is refused here,
    // where the valid row uses RJ.
    runCases(zefra::gaCourses_prereq_Jobs_Checks(),
             {
                 {"a valid job rule", job, 0, nullptr, {}},
                 {"an operator", with(job, "cpj_exp_bool_operator", "OR"), 0, nullptr, {}},
                 {"an operator of its own", with(job, "cpj_exp_bool_operator", "XOR"), 0, "cpj_exp_bool_operator",
                  "You must enter or select an existing 'Bool' value."},
                 {"a sub-group that is not a number", with(job, "cpj_exp_sub_group_no", "b"), 4, "cpj_exp_sub_group_no",
                  "You must enter a 'Sub Group Number' value." + kNumeric},
                 {"an empty type", with(job, "cpj_p_type", ""), 5, "cpj_p_type", "You must enter a 'Type' value."},
                 {"a training type in the job grid", with(job, "cpj_p_type", "RT"), 5, "cpj_p_type",
                  "You must enter or select an existing 'Type' value."},
             });
    // The first two fields name the course that owns the rule. They are there for the comparison
    // with the prerequisite, which is what stops a course from requiring itself.
    const QHash<QString, QString> course = {{"cpc_course_code", "S-190"}, {"cpc_risk_type", "WF"}, {"cpc_p_course_code", "S-130"},
                                            {"cpc_p_course_risk_type", "WF"}, {"cpc_p_type", "RT"}, {"cpc_standard", "National"}};
    // Blanks in the course code are looked up rather than treated as empty, so the message asks
    // for an existing value. The type is matched exactly, unlike the looked-up codes. The self
    // check compares S-190 under WF with the owning S-190 under WF and reports at the risk type,
    // where the pair is complete.
    runCases(zefra::gaCourses_prereq_courses_Checks(),
             {
                 {"a valid course rule", course, 0, nullptr, {}},
                 {"blanks are searched as they stand", with(course, "cpc_p_course_code", "   "), 1, "cpc_p_course_code",
                  "You must enter or select an existing 'Course Code' value."},
                 {"lower-case required is not a code", with(course, "cpc_p_type", "required"), 0, "cpc_p_type",
                  "You must enter or select an existing 'Type' value."},
                 {"a course before itself", with(course, "cpc_p_course_code", "S-190"), 0, "cpc_p_course_risk_type",
                  "A course cannot be a prerequisite of itself."},
             });
}

// Leaving a column checks it alone; the training Type has no column check.
TEST_F(RuleChecksTest, ColumnSelectors)
{
    // The selectors are derived from the steps, so the numbers used in the cases above have to
    // agree with this list. The standard is the fourth field but has number 3, because the Type
    // takes none.
    const auto training = zefra::gaRule_ColumnSelectors(zefra::gaJobs_prereq_training_Checks());
    const QList<std::pair<QString, int>> expected = {{"jpt_p_course_code", 1}, {"jpt_p_course_risk_type", 2}, {"jpt_standard", 3}};
    EXPECT_EQ(training, expected);
    // The job rule has seven fields but six selectors. The cases above use 4 for the sub-group and
    // 5 for the type, which leaves the operator between them without a number.
    EXPECT_EQ(zefra::gaRule_ColumnSelectors(zefra::gaCourses_prereq_Jobs_Checks()).size(), 6);
}

// A value list takes its words and codes exactly, and empty; nothing else.
TEST(RuleValueList, HoldsOnlyItsWordsAndCodesExactly)
{
    // Each shown word is followed by its code, and both are valid entries: a cell may hold
    // "Suggested" or ST.
    const QStringList words = {"Required", "RT", "Suggested", "ST"};
    for (const char* text : {"", "Required", "RT", "Suggested", "ST"})
        EXPECT_TRUE(zefra::gbValueList_Holds(words, QLatin1String(text))) << text;
    // The refused texts include a change of case, a leading blank and a mere beginning of a word,
    // so there is no trimming and no completion.
    for (const char* text : {"required", "Maybe", "rt", " Required", "Req"})
        EXPECT_FALSE(zefra::gbValueList_Holds(words, QLatin1String(text))) << text;
}

} // namespace
