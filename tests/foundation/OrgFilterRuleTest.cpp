/*
 * Runs one table of organisation rows through gStateOrgFilter_Refusal under the variants of three
 * kinds of caller. A refusal carries the field to focus and the message to show, and both are
 * compared exactly. Some rows break two conditions at once, because the message then reveals which
 * test ran first: the state, then the level lists, then the carry-down rule, then the OLA access
 * rows.
 */
#include <gtest/gtest.h>

#include "foundation/OrgFilterPanel.h"

#include <optional>

using zefra::StateOrgRow;
using zefra::StateOrgRuleVariant;

namespace {

const QString W = QStringLiteral("(Wildcard)");
const QString P = QStringLiteral("(Placeholder)");

// k is the label of the level that breaks the rule, j that of the level that set the value. The
// text is compared character for character, so the spaces before the line breaks and at the end
// belong to it.
QString mustBe(const QString& k, const QString& value, const QString& j)
{
    return "'" + k + "' MUST be a '" + value + "' value because '" + j + "' has already been established as a '" + value +
           "'. \r\n\r\nOnce an 'Org Level' is established as a '" + value +
           "', on a given row, ALL subsequent 'Org Level' entries on that row must also be established as '" + value +
           "' entries. ";
}

const QString kOla = QStringLiteral("You must enter or select a valid combination of State-NWCG and Org Levels based on "
                                    "the 'Org Level Access' (OLA) defined for you.");

// The one row rule of every organisation filter, in the variants of its callers: the panel's Apply
// Filter, the report wizard's step, the export and delete screens.
TEST(StateOrgFilterRule, TableOfCases)
{
    // testState decides whether an unlisted state refuses the row, focusOnLevelFailure whether an
    // unlisted level gets the focus, and testOla whether the access rows may refuse it.
    const StateOrgRuleVariant panel{.testState = false, .focusOnLevelFailure = false, .testOla = true};
    const StateOrgRuleVariant wizard{.testState = false, .focusOnLevelFailure = true, .testOla = true};
    const StateOrgRuleVariant exchange{.testState = true, .focusOnLevelFailure = true, .testOla = false};
    struct Case {
        const char* name;
        StateOrgRuleVariant variant;
        QString state;
        bool stateInList;
        std::array<QString, 4> levels;
        std::array<bool, 4> inList;
        bool ola, covered;
        // 0 stands for the State-NWCG field, 1 to 4 for the levels, and -1 for a refusal that
        // leaves the focus where it is. Since -1 is a real refusal, acceptance needs the empty
        // optional.
        std::optional<int> focus; // none: accepted
        QString message;
    };
    const std::array<bool, 4> all{true, true, true, true};
    // Three placeholders followed by a wildcard are refused at level 4 in the name of level 1, not
    // level 3: the message quotes the first system value on the row.
    const Case cases[] = {
        {"a plain unit", panel, "ID001", true, {"A", "B", "C", "D"}, all, false, false, std::nullopt, {}},
        {"wildcards carried down", panel, "ID001", true, {"A", W, W, W}, all, false, false, std::nullopt, {}},
        {"a code under a wildcard", panel, "ID001", true, {"A", W, "C", W}, all, false, false, 3,
         mustBe("Org Level 3", W, "Org Level 2")},
        {"a wildcard under a placeholder", panel, "ID001", true, {P, P, P, W}, all, false, false, 4,
         mustBe("Org Level 4", P, "Org Level 1")},
        {"the rule is exact: another case is a code", panel, "ID001", true, {"(wildcard)", "B", "C", "D"}, all, false,
         false, std::nullopt, {}},
        {"the panel leaves the focus on a level not in its list", panel, "ID001", true, {"A", "ZZ", "C", "D"},
         {true, false, true, true}, false, false, -1, "You must enter or select an existing 'Org Level 2:' value."},
        {"the first level not in its list is named", wizard, "ID001", true, {"A", "ZZ", "YY", "D"},
         {true, false, false, true}, false, false, 2, "You must enter or select an existing 'Org Level 2:' value."},
        {"the list test comes before the row rule", panel, "ID001", true, {W, "B", "C", "XX"},
         {true, true, true, false}, false, false, -1, "You must enter or select an existing 'Org Level 4:' value."},
        {"the panel does not test the state", panel, "QQ999", false, {"A", "B", "C", "D"}, all, false, false,
         std::nullopt, {}},
        {"the exchange screens test the state first", exchange, "QQ999", false, {"A", "ZZ", "C", "D"},
         {true, false, true, true}, false, false, 0, "You must enter or select an existing 'State-NWCG:' value."},
        {"an OLA user outside the access rows", panel, "ID001", true, {"A", "B", "C", "D"}, all, true, false, 0, kOla},
        {"an OLA user inside them", panel, "ID001", true, {"A", "B", "C", "D"}, all, true, true, std::nullopt, {}},
        {"no OLA test where the variant has none", exchange, "ID001", true, {"A", "B", "C", "D"}, all, true, false,
         std::nullopt, {}},
        {"the OLA test comes after the row rule", panel, "ID001", true, {W, "B", W, W}, all, true, false, 2,
         mustBe("Org Level 2", W, "Org Level 1")},
    };
    for (const Case& c : cases) {
        StateOrgRow row;
        row.state = c.state;
        row.stateInList = c.stateInList;
        row.levels = c.levels;
        row.levelInList = c.inList;
        bool asked = false;
        const auto refusal = zefra::gStateOrgFilter_Refusal(row, c.variant, {}, c.ola, [&] {
            asked = true;
            return c.covered;
        });
        // ASSERT ends the test on a mismatch, since the lines below dereference both optionals.
        ASSERT_EQ(refusal.has_value(), c.focus.has_value()) << c.name;
        if (refusal) {
            EXPECT_EQ(refusal->focus, *c.focus) << c.name;
            EXPECT_EQ(refusal->message, c.message) << c.name;
        }
        // The access rows are asked only once the rest of the row holds.
        if (asked) {
            EXPECT_TRUE(c.ola && c.variant.testOla) << c.name;
        }
    }
}

} // namespace
