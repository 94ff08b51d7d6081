/*
 * Runs a table of training rows through gTraining_Check and compares each verdict's acceptance,
 * column, message start and title with what the table expects. The course lookups are passed in as
 * two lambdas, so the course data comes from this test alone. The clock is shared state: it is
 * fixed before the table is built and handed back to real time after the loop.
 */
#include <gtest/gtest.h>

#include "certifications/TrainingRules.h"
#include "platform/runtime/Clock.h"

#include <QDateTime>
#include <QStringList>

using zefra::TrainingEntry;

namespace {

// Courses: S-130 under WF and PF; L-180 under WF (an inactive course is a course like any other).
zefra::TrainingLists courses()
{
    zefra::TrainingLists l;
    l.courseExists = [](const QString& c) { return c.compare(QLatin1String("S-130"), Qt::CaseInsensitive) == 0 || c.compare(QLatin1String("L-180"), Qt::CaseInsensitive) == 0; };
    // Both parts are upper-cased because the list lookup is case-sensitive: "s-130" with "pf"
    // becomes "S-130|PF" and is found, while "L-180|PF" is not.
    l.courseKeyExists = [](const QString& c, const QString& r) {
        const QString key = c.toUpper() + QLatin1Char('|') + r.toUpper();
        return QStringList{"S-130|WF", "S-130|PF", "L-180|WF"}.contains(key);
    };
    return l;
}

TEST(TrainingRules, RowCheckBySelector)
{
    platform::runtime::Clock::set(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    // An empty date field that still holds its slashes. As a planned date it counts as missing; as
    // a completed date it is accepted.
    const QString blank = QStringLiteral("  /  /    ");
    const QString badDate = QStringLiteral("The Date entered must be a valid value");
    struct Case {
        const char* name;
        TrainingEntry row;
        // In the cases below, 0 reports faults from any of the fields, while 1 to 4 test one field
        // each and report columns 1, 2, 5 and 6.
        int sel;
        int column; // -1: accepted
        QString messageStart;
        QString title;
    };
    const QString edit = QStringLiteral("Training Edit");
    const QList<Case> cases = {
        {"a good row", {"s-130", "pf", "03/01/2027", blank}, 0, -1, {}, {}},
        {"completed before planned, future dates", {"S-130", "WF", "05/01/2027", "04/01/2027"}, 0, -1, {}, {}},
        {"no course", {"", "WF", "03/01/2026", blank}, 0, 1, "You must enter a '*Course' value.", edit},
        {"unknown course", {"S-999", "WF", "03/01/2026", blank}, 1, 1, "You must enter or select an existing '*Course' value.", edit},
        {"no risk", {"S-130", "", "03/01/2026", blank}, 2, 2, "You must enter a '*Risk' value.", edit},
        {"code and risk form no course", {"L-180", "PF", "03/01/2026", blank}, 0, 2,
         "You must enter or select an existing combination of '*Course / *Risk' values.", edit},
        {"the code alone is not checked by the risk selector", {"S-999", "WF", blank, blank}, 2, 2,
         "You must enter or select an existing combination of '*Course / *Risk' values.", edit},
        {"no planned date", {"S-130", "WF", blank, blank}, 0, 5, "You must enter a '*Planned' Date.", edit},
        {"planned date not a date", {"S-130", "WF", "13/45/2026", blank}, 3, 5, "You must enter a '*Planned' Date.", edit},
        {"a month name is a date without delimiters", {"S-130", "WF", "March 15, 2026", blank}, 3, 5, badDate, "*Planned -- Edit Warning"},
        {"completed date checked", {"S-130", "WF", "03/01/2026", "02/30/2004"}, 0, 6, badDate, "Completed -- Edit Warning"},
        {"completed selector alone", {"", "", blank, "1/2/2004x"}, 4, 6, badDate, "Completed -- Edit Warning"},
        {"planned selector ignores the course", {"", "", "03/01/2026", blank}, 3, -1, {}, {}},
        {"empty completed date accepted", {"S-130", "WF", "03/01/2026", ""}, 4, -1, {}, {}},
    };
    for (const Case& c : cases) {
        const zefra::TrainingVerdict v = zefra::gTraining_Check(c.row, c.sel, courses());
        EXPECT_EQ(v.ok, c.column < 0) << c.name;
        EXPECT_EQ(v.column, c.column) << c.name;
        // Only the start is compared, so an accepted row, whose expected start is empty, passes
        // with any message; its title must still be empty.
        EXPECT_TRUE(v.message.startsWith(c.messageStart)) << c.name << ": " << v.message.toStdString();
        EXPECT_EQ(v.title, c.title) << c.name;
    }
    // The checks above are EXPECT, not ASSERT, so a failing row does not skip this reset and leave
    // later tests on the fixed day.
    platform::runtime::Clock::useRealTime();
}

} // namespace
