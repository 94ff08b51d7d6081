#pragma once

#include <QString>

#include <array>
#include <functional>

// The checks of a person record as the Person/Org screen types it, without a window: each field in
// a fixed order (the selector numbers), the first failing one answered with its message, its title
// and the field to focus.
namespace zefra {

inline const QString gsPersonOrg_Caption = QStringLiteral("Zefra     Person/Org");

// The selector of each field; 0 checks them all in this order.
enum PersonField {
    kPersonAll = 0,
    kPersonId = 1,
    kPersonQualsUpdated = 2,
    kPersonLastName = 3,
    kPersonFirstName = 4,
    kPersonOrgUnit = 5,
    kPersonPrimaryJetPort = 6,
    kPersonSecondaryJetPort = 7,
    kPersonEmploymentStatus = 8,
    kPersonReviewDate = 9,
    kPersonAvailabilityLastUpdated = 10,
    kPersonDateOfBirth = 11,
    kPersonWeight = 12,
    kPersonAntSeparationDate = 13,
};

// The label captions that name the fields in messages.
namespace person_labels {
inline const QString Name = QStringLiteral("* Name:");
inline const QString StateNwcg = QStringLiteral("* State-NWCG:");
inline const QString PrimaryJetPort = QStringLiteral("Primary Jet Port:");
inline const QString SecondaryJetPort = QStringLiteral("Second Jet Port:");
inline const QString EmploymentStatus = QStringLiteral("Emp Stat:");
inline const QString QualsUpdated = QStringLiteral("Quals Updated:");
inline const QString ReviewDate = QStringLiteral("Review Date:");
inline const QString AvailabilityLastUpdated = QStringLiteral("Last Updated:");
inline const QString DateOfBirth = QStringLiteral("Date of Birth:");
inline const QString AntSeparationDate = QStringLiteral("     Anticipated Separation Date:");
QString orgLevel(int level); // "* Org Level <n>:"
} // namespace person_labels

// The texts of the person's fields as typed (dates as their masked text, "__/__/____" when empty).
struct PersonEntry {
    QString personId; // without the mask's dashes
    QString qualsUpdated;
    QString lastName;
    QString firstName;
    QString stateNwcg; // as shown: may carry the display dash
    std::array<QString, 4> levels;
    QString primaryJetPort;
    QString secondaryJetPort;
    QString employmentStatus;
    QString reviewDate;
    QString availabilityLastUpdated;
    QString dateOfBirth;
    QString weight;
    QString antSeparationDate;
};

// The pick lists the codes are looked up in (the lists the screen offers now), and the access
// test of a user limited to organisation units.
struct PersonLists {
    std::function<bool(const QString& code)> nwcgExists;
    std::function<bool(int level, const QString& code)> levelExists;
    std::function<bool(const QString& code)> jetPortExists;
    std::function<bool(const QString& code)> employmentStatusExists;
    bool olaFilter = false;
    std::function<bool(const QString& state, const std::array<QString, 4>& levels)> olaCovers;
};

struct PersonVerdict {
    bool ok = true;
    int field = 0;       // the selector of the failing field
    int focusLevel = -1; // organisation unit: 0 the State-NWCG combo, 1 to 4 that level's combo
    bool olaRefused = false; // the unit is outside the user's access rows: focus as the screen decides
    bool focusAfterMessage = false; // the weight: the box gets the focus after the message
    QString message;
    QString title;
};

// The first failing field among those the selector names.
PersonVerdict gPerson_Check(const PersonEntry& entry, int sel, const PersonLists& lists);

// The date rule: empty mask passes; otherwise the date must be complete and valid, and not after
// today unless allowed. Returns the refusal text, or an empty text.
QString gsPersonDate_Check(const QString& maskedText, bool notAfterToday);

// A weight: blank, or a number (no letters, at most one point, an optional sign).
bool gbPersonWeight_IsNumber(const QString& text);

// The stored composed name: "<last>, <first> <middle>", untrimmed.
QString gsPerson_ComposedName(const QString& last, const QString& first, const QString& middle);

} // namespace zefra
