#pragma once

#include "platform/engine/SqlFragment.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <functional>

namespace platform::ui {
class DataCombo;
class DataControl;
} // namespace platform::ui

// The State-NWCG and Org Level pick lists of an organisation unit: their lists (limited to the
// user's organisation-level access rows under the "OLA" filter), the check of a combo's text
// against its list when it is left, the carry-down of "(Wildcard)" and "(Placeholder)", the
// display dash of the State-NWCG code and the access test of a whole unit.
//
// Every query binds the combo texts: a code with an apostrophe is simply not found. The levels of
// the stored access rows keep their pattern meaning (the engine's jetlike, "(Wildcard)" read as
// "*"); a typed text is only ever the value matched, never a pattern.
namespace zefra {

// The person screen keeps a person's unit; the filter panels pick a unit to select by.
enum class OrgPickVariant {
    PersonScreen, // no 'wildcard' state row, no "(Wildcard)" level rows, lists ordered by code
    FilterPanel,  // every row; a State-NWCG text holding "*" stands for every state
};

// ---- rules without a window ----

// The display format of a State-NWCG text by its length: "@@-@@@" (5), "@@-@@@@" (6), else none.
QString gsStateNwcg_DisplayFormat(const QString& text);
// The code without a display dash ("AB-123" and "AB-1234" give "AB123" and "AB1234"), wherever a
// display format of either length put it ("QQL-MNO" gives "QQLMNO", " Q-QABC" "QQABC"); any other
// text is returned as it is.
QString gsStateNwcg_RemoveDash(const QString& text);
// The carry-down: from level fromLevel on, the first level (1 to 4) that is "(Wildcard)" or
// "(Placeholder)" (no regard to case, as the codes compare) gives its text to every later level.
// Returns that level, or 0 when there is none. Only the system rows count: a code such as
// "Placerville" is a code like any other.
int giOrgUnit_CarryDown(std::array<QString, 4>& levels, int fromLevel = 1);

// The queries (user id, State-NWCG code without dash, texts of the earlier levels; level 1 to 4).
platform::engine::SqlFragment gOrgPick_StateListSql(OrgPickVariant variant, const QString& user);
// The user's access rows for the state that hold "(Wildcard)" at the level and match every earlier
// level (as xGenVal).
platform::engine::SqlFragment gOrgPick_WildcardCountSql(OrgPickVariant variant, int level, const QString& user,
                                                        const QString& state, const std::array<QString, 4>& levels);
// The level's codes named by the user's access rows for the state and the earlier levels.
platform::engine::SqlFragment gOrgPick_JoinedListSql(OrgPickVariant variant, int level, const QString& user,
                                                     const QString& state, const std::array<QString, 4>& levels);
// Every code of the level (the person screen leaves "(Wildcard)" out).
platform::engine::SqlFragment gOrgPick_WholeListSql(OrgPickVariant variant, int level);
// The list of the level for the user: the whole list when a matching access row holds
// "(Wildcard)" at the level, otherwise the joined list. Engine failures go to the caller.
platform::engine::SqlFragment gOrgPick_LevelListSql(OrgPickVariant variant, int level, const QString& user,
                                                    const QString& state, const std::array<QString, 4>& levels);
// One of the user's access rows covers the whole unit (as xGenVal: the user id). On a filter panel
// a State-NWCG text holding "*" leaves the state out.
platform::engine::SqlFragment gOrgPick_AccessTestSql(const QString& user, const QString& state,
                                                     const std::array<QString, 4>& levels,
                                                     OrgPickVariant variant = OrgPickVariant::PersonScreen);
// The test itself on the application database; false on any error, without a message.
bool gbOLA_User_Org_Exists(const QString& user, const QString& state, const std::array<QString, 4>& levels,
                           OrgPickVariant variant = OrgPickVariant::PersonScreen);

// ---- the combos of a screen ----

// What a screen hands over: its five combos with their list data controls and its caption (for the
// error sources). The labels are the captions the messages name.
struct OrgUnitCombos {
    platform::ui::DataCombo* cbosState_nwcg = nullptr;
    std::array<platform::ui::DataCombo*, 4> cbosOrg_Level{};
    platform::ui::DataControl* datNWCGs = nullptr;
    std::array<platform::ui::DataControl*, 4> datOrgs_Level{};
    // The data control the combos are bound to, if any: the code shown with its dash as the
    // State-NWCG combo gets the focus is no change of its record.
    platform::ui::DataControl* record = nullptr;
    QString caption;
    QString stateLabel = QStringLiteral("* State-NWCG:");
    std::array<QString, 4> levelLabels{QStringLiteral("* Org Level 1:"), QStringLiteral("* Org Level 2:"),
                                       QStringLiteral("* Org Level 3:"), QStringLiteral("* Org Level 4:")};
};

// The pick lists of one screen. The screen creates it after building its controls, sets the data
// filter ("OLA" limits the lists) and its hooks, and calls attach() to connect the combos' events.
class OrgUnitPickLists : public QObject {
    Q_OBJECT
public:
    OrgUnitPickLists(QObject* parent, OrgPickVariant variant, const OrgUnitCombos& combos);

    // The screen's data filter; "OLA" (no regard to case) limits the lists and enables the test.
    QString msAGO_DataFilter;
    bool mbState_nwcg_Invalid = false;
    bool mbOrg_Level_Invalid = false;

    // Hooks of the screen (each may stay empty): an update that runs now (its own checks follow),
    // the record's validation refused, the check of the whole unit after a level was left
    // (the person check with its unit selector), and whether a combo's value was changed (default:
    // its bound field's change flag; an unbound combo's once typed into or picked from).
    std::function<bool()> updateInProgress;
    std::function<void()> validationFailed;
    std::function<void()> validateUnit;
    std::function<bool(platform::ui::DataCombo*)> valueChanged;

    bool mbOLA() const;
    // The State-NWCG text without its display dash, and the texts of the four levels.
    QString msStateCode() const;
    std::array<QString, 4> maLevelTexts() const;

    // Connects the combos' focus, key, pick and leave events.
    void attach();

    // The lists of the current user (only under "OLA"; otherwise the design lists stay).
    void mAGO_Apply_DataFilter_OLA_cbosState_Nwcg();
    void mAGO_Apply_DataFilter_OLA_cbosOrg_Level(int level);
    // Levels 1 to 4 in order, each for the state and earlier levels shown: at the first activation,
    // when a person becomes current, when a changed State-NWCG is left and accepted, and before the
    // unit is checked (lists built for another state or other earlier levels would refuse a unit the
    // access rows grant).
    void mAGO_Apply_DataFilter_OLA_AllLevels();
    // Whether one of the user's access rows covers the unit the combos show.
    bool mbOLA_User_Org_Exists() const;

    // The display dash from the text's length; the code written back without the dash (before a save).
    void mState_nwcg_SetFormat();
    void mState_nwcg_RemoveDash();
    // The carry-down on the combos; the level found or 0.
    int miCarryDown();

    // The events (attach() connects them; a screen may call them itself).
    void cbosState_nwcg_LostFocus();
    void cbosOrg_Level_Click(int level);
    void cbosOrg_Level_GotFocus(int level);
    void cbosOrg_Level_LostFocus(int level);

    const OrgUnitCombos& combos() const { return mCombos; }
    // While a level is in error, the first earlier level whose text is not in its list takes the
    // focus (true when one did).
    bool mbRefocusEarlierInvalidLevel(int level);

private:
    bool mbChanged(platform::ui::DataCombo* combo) const;
    void mRefuse(platform::ui::DataCombo* combo, const QString& label);
    platform::ui::DataCombo* level(int n) const { return mCombos.cbosOrg_Level[static_cast<size_t>(n - 1)]; }

    OrgPickVariant mVariant;
    // The unbound combos the user typed into or picked from.
    QSet<const platform::ui::DataCombo*> mEdited;
    OrgUnitCombos mCombos;
};

} // namespace zefra
