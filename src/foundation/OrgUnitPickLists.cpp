/*
 * Builds the SQL that offers a user the states and org levels their access rows allow, and runs
 * the leave, focus and pick handling of the five combos that show them. The free functions hold
 * the text, carry-down and query rules; the class feeds them the combos' texts and puts the
 * results into the data controls. Two flags tie the handlers together: while a level stands
 * refused the state's leave check steps aside, and while the state stands refused the level checks
 * do, so two refusals do not pull the focus back and forth. The constructor records edits; the
 * checks themselves run after attach().
 */
#include "foundation/OrgUnitPickLists.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "foundation/UnitCodes.h"
#include "platform/engine/EngineError.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <algorithm>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {


QString olaLevelColumn(int level) { return QStringLiteral("olauo_org_level%1").arg(level); }

// The stored access level as a pattern: "(Wildcard)" is "*", any other code keeps its own pattern
// characters. The typed text is the value.
eng::SqlFragment olaStoredLevelMatches(int level, const QString& typed)
{
    // Both %1 take the same column name, so one arg() fills them. The typed text is bound rather
    // than pasted in, so pattern characters in it stay plain text.
    eng::SqlFragment f(QStringLiteral(" AND jetlike(IIF(%1 = '(Wildcard)', '*', %1), ").arg(olaLevelColumn(level)));
    f.bind(typed);
    f.append(QStringLiteral(")"));
    return f;
}

// The user and, unless a filter panel's text stands for every state, the state.
eng::SqlFragment olaUserAndState(OrgPickVariant variant, const QString& user, const QString& state, const QString& prefix = {})
{
    // The prefix is the table alias with its dot, needed where the access table is joined to
    // another. Values are bound in the order their conditions are appended: user first, then
    // state.
    eng::SqlFragment f(QStringLiteral(" WHERE %1olauo_user_id = ").arg(prefix));
    f.bind(user);
    // A "*" anywhere in the state text lifts the state condition for the filter panel; in the
    // other variant it is compared as an ordinary code and must equal a stored one.
    if (!(variant == OrgPickVariant::FilterPanel && state.contains(QLatin1Char('*')))) {
        f.append(QStringLiteral(" AND %1olauo_state_nwcg = ").arg(prefix));
        f.bind(state);
    }
    return f;
}

} // namespace

// ---- rules ----

QString gsStateNwcg_DisplayFormat(const QString& text)
{
    // Each @ stands for one character: "ID123" shows as "ID-123" and "IDABCD" as "ID-ABCD".
    if (text.size() == 5)
        return QStringLiteral("@@-@@@");
    if (text.size() == 6)
        return QStringLiteral("@@-@@@@");
    // Any other length, an empty or half-typed code included, is shown as it is.
    return {};
}

QString gsStateNwcg_RemoveDash(const QString& text)
{
    // The formats put the dash before the last three or four characters and pad a short text with
    // blanks, so a code shown through the format of another length still has its dash there
    // ("QQL-MNO", " Q-QABC", "  -  *"). A dash among the first two characters is typed text.
    for (const qsizetype fromEnd : {4, 5}) {
        // Tries the place before the last three characters, then before the last four. "ID-ABCD"
        // has 7 characters: index 3 is "A", index 2 is the dash, giving "IDABCD".
        const qsizetype dash = text.size() - fromEnd;
        // The test for 2 comes first because a text shorter than the offset gives a negative
        // index, which at() must not receive.
        if (dash >= 2 && text.at(dash) == QLatin1Char('-'))
            return (text.left(dash) + text.mid(dash + 1)).trimmed();
    }
    return text;
}

// Returns the number, 1 to 4, of the first level that holds one of the two markers, or 0 when
// there is none. With levels "A", "(Placeholder)", "B" and an empty one it returns 2, and levels 3
// and 4 become "(Placeholder)". Found at level 4, it returns 4 and copies nothing.
int giOrgUnit_CarryDown(std::array<QString, 4>& levels, int fromLevel)
{
    // A start below 1 is taken as 1; a start above 4 skips the loop and gives 0.
    for (size_t i = static_cast<size_t>(std::max(fromLevel, 1) - 1); i < levels.size(); ++i) {
        if (levels[i].compare(gsUnitCode_Wildcard, Qt::CaseInsensitive) == 0 ||
            levels[i].compare(gsUnitCode_Placeholder, Qt::CaseInsensitive) == 0) {
            for (size_t later = i + 1; later < levels.size(); ++later)
                levels[later] = levels[i];
            return static_cast<int>(i) + 1;
        }
    }
    return 0;
}

eng::SqlFragment gOrgPick_StateListSql(OrgPickVariant variant, const QString& user)
{
    // DISTINCT is needed because a user can have several access rows in one state, and the join
    // would list that state once for each.
    eng::SqlFragment sql(" SELECT DISTINCT tbl_zefra_nwcgs.* "
                         " FROM   tbl_zefra_nwcgs "
                         " INNER JOIN tbl_zefra_uac_ola_user_org "
                         "         ON tbl_zefra_nwcgs.state_nwcg = tbl_zefra_uac_ola_user_org.olauo_state_nwcg "
                         " WHERE  olauo_user_id = ");
    sql.bind(user);
    // A state without a name is a unit all the same.
    if (variant == OrgPickVariant::PersonScreen)
        sql.append(QStringLiteral(" AND IFNULL(tbl_zefra_nwcgs.state_nwcg_name, '') <> 'wildcard' ORDER BY 1"));
    return sql;
}

eng::SqlFragment gOrgPick_WildcardCountSql(OrgPickVariant variant, int level, const QString& user, const QString& state,
                                           const std::array<QString, 4>& levels)
{
    eng::SqlFragment sql(" SELECT COUNT(*) AS xGenVal FROM tbl_zefra_uac_ola_user_org");
    sql += olaUserAndState(variant, user, state);
    // Only levels before this one narrow the count, so level 1 depends on user and state alone,
    // while level 3 also binds the texts of levels 1 and 2.
    for (int earlier = 1; earlier < level; ++earlier)
        sql += olaStoredLevelMatches(earlier, levels[static_cast<size_t>(earlier - 1)]);
    sql.append(QStringLiteral(" AND %1 = '(Wildcard)'").arg(olaLevelColumn(level)));
    return sql;
}

eng::SqlFragment gOrgPick_JoinedListSql(OrgPickVariant variant, int level, const QString& user, const QString& state,
                                        const std::array<QString, 4>& levels)
{
    // An earlier level must match the chosen code itself: a stored "(Wildcard)" there matches
    // nothing but the text "(Wildcard)".
    const QString n = QString::number(level);
    // The stored access code is the pattern and the level table's code the value, so one access
    // row can bring in several codes; DISTINCT removes those that more than one row brings in.
    eng::SqlFragment sql(QStringLiteral(" SELECT DISTINCT L.* FROM tbl_zefra_orgs_level%1 AS L"
                                        " INNER JOIN tbl_zefra_uac_ola_user_org AS O"
                                        "         ON jetlike(O.olauo_org_level%1, L.org_level%1_abbrev)")
                             .arg(n));
    sql += olaUserAndState(variant, user, state, QStringLiteral("O."));
    if (variant == OrgPickVariant::PersonScreen)
        sql.append(QStringLiteral(" AND L.org_level%1_abbrev <> '(Wildcard)'").arg(n));
    for (int earlier = 1; earlier < level; ++earlier) {
        sql.append(QStringLiteral(" AND jetlike(O.olauo_org_level%1, ").arg(earlier));
        sql.bind(levels[static_cast<size_t>(earlier - 1)]);
        sql.append(QStringLiteral(")"));
    }
    if (variant == OrgPickVariant::PersonScreen)
        sql.append(QStringLiteral(" ORDER BY 1"));
    return sql;
}

eng::SqlFragment gOrgPick_WholeListSql(OrgPickVariant variant, int level)
{
    // The filter panel keeps the "(Wildcard)" row as a choice and sets no order; the other variant
    // drops it and sorts by the first column.
    if (variant == OrgPickVariant::FilterPanel)
        return eng::SqlFragment(QStringLiteral(" SELECT * FROM tbl_zefra_orgs_level%1").arg(level));
    return eng::SqlFragment(
        QStringLiteral(" SELECT * FROM tbl_zefra_orgs_level%1 WHERE org_level%1_abbrev <> '(Wildcard)' ORDER BY 1").arg(level));
}

eng::SqlFragment gOrgPick_LevelListSql(OrgPickVariant variant, int level, const QString& user, const QString& state,
                                       const std::array<QString, 4>& levels)
{
    // Runs a query just to choose the list. An access row that fits the earlier levels and holds
    // "(Wildcard)" here permits any code, so the whole table is offered; otherwise the join limits
    // it. A null count reads as 0 and gives the join. A database error passes on to the caller.
    const QVariant count = gdbApplication.lookup(gOrgPick_WildcardCountSql(variant, level, user, state, levels));
    if (count.toInt() > 0)
        return gOrgPick_WholeListSql(variant, level);
    return gOrgPick_JoinedListSql(variant, level, user, state, levels);
}

eng::SqlFragment gOrgPick_AccessTestSql(const QString& user, const QString& state, const std::array<QString, 4>& levels,
                                        OrgPickVariant variant)
{
    eng::SqlFragment sql(" SELECT olauo_user_id AS xGenVal FROM tbl_zefra_uac_ola_user_org");
    sql += olaUserAndState(variant, user, state);
    // All four conditions apply to the same access row, so a unit whose levels are covered partly
    // by one row and partly by another is not covered.
    for (int level = 1; level <= 4; ++level)
        sql += olaStoredLevelMatches(level, levels[static_cast<size_t>(level - 1)]);
    return sql;
}

bool gbOLA_User_Org_Exists(const QString& user, const QString& state, const std::array<QString, 4>& levels,
                           OrgPickVariant variant)
{
    try {
        const QVariant v = gdbApplication.lookup(gOrgPick_AccessTestSql(user, state, levels, variant));
        // The query selects the user id, so a non-empty value means that at least one access row
        // matched.
        return !v.isNull() && !v.toString().isEmpty();
    } catch (const eng::RaisedError&) {
        // A failed query counts as no access, and the error is not reported here.
        return false;
    }
}

// ---- the combos ----

OrgUnitPickLists::OrgUnitPickLists(QObject* parent, OrgPickVariant variant, const OrgUnitCombos& combos)
    : QObject(parent), mVariant(variant), mCombos(combos)
{
    // A person or a unit shown after another keeps no format of the code before it.
    mCombos.cbosState_nwcg->setDisplayFormatRule(gsStateNwcg_DisplayFormat, gsStateNwcg_RemoveDash);
    // The list shows each code as the box shows it once picked: one fixed format would cut a
    // 6-character code wrongly and pad "*".
    if (ui::GridColumn* column = mCombos.cbosState_nwcg->dropDownList()->list()->columns().byField(QStringLiteral("state_nwcg")))
        column->setFormatRule(gsStateNwcg_DisplayFormat);
    // Connected here rather than in attach(): Qt calls slots in the order they were connected, so
    // a pick is already recorded as an edit when the click handlers from attach() run.
    for (ui::DataCombo* combo : {mCombos.cbosState_nwcg, level(1), level(2), level(3), level(4)}) {
        connect(combo, &ui::DataCombo::change, this, [this, combo] { mEdited.insert(combo); });
        connect(combo, &ui::DataCombo::click, this, [this, combo] { mEdited.insert(combo); });
    }
}

bool OrgUnitPickLists::mbOLA() const { return msAGO_DataFilter.compare(gsAGO_FilterOLA, Qt::CaseInsensitive) == 0; }

// The box may show the code with a dash, but the queries compare it without one.
QString OrgUnitPickLists::msStateCode() const { return gsStateNwcg_RemoveDash(mCombos.cbosState_nwcg->text()); }

// Levels count from 1 to 4 and the array from 0 to 3, hence the n - 1 subscripts.
std::array<QString, 4> OrgUnitPickLists::maLevelTexts() const
{
    std::array<QString, 4> out;
    for (int n = 1; n <= 4; ++n)
        out[static_cast<size_t>(n - 1)] = level(n)->text();
    return out;
}

// Call it once: Qt cannot recognise a repeated lambda connection, so a second call would make the
// handlers run twice per event.
void OrgUnitPickLists::attach()
{
    ui::DataCombo* state = mCombos.cbosState_nwcg;
    auto openOnKey = [](ui::DataCombo* combo) {
        // The combo is captured by value because the returned handler outlives this call. Typing
        // opens the list; Enter (13) does not.
        return [combo](int keyAscii) {
            if (keyAscii != 13 && !combo->droppedDown())
                combo->setDroppedDown(true);
        };
    };
    connect(state, &ui::DataCombo::gotFocus, this, [this] {
        // Reformatting sets the combo's text although the user edited nothing, so with a record it
        // runs inside the record's showUnchanged; record may be null.
        if (mCombos.record)
            mCombos.record->showUnchanged([this] { mState_nwcg_SetFormat(); });
        else
            mState_nwcg_SetFormat();
    });
    connect(state, &ui::DataCombo::click, this, [this] { mState_nwcg_SetFormat(); });
    connect(state, &ui::DataCombo::keyPress, this, openOnKey(state));
    connect(state, &ui::DataCombo::lostFocus, this, [this] { cbosState_nwcg_LostFocus(); });
    for (int n = 1; n <= 4; ++n) {
        ui::DataCombo* combo = level(n);
        connect(combo, &ui::DataCombo::keyPress, this, openOnKey(combo));
        connect(combo, &ui::DataCombo::click, this, [this, n] { cbosOrg_Level_Click(n); });
        connect(combo, &ui::DataCombo::gotFocus, this, [this, n] { cbosOrg_Level_GotFocus(n); });
        connect(combo, &ui::DataCombo::lostFocus, this, [this, n] { cbosOrg_Level_LostFocus(n); });
    }
}

// Does not test mbOLA() itself, so the caller decides whether the user's limit applies.
void OrgUnitPickLists::mAGO_Apply_DataFilter_OLA_cbosState_Nwcg()
{
    try {
        mCombos.datNWCGs->setRecordSource(gOrgPick_StateListSql(mVariant, gsUser_Id));
        mCombos.datNWCGs->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), mCombos.caption + QStringLiteral(".mAGO_Apply_DataFilter_OLA_cbosState_Nwcg -- Error"));
    }
}

void OrgUnitPickLists::mAGO_Apply_DataFilter_OLA_cbosOrg_Level(int n)
{
    ui::DataControl* dat = mCombos.datOrgs_Level[static_cast<size_t>(n - 1)];
    try {
        // A failing count leaves the list as it was.
        const eng::SqlFragment sql = gOrgPick_LevelListSql(mVariant, n, gsUser_Id, msStateCode(), maLevelTexts());
        // The filter panel keeps a loaded list when query text and bound values are unchanged.
        // Editing level 3, for example, leaves level 2's values (user, state, level 1) as they
        // were. The wildcard count has already run by then; what is saved is the reload.
        if (mVariant == OrgPickVariant::FilterPanel && dat->hasRecordset() && dat->recordSource().text() == sql.text() &&
            dat->recordSource().values() == sql.values())
            return;
        dat->setRecordSource(sql);
        dat->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(),
                       mCombos.caption + QStringLiteral(".mAGO_Apply_DataFilter_OLA_cbosOrg_Level(%1) -- Error").arg(n));
    }
}

void OrgUnitPickLists::mAGO_Apply_DataFilter_OLA_AllLevels()
{
    if (!mbOLA())
        return;
    for (int n = 1; n <= 4; ++n)
        mAGO_Apply_DataFilter_OLA_cbosOrg_Level(n);
}

bool OrgUnitPickLists::mbOLA_User_Org_Exists() const
{
    return gbOLA_User_Org_Exists(gsUser_Id, msStateCode(), maLevelTexts(), mVariant);
}

void OrgUnitPickLists::mState_nwcg_SetFormat()
{
    ui::DataCombo* state = mCombos.cbosState_nwcg;
    const QString code = gsStateNwcg_RemoveDash(state->text());
    // The old format goes before the new text is set, and the new format comes last; otherwise a
    // 6-character code could pass through the format for 5. The code is read first, while the old
    // format may still put a dash in the text.
    state->setDisplayFormat(QString());
    state->setText(code);
    state->setDisplayFormat(gsStateNwcg_DisplayFormat(code));
}

// Unlike mState_nwcg_SetFormat, leaves the combo with no display format.
void OrgUnitPickLists::mState_nwcg_RemoveDash()
{
    ui::DataCombo* state = mCombos.cbosState_nwcg;
    const QString code = gsStateNwcg_RemoveDash(state->text());
    state->setDisplayFormat(QString());
    state->setText(code);
}

int OrgUnitPickLists::miCarryDown()
{
    std::array<QString, 4> levels = maLevelTexts();
    const int found = giOrgUnit_CarryDown(levels);
    if (found > 0) {
        // Writes back just the levels after the marker, so the combos up to and including it are
        // not set again.
        for (int n = found + 1; n <= 4; ++n)
            level(n)->setText(levels[static_cast<size_t>(n - 1)]);
    }
    return found;
}

bool OrgUnitPickLists::mbChanged(ui::DataCombo* combo) const
{
    // The screen's own answer comes first if it gave one. Next, a combo with a DataField property
    // is judged by its DataChanged property; any other counts as changed once an edit or pick was
    // recorded.
    if (valueChanged)
        return valueChanged(combo);
    if (combo->property("DataField").isValid())
        return combo->property("DataChanged").toBool();
    return mEdited.contains(combo);
}

void OrgUnitPickLists::mRefuse(ui::DataCombo* combo, const QString& label)
{
    gSound_Beep(1);
    ui::msgBox(gsMsg_MustSelectExisting(label), ui::OKOnly | ui::Exclamation);
    combo->setFocus();
}

void OrgUnitPickLists::cbosState_nwcg_LostFocus()
{
    ui::DataCombo* state = mCombos.cbosState_nwcg;
    // Text that is unchanged or empty is not tested, and the flag keeps its value.
    if (mbOrg_Level_Invalid || !mbChanged(state) || state->text().isEmpty())
        return;
    const QString code = gsStateNwcg_RemoveDash(state->text());
    if (!gbPickList_Contains(mCombos.datNWCGs, QStringLiteral("state_nwcg"), code)) {
        mRefuse(state, mCombos.stateLabel);
        mbState_nwcg_Invalid = true;
    } else {
        mbState_nwcg_Invalid = false;
        // The state is part of the level queries, so an accepted state calls for all four lists
        // again.
        mAGO_Apply_DataFilter_OLA_AllLevels();
    }
    // Runs after a refusal too, so the refused text also gets the format of its own length.
    mState_nwcg_SetFormat();
}

// The level number is unused because the carry-down looks at all four levels from the first.
void OrgUnitPickLists::cbosOrg_Level_Click(int)
{
    const int found = miCarryDown();
    // A marker on level 1 to 3 has just filled the levels after it, so the focus leaves them for
    // the state combo. On level 4 nothing was filled and the focus stays.
    if (found >= 1 && found <= 3)
        mCombos.cbosState_nwcg->setFocus();
}

// While a level is in error, the first earlier level whose text is not in its list takes the focus.
bool OrgUnitPickLists::mbRefocusEarlierInvalidLevel(int n)
{
    // A true result means the focus has moved and the caller must stop. Level 1 has no earlier
    // level to go back to.
    if (!mbOrg_Level_Invalid || n <= 1)
        return false;
    for (int earlier = 1; earlier < n; ++earlier) {
        if (!level(earlier)->isItemInList()) {
            level(earlier)->setFocus();
            return true;
        }
    }
    return false;
}

void OrgUnitPickLists::cbosOrg_Level_GotFocus(int n)
{
    if (mbState_nwcg_Invalid)
        return;
    if (mbRefocusEarlierInvalidLevel(n))
        return;
    ui::DataControl* dat = mCombos.datOrgs_Level[static_cast<size_t>(n - 1)];
    // Fills a list on focus only if it is unloaded or empty; a filled one is renewed when the
    // state or the level before it is left and accepted.
    if (mbOLA() && (!dat->hasRecordset() || dat->recordCount() == 0))
        mAGO_Apply_DataFilter_OLA_cbosOrg_Level(n);
}

void OrgUnitPickLists::cbosOrg_Level_LostFocus(int n)
{
    ui::DataCombo* combo = level(n);
    const QString text = combo->text();
    // A level is also left untested while the next one holds "(Placeholder)"; the n < 4 test keeps
    // level(n + 1) from asking for a fifth. A "(Wildcard)" is not exempt and must be in the list.
    // updateInProgress is optional, so it is tested before it is called.
    if (mbState_nwcg_Invalid || !mbChanged(combo) || text.isEmpty() || text.compare(gsUnitCode_Placeholder, Qt::CaseInsensitive) == 0 ||
        (n < 4 && level(n + 1)->text().compare(gsUnitCode_Placeholder, Qt::CaseInsensitive) == 0) || (updateInProgress && updateInProgress()))
        return;
    // While a level stands refused, an earlier bad level is dealt with first and nothing is
    // carried down until this level passes its own test.
    if (mbOrg_Level_Invalid) {
        if (mbRefocusEarlierInvalidLevel(n))
            return;
    } else {
        miCarryDown();
    }
    if (!combo->isItemInList()) {
        mRefuse(combo, mCombos.levelLabels[static_cast<size_t>(n - 1)]);
        mbOrg_Level_Invalid = true;
        if (validationFailed)
            validationFailed();
        return;
    }
    mbOrg_Level_Invalid = false;
    // Needed again because the path after an earlier refusal has not carried down yet. On the
    // normal path it repeats the same copy and supplies the result: the marker is still there, so
    // it is found again.
    const bool carried = miCarryDown() > 0;
    // Only the next list is renewed, as its query uses this level's text: leaving level 2 renews
    // level 3, and level 4 follows when level 3 is left and accepted.
    if (mbOLA() && n < 4)
        mAGO_Apply_DataFilter_OLA_cbosOrg_Level(n + 1);
    // The unit is complete once level 4 is left or a marker has filled the rest. The marker may
    // stand on any level, not just the one being left.
    if ((n == 4 || carried) && validateUnit)
        validateUnit();
}

} // namespace zefra
