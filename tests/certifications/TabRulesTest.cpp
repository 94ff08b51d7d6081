/*
 * Checks the rules behind the experience, target and task book tabs: the row checks, the
 * certification rule, the computed expiry, the colours and the comment kept when a qualification
 * is converted. Most tests walk a table of cases, and the row checks get their look-ups as
 * functions over small fixed sets. The fixture holds the clock at 03/15/2026 during a test and
 * lets it go afterwards. Where a message comes from the date validation, the expected text is
 * mostly fetched from that same function, so these cases test which message is chosen and not its
 * wording.
 */
#include <gtest/gtest.h>

#include "certifications/TabRules.h"
#include "foundation/DateValidation.h"
#include "platform/runtime/Clock.h"

#include <QSet>

using namespace zefra;

namespace {

// Positions ENGB/WF, ENGB/PR and FFT2/WF; look-ups ignore case.
PositionLists positionLists()
{
    const QSet<QString> positions{"ENGB|WF", "ENGB|PR", "FFT2|WF"};
    PositionLists l;
    // The bar closes the code before the prefix test, so part of a code is not taken for the
    // whole: "FFT" becomes "FFT|" and does not match "FFT2|WF".
    l.qualExists = [positions](const QString& q) {
        for (const QString& p : positions)
            if (p.startsWith(q.toUpper() + "|"))
                return true;
        return false;
    };
    l.positionExists = [positions](const QString& q, const QString& r) { return positions.contains(q.toUpper() + "|" + r.toUpper()); };
    return l;
}

// Carries the date that the fixture sets as today. If one changes, the other must follow, as must
// the cases dated 03/15/2026 and 03/16/2026.
const QString kFutureMessage = QStringLiteral("The date value entered cannot be greater than the current date (03/15/2026).");

class TabRules : public ::testing::Test {
protected:
    void SetUp() override { platform::runtime::Clock::set(QDate(2026, 3, 15)); }
    // The clock is shared beyond the single test, so the fixed date has to be released here or
    // tests that run later would still see it.
    void TearDown() override { platform::runtime::Clock::useRealTime(); }
};

} // namespace

TEST_F(TabRules, ExperienceCheckRefusesTheFirstFailingColumn)
{
    ExperienceLists lists;
    // The experience look-ups take the two position functions one by one. The task book test
    // further down can assign them together through the base class.
    const PositionLists p = positionLists();
    lists.qualExists = p.qualExists;
    lists.positionExists = p.positionExists;
    lists.typeExists = [](const QString& t) { return QSet<QString>{"JOB", "TRN"}.contains(t.toUpper()); };
    lists.evalExists = [](const QString& e) { return QSet<QString>{"S", "N", "U"}.contains(e.toUpper()); };
    lists.incidentExists = [](const QString& i) { return i.toUpper() == "ID-BOF-01"; };
    // The text for an empty date that is required. The second argument is true where a blank date
    // is refused and false where it is allowed.
    const QString formatMessage = gsDate_Validate(QString(), true);
    struct Case {
        const char* what;
        std::function<void(ExperienceEntry&)> change;
        int sel;
        int column; // -1: accepted
        QString message;
        // Cases without a title of their own expect this one. The date and OP refusals name their
        // column in the title and therefore override it.
        QString title = QStringLiteral("Experience Edit");
    };
    // The checks do not follow the order of the row's fields: with eval and qual both empty, eval
    // is reported, although it is the last field. OP may be blank, but a sign, a fraction or a
    // letter is refused, as "-2", "2.5" and "3a" show.
    const Case cases[] = {
        {"good row", [](ExperienceEntry&) {}, 0, -1, {}},
        {"type empty", [](ExperienceEntry& r) { r.type.clear(); }, 0, kExpColType, "You must enter a '*Type' value."},
        {"type unknown", [](ExperienceEntry& r) { r.type = "XX"; }, 0, kExpColType, "You must enter or select an existing '*Type' value."},
        {"eval empty before an empty qual", [](ExperienceEntry& r) { r.eval.clear(), r.qual.clear(); }, 0, kExpColEval,
         "You must enter a '*Eval' value."},
        {"eval unknown", [](ExperienceEntry& r) { r.eval = "Q"; }, 0, kExpColEval, "You must enter or select an existing '*Eval' value."},
        {"qual empty", [](ExperienceEntry& r) { r.qual.clear(); }, 0, kExpColQual, "You must enter a '*Qual' value."},
        {"qual unknown", [](ExperienceEntry& r) { r.qual = "NOPE"; }, 0, kExpColQual, "You must enter or select an existing '*Qual' value."},
        {"risk empty", [](ExperienceEntry& r) { r.risk.clear(); }, 0, kExpColRisk, "You must enter a '*Risk' value."},
        {"qual with another risk type", [](ExperienceEntry& r) { r.qual = "FFT2", r.risk = "PR"; }, 0, kExpColRisk,
         "You must enter or select an existing combination of '*Qual / *Risk' values."},
        {"incident empty", [](ExperienceEntry& r) { r.incident.clear(); }, 0, kExpColIncident, "You must enter a '*Incident#' value."},
        {"incident unknown", [](ExperienceEntry& r) { r.incident = "ID-X"; }, 0, kExpColIncident,
         "You must enter or select an existing '*Incident#' value."},
        {"date tomorrow", [](ExperienceEntry& r) { r.date = "03/16/2026"; }, 0, kExpColDate, kFutureMessage, "*Date -- Edit Warning"},
        {"date today", [](ExperienceEntry& r) { r.date = "03/15/2026"; }, 0, -1, {}},
        {"date empty", [](ExperienceEntry& r) { r.date.clear(); }, 0, kExpColDate, formatMessage, "*Date -- Edit Warning"},
        {"op empty", [](ExperienceEntry& r) { r.op.clear(); }, 0, -1, {}},
        {"op letters", [](ExperienceEntry& r) { r.op = "3a"; }, 0, kExpColOP, "Operational Period must be blank or a number.",
         "OP -- Edit Warning"},
        {"op negative", [](ExperienceEntry& r) { r.op = "-2"; }, 0, kExpColOP, "Operational Period must be blank or a number.",
         "OP -- Edit Warning"},
        {"op fraction", [](ExperienceEntry& r) { r.op = "2.5"; }, 0, kExpColOP, "Operational Period must be blank or a number.",
         "OP -- Edit Warning"},
        {"one selector tests its column alone", [](ExperienceEntry& r) { r.type.clear(), r.op = "x"; }, kExpCheckOP, kExpColOP,
         "Operational Period must be blank or a number.", "OP -- Edit Warning"},
        {"another selector passes a bad column", [](ExperienceEntry& r) { r.type.clear(); }, kExpCheckDate, -1, {}},
    };
    for (const Case& c : cases) {
        // Given by position: type, qual, risk, incident, date, OP, eval. A fresh row per case
        // keeps the changes apart.
        ExperienceEntry row{"JOB", "ENGB", "WF", "ID-BOF-01", "05/10/2025", "3", "S"};
        c.change(row);
        const RowVerdict v = gExperience_Check(row, c.sel, lists);
        EXPECT_EQ(v.ok, c.column < 0) << c.what;
        EXPECT_EQ(v.column, c.column) << c.what;
        // Accepted cases still hold the default title from the struct, so message and title are
        // compared for refusals only.
        if (c.column >= 0) {
            EXPECT_EQ(v.message, c.message) << c.what;
            EXPECT_EQ(v.title, c.title) << c.what;
        }
    }
}

TEST_F(TabRules, TargetCheck)
{
    const QString t = QStringLiteral("targets Edit");
    struct Case {
        // Here the whole row is written out in each case instead of changing a good one: target,
        // risk, created date.
        TargetEntry row;
        int sel;
        int column;
        QString message;
        QString title;
    };
    // A selector limits the check to its own column, so the row of three blanks is refused for its
    // created date and not for its target. The value 9 selects no check at all, and the same blank
    // row passes.
    const Case cases[] = {
        {{"ENGB", "WF", "03/15/2026"}, 0, -1, {}, {}},
        {{"", "WF", "03/15/2026"}, 0, kTarColTarget, "You must enter a '*Target' value.", t},
        {{"XX", "WF", "03/15/2026"}, 0, kTarColTarget, "You must enter or select an existing '*Target' value.", t},
        {{"FFT2", "", "03/15/2026"}, 0, kTarColRisk, "You must enter a '*Risk' value.", t},
        {{"FFT2", "PR", "03/15/2026"}, 0, kTarColRisk, "You must enter or select an existing combination of '*Target / *Risk' values.", t},
        {{"ENGB", "WF", "03/16/2026"}, 0, kTarColCreated, kFutureMessage, "*Created -- Edit Warning"},
        {{"ENGB", "WF", ""}, 0, kTarColCreated, gsDate_Validate(QString(), true), "*Created -- Edit Warning"},
        {{"", "", ""}, kTarCheckCreated, kTarColCreated, gsDate_Validate(QString(), true), "*Created -- Edit Warning"},
        {{"", "", ""}, 9, -1, {}, {}},
    };
    for (const Case& c : cases) {
        const RowVerdict v = gTarget_Check(c.row, c.sel, positionLists());
        // Message and title are compared for accepted rows as well, so those must come back empty.
        EXPECT_EQ(v.column, c.column) << c.row.target.toStdString() << c.sel;
        EXPECT_EQ(v.message, c.message) << c.row.target.toStdString();
        EXPECT_EQ(v.title, c.title) << c.row.target.toStdString();
    }
}

TEST_F(TabRules, TaskBookCheckRunsItsStepsInItsOwnOrder)
{
    TaskBookLists lists;
    // Assigns only the base part, which holds the two position look-ups. Issuer and certifier
    // belong to the derived type and are filled in next.
    static_cast<PositionLists&>(lists) = positionLists();
    // Issuer and certifier are compared as written, so "region one" is refused although "Region
    // One" is listed.
    lists.issuerListed = [](const QString& i) { return i == "Region One"; };
    lists.certifierListed = [](const QString& c) { return c == "Pat Lee"; };
    const QString tb = QStringLiteral("Taskbooks Edit");
    struct Case {
        const char* what;
        std::function<void(TaskBookEntry&)> change;
        int column;
        QString message;
        QString title;
    };
    // Expires stands before certifier in the row but is checked after it, so a row with both wrong
    // reports the certifier. Only the initiated date is required and barred from lying ahead.
    // Completed, expires and certification may be blank or in the future, but text that is there
    // must be a real date.
    const Case cases[] = {
        {"good row", [](TaskBookEntry&) {}, -1, {}, {}},
        {"open row: optional dates blank", [](TaskBookEntry& r) { r.completed = "  /  /    ", r.expires.clear(), r.certifier.clear(), r.certification.clear(); },
         -1, {}, {}},
        {"qual empty", [](TaskBookEntry& r) { r.qual.clear(); }, kTbkColQual, "You must enter a '*Qual' value.", tb},
        {"position unknown", [](TaskBookEntry& r) { r.risk = "PR", r.qual = "FFT2"; }, kTbkColRisk,
         "You must enter or select an existing combination of '*Qual / *Risk' values.", tb},
        {"initiated empty: the format message", [](TaskBookEntry& r) { r.initiated = "  /  /    "; }, kTbkColInitiated,
         gsDate_Validate("  /  /    ", true), "*Initiated -- Edit Warning"},
        {"initiated tomorrow", [](TaskBookEntry& r) { r.initiated = "03/16/2026"; }, kTbkColInitiated, kFutureMessage,
         "*Initiated -- Edit Warning"},
        {"later dates may lie ahead", [](TaskBookEntry& r) { r.completed = r.expires = r.certification = "01/01/2030"; }, -1, {}, {}},
        {"completed not a date", [](TaskBookEntry& r) { r.completed = "13/45/2020"; }, kTbkColCompleted,
         gsDate_Validate("13/45/2020", false), "Completed -- Edit Warning"},
        {"issuer in other letter case", [](TaskBookEntry& r) { r.issuer = "region one"; }, kTbkColIssuer,
         "If you enter a  'Issuer' value, it must exist in the drop-down list.", tb},
        {"certifier before a bad expires", [](TaskBookEntry& r) { r.certifier = "Nobody", r.expires = "99/99/9999"; }, kTbkColCertifier,
         "If you enter a  'Certifier' value, it must exist in the drop-down list.", tb},
        {"expires bad", [](TaskBookEntry& r) { r.expires = "99/99/9999"; }, kTbkColExpires, gsDate_Validate("99/99/9999", false),
         "Expires -- Edit Warning"},
        {"certification bad", [](TaskBookEntry& r) { r.certification = "1/2"; }, kTbkColCertification, gsDate_Validate("1/2", false),
         "Certification -- Edit Warning"},
    };
    for (const Case& c : cases) {
        // Given by position: qual, risk, initiated, expires, issuer, completed, certifier,
        // certification.
        TaskBookEntry row{"ENGB", "WF", "01/10/2026", "01/10/2029", "Region One", "02/01/2026", "Pat Lee", "02/02/2026"};
        c.change(row);
        const RowVerdict v = gTaskBook_Check(row, kTbkCheckAll, lists);
        EXPECT_EQ(v.column, c.column) << c.what;
        EXPECT_EQ(v.message, c.message) << c.what;
        EXPECT_EQ(v.title, c.title) << c.what;
    }
    // With a look-up that lists nobody, an issuer that was entered is still refused. An empty list
    // does not switch the check off.
    TaskBookLists empty = lists;
    empty.issuerListed = [](const QString&) { return false; };
    TaskBookEntry row{"ENGB", "WF", "01/10/2026", "", "Anyone", "", "", ""};
    EXPECT_EQ(gTaskBook_Check(row, kTbkCheckIssuer, empty).column, kTbkColIssuer);
    // A blank issuer passes whatever the look-up answers, because the value is optional.
    row.issuer.clear();
    EXPECT_TRUE(gTaskBook_Check(row, kTbkCheckIssuer, empty).ok);
}

TEST_F(TabRules, TaskBookCertificationRules)
{
    struct Case {
        QString completed, certifier, certification;
        Certification verdict;
    };
    // A completed date may stand alone. As soon as a certifier or a certification date is present,
    // all three values are needed, and completed may not be later than certification: 05/02
    // against 05/01 fails, the same day passes. A date mask without digits counts as blank.
    const Case cases[] = {
        {"", "", "", Certification::Ok},
        {"05/01/2001", "", "", Certification::Ok}, // completed, not certified
        {"  /  /    ", "", "  /  /    ", Certification::Ok},
        {"", "Pat Lee", "", Certification::Incomplete},
        {"", "", "05/01/2001", Certification::Incomplete},
        {"", "Pat Lee", "05/01/2001", Certification::Incomplete},
        {"05/02/2001", "Pat Lee", "05/01/2001", Certification::CompletedAfterCertified},
        {"05/01/2001", "Pat Lee", "05/01/2001", Certification::Ok},
    };
    for (const Case& c : cases) {
        // The remaining fields keep their defaults, so the verdict rests on these three values.
        TaskBookEntry row;
        row.completed = c.completed;
        row.certifier = c.certifier;
        row.certification = c.certification;
        EXPECT_EQ(gTaskBook_Certification(row), c.verdict) << c.completed.toStdString() << "|" << c.certifier.toStdString();
    }
    // The single \r in this message and the blank at the end of the next one are part of the
    // expected text.
    EXPECT_EQ(gsTaskBook_CertificationMessage(Certification::Incomplete),
              "Completed Date, Certifier Name, and Certification Date \rmust be entered to complete certification");
    EXPECT_EQ(gsTaskBook_CertificationMessage(Certification::CompletedAfterCertified),
              "Completed Date must be less than or equal to Certification Date ");
}

TEST_F(TabRules, TaskBookExpiresAndColours)
{
    struct Recalc {
        QDate initiated;
        // Months as text, the way the value is entered. Blank or non-numeric text gives no date
        // instead of counting as zero.
        QString duration;
        std::optional<QDate> expires;
    };
    // Months are added to the day of the month, and a day the target month lacks moves back to its
    // last day: 08/31/2001 plus 6 gives 02/28/2002, and 01/31/2004 plus 1 gives 02/29/2004 in a
    // leap year.
    const Recalc recalcs[] = {
        {QDate(2001, 8, 31), "24", QDate(2003, 8, 31)},
        {QDate(2001, 8, 31), "6", QDate(2002, 2, 28)},
        {QDate(2004, 1, 31), "1", QDate(2004, 2, 29)},
        {QDate(2001, 8, 31), "2.5", QDate(2001, 10, 31)}, // a half goes to the even month
        {QDate(2001, 8, 31), "3.5", QDate(2001, 12, 31)},
        {QDate(2001, 8, 31), "", std::nullopt},
        {QDate(2001, 8, 31), "two", std::nullopt},
    };
    for (const Recalc& r : recalcs)
        EXPECT_EQ(gdTaskBook_Expires(r.initiated, r.duration), r.expires) << r.duration.toStdString();

    const QDate today(2026, 3, 15);
    struct Colour {
        std::optional<QDate> expires;
        // Outranks the date: a completed book that ran out 30 days ago is shown as completed, not
        // as expired.
        bool completed;
        double warn;
        TaskBookExpiry colour;
    };
    // One month from 03/15/2026 is 04/15/2026. The day before it is a warning and the day itself
    // has no colour. With 0 warning months even tomorrow has none, while today already counts as
    // expired.
    const Colour colours[] = {
        {today, false, 1, TaskBookExpiry::Expired},
        {today.addDays(-1), false, 1, TaskBookExpiry::Expired},
        {today.addDays(1), false, 1, TaskBookExpiry::Warning},
        {QDate(2026, 4, 15), false, 1, TaskBookExpiry::None}, // on the limit
        {QDate(2026, 4, 14), false, 1, TaskBookExpiry::Warning},
        {today.addDays(1), false, 0, TaskBookExpiry::None},
        {std::nullopt, false, 1, TaskBookExpiry::None},
        {today.addDays(-30), true, 1, TaskBookExpiry::Completed},
    };
    for (const Colour& c : colours)
        EXPECT_EQ(gTaskBook_Expiry(c.expires, c.completed, today, c.warn), c.colour) << (c.expires ? c.expires->toString().toStdString() : "none");
}

TEST_F(TabRules, ConvertedCommentKeepsItsLast255Characters)
{
    const QString dates = QStringLiteral("Effective Date: 1/10/2020 : Expiration Date: 1/10/2023");
    EXPECT_EQ(gsTaskBook_ConvertedComment(QString(), "1/10/2020", "1/10/2023"), dates);
    // A comment of blanks is treated like none, so no separator is put in front of the dates.
    EXPECT_EQ(gsTaskBook_ConvertedComment("   ", "1/10/2020", "1/10/2023"), dates);
    EXPECT_EQ(gsTaskBook_ConvertedComment("first", "1/10/2020", "1/10/2023"), "first    " + dates);
    // The 253 characters here, 4 blanks and 54 characters of dates make 311. The first 56 are
    // dropped, which costs only x's and leaves the end of the comment and both dates whole.
    const QString longComment = QString(250, QLatin1Char('x')) + QStringLiteral("END");
    const QString kept = gsTaskBook_ConvertedComment(longComment, "1/10/2020", "1/10/2023");
    EXPECT_EQ(kept.size(), 255);
    EXPECT_TRUE(kept.endsWith("END    " + dates));
    // 197 characters, so that comment, separator and dates come to exactly 255 and nothing may be
    // cut.
    const QString exact = QString(255 - 4 - dates.size(), QLatin1Char('y'));
    EXPECT_EQ(gsTaskBook_ConvertedComment(exact, "1/10/2020", "1/10/2023"), exact + "    " + dates);
}
