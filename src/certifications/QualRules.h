#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

// The rules of a qualification row as the workspace's Qualifications tab applies them, without a
// window: the row check field by field (the selectors), the expiration date of a type and position,
// and the expiry colouring of the Expires cell.
namespace zefra {

inline const QString gsCertifications_Caption = QStringLiteral("Zefra  Certifications");

// The grid's columns, by position.
enum QualColumn {
    kQualColPersonId = 0,
    kQualColType = 1,
    kQualColQual = 2,
    kQualColRisk = 3,
    kQualColDescription = 4,
    kQualColEffective = 5,
    kQualColExpires = 6,
    kQualColCertifier = 7,
    kQualColLevel = 8,
    kQualColPP = 9,
    kQualColComments = 10,
};

// The selectors of the row check; 0 checks all of them in this order.
enum QualCheck {
    kQualCheckAll = 0,
    kQualCheckType = 1,
    kQualCheckQual = 2,
    kQualCheckRisk = 3,
    kQualCheckEffective = 4,
    kQualCheckExpires = 5,
    kQualCheckCertifier = 6,
    kQualCheckLevel = 7,
};

// The texts of the row as the grid holds them.
struct QualEntry {
    QString type;
    QString qual;
    QString risk;
    QString effective; // mm/dd/yyyy (or the blank date text)
    QString expires;
    QString certifier;
    QString level;
};

// The pick lists the check reads. Look-ups ignore letter case, except the certifier, which must be
// listed exactly as typed. skipCertifier: the certifier is not checked.
struct QualLists {
    std::function<bool(const QString&)> typeExists;
    std::function<bool(const QString&)> qualExists;
    std::function<bool(const QString& qual, const QString& risk)> positionExists;
    std::function<bool(const QString&)> certifierListed;
    std::function<bool(const QString&)> levelExists;
    bool skipCertifier = false;
};

// The first failing check: its message, title and the column to make current; ok when all pass.
struct QualVerdict {
    bool ok = true;
    int column = -1;
    QString message;
    QString title;
};

// The title of a grid's date message: the column caption without "&" and ":", then " -- Edit Warning".
QString gsGridDate_Title(const QString& caption);
// A typed value that a drop-down list must hold.
QString gsMsg_NotInDropDown(const QString& caption);

QualVerdict gQual_Check(const QualEntry& row, int sel, const QualLists& lists);

// Validity of a qualification: "TRN" (letter case and blanks aside) runs 3 years from the effective
// date, anything else the position's certification period; calendar years, 02/29 going to 02/28.
// nullopt when a "JOB" position has no period.
std::optional<QDate> gdQual_Expiration(const QString& type, const QDate& effective, std::optional<int> certPeriod);

// Why the expiration date of the row cannot be computed ("" when it can): the effective date, the
// position's code and risk type, the position found.
struct QualRecalcVerdict {
    bool ok = true;
    bool focusEffective = false;
    QString message;
};
QualRecalcVerdict gQual_RecalcCheck(const QualEntry& row, bool positionFound);
inline const QString gsQual_RecalcTitle = QStringLiteral("Recalculate 'Expiration Date'");

// The expiry colour of an expiration date: red on or before today, yellow after today and before
// today plus the warning months, none otherwise (and for no date).
enum class Expiry { None, Warning, Expired };
Expiry gQual_Expiry(const std::optional<QDate>& expiration, const QDate& today, double warnMonths);

} // namespace zefra
