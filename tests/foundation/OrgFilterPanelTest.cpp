#include "foundation/AppDatabaseFixture.h"
#include "foundation/ComboTyping.h"

#include "foundation/DatabaseFiles.h"
#include "foundation/OrgFilterPanel.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Prompts.h"

#include <QPushButton>
#include <QWidget>

#include <memory>

using namespace zefra;
namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

const QString kPanelWildcard = QStringLiteral("(Wildcard)");

// A window with nothing but the panel, in the filter form or the unit-choice form. The state AB123
// with level codes R1 / D1 / C1 / S1; the user "alice" has one access row, for AB123 only.
class OrgPanelVariant : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        sql("INSERT INTO tbl_zefra_nwcgs (state_nwcg, state_nwcg_name) VALUES ('AB123', 'Alpha')");
        sql("INSERT INTO tbl_zefra_orgs_level1 VALUES ('R1', 'Region 1')");
        sql("INSERT INTO tbl_zefra_orgs_level2 VALUES ('D1', 'District 1')");
        sql("INSERT INTO tbl_zefra_orgs_level3 VALUES ('C1', 'Crew 1')");
        sql("INSERT INTO tbl_zefra_orgs_level4 VALUES ('S1', 'Squad 1')");
        sql("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_state_nwcg, olauo_org_level1, olauo_org_level2,"
            " olauo_org_level3, olauo_org_level4) VALUES ('alice', 'AB123', '(Wildcard)', '(Wildcard)', '(Wildcard)',"
            " '(Wildcard)')");
        gsUser_Id = QStringLiteral("alice");
    }
    void TearDown() override
    {
        form.reset();
        AppDatabaseFixture::TearDown();
    }
    void open(bool unitChoice, bool ola)
    {
        form = std::make_unique<QWidget>();
        forms::build(form.get(), gOrgFilterPanel_Controls(c, 0, 0));
        gApplyDatabase(form.get());
        c.datNWCGs->refresh();
        for (ui::DataControl* dat : c.datOrgs_Level)
            dat->refresh();
        OrgFilterOptions o = options;
        o.caption = QStringLiteral("Panel");
        o.unitChoice = unitChoice;
        panel = new OrgFilterPanel(form.get(), c, o);
        panel->chosen = [this](const OrgUnitChoice& unit) { choices.append(unit); };
        panel->attach();
        if (ola) {
            panel->lists().msAGO_DataFilter = QStringLiteral("OLA");
            panel->lists().mAGO_Apply_DataFilter_OLA_cbosState_Nwcg();
            panel->mActivate();
        }
    }
    void type(ui::DataCombo* combo, const QString& text) { gTest_TypeIntoCombo(combo, text); }
    ui::DataCombo* level(int n) { return c.cbosOrg_Level[static_cast<size_t>(n - 1)]; }
    QStringList levelTexts()
    {
        QStringList out;
        for (int n = 1; n <= 4; ++n)
            out << level(n)->text();
        return out;
    }

    OrgFilterOptions options;
    std::unique_ptr<QWidget> form;
    OrgFilterControls c;
    OrgFilterPanel* panel = nullptr;
    QList<OrgUnitChoice> choices;
};

} // namespace

// What is checked when a combo is left, in either form: the unit choice lets a typed "*" through
// (every state) even when the user's list does not hold it, and never checks a level on leaving.
TEST_F(OrgPanelVariant, LeaveChecksOfTheUnitChoice)
{
    struct Case {
        bool unitChoice;
        int combo; // 0 the State-NWCG, 1 to 4 a level
        const char* text;
        const char* warning; // empty: none
    };
    const Case cases[] = {
        {true, 0, "*", ""},
        {false, 0, "*", "You must enter or select an existing 'State-NWCG:' value."},
        {true, 0, "ZZ999", "You must enter or select an existing 'State-NWCG:' value."},
        {true, 0, "AB-123", ""},
        {true, 2, "NOPE", ""},
        {false, 2, "NOPE", "You must enter or select an existing 'Org Level 2:' value."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.text) + (k.unitChoice ? " unit choice" : " filter"));
        open(k.unitChoice, true);
        EXPECT_EQ(c.cmdApplyFilter->isVisibleTo(form.get()), !k.unitChoice);
        if (k.combo > 0)
            type(c.cbosState_nwcg, QStringLiteral("AB123"));
        type(k.combo == 0 ? c.cbosState_nwcg : level(k.combo), QString::fromUtf8(k.text));
        const std::optional<ui::PromptRecord> r = recorder.takeNext();
        if (*k.warning == 0) {
            EXPECT_FALSE(r.has_value()) << (r ? r->text.toStdString() : std::string());
        } else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->text, QLatin1String(k.warning));
        }
        EXPECT_EQ(panel->mbState_nwcg_Invalid, k.combo == 0 && *k.warning != 0);
        EXPECT_EQ(panel->mbOrg_Level_Invalid, k.combo > 0 && *k.warning != 0);
    }
}

// Without leave checks the State-NWCG combo is still tested when left: by default the warning is
// titled as Apply Filter's boxes and the focus moves on; with its own title (empty: the application
// title) the focus comes back to the combo. A State-NWCG of the list, and the levels, pass silently.
TEST_F(OrgPanelVariant, StateLeaveWarningWithoutLeaveChecks)
{
    struct Case {
        std::optional<QString> title;
        const char* typed;
        const char* shownTitle; // empty: no warning; "*": the application title
        bool focusBack;
    };
    const Case cases[] = {
        {std::nullopt, "ZZ999", "Apply Filter Edit", false},
        {QString(), "ZZ999", "*", true},
        {QStringLiteral("Own"), "ZZ999", "Own", true},
        {QString(), "AB123", "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.typed) + " " + (k.title ? k.title->toStdString() : std::string("unset")));
        options.leaveChecks = false;
        options.stateLeaveTitle = k.title;
        open(false, false);
        level(1)->setFocus();
        type(c.cbosState_nwcg, QString::fromLatin1(k.typed));
        type(level(2), QStringLiteral("NOPE"));
        const std::optional<ui::PromptRecord> r = recorder.takeNext();
        if (*k.shownTitle == 0) {
            EXPECT_FALSE(r.has_value()) << (r ? r->text.toStdString() : std::string());
        } else {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->text, QStringLiteral("You must enter or select an existing 'State-NWCG:' value."));
            EXPECT_EQ(r->title, *k.shownTitle == '*' ? ui::applicationTitle() : QLatin1String(k.shownTitle));
            EXPECT_FALSE(recorder.takeNext().has_value()) << "the level is not checked on leaving";
        }
        // The window's focus widget: the one that has the focus once the window is active.
        EXPECT_EQ(form->focusWidget() != nullptr && c.cbosState_nwcg->isAncestorOf(form->focusWidget()), k.focusBack);
    }
}

// Where the focus goes when an Org Level is entered while the State-NWCG text stands refused: back
// to the State-NWCG combo where the panel asks for it, else it stays on the level.
TEST_F(OrgPanelVariant, LevelEnteredWhileTheStateStandsRefused)
{
    for (const bool toState : {true, false}) {
        SCOPED_TRACE(toState ? "to the state" : "stays");
        options.levelFocusToRefusedState = toState;
        open(false, false);
        type(c.cbosState_nwcg, QStringLiteral("ZZ999"));
        ASSERT_TRUE(recorder.takeNext().has_value());
        ASSERT_TRUE(panel->mbState_nwcg_Invalid);
        level(2)->setFocus();
        level(2)->enter();
        QWidget* focus = form->focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(c.cbosState_nwcg->isAncestorOf(focus), toState);
        EXPECT_EQ(level(2)->isAncestorOf(focus), !toState);
        EXPECT_FALSE(recorder.takeNext().has_value());
    }
}

// Leaving the State-NWCG combo takes out the first dash typed, so the code is found in the list;
// with leadingDashStays a leading dash stays and the text is refused as typed.
TEST_F(OrgPanelVariant, TypedDashTakenOutWhenTheStateIsLeft)
{
    struct Case {
        bool leadingDashStays;
        const char* typed;
        const char* shown; // once left: an accepted code through its display format
        bool refused;
    };
    const Case cases[] = {
        {true, "AB-123", "AB-123", false},
        {true, "A-B123", "AB-123", false},
        {true, "AB12-3", "AB-123", false},
        {true, "AB1-2-3", "AB12-3", true},
        {true, "-AB123", "-AB123", true},
        {false, "-AB123", "AB-123", false},
        {false, "A-B123", "AB-123", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.typed) + (k.leadingDashStays ? " leading dash stays" : ""));
        options.leaveChecks = false;
        options.stateLeaveTitle = QString();
        options.leadingDashStays = k.leadingDashStays;
        open(false, false);
        level(1)->setFocus();
        type(c.cbosState_nwcg, QString::fromLatin1(k.typed));
        const std::optional<ui::PromptRecord> r = recorder.takeNext();
        EXPECT_EQ(r.has_value(), k.refused) << (r ? r->text.toStdString() : std::string());
        EXPECT_EQ(c.cbosState_nwcg->text(), QLatin1String(k.shown));
    }
}

// A choice made in a list reaches the screen after its carry-down; typing alone does not.
TEST_F(OrgPanelVariant, ChoicesInTheListsReachTheScreen)
{
    open(true, false);
    type(c.cbosState_nwcg, QStringLiteral("AB123"));
    type(level(1), QStringLiteral("R1"));
    EXPECT_TRUE(choices.isEmpty());

    level(2)->enter();
    ASSERT_TRUE(level(2)->choose(kPanelWildcard));
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(levelTexts(), QStringList({"R1", kPanelWildcard, kPanelWildcard, kPanelWildcard}));
    EXPECT_EQ(choices[0].state, QStringLiteral("AB123"));
    EXPECT_EQ(choices[0].levels[3], kPanelWildcard);

    c.cbosState_nwcg->enter(); // the list is opened from the box, which clears the display dash
    ASSERT_TRUE(c.cbosState_nwcg->choose(QStringLiteral("*")));
    ASSERT_EQ(choices.size(), 2);
    EXPECT_TRUE(choices[1].allStates());
    EXPECT_EQ(levelTexts(), QStringList(4, kPanelWildcard));
    EXPECT_EQ(recorder.uncheckedCount(), 0);
}

// Once a State-NWCG was accepted (and is shown with its dash), "*" picked from the list with the
// arrow button, which takes no focus, is taken as every state like a typed one.
TEST_F(OrgPanelVariant, EveryStatePickedFromTheListAfterAnAcceptedState)
{
    for (const bool unitChoice : {false, true}) {
        SCOPED_TRACE(unitChoice ? "unit choice" : "filter");
        open(unitChoice, false);
        type(c.cbosState_nwcg, QStringLiteral("AB123"));
        ASSERT_EQ(c.cbosState_nwcg->text(), QStringLiteral("AB-123"));
        ASSERT_TRUE(c.cbosState_nwcg->choose(QStringLiteral("*")));
        EXPECT_EQ(c.cbosState_nwcg->text(), QStringLiteral("*"));
        EXPECT_EQ(levelTexts(), QStringList(4, kPanelWildcard));
        EXPECT_EQ(recorder.uncheckedCount(), 0);
        EXPECT_TRUE(panel->mChoice().allStates());
    }
}

// The condition of a unit: codes match exactly (no patterns, quotes are characters), "(Wildcard)"
// any value, "*" every state, "(Placeholder)" only itself.
TEST_F(OrgPanelVariant, ChoiceConditionSelectsTheUnitsPersons)
{
    sql("INSERT INTO tbl_zefra_persons (p_person_id, p_last_name, p_first_name, p_state_nwcg, p_org_level1, p_org_level2,"
        " p_org_level3, p_org_level4) VALUES"
        " ('1', 'A', 'A', 'AB123', 'R1', 'D1', 'C1', 'S1'),"
        " ('2', 'B', 'B', 'AB123', 'R1', 'D2', 'C1', 'S1'),"
        " ('4', 'D', 'D', 'CD456', 'R1', 'D1', 'C1', 'S1'),"
        " ('5', 'E', 'E', 'AB123', 'R%', 'D1', 'C1', 'S1'),"
        " ('6', 'F', 'F', 'AB123', 'O''X', '(Placeholder)', '(Placeholder)', '(Placeholder)')");
    struct Case {
        OrgUnitChoice unit;
        const char* ids;
    };
    const QString W = kPanelWildcard;
    const QString P = QStringLiteral("(Placeholder)");
    const Case cases[] = {
        {{"AB123", {"R1", "D1", "C1", "S1"}}, "1"},
        {{"AB123", {"R1", "D1", W, W}}, "1"},
        {{"AB123", {"R1", W, W, W}}, "1,2"},
        {{"*", {W, W, W, W}}, "1,2,4,5,6"},
        {{"AB123", {"R%", "D1", "C1", "S1"}}, "5"},    // "%" is a character, not a pattern
        {{"AB123", {"O'X", P, P, P}}, "6"},
        {{"AB123", {"O'X", W, W, W}}, "6"},
        {{"AB'123", {W, W, W, W}}, ""},
    };
    for (const Case& k : cases) {
        const eng::SqlFragment where = gsOrgUnit_ChoiceCondition(k.unit);
        eng::Recordset rs = gdbApplication.openRecordset(
            eng::SqlFragment("SELECT group_concat(p_person_id) FROM (SELECT p_person_id FROM tbl_zefra_persons WHERE ") +
                where + eng::SqlFragment(" ORDER BY 1)"),
            eng::dbOpenSnapshot);
        EXPECT_EQ(rs.field(0).value().toString(), QLatin1String(k.ids)) << where.text().toStdString();
    }
}
