/*
 * Runs the qualification rules against tables of cases and compares what they return with exact
 * expected values. The row check starts from one good row, applies the change of a single case and
 * hands the result over together with look-ups that answer from small in-memory sets. The row and
 * recalculation tests first fix the clock at 03/15/2026, so the dates meant to lie ahead of today
 * stay ahead of it. The expiration and colour tests receive their dates as arguments and need no
 * clock.
 */
#include <gtest/gtest.h>

#include "certifications/QualRules.h"
#include "platform/runtime/Clock.h"

#include <QSet>

using namespace zefra;

namespace {

// Compared character by character with the rule's text, so the line ends, tabs and double blanks
// count. The row check must give it for an empty effective or expires date, and the recalculation
// check puts its own sentence in front of it.
const QString kQualDateFormatMessage = QStringLiteral(
    "The Date entered must be a valid value in either of the following formats: \r\n\r\n\t'mm/dd/ccyy'\r\n\t'mm/dd/yy'\r\n\r\n"
    "You may use either a '/' or a '-' to delineate date components, but you cannot mix and match these delineators within "
    "the same date value.  Regardless what you use as a delineator, dates will always be displayed with the '/' delineator.");

// The pick lists of a small installation: types JOB/TRN, positions ENGB/WF and ENGB/PR, FFT2/WF,
// the certifier "Pat Lee", levels National and State. Look-ups ignore case but the certifier's.
QualLists qualTestLists()
{
    QualLists l;
    const QSet<QString> types{"JOB", "TRN"};
    // A position is stored as code, bar and risk type, so one set answers both the look-up by code
    // and the look-up by pair.
    const QSet<QString> positions{"ENGB|WF", "ENGB|PR", "FFT2|WF"};
    const QSet<QString> levels{"NATIONAL", "STATE"};
    l.typeExists = [types](const QString& t) { return types.contains(t.toUpper()); };
    // The bar is appended before the prefix test so that only a whole code matches: "ENGB" finds
    // "ENGB|WF", while "ENG" becomes "ENG|" and finds nothing.
    l.qualExists = [positions](const QString& q) {
        for (const QString& p : positions)
            if (p.startsWith(q.toUpper() + "|"))
                return true;
        return false;
    };
    l.positionExists = [positions](const QString& q, const QString& r) { return positions.contains(q.toUpper() + "|" + r.toUpper()); };
    // Compared as written, so "pat lee" is not listed. The case about the certifier's letter case
    // depends on this.
    l.certifierListed = [](const QString& c) { return c == "Pat Lee"; };
    l.levelExists = [levels](const QString& v) { return levels.contains(v.toUpper()); };
    return l;
}

// The row has to pass the whole check, because each case changes it and expects the verdict to
// come from that change alone. Its expiry in 2007 lies before the fixed today and is still
// accepted. Values are given by position: type, qual, risk, effective, expires, certifier, level.
QualEntry qualTestRow()
{
    return {"JOB", "ENGB", "WF", "01/15/2004", "01/15/2007", "Pat Lee", "National"};
}

} // namespace

TEST(QualRules, RowCheckRefusesTheFirstFailingColumnWithItsMessage)
{
    // The boundary cases and the expected message both contain this date: 03/15/2026 passes as an
    // effective date and 03/16/2026 is refused. Move them together with it.
    platform::runtime::Clock::set(QDate(2026, 3, 15));
    struct Case {
        const char* what;
        std::function<void(QualEntry&)> change;
        // 0 checks the whole row and stops at the first failing column. A kQualCheck value checks
        // that column alone, so faults elsewhere in the row pass.
        int sel;
        bool skipCertifier;
        int column; // -1: accepted
        QString message;
        QString title;
    };
    const QString qe = QStringLiteral("Qualifications Edit");
    const Case cases[] = {
        {"good row", [](QualEntry&) {}, 0, false, -1, {}, {}},
        {"type empty", [](QualEntry& r) { r.type.clear(); }, 0, false, kQualColType, "You must enter a '*Type' value.", qe},
        {"type unknown", [](QualEntry& r) { r.type = "XYZ"; }, 0, false, kQualColType,
         "You must enter or select an existing '*Type' value.", qe},
        {"type other case", [](QualEntry& r) { r.type = "trn"; }, 0, false, -1, {}, {}},
        {"apostrophe is a value, not a failure", [](QualEntry& r) { r.type = "O'JOB"; }, 0, false, kQualColType,
         "You must enter or select an existing '*Type' value.", qe},
        {"qual empty", [](QualEntry& r) { r.qual.clear(); }, 0, false, kQualColQual, "You must enter a '*Qual' value.", qe},
        {"qual unknown", [](QualEntry& r) { r.qual = "ZZZ"; }, 0, false, kQualColQual,
         "You must enter or select an existing '*Qual' value.", qe},
        {"risk empty", [](QualEntry& r) { r.risk.clear(); }, 0, false, kQualColRisk, "You must enter a '*Risk' value.", qe},
        {"code exists only with another risk", [](QualEntry& r) { r.qual = "FFT2"; r.risk = "PR"; }, 0, false, kQualColRisk,
         "You must enter or select an existing combination of '*Qual / *Risk' values.", qe},
        {"effective empty", [](QualEntry& r) { r.effective = "  /  /    "; }, 0, false, kQualColEffective, kQualDateFormatMessage,
         "*Effective -- Edit Warning"},
        {"effective after today", [](QualEntry& r) { r.effective = "03/16/2026"; }, 0, false, kQualColEffective,
         "The date value entered cannot be greater than the current date (03/15/2026).", "*Effective -- Edit Warning"},
        {"effective today", [](QualEntry& r) { r.effective = "03/15/2026"; }, 0, false, -1, {}, {}},
        {"expires empty", [](QualEntry& r) { r.expires.clear(); }, 0, false, kQualColExpires, kQualDateFormatMessage, "*Expires -- Edit Warning"},
        {"expires in the future", [](QualEntry& r) { r.expires = "03/16/2030"; }, 0, false, -1, {}, {}},
        {"certifier other case", [](QualEntry& r) { r.certifier = "pat lee"; }, 0, false, kQualColCertifier,
         "If you enter a  'Certifier' value, it must exist in the drop-down list.", qe},
        {"certifier not checked while skipped", [](QualEntry& r) { r.certifier = "pat lee"; }, 0, true, -1, {}, {}},
        {"certifier empty", [](QualEntry& r) { r.certifier.clear(); }, 0, false, -1, {}, {}},
        {"level other case", [](QualEntry& r) { r.level = "state"; }, 0, false, -1, {}, {}},
        {"level unknown", [](QualEntry& r) { r.level = "Galactic"; }, 0, false, kQualColLevel,
         "If you enter a  'Qual Level' value, it must exist in the drop-down list.", qe},
        {"first failure wins", [](QualEntry& r) { r.qual.clear(); r.level = "Galactic"; }, 0, false, kQualColQual,
         "You must enter a '*Qual' value.", qe},
        {"selector checks its column only", [](QualEntry& r) { r.qual.clear(); r.level = "Galactic"; }, kQualCheckLevel, false,
         kQualColLevel, "If you enter a  'Qual Level' value, it must exist in the drop-down list.", qe},
        {"selector passes another column's fault", [](QualEntry& r) { r.qual.clear(); }, kQualCheckType, false, -1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one case's change from reaching the next.
        QualEntry row = qualTestRow();
        c.change(row);
        QualLists lists = qualTestLists();
        lists.skipCertifier = c.skipCertifier;
        const QualVerdict v = gQual_Check(row, c.sel, lists);
        // Both forms of the verdict must agree: an accepted row has ok set and column -1.
        EXPECT_EQ(v.ok, c.column < 0);
        EXPECT_EQ(v.column, c.column);
        // Accepted rows are compared too, so they must carry an empty message and an empty title.
        EXPECT_EQ(v.message, c.message);
        EXPECT_EQ(v.title, c.title);
    }
}

TEST(QualRules, ExpirationByTypeAndPeriod)
{
    struct Case {
        const char* type;
        QDate effective;
        // In years. Zero and no value differ: with 0 the row expires on its effective date, with
        // no value there is no result for a JOB row.
        std::optional<int> period;
        std::optional<QDate> expires;
    };
    const Case cases[] = {
        {"TRN", {2004, 1, 15}, 5, QDate(2007, 1, 15)},        // a trainee runs 3 years whatever the period
        {" trn ", {2004, 1, 15}, std::nullopt, QDate(2007, 1, 15)},
        {"JOB", {2004, 2, 29}, 3, QDate(2007, 2, 28)},        // 02/29 goes to 02/28
        {"JOB", {2004, 2, 29}, 4, QDate(2008, 2, 29)},
        {"JOB", {2010, 6, 1}, 0, QDate(2010, 6, 1)},
        {"JOB", {2010, 6, 1}, std::nullopt, std::nullopt},    // no period: nothing to compute
        {"JOB", QDate(), 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.effective.toString().toStdString());
        EXPECT_EQ(gdQual_Expiration(c.type, c.effective, c.period), c.expires);
    }
}

TEST(QualRules, RecalculationNamesWhatIsMissing)
{
    platform::runtime::Clock::set(QDate(2026, 3, 15));
    const QString before = " before the 'Expiration Date' can be Recalculated.";
    struct Case {
        QualEntry row;
        // Passed in as a finished answer, since the check receives no look-ups. An empty qual or
        // risk is still named first: those cases also pass false, yet expect the message for the
        // empty value.
        bool found;
        bool ok;
        // True in the three refusals about qual and risk, false when the effective date itself is
        // refused.
        bool focusEffective;
        QString message;
    };
    const Case cases[] = {
        {{"JOB", "ENGB", "WF", "01/15/2004", "", "", ""}, true, true, false, {}},
        {{"JOB", "ENGB", "WF", "01/15/2030", "", "", ""}, true, true, false, {}}, // a future effective date still computes
        {{"JOB", "ENGB", "WF", "", "", "", ""}, true, false, false, "The Expiration Date cannot be recalculated because: \r\n\r\n" + kQualDateFormatMessage},
        {{"JOB", "", "WF", "01/15/2004", "", "", ""}, false, false, true, "You must enter a '*Qual' value" + before},
        {{"JOB", "ENGB", "", "01/15/2004", "", "", ""}, false, false, true, "You must enter a '*Risk' value" + before},
        {{"JOB", "FFT2", "PR", "01/15/2004", "", "", ""}, false, false, true,
         "You must enter or select an existing combination of '*Qual / *Risk' values" + before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const QualRecalcVerdict v = gQual_RecalcCheck(c.row, c.found);
        EXPECT_EQ(v.ok, c.ok);
        EXPECT_EQ(v.focusEffective, c.focusEffective);
        EXPECT_EQ(v.message, c.message);
    }
}

TEST(QualRules, ExpiryColours)
{
    const QDate today(2026, 3, 15);
    struct Case {
        std::optional<QDate> expires;
        // The warning period counts in calendar months and its far end is excluded. Three months
        // from 03/15/2026 is 06/15/2026, so 06/14 is a warning and 06/15 has no colour. Today
        // itself already counts as expired.
        double months;
        Expiry colour;
    };
    const Case cases[] = {
        {today, 3, Expiry::Expired},
        {today.addDays(-400), 3, Expiry::Expired},
        {today.addDays(1), 1, Expiry::Warning},
        {today.addDays(1), 0, Expiry::None},        // no warning months: nothing turns yellow
        {QDate(2026, 6, 14), 3, Expiry::Warning},
        {QDate(2026, 6, 15), 3, Expiry::None},      // exactly the warning period away
        {QDate(2027, 1, 1), 3, Expiry::None},
        {std::nullopt, 3, Expiry::None},
    };
    for (const Case& c : cases) {
        // A missing expiry has no date to print, so the trace needs a word for it.
        SCOPED_TRACE(c.expires ? c.expires->toString().toStdString() : "none");
        EXPECT_EQ(gQual_Expiry(c.expires, today, c.months), c.colour);
    }
}
