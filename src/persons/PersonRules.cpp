#include "persons/PersonRules.h"

#include "foundation/DateValidation.h"
#include "foundation/OrgUnitPickLists.h"
#include "foundation/RecordValidation.h"
#include "foundation/TextHelpers.h"

#include <cmath>
#include <optional>

namespace zefra {

namespace {

const QString kPlaceholder = QStringLiteral("(Placeholder)");
const QString kEmptyDate = QStringLiteral("__/__/____");

PersonVerdict refusal(int field, const QString& message, const QString& title)
{
    PersonVerdict v;
    v.ok = false;
    v.field = field;
    v.message = message;
    v.title = title;
    return v;
}

QString editWarning() { return gsEditWarning_Title(gsPersonOrg_Caption); }

std::optional<PersonVerdict> dateField(int field, const QString& text, const QString& label, bool notAfterToday)
{
    const QString message = gsPersonDate_Check(text, notAfterToday);
    if (message.isEmpty())
        return std::nullopt;
    return refusal(field, message, gsField_Name(label) + QStringLiteral(" -- Edit Warning"));
}

std::optional<PersonVerdict> codeField(int field, const QString& text, const QString& label,
                                       const std::function<bool(const QString&)>& exists)
{
    if (text.isEmpty() || (exists && exists(text)))
        return std::nullopt;
    return refusal(field, gsMsg_MustSelectValid(gsField_Name(label)), editWarning());
}

std::optional<PersonVerdict> orgUnit(const PersonEntry& e, const PersonLists& lists)
{
    auto at = [](int level, const QString& message) {
        PersonVerdict v = refusal(kPersonOrgUnit, message, editWarning());
        v.focusLevel = level;
        return v;
    };
    const QString stateMessage = gsMsg_MustSelectValid(gsField_Name(person_labels::StateNwcg));
    if (e.stateNwcg.isEmpty())
        return at(0, stateMessage);
    if (!lists.nwcgExists || !lists.nwcgExists(gsStateNwcg_RemoveDash(e.stateNwcg)))
        return at(0, stateMessage);
    for (int n = 1; n <= 4; ++n) {
        const QString& code = e.levels[static_cast<size_t>(n - 1)];
        if (code.isEmpty() || !lists.levelExists || !lists.levelExists(n, code))
            return at(n, gsMsg_MustSelectValid(gsField_Name(person_labels::orgLevel(n))));
    }
    // Once a level is a placeholder, every later level is one too.
    for (int n = 1; n <= 3; ++n) {
        if (e.levels[static_cast<size_t>(n - 1)] != kPlaceholder)
            continue;
        for (int later = n + 1; later <= 4; ++later) {
            if (e.levels[static_cast<size_t>(later - 1)] == kPlaceholder)
                continue;
            return at(later, QLatin1Char('\'') + gsField_Name(person_labels::orgLevel(later)) +
                                 QStringLiteral("' MUST be a '(Placeholder)' value because '") +
                                 gsField_Name(person_labels::orgLevel(n)) +
                                 QStringLiteral("' has already been established as a '(Placeholder)'. ") + gsCrLf(2) +
                                 QStringLiteral("Once an 'Org Level' is established as a '(Placeholder)', on a given row, ALL "
                                                "subsequent 'Org Level' entries on that row must also be established as "
                                                "'(Placeholder)' entries. "));
        }
        break;
    }
    if (lists.olaFilter && !(lists.olaCovers && lists.olaCovers(gsStateNwcg_RemoveDash(e.stateNwcg), e.levels))) {
        PersonVerdict v = refusal(kPersonOrgUnit,
                                  QStringLiteral("You must enter or select a valid combination of State-NWCG and Org Levels "
                                                 "based on the 'Org Level Access' (OLA) defined for you."),
                                  editWarning());
        v.olaRefused = true;
        return v;
    }
    return std::nullopt;
}

std::optional<PersonVerdict> checkField(int n, const PersonEntry& e, const PersonLists& lists)
{
    switch (n) {
    case kPersonId: {
        QString message = gsPersonId_Validate(e.personId);
        // Only letters and digits make an id; anything else is refused as a wrong id.
        if (message.isEmpty()) {
            for (QChar c : e.personId.trimmed()) {
                if (!c.isLetterOrNumber() || c.unicode() > 127) {
                    message = QStringLiteral("The Person ID must be 9 digits long.");
                    break;
                }
            }
        }
        if (message.isEmpty())
            return std::nullopt;
        return refusal(n, message, editWarning());
    }
    case kPersonQualsUpdated:
        return dateField(n, e.qualsUpdated, person_labels::QualsUpdated, true);
    case kPersonLastName:
        if (!e.lastName.isEmpty())
            return std::nullopt;
        return refusal(n, QStringLiteral("You must enter a Last '") + gsField_Name(person_labels::Name) + QStringLiteral("' value."),
                       editWarning());
    case kPersonFirstName:
        if (!e.firstName.isEmpty())
            return std::nullopt;
        return refusal(n, QStringLiteral("You must enter a First '") + gsField_Name(person_labels::Name) + QStringLiteral("' value."),
                       editWarning());
    case kPersonOrgUnit:
        return orgUnit(e, lists);
    case kPersonPrimaryJetPort:
        return codeField(n, e.primaryJetPort, person_labels::PrimaryJetPort, lists.jetPortExists);
    case kPersonSecondaryJetPort:
        return codeField(n, e.secondaryJetPort, person_labels::SecondaryJetPort, lists.jetPortExists);
    case kPersonEmploymentStatus:
        return codeField(n, e.employmentStatus, person_labels::EmploymentStatus, lists.employmentStatusExists);
    case kPersonReviewDate:
        return dateField(n, e.reviewDate, person_labels::ReviewDate, true);
    case kPersonAvailabilityLastUpdated:
        return dateField(n, e.availabilityLastUpdated, person_labels::AvailabilityLastUpdated, true);
    case kPersonDateOfBirth:
        return dateField(n, e.dateOfBirth, person_labels::DateOfBirth, true);
    case kPersonWeight: {
        if (gbPersonWeight_IsNumber(e.weight))
            return std::nullopt;
        PersonVerdict v = refusal(n, QStringLiteral("Weight must be a Number."), QStringLiteral("Zefra"));
        v.focusAfterMessage = true;
        return v;
    }
    case kPersonAntSeparationDate:
        return dateField(n, e.antSeparationDate, person_labels::AntSeparationDate, false);
    default:
        return std::nullopt;
    }
}

} // namespace

QString person_labels::orgLevel(int level) { return QStringLiteral("* Org Level %1:").arg(level); }

PersonVerdict gPerson_Check(const PersonEntry& entry, int sel, const PersonLists& lists)
{
    const int first = sel == kPersonAll ? kPersonId : sel;
    const int last = sel == kPersonAll ? kPersonAntSeparationDate : sel;
    for (int n = first; n <= last; ++n) {
        if (auto v = checkField(n, entry, lists))
            return *v;
    }
    return {};
}

QString gsPersonDate_Check(const QString& maskedText, bool notAfterToday)
{
    const QString& t = maskedText;
    if (t.isEmpty() || t == kEmptyDate)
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

QString gsPerson_ComposedName(const QString& last, const QString& first, const QString& middle)
{
    return last + QStringLiteral(", ") + first + QLatin1Char(' ') + middle;
}

} // namespace zefra
