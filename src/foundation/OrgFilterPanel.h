#pragma once

#include "foundation/FormBuilder.h"
#include "foundation/OrgUnitPickLists.h"
#include "platform/engine/SqlFragment.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;

namespace platform::ui {
class DataCombo;
class DataControl;
} // namespace platform::ui

// The organisation filter panel: a State-NWCG combo, four Org Level combos and Apply Filter, at the
// top of the screens that list the rows of one organisation unit. Built once here; each screen only
// declares it (gOrgFilterPanel_Controls), sets its options and hands over its reload.
namespace zefra {

// ---- the state-org row rule, without a window ----

// The row as the combos hold it, with each combo's own answer whether its text is in its list.
struct StateOrgRow {
    QString state;
    bool stateInList = true;
    std::array<QString, 4> levels;
    std::array<bool, 4> levelInList{true, true, true, true};
};

// The label captions the messages name (as shown, colon included).
struct StateOrgLabels {
    QString state = QStringLiteral("State-NWCG:");
    std::array<QString, 4> levels{QStringLiteral("Org Level 1:"), QStringLiteral("Org Level 2:"),
                                  QStringLiteral("Org Level 3:"), QStringLiteral("Org Level 4:")};
};

// What differs between the callers of the rule.
struct StateOrgRuleVariant {
    bool testState = false;           // the State-NWCG text must be in its list first
    bool focusOnLevelFailure = false; // a level not in its list takes the focus
    bool testOla = true;              // an "OLA" user's unit must be covered by an access row
};

// Where the focus goes after a refusal: -1 stays, 0 the State-NWCG combo, 1 to 4 the level.
struct StateOrgRefusal {
    int focus = -1;
    QString message;
};

// The rule: every Org Level in its list, a "(Wildcard)" or "(Placeholder)" level repeated on every
// later level, and for an "OLA" user a unit one of the access rows covers (asked only when the rest
// holds). No refusal: the row may be used.
std::optional<StateOrgRefusal> gStateOrgFilter_Refusal(const StateOrgRow& row, const StateOrgRuleVariant& variant,
                                                       const StateOrgLabels& labels, bool ola,
                                                       const std::function<bool()>& olaCovered);

// ---- the panel ----

// The controls, made by the declarations below into this struct (the screen keeps it as a member).
struct OrgFilterControls {
    QGroupBox* fraPersonOrg = nullptr;
    QLabel* lblState_nwcg = nullptr;
    platform::ui::DataCombo* cbosState_nwcg = nullptr;
    std::array<QLabel*, 4> lblOrg_Level{};
    std::array<platform::ui::DataCombo*, 4> cbosOrg_Level{};
    platform::ui::DataControl* datNWCGs = nullptr;
    std::array<platform::ui::DataControl*, 4> datOrgs_Level{};
    QPushButton* cmdApplyFilter = nullptr;
};

// The pick lists' columns of every unit choice: the State-NWCG code, its name and geographic area;
// a level's code and name.
QList<forms::Column> gOrgUnit_StateColumns();
QList<forms::Column> gOrgUnit_LevelColumns(int level);

// The panel's declarations for forms::build: the frame at (left, top), its labels and combos with
// the tooltip ("Filter Value" or "Filter Values"), the list data controls and Apply Filter.
QList<forms::Control> gOrgFilterPanel_Controls(OrgFilterControls& c, int left, int top,
                                               const QString& tip = QStringLiteral("Filter Value"));

struct OrgFilterOptions {
    QString objectName; // the screen's object for the data filter
    QString caption;    // the screen's caption: the error sources
    QString title;      // the title of the rule's boxes (empty: the application title)
    StateOrgRuleVariant rule;
    bool leaveChecks = true; // a combo left with a text not in its list warns and takes the focus back
    // Without leave checks the State-NWCG combo is still tested when left. Unset: its warning is titled
    // as Apply Filter's boxes ("<tooltip> Edit") and the focus moves on. Set: the focus goes back to
    // the combo first and the warning has this title (empty: the application title).
    std::optional<QString> stateLeaveTitle;
    // A dash typed first in the State-NWCG text stays when the combo is left (the report wizard);
    // otherwise the first dash is taken out wherever it stands.
    bool leadingDashStays = false;
    // Apply Filter before the State-NWCG was accepted: this box (titled "Zefra", the focus to the
    // State-NWCG combo) instead of nothing at all.
    QString stateFirstMessage;
    // The State-NWCG text carries its dash ("ID-001") instead of showing it through a display format;
    // the unit handed on is the code without it.
    bool dashInText = false;
    // The unit choice of the group export and deletion screens: no Apply Filter (the screen acts on a
    // choice made in a list, through `chosen`), a typed "*" passes the State-NWCG leave check and the
    // levels are not checked when left.
    bool unitChoice = false;
    // The report wizard takes the unit on Next: no Apply Filter button.
    bool applyButton = true;
    // The lighter panel of the needs analysis (with leaveChecks off): a State-NWCG choice is not
    // tested against its list, Apply Filter clears the display format when it takes the focus and
    // sets none itself, every leave of the State-NWCG combo enables Reference Data and Apply leaves
    // it disabled after any of its warnings.
    bool lightChecks = false;
    // An Org Level that gets the focus while the State-NWCG text stands refused hands the focus back
    // to the State-NWCG combo.
    bool levelFocusToRefusedState = false;
};

// The unit a successful Apply Filter hands to the screen's reload.
struct OrgUnitChoice {
    QString state; // the code without a display dash; "*" in it: every state
    std::array<QString, 4> levels;
    bool allStates() const { return state.contains(u'*'); }
};

// The unit's persons as bound conditions on tbl_zefra_persons, each starting with " AND ": the state
// unless every state was chosen, and each level that is not "(Wildcard)". Codes match exactly, never
// as patterns.
platform::engine::SqlFragment gsOrgUnit_PersonsCondition(const OrgUnitChoice& unit);
// The unit choice's condition on tbl_zefra_persons in parentheses, bound, without a prefix: the state
// unless every state was chosen, each level equal to its text, a "(Wildcard)" level any value but Null.
platform::engine::SqlFragment gsOrgUnit_ChoiceCondition(const OrgUnitChoice& unit);

class OrgFilterPanel : public QObject {
    Q_OBJECT
public:
    OrgFilterPanel(QWidget* screen, OrgFilterControls& controls, OrgFilterOptions options);

    // The screen's reload of the chosen unit: true when the list now shows it; false when it could
    // not be loaded (the reload has reported why and kept the list it had).
    std::function<bool(const OrgUnitChoice&)> reload;
    // The unit choice: a choice made in a combo's list, after its carry-down.
    std::function<void(const OrgUnitChoice&)> chosen;
    // Disabled while a panel combo has the focus, enabled again when one is left and accepted.
    QAction* mnu_refdata = nullptr;
    // True while the screen closes because the focus went to its Cancel: a combo left then is not
    // checked (the group deletion screen).
    std::function<bool()> closing;

    QString msAGO_DataFilter;
    bool mbState_nwcg_Accepted = false;
    bool mbState_nwcg_Invalid = false;
    bool mbOrg_Level_Invalid = false;
    // Set by the screen while its Reference Data menu is handled: the State-NWCG leave check waits.
    bool mbRefDataMenu_Active = false;

    // Connects the combos' events and Apply Filter.
    void attach();
    // The data-filter step of the screen's load: "OLA" limits the State-NWCG list at once.
    void mAGO_Apply_DataFilter();
    // The open-time pre-fill from the user's default access row, then (with apply) Apply Filter.
    // True when a row was found.
    bool mPrefillFromDefault(bool apply = true);
    // The activation step: under "OLA" the four level lists again.
    void mActivate();
    // Apply Filter: the checks, then the reload; disabled only when the reload succeeded.
    void cmdApplyFilter_Click();
    // The state-org row rule on the combos, with its messages and focus.
    bool mbStateOrgFilter_IsValid();

    // Whether the combos hold a choice the list does not show yet (Apply Filter enabled).
    bool mbPending() const;
    // The combos' unit now, and the one the list shows (none before the first successful apply).
    OrgUnitChoice mChoice() const;
    const std::optional<OrgUnitChoice>& mApplied() const { return mAppliedUnit; }
    // The lists again after reference data was edited.
    void mRefreshLists();
    // Whether each Org Level text is in its list (levels 1 to 4, stopping at the first that is not).
    bool mb_cbosOrg_Level_AllInList() const;
    // The State-NWCG leave check, as the Reference Data menu runs it first; true when it passed.
    bool mbState_nwcg_LeaveCheck();
    // With the dash in the text: a 5- or 6-character code without one gets it after the second.
    void mState_nwcg_InsertDash();
    void mState_nwcg_RemoveTypedDash();

    OrgUnitPickLists& lists() { return *mLists; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mState_GotFocus();
    void mState_Change();
    void mState_Click();
    void mState_LostFocus();
    void mLevel_GotFocus(int n);
    void mLevel_Click(int n);
    void mLevel_LostFocus(int n);
    bool mbStateInList() const;
    bool mbRefocusEarlierInvalid(int n);
    void mWarn(const QString& message, const QString& title = QString());
    void mSetRefData(bool on);
    void mState_nwcg_Rewrite(const QString& text);
    bool mbState_nwcg_Busy = false;
    platform::ui::DataCombo* level(int n) const { return mC.cbosOrg_Level[static_cast<size_t>(n - 1)]; }

    QWidget* mScreen;
    OrgFilterControls& mC;
    OrgFilterOptions mOpt;
    OrgUnitPickLists* mLists = nullptr;
    std::optional<OrgUnitChoice> mAppliedUnit;
};

} // namespace zefra
