/*
 * Tests the rules for a person's entry with no database or screen. A case takes an entry that
 * passes, spoils one thing and hands it to gPerson_Check together with a selector and look-ups
 * that stand for the pick lists. The verdict says whether the entry passed and, if not, names the
 * field, the message, its title and the box to go to. Selector 0 tests the fields in order and
 * stops at the first fault, while a field's own number tests that field alone. The clock is held
 * at one day, since some date rules compare with today.
 */
#include "persons/PersonRules.h"
#include "platform/runtime/Clock.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace zefra;
using platform::runtime::Clock;

namespace {

const QString kPlaceholderCode = QStringLiteral("(Placeholder)");
const QString kPersonWarningTitle = QStringLiteral("Zefra     Person/Org -- Edit Warning");
// The date in this text is the day set in SetUp. If that day changes, this text and the cases
// dated 06/16/2026, one day later, have to change with it.
const QString kFutureDateMessage = QStringLiteral("The date value entered cannot be greater than the current date (06/15/2026).");

// A person that passes every check; each case changes what it tests.
PersonEntry validPerson()
{
    PersonEntry e;
    e.personId = QStringLiteral("123456789");
    // An untouched date mask counts as no date and passes. A mask filled in part, such as
    // 12/__/____, is refused by the check.
    e.qualsUpdated = QStringLiteral("__/__/____");
    // The apostrophe here and the quotes in the first name are deliberate: the passing cases
    // thereby also prove that such names are accepted.
    e.lastName = QStringLiteral("O'Neil");
    e.firstName = QStringLiteral("Ann \"Red\"");
    // Written with its dash, while the look-up below knows only ZQABC, so the entry passes only if
    // the check removes the dash before looking up.
    e.stateNwcg = QStringLiteral("ZQ-ABC");
    // Index 0 holds Org Level 1, so levels[n] is level n + 1.
    e.levels = {QStringLiteral("R1"), kPlaceholderCode, kPlaceholderCode, kPlaceholderCode};
    e.reviewDate = QStringLiteral("__/__/____");
    e.availabilityLastUpdated = QStringLiteral("__/__/____");
    e.dateOfBirth = QStringLiteral("__/__/____");
    e.antSeparationDate = QStringLiteral("__/__/____");
    return e;
}

// The pick lists: State-NWCG ZQABC, level 1 R1 and R2, levels 2 to 4 D1 and the placeholder,
// jet port BOI, employment status PERM. Look-ups compare as typed (an apostrophe is simply not found).
PersonLists personPickLists()
{
    PersonLists l;
    l.nwcgExists = [](const QString& c) { return c.compare(QStringLiteral("ZQABC"), Qt::CaseInsensitive) == 0; };
    // The level counts from 1. D1 is a valid code for levels 2 to 4, so a case that puts D1 after
    // placeholders gets past this look-up and fails on the placeholder rule alone.
    l.levelExists = [](int level, const QString& c) {
        const QStringList codes = level == 1 ? QStringList{"R1", "R2", kPlaceholderCode} : QStringList{"D1", kPlaceholderCode};
        return codes.contains(c, Qt::CaseInsensitive);
    };
    // Unlike the look-ups above, this one and the next distinguish capitals from small letters.
    l.jetPortExists = [](const QString& c) { return c == u"BOI"; };
    l.employmentStatusExists = [](const QString& c) { return c == u"PERM"; };
    return l;
}

class PersonRulesTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::set(QDateTime(QDate(2026, 6, 15), QTime(9, 0))); }
    // The clock is set for the whole program, so the real time must be given back or later tests
    // would run on the fixed day.
    void TearDown() override { Clock::useRealTime(); }
};

struct PersonCheckCase {
    const char* name;
    // Applied to a fresh valid entry, so whatever it leaves alone is known to pass.
    std::function<void(PersonEntry&)> change;
    // The selector passed to the check: 0 for all fields, otherwise the number of the one field to
    // test.
    int sel;
    int field;       // 0: passes
    QString message; // the start of the message
    QString title;
    // The box expected to get the focus in the organisation unit: 0 for State-NWCG, 1 to 4 for the
    // Org Levels. With -1 it is not compared.
    int focusLevel = -1;
};

TEST_F(PersonRulesTest, FirstFailingFieldWins)
{
    // Expected for the levels placeholder, placeholder, D1, placeholder. Level 2 follows the rule,
    // level 3 is the first to break it, so the text names level 3 as the fault and level 1 as the
    // place where the placeholders began, and the focus goes to 3.
    const QString placeholderRule = QStringLiteral(
        "'* Org Level 3' MUST be a '(Placeholder)' value because '* Org Level 1' has already been established as a '(Placeholder)'. "
        "\r\n\r\nOnce an 'Org Level' is established as a '(Placeholder)', on a given row, ALL subsequent 'Org Level' entries on "
        "that row must also be established as '(Placeholder)' entries. ");
    // Dashes do not count towards the nine: 123-45-67 is nine characters as typed but has seven
    // digits, and is refused. Letters do count, so AB1234567 passes, while 12345678 followed by an
    // apostrophe does not.
    const QString idMessage = QStringLiteral("The Person ID must be 9 digits long.");
    // Some neighbouring cases mark where a rule ends. A separation date may lie in the future but
    // must exist, so 06/16/2030 passes and 13/01/2030, with a month 13, fails. A weight of one
    // blank counts as none, and 1e999 is refused although it is written like a number, being
    // beyond the range of a double. The entry with both id and last name wrong fixes the order of
    // the tests. The last two cases show that a single selector neither reports faults elsewhere
    // nor misses its own.
    const PersonCheckCase cases[] = {
        {"valid person", [](PersonEntry&) {}, 0, 0, {}, {}},
        {"id of 8", [](PersonEntry& e) { e.personId = "12345678"; }, 0, kPersonId, idMessage, kPersonWarningTitle},
        {"id of 10", [](PersonEntry& e) { e.personId = "1234567890"; }, 0, kPersonId, idMessage, kPersonWarningTitle},
        {"id with dashes", [](PersonEntry& e) { e.personId = "123-45-67"; }, 0, kPersonId, idMessage, kPersonWarningTitle},
        {"id with an apostrophe", [](PersonEntry& e) { e.personId = "12345678'"; }, 0, kPersonId, idMessage, kPersonWarningTitle},
        {"id with letters", [](PersonEntry& e) { e.personId = "AB1234567"; }, 0, 0, {}, {}},
        {"id and last name both wrong: the id first", [](PersonEntry& e) { e.personId = "1"; e.lastName.clear(); }, 0, kPersonId, idMessage, kPersonWarningTitle},
        {"no last name", [](PersonEntry& e) { e.lastName.clear(); }, 0, kPersonLastName, "You must enter a Last '* Name' value.", kPersonWarningTitle},
        {"no first name", [](PersonEntry& e) { e.firstName.clear(); }, 0, kPersonFirstName, "You must enter a First '* Name' value.", kPersonWarningTitle},
        {"quals updated tomorrow", [](PersonEntry& e) { e.qualsUpdated = "06/16/2026"; }, 0, kPersonQualsUpdated, kFutureDateMessage, "Quals Updated -- Edit Warning"},
        {"review date half typed", [](PersonEntry& e) { e.reviewDate = "12/__/____"; }, 0, kPersonReviewDate, "The Date entered must be",
         "Review Date -- Edit Warning"},
        {"birth on 02/30", [](PersonEntry& e) { e.dateOfBirth = "02/30/2001"; }, 0, kPersonDateOfBirth, "The Date entered must be",
         "Date of Birth -- Edit Warning"},
        {"availability tomorrow", [](PersonEntry& e) { e.availabilityLastUpdated = "06/16/2026"; }, 0, kPersonAvailabilityLastUpdated, kFutureDateMessage,
         "Last Updated -- Edit Warning"},
        {"separation in the future passes", [](PersonEntry& e) { e.antSeparationDate = "06/16/2030"; }, 0, 0, {}, {}},
        {"separation not a date", [](PersonEntry& e) { e.antSeparationDate = "13/01/2030"; }, 0, kPersonAntSeparationDate, "The Date entered must be",
         "     Anticipated Separation Date -- Edit Warning"},
        {"no State-NWCG", [](PersonEntry& e) { e.stateNwcg.clear(); }, 0, kPersonOrgUnit, "You must enter or select a valid '* State-NWCG' value.",
         kPersonWarningTitle, 0},
        {"State-NWCG without its dash", [](PersonEntry& e) { e.stateNwcg = "ZQABC"; }, 0, 0, {}, {}},
        {"State-NWCG with an apostrophe", [](PersonEntry& e) { e.stateNwcg = "ZQ'AB"; }, 0, kPersonOrgUnit,
         "You must enter or select a valid '* State-NWCG' value.", kPersonWarningTitle, 0},
        {"level 1 typed, not picked", [](PersonEntry& e) { e.levels[0] = "R9"; }, 0, kPersonOrgUnit, "You must enter or select a valid '* Org Level 1' value.",
         kPersonWarningTitle, 1},
        {"level 2 empty", [](PersonEntry& e) { e.levels[1].clear(); }, 0, kPersonOrgUnit, "You must enter or select a valid '* Org Level 2' value.",
         kPersonWarningTitle, 2},
        {"placeholders from level 2 on", [](PersonEntry&) {}, kPersonOrgUnit, 0, {}, {}},
        {"a code after placeholders", [](PersonEntry& e) { e.levels = {kPlaceholderCode, kPlaceholderCode, "D1", kPlaceholderCode}; }, 0, kPersonOrgUnit, placeholderRule, kPersonWarningTitle, 3},
        {"jet port not in the list", [](PersonEntry& e) { e.primaryJetPort = "XYZ"; }, 0, kPersonPrimaryJetPort,
         "You must enter or select a valid 'Primary Jet Port' value.", kPersonWarningTitle},
        {"second jet port with a quote", [](PersonEntry& e) { e.secondaryJetPort = "BO\"I"; }, 0, kPersonSecondaryJetPort,
         "You must enter or select a valid 'Second Jet Port' value.", kPersonWarningTitle},
        {"picked jet port", [](PersonEntry& e) { e.primaryJetPort = "BOI"; }, 0, 0, {}, {}},
        {"employment status", [](PersonEntry& e) { e.employmentStatus = "TEMP"; }, 0, kPersonEmploymentStatus,
         "You must enter or select a valid 'Emp Stat' value.", kPersonWarningTitle},
        {"weight 12a", [](PersonEntry& e) { e.weight = "12a"; }, 0, kPersonWeight, "Weight must be a Number.", "Zefra"},
        {"weight of one blank", [](PersonEntry& e) { e.weight = " "; }, 0, 0, {}, {}},
        {"weight 72.5", [](PersonEntry& e) { e.weight = "72.5"; }, 0, 0, {}, {}},
        {"weight 1e999", [](PersonEntry& e) { e.weight = "1e999"; }, 0, kPersonWeight, "Weight must be a Number.", "Zefra"},
        // One field: only that field is tested.
        {"selector 4 ignores a wrong id", [](PersonEntry& e) { e.personId = "1"; }, kPersonFirstName, 0, {}, {}},
        {"selector 12 tests the weight", [](PersonEntry& e) { e.weight = "x"; }, kPersonWeight, kPersonWeight, "Weight must be a Number.", "Zefra"},
    };
    for (const PersonCheckCase& c : cases) {
        // A new entry for each case, so that no change carries over to the next.
        PersonEntry e = validPerson();
        c.change(e);
        const PersonVerdict v = gPerson_Check(e, c.sel, personPickLists());
        SCOPED_TRACE(c.name);
        // For a passing case there is no field, message or title to compare.
        if (c.field == 0) {
            EXPECT_TRUE(v.ok) << v.message.toStdString();
            continue;
        }
        EXPECT_FALSE(v.ok);
        EXPECT_EQ(v.field, c.field);
        // Only the beginning is compared, which lets the table give long messages in short form;
        // the title has to match in full.
        EXPECT_TRUE(v.message.startsWith(c.message)) << v.message.toStdString();
        EXPECT_EQ(v.title, c.title);
        if (c.focusLevel >= 0) {
            EXPECT_EQ(v.focusLevel, c.focusLevel);
        }
    }
}

// The access test runs only for a user limited to organisation units, with the code undashed.
TEST_F(PersonRulesTest, OrganisationAccess)
{
    PersonLists l = personPickLists();
    QString askedState;
    // Stands for the user's access list: it covers units whose level 1 is R1 and notes the
    // State-NWCG it was asked about, so the test can tell whether the access test ran at all and
    // with which form of the code.
    l.olaCovers = [&](const QString& state, const std::array<QString, 4>& levels) {
        askedState = state;
        return levels[0] == u"R1";
    };
    PersonEntry e = validPerson();
    // The filter has not been switched on yet, so the entry passes without the access look-up
    // being called, and askedState stays empty.
    EXPECT_TRUE(gPerson_Check(e, 0, l).ok);
    EXPECT_TRUE(askedState.isEmpty()) << "no access test without the filter";

    l.olaFilter = true;
    EXPECT_TRUE(gPerson_Check(e, 0, l).ok);
    // The entry says ZQ-ABC; the access look-up must receive it without the dash, like the pick
    // list look-up.
    EXPECT_EQ(askedState, QStringLiteral("ZQABC"));
    // R2 is in the level 1 pick list but not covered by the access look-up, so the refusal can
    // come only from the access test. A code such as R9 would already fail as not in the list.
    e.levels[0] = QStringLiteral("R2");
    // Testing the organisation unit alone includes the access test too.
    const PersonVerdict v = gPerson_Check(e, kPersonOrgUnit, l);
    EXPECT_FALSE(v.ok);
    // Tells this refusal apart from a unit that is missing in the pick lists, which is reported
    // for the same field.
    EXPECT_TRUE(v.olaRefused);
    EXPECT_EQ(v.message, QStringLiteral("You must enter or select a valid combination of State-NWCG and Org Levels based on the "
                                        "'Org Level Access' (OLA) defined for you."));
}

} // namespace
