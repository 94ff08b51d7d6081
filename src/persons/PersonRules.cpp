/*
 * Checks the typed texts of a person record and answers with a verdict that says which field
 * failed, with what message and where to focus. gPerson_Check() walks the selector numbers and
 * hands each to personCheckField(), which picks the date, code, organisation unit or
 * field-specific rule. Inside, an empty optional means the field passes, and the first filled one
 * ends the walk. The rules keep no state and reach the pick lists only through the functions the
 * caller supplies.
 */
#include "persons/PersonRules.h"

#include "foundation/DateValidation.h"
#include "foundation/OrgUnitPickLists.h"
#include "foundation/RecordValidation.h"
#include "foundation/TextHelpers.h"
#include "foundation/UnitCodes.h"

#include <cmath>
#include <optional>

namespace zefra {

namespace {

// Compared as a whole: "01/__/____" is not equal to it, so a partly typed date goes on to the date
// check.
const QString kPersonEmptyDate = QStringLiteral("__/__/____");

PersonVerdict personRefusal(int field, const QString& message, const QString& title)
{
    PersonVerdict v;
    v.ok = false;
    v.field = field;
    v.message = message;
    v.title = title;
    return v;
}

QString personEditWarning() { return gsEditWarning_Title(gsPersonOrg_Caption); }

// An empty optional means the date passes. The refusal's title is made from the field's own label,
// unlike the common title of the other checks.
std::optional<PersonVerdict> personDateField(int field, const QString& text, const QString& label, bool notAfterToday)
{
    const QString message = gsPersonDate_Check(text, notAfterToday);
    if (message.isEmpty())
        return std::nullopt;
    return personRefusal(field, message, gsField_Name(label) + QStringLiteral(" -- Edit Warning"));
}

// An empty code passes, since these fields are optional. A code that is filled in needs a lookup
// that finds it; with no lookup set it is refused.
std::optional<PersonVerdict> personCodeField(int field, const QString& text, const QString& label,
                                       const std::function<bool(const QString&)>& exists)
{
    if (text.isEmpty() || (exists && exists(text)))
        return std::nullopt;
    return personRefusal(field, gsMsg_MustSelectValid(gsField_Name(label)), personEditWarning());
}

// The checks run from the state through each level's existence and the placeholder order to the
// user's access, so the access test sees only codes already found in the lists. focusLevel tells
// the screen which combo to focus.
std::optional<PersonVerdict> personOrgUnit(const PersonEntry& e, const PersonLists& lists)
{
    auto at = [](int level, const QString& message) {
        PersonVerdict v = personRefusal(kPersonOrgUnit, message, personEditWarning());
        v.focusLevel = level;
        return v;
    };
    const QString stateMessage = gsMsg_MustSelectValid(gsField_Name(person_labels::StateNwcg));
    if (e.stateNwcg.isEmpty())
        return at(0, stateMessage);
    if (!lists.nwcgExists || !lists.nwcgExists(gsStateNwcg_RemoveDash(e.stateNwcg)))
        return at(0, stateMessage);
    // Unlike the optional codes, an empty level is refused. Level n sits at index n - 1, and the
    // lowest bad level is the one reported: with levels 2 and 4 unknown, the answer is level 2.
    for (int n = 1; n <= 4; ++n) {
        const QString& code = e.levels[static_cast<size_t>(n - 1)];
        if (code.isEmpty() || !lists.levelExists || !lists.levelExists(n, code))
            return at(n, gsMsg_MustSelectValid(gsField_Name(person_labels::orgLevel(n))));
    }
    // Once a level is a placeholder, every later level is one too.
    for (int n = 1; n <= 3; ++n) {
        // With a placeholder at level 2 and a real code at level 3, n is 2, later is 3, and the
        // refusal points at level 3. n stops at 3 because no level follows the fourth.
        if (e.levels[static_cast<size_t>(n - 1)] != gsUnitCode_Placeholder)
            continue;
        for (int later = n + 1; later <= 4; ++later) {
            if (e.levels[static_cast<size_t>(later - 1)] == gsUnitCode_Placeholder)
                continue;
            return at(later, QLatin1Char('\'') + gsField_Name(person_labels::orgLevel(later)) +
                                 QStringLiteral("' MUST be a '(Placeholder)' value because '") +
                                 gsField_Name(person_labels::orgLevel(n)) +
                                 QStringLiteral("' has already been established as a '(Placeholder)'. ") + gsCrLf(2) +
                                 QStringLiteral("Once an 'Org Level' is established as a '(Placeholder)', on a given row, ALL "
                                                "subsequent 'Org Level' entries on that row must also be established as "
                                                "'(Placeholder)' entries. "));
        }
        // The first placeholder settles the rule, because the inner loop has already looked at
        // every level after it.
        break;
    }
    // With the filter on, a missing access test counts as a refusal. focusLevel stays -1 here,
    // because no single level is at fault.
    if (lists.olaFilter && !(lists.olaCovers && lists.olaCovers(gsStateNwcg_RemoveDash(e.stateNwcg), e.levels))) {
        PersonVerdict v = personRefusal(kPersonOrgUnit,
                                  QStringLiteral("You must enter or select a valid combination of State-NWCG and Org Levels "
                                                 "based on the 'Org Level Access' (OLA) defined for you."),
                                  personEditWarning());
        v.olaRefused = true;
        return v;
    }
    return std::nullopt;
}

std::optional<PersonVerdict> personCheckField(int n, const PersonEntry& e, const PersonLists& lists)
{
    switch (n) {
    case kPersonId: {
        QString message = gsPersonId_Validate(e.personId);
        // Only letters and digits make an id; anything else is refused as a wrong id.
        if (message.isEmpty()) {
            for (QChar c : e.personId.trimmed()) {
                // isLetterOrNumber() also accepts letters and digits of other scripts; the limit
                // of 127 keeps to ASCII, so "é" (233) is refused.
                if (!c.isLetterOrNumber() || c.unicode() > 127) {
                    message = QStringLiteral("The Person ID must be 9 digits long.");
                    break;
                }
            }
        }
        if (message.isEmpty())
            return std::nullopt;
        return personRefusal(n, message, personEditWarning());
    }
    case kPersonQualsUpdated:
        return personDateField(n, e.qualsUpdated, person_labels::QualsUpdated, true);
    case kPersonLastName:
        if (!e.lastName.isEmpty())
            return std::nullopt;
        return personRefusal(n, QStringLiteral("You must enter a Last '") + gsField_Name(person_labels::Name) + QStringLiteral("' value."),
                       personEditWarning());
    case kPersonFirstName:
        if (!e.firstName.isEmpty())
            return std::nullopt;
        return personRefusal(n, QStringLiteral("You must enter a First '") + gsField_Name(person_labels::Name) + QStringLiteral("' value."),
                       personEditWarning());
    case kPersonOrgUnit:
        return personOrgUnit(e, lists);
    case kPersonPrimaryJetPort:
        return personCodeField(n, e.primaryJetPort, person_labels::PrimaryJetPort, lists.jetPortExists);
    case kPersonSecondaryJetPort:
        return personCodeField(n, e.secondaryJetPort, person_labels::SecondaryJetPort, lists.jetPortExists);
    case kPersonEmploymentStatus:
        return personCodeField(n, e.employmentStatus, person_labels::EmploymentStatus, lists.employmentStatusExists);
    case kPersonReviewDate:
        return personDateField(n, e.reviewDate, person_labels::ReviewDate, true);
    case kPersonAvailabilityLastUpdated:
        return personDateField(n, e.availabilityLastUpdated, person_labels::AvailabilityLastUpdated, true);
    case kPersonDateOfBirth:
        return personDateField(n, e.dateOfBirth, person_labels::DateOfBirth, true);
    case kPersonWeight: {
        if (gbPersonWeight_IsNumber(e.weight))
            return std::nullopt;
        PersonVerdict v = personRefusal(n, QStringLiteral("Weight must be a Number."), QStringLiteral("Zefra"));
        v.focusAfterMessage = true;
        return v;
    }
    case kPersonAntSeparationDate:
        // The one date allowed to lie after today, as a separation can be planned ahead.
        return personDateField(n, e.antSeparationDate, person_labels::AntSeparationDate, false);
    default:
        return std::nullopt;
    }
}

} // namespace

QString person_labels::orgLevel(int level) { return QStringLiteral("* Org Level %1:").arg(level); }

// Selector 0 runs from 1 to 13; any other number checks just that field, and a number without a
// rule passes. The range relies on the selectors being consecutive, so a field added after the
// last one needs the upper bound moved.
PersonVerdict gPerson_Check(const PersonEntry& entry, int sel, const PersonLists& lists)
{
    const int first = sel == kPersonAll ? kPersonId : sel;
    const int last = sel == kPersonAll ? kPersonAntSeparationDate : sel;
    for (int n = first; n <= last; ++n) {
        if (auto v = personCheckField(n, entry, lists))
            return *v;
    }
    return {};
}

QString gsPersonDate_Check(const QString& maskedText, bool notAfterToday)
{
    const QString& t = maskedText;
    if (t.isEmpty() || t == kPersonEmptyDate)
        return QString();
    // A complete date, or a partly typed one (which never passes).
    return gsDate_Validate(t, notAfterToday);
}

bool gbPersonWeight_IsNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok && std::isfinite(value) && !t.contains(QLatin1Char('e'), Qt::CaseInsensitive);
}

// Nothing is trimmed, so an empty middle name leaves a blank at the end: "Last, First ".
QString gsPerson_ComposedName(const QString& last, const QString& first, const QString& middle)
{
    return last + QStringLiteral(", ") + first + QLatin1Char(' ') + middle;
}

} // namespace zefra
