/*
 * Checks a training row's course, risk, planned date and completed date in that order and stops at
 * the first failure. The result carries the message, its title and the column to return to, so the
 * caller can show it. Whether a course exists is asked through the callbacks in the lists, which
 * keeps the rules free of database and window.
 */
#include "certifications/TrainingRules.h"

#include "foundation/DateValidation.h"
#include "foundation/RecordValidation.h"
#include "platform/runtime/DateParse.h"

namespace zefra {

namespace {

const QString kTrainingEditTitle = QStringLiteral("Training Edit");
const QString kTrainingCourseCaption = QStringLiteral("*Course");
const QString kTrainingRiskCaption = QStringLiteral("*Risk");
const QString kTrainingPlannedCaption = QStringLiteral("*Planned");
const QString kTrainingCompletedCaption = QStringLiteral("Completed");

// The default title serves the missing-entry and look-up refusals; the date format refusals pass a
// title built from the field's caption.
TrainingVerdict trainingRefusal(int column, const QString& message, const QString& title = kTrainingEditTitle)
{
    return {false, column, message, title};
}

// A date cell holds something to check: not empty and not the blank mask.
bool dateTyped(const QString& text) { return !text.isEmpty() && text != u"  /  /    "; }

} // namespace

TrainingVerdict gTraining_Check(const TrainingEntry& row, int sel, const TrainingLists& lists)
{
    // Selector 0 runs every check and another value only its own, so a number outside the enum
    // runs none and the row passes.
    auto wants = [sel](int s) { return sel == kTrnCheckAll || sel == s; };
    if (wants(kTrnCheckCourse)) {
        if (row.course.isEmpty())
            return trainingRefusal(kTrnColCourse, gsMsg_MustEnter(kTrainingCourseCaption));
        if (!lists.courseExists(row.course))
            return trainingRefusal(kTrnColCourse, gsMsg_MustSelectExisting(kTrainingCourseCaption));
    }
    if (wants(kTrnCheckRisk)) {
        if (row.risk.isEmpty())
            return trainingRefusal(kTrnColRisk, gsMsg_MustEnter(kTrainingRiskCaption));
        // With only the risk selected, the course has not been checked first and goes into this
        // look-up as it stands.
        if (!lists.courseKeyExists(row.course, row.risk))
            return trainingRefusal(kTrnColRisk, gsMsg_MustSelectCombination(kTrainingCourseCaption, kTrainingRiskCaption));
    }
    if (wants(kTrnCheckPlanned)) {
        // Read as the runtime reads a date first (a month name passes), then held to the typed forms.
        if (!platform::runtime::isDate(row.planned.trimmed()))
            return trainingRefusal(kTrnColPlanned, QStringLiteral("You must enter a '") + kTrainingPlannedCaption + QStringLiteral("' Date."));
        // An empty message means the date is accepted. The test above trims the text, but this one
        // gets it as typed, blanks included.
        const QString message = dateTyped(row.planned) ? gsDate_Validate(row.planned, false) : QString();
        if (!message.isEmpty())
            return trainingRefusal(kTrnColPlanned, message, gsEditWarning_Title(kTrainingPlannedCaption));
    }
    // Completed is optional: an empty cell or untouched mask skips the check, and its caption
    // lacks the star the three required fields carry.
    if (wants(kTrnCheckCompleted) && dateTyped(row.completed)) {
        const QString message = gsDate_Validate(row.completed, false);
        if (!message.isEmpty())
            return trainingRefusal(kTrnColCompleted, message, gsEditWarning_Title(kTrainingCompletedCaption));
    }
    return {};
}

} // namespace zefra
