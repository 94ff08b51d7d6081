/*
 * Checks a qualification row field by field, works out its expiration date and grades how near
 * that date is. The callers supply the pick lists as callbacks and the position's data as
 * arguments, so nothing is looked up in a database here. gQual_RecalcCheck tells whether the row
 * has what gdQual_Expiration needs, and names the first obstacle if not. The message and title
 * helpers also serve the checks in TabRules.cpp.
 */
#include "certifications/QualRules.h"

#include "foundation/DateValidation.h"
#include "foundation/RecordValidation.h"
#include "foundation/TextHelpers.h"

#include <cmath>

namespace zefra {

namespace {

const QString kQualsEditTitle = QStringLiteral("Qualifications Edit");
const QString kQualTypeCaption = QStringLiteral("*Type");
const QString kQualCodeCaption = QStringLiteral("*Qual");
const QString kQualRiskCaption = QStringLiteral("*Risk");
const QString kQualEffectiveCaption = QStringLiteral("*Effective");
const QString kQualExpiresCaption = QStringLiteral("*Expires");

QualVerdict qualRefusal(int column, const QString& message, const QString& title = kQualsEditTitle)
{
    return {false, column, message, title};
}

} // namespace

QString gsGridDate_Title(const QString& caption)
{
    return gsStr_RemoveEach(gsStr_RemoveEach(caption, {QStringLiteral("&")}), {QStringLiteral(":")}) +
           QStringLiteral(" -- Edit Warning");
}

QString gsMsg_NotInDropDown(const QString& caption)
{
    return QStringLiteral("If you enter a  '") + caption + QStringLiteral("' value, it must exist in the drop-down list.");
}

// A callback that is reached must be set, since calling an empty std::function throws. Type, code
// and risk are required, while an empty certifier or level passes.
QualVerdict gQual_Check(const QualEntry& row, int sel, const QualLists& lists)
{
    auto wants = [sel](int s) { return sel == kQualCheckAll || sel == s; };
    if (wants(kQualCheckType)) {
        if (row.type.isEmpty())
            return qualRefusal(kQualColType, gsMsg_MustEnter(kQualTypeCaption));
        if (!lists.typeExists(row.type))
            return qualRefusal(kQualColType, gsMsg_MustSelectExisting(kQualTypeCaption));
    }
    if (wants(kQualCheckQual)) {
        if (row.qual.isEmpty())
            return qualRefusal(kQualColQual, gsMsg_MustEnter(kQualCodeCaption));
        if (!lists.qualExists(row.qual))
            return qualRefusal(kQualColQual, gsMsg_MustSelectExisting(kQualCodeCaption));
    }
    if (wants(kQualCheckRisk)) {
        if (row.risk.isEmpty())
            return qualRefusal(kQualColRisk, gsMsg_MustEnter(kQualRiskCaption));
        // The code goes into this look-up as it stands: when only the risk is selected, it has not
        // been checked beforehand.
        if (!lists.positionExists(row.qual, row.risk))
            return qualRefusal(kQualColRisk, gsMsg_MustSelectCombination(kQualCodeCaption, kQualRiskCaption));
    }
    if (wants(kQualCheckEffective)) {
        // The effective date may not lie after today, hence true; the expiration date below may,
        // hence false.
        const QString message = gsDate_Validate(row.effective, true);
        if (!message.isEmpty())
            return qualRefusal(kQualColEffective, message, gsGridDate_Title(kQualEffectiveCaption));
    }
    if (wants(kQualCheckExpires)) {
        const QString message = gsDate_Validate(row.expires, false);
        if (!message.isEmpty())
            return qualRefusal(kQualColExpires, message, gsGridDate_Title(kQualExpiresCaption));
    }
    // skipCertifier is tested before the callback, so certifierListed may stay unset when it is
    // true.
    if (wants(kQualCheckCertifier) && !lists.skipCertifier && !row.certifier.isEmpty() && !lists.certifierListed(row.certifier))
        return qualRefusal(kQualColCertifier, gsMsg_NotInDropDown(QStringLiteral("Certifier")));
    if (wants(kQualCheckLevel) && !row.level.isEmpty() && !lists.levelExists(row.level))
        return qualRefusal(kQualColLevel, gsMsg_NotInDropDown(QStringLiteral("Qual Level")));
    return {};
}

// The type is tested before the period, so "TRN" needs no certPeriod. An effective date of
// 02/29/2024 gives 02/28/2027 for "TRN", and 02/28/2025 for another type with a period of 1.
std::optional<QDate> gdQual_Expiration(const QString& type, const QDate& effective, std::optional<int> certPeriod)
{
    if (!effective.isValid())
        return std::nullopt;
    if (type.trimmed().toUpper() == u"TRN")
        return effective.addYears(3);
    if (!certPeriod)
        return std::nullopt;
    return effective.addYears(*certPeriod);
}

QualRecalcVerdict gQual_RecalcCheck(const QualEntry& row, bool positionFound)
{
    const QString dateMessage = gsDate_Validate(row.effective, false);
    if (!dateMessage.isEmpty())
        return {false, false, QStringLiteral("The Expiration Date cannot be recalculated because: ") + gsCrLf(2) + dateMessage};
    const QString before = QStringLiteral(" before the 'Expiration Date' can be Recalculated.");
    if (row.qual.isEmpty())
        return {false, true, QStringLiteral("You must enter a '*Qual' value") + before};
    if (row.risk.isEmpty())
        return {false, true, QStringLiteral("You must enter a '*Risk' value") + before};
    // Tested last, so that an empty code or risk gets its own message instead of the one about the
    // combination.
    if (!positionFound)
        return {false, true, QStringLiteral("You must enter or select an existing combination of '*Qual / *Risk' values") + before};
    return {};
}

Expiry gQual_Expiry(const std::optional<QDate>& expiration, const QDate& today, double warnMonths)
{
    if (!expiration || !expiration->isValid())
        return Expiry::None;
    if (*expiration <= today)
        return Expiry::Expired;
    // With today 03/15/2025 and 2 months the limit is 05/15/2025: 05/14 gives Warning, 05/15 None.
    // Halves round away from zero, so 2.5 counts as 3 months. With 0 the limit is today, and no
    // date gets a warning.
    const QDate limit = today.addMonths(static_cast<int>(std::lround(warnMonths)));
    if (*expiration < limit)
        return Expiry::Warning;
    return Expiry::None;
}

} // namespace zefra
