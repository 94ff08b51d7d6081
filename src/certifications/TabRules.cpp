/*
 * Checks the rows of the experience, target and task book grids, and judges a task book's
 * certification and expiry. Each row check goes through its fields in a fixed order and returns
 * the first refusal, with the column, message and title to show. The helpers for the position pair
 * and for dates return nullopt when a value passes, which lets the check go on to the next field.
 * The row check of a task book looks at single cells, while gTaskBook_Certification compares its
 * certification cells with each other.
 */
#include "certifications/TabRules.h"

#include "foundation/DateValidation.h"
#include "foundation/RecordValidation.h"
#include "platform/runtime/DateMath.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Numeric.h"

namespace zefra {

namespace {

const QString kQualCaption = QStringLiteral("*Qual");
const QString kRiskCaption = QStringLiteral("*Risk");

RowVerdict refusal(int column, const QString& message, const QString& title) { return {false, column, message, title}; }

// The position pair as every tab checks it: the code, then the code and risk type together.
std::optional<RowVerdict> positionRefusal(bool wantQual, bool wantRisk, const QString& qual, const QString& risk,
                                          const PositionLists& lists, const QString& qualCaption, int qualCol, int riskCol,
                                          const QString& title)
{
    // Code and risk are wanted separately because a caller may check a single cell. When only the
    // risk is wanted, the pair is looked up with the code as it stands, without the tests in this
    // block.
    if (wantQual) {
        if (qual.isEmpty())
            return refusal(qualCol, gsMsg_MustEnter(qualCaption), title);
        if (!lists.qualExists(qual))
            return refusal(qualCol, gsMsg_MustSelectExisting(qualCaption), title);
    }
    if (wantRisk) {
        if (risk.isEmpty())
            return refusal(riskCol, gsMsg_MustEnter(kRiskCaption), title);
        if (!lists.positionExists(qual, risk))
            return refusal(riskCol, gsMsg_MustSelectCombination(qualCaption, kRiskCaption), title);
    }
    return std::nullopt;
}

std::optional<RowVerdict> dateRefusal(const QString& text, bool notAfterToday, int column, const QString& caption)
{
    // An empty message means that the date was accepted. A refusal gets a title made from the
    // column's caption, not the edit title of the grid.
    const QString message = gsDate_Validate(text, notAfterToday);
    if (message.isEmpty())
        return std::nullopt;
    return refusal(column, message, gsGridDate_Title(caption));
}

} // namespace

RowVerdict gExperience_Check(const ExperienceEntry& row, int sel, const ExperienceLists& lists)
{
    const QString title = QStringLiteral("Experience Edit");
    auto wants = [sel](int s) { return sel == kExpCheckAll || sel == s; };
    // A required value from a pick list: an empty one is refused before the list is asked, so the
    // user reads "must enter" and not "must select". The lambda holds title by reference and must
    // not outlive this call.
    auto listed = [&](int column, const QString& caption, const QString& value,
                      const std::function<bool(const QString&)>& exists) -> std::optional<RowVerdict> {
        if (value.isEmpty())
            return refusal(column, gsMsg_MustEnter(caption), title);
        if (!exists(value))
            return refusal(column, gsMsg_MustSelectExisting(caption), title);
        return std::nullopt;
    };
    if (wants(kExpCheckType))
        if (auto r = listed(kExpColType, QStringLiteral("*Type"), row.type, lists.typeExists))
            return *r;
    if (wants(kExpCheckEval))
        if (auto r = listed(kExpColEval, QStringLiteral("*Eval"), row.eval, lists.evalExists))
            return *r;
    // The pair check needs just these two look-ups, so they are handed over in the form it shares
    // with the other tabs.
    const PositionLists positions{lists.qualExists, lists.positionExists};
    if (auto r = positionRefusal(wants(kExpCheckQual), wants(kExpCheckRisk), row.qual, row.risk, positions, kQualCaption,
                                 kExpColQual, kExpColRisk, title))
        return *r;
    if (wants(kExpCheckIncident))
        if (auto r = listed(kExpColIncident, QStringLiteral("*Incident#"), row.incident, lists.incidentExists))
            return *r;
    if (wants(kExpCheckDate))
        if (auto r = dateRefusal(row.date, true, kExpColDate, QStringLiteral("*Date")))
            return *r;
    // The column holds whole periods: a fraction or a negative count is no number of periods.
    if (wants(kExpCheckOP) && !row.op.isEmpty()) {
        // The cast to qint64 cuts off the fraction, so a value that changes through it is not
        // whole: 2.5 becomes 2 and is refused, 3 stays 3 and passes. The largest count accepted is
        // 32767, and an empty cell does not get here.
        const std::optional<double> n = platform::runtime::toNumber(row.op);
        if (!n || *n < 0 || *n != static_cast<double>(static_cast<qint64>(*n)) || *n > 32767)
            return refusal(kExpColOP, QStringLiteral("Operational Period must be blank or a number."),
                           QStringLiteral("OP -- Edit Warning"));
    }
    return {};
}

// The target goes through the same pair check as a qualification code, under its own caption and
// columns. The creation date may not lie after today.
RowVerdict gTarget_Check(const TargetEntry& row, int sel, const PositionLists& lists)
{
    const QString title = QStringLiteral("targets Edit");
    auto wants = [sel](int s) { return sel == kTarCheckAll || sel == s; };
    if (auto r = positionRefusal(wants(kTarCheckTarget), wants(kTarCheckRisk), row.target, row.risk, lists,
                                 QStringLiteral("*Target"), kTarColTarget, kTarColRisk, title))
        return *r;
    if (wants(kTarCheckCreated))
        if (auto r = dateRefusal(row.created, true, kTarColCreated, QStringLiteral("*Created")))
            return *r;
    return {};
}

// The three forms are matched exactly. A partly typed date such as "01/__/____" is therefore not
// blank and goes on to be validated.
bool gbDateCell_Blank(const QString& text) { return text.isEmpty() || text == u"  /  /    " || text == u"__/__/____"; }

// The initiated date is validated even when blank, whereas the completed, expires and
// certification dates may be left blank. Issuer and certifier may be empty too, but a name entered
// must be in its list.
RowVerdict gTaskBook_Check(const TaskBookEntry& row, int sel, const TaskBookLists& lists)
{
    const QString title = QStringLiteral("Taskbooks Edit");
    auto wants = [sel](int s) { return sel == kTbkCheckAll || sel == s; };
    if (auto r = positionRefusal(wants(kTbkCheckQual), wants(kTbkCheckRisk), row.qual, row.risk, lists, kQualCaption,
                                 kTbkColQual, kTbkColRisk, title))
        return *r;
    if (wants(kTbkCheckInitiated))
        if (auto r = dateRefusal(row.initiated, true, kTbkColInitiated, QStringLiteral("*Initiated")))
            return *r;
    // The blank test has to come before the validation, so that an untouched input mask counts as
    // no date. The false lets these dates lie after today.
    auto optionalDate = [](const QString& text, int column, const QString& caption) -> std::optional<RowVerdict> {
        if (gbDateCell_Blank(text))
            return std::nullopt;
        return dateRefusal(text, false, column, caption);
    };
    if (wants(kTbkCheckCompleted))
        if (auto r = optionalDate(row.completed, kTbkColCompleted, QStringLiteral("Completed")))
            return *r;
    if (wants(kTbkCheckIssuer) && !row.issuer.isEmpty() && !lists.issuerListed(row.issuer))
        return refusal(kTbkColIssuer, gsMsg_NotInDropDown(QStringLiteral("Issuer")), title);
    if (wants(kTbkCheckCertifier) && !row.certifier.isEmpty() && !lists.certifierListed(row.certifier))
        return refusal(kTbkColCertifier, gsMsg_NotInDropDown(QStringLiteral("Certifier")), title);
    if (wants(kTbkCheckExpires))
        if (auto r = optionalDate(row.expires, kTbkColExpires, QStringLiteral("Expires")))
            return *r;
    if (wants(kTbkCheckCertification))
        if (auto r = optionalDate(row.certification, kTbkColCertification, QStringLiteral("Certification")))
            return *r;
    return {};
}

// A certification counts as started once its date or its certifier is filled in, and from then on
// all three values are required. A completed date alone is therefore Ok. Completed on 05/10/2024
// and certified on 05/09/2024 gives CompletedAfterCertified; the same day for both is Ok.
Certification gTaskBook_Certification(const TaskBookEntry& row)
{
    const QString certification = gbDateCell_Blank(row.certification) ? QString() : row.certification;
    const QString completed = gbDateCell_Blank(row.completed) ? QString() : row.completed;
    if (certification.isEmpty() && row.certifier.isEmpty())
        return Certification::Ok;
    if (certification.isEmpty() || row.certifier.isEmpty() || completed.isEmpty())
        return Certification::Incomplete;
    // The order is compared only when both texts parse. A text that is no date gives Ok here, as
    // its form is the concern of gTaskBook_Check.
    const auto done = platform::runtime::parseDate(completed);
    const auto certified = platform::runtime::parseDate(certification);
    if (done && certified && *done > *certified)
        return Certification::CompletedAfterCertified;
    return Certification::Ok;
}

QString gsTaskBook_CertificationMessage(Certification verdict)
{
    // Ok leaves the switch and returns an empty text, which means there is nothing to tell the
    // user.
    switch (verdict) {
    case Certification::Incomplete:
        return QStringLiteral("Completed Date, Certifier Name, and Certification Date ") + QLatin1Char('\r') +
               QStringLiteral("must be entered to complete certification");
    case Certification::CompletedAfterCertified:
        return QStringLiteral("Completed Date must be less than or equal to Certification Date ");
    case Certification::Ok:
        break;
    }
    return {};
}

// Gives nullopt when the duration is no number or the initiated date is not valid. A fraction is
// rounded to whole months with halves going to the even number: 2.5 adds 2 months, 3.5 adds 4.
std::optional<QDate> gdTaskBook_Expires(const QDate& initiated, const QString& durationMonths)
{
    const std::optional<double> months = platform::runtime::toNumber(durationMonths);
    if (!months || !initiated.isValid())
        return std::nullopt;
    return platform::runtime::addMonths(initiated, static_cast<int>(platform::runtime::roundHalfEven(*months)));
}

TaskBookExpiry gTaskBook_Expiry(const std::optional<QDate>& expires, bool completed, const QDate& today, double warnMonths)
{
    if (!expires || !expires->isValid())
        return TaskBookExpiry::None;
    // Tested before the comparisons with today, so a completed task book is not shown as expired
    // however old its date is. One without an expiration date has already returned None.
    if (completed)
        return TaskBookExpiry::Completed;
    // With today 06/01/2025 and 3 months the limit is 09/01/2025: 08/31 gives Warning, 09/01 None
    // and 06/01 Expired. Halves go to the even number here, so 2.5 months count as 2, while
    // gQual_Expiry counts them as 3.
    const QDate limit = platform::runtime::addMonths(today, static_cast<int>(platform::runtime::roundHalfEven(warnMonths)));
    if (*expires > today && *expires < limit)
        return TaskBookExpiry::Warning;
    if (*expires > today)
        return TaskBookExpiry::None;
    return TaskBookExpiry::Expired;
}

QString gsTaskBook_ConvertedComment(const QString& comment, const QString& oldEffective, const QString& oldExpiration)
{
    const QString dates = QStringLiteral("Effective Date: ") + oldEffective + QStringLiteral(" : ") +
                          QStringLiteral("Expiration Date: ") + oldExpiration;
    // A comment of blanks only is replaced by the dates, not joined with them.
    if (comment.trimmed().isEmpty())
        return dates;
    const QString joined = comment + QStringLiteral("    ") + dates;
    // The end of the text is kept because the dates have just been added there. A joined text of
    // 300 characters loses its first 45, which come from the old comment.
    return joined.size() <= 255 ? joined : joined.right(255);
}

} // namespace zefra
