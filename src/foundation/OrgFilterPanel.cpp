/*
 * Builds the State-NWCG and four Org Level filter row of a screen, watches the combos as the user
 * moves through them, and turns the chosen unit into SQL conditions. The control list is made
 * first, the panel is constructed over the finished controls, and attach() then connects their
 * events. Leaving the state combo sets mbState_nwcg_Accepted, which Apply requires; Apply
 * validates the row, calls the screen's reload and remembers the unit on success. The two
 * "Invalid" flags keep the focus handlers quiet while a refused combo takes the focus back. The
 * enabled state of the Apply button doubles as the mark that something is not applied yet.
 */
#include "foundation/OrgFilterPanel.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/UnitCodes.h"
#include "platform/engine/Engine.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Prompts.h"

#include <QAction>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {


// Makes a label fit for use inside a sentence: "&Org Level 1:" becomes "Org Level 1".
QString plainCaption(const QString& caption) { return gsStr_RemoveEach(caption, {QStringLiteral("&"), QStringLiteral(":")}); }

// A panel control made into the screen's struct rather than a member of the window.
template <class W>
forms::Control into(W*& slot, forms::Control c)
{
    // The slot is captured by reference and filled only when make runs, so the struct that holds
    // it must still exist then, and its pointer must not be used before.
    c.make = [&slot](QWidget*, QWidget* parent) -> QWidget* {
        auto* w = new W(parent);
        slot = w;
        return w;
    };
    return c;
}

} // namespace

// Returns the first rule the row breaks, or nullopt when it passes. The order matters: list
// membership comes first, then the wildcard and placeholder rule, and last the access check, so
// olaCovered is called only for a row that is otherwise valid. In the result, focus 0 means the
// state combo, 1 to 4 a level, and -1 leaves the focus alone.
std::optional<StateOrgRefusal> gStateOrgFilter_Refusal(const StateOrgRow& row, const StateOrgRuleVariant& variant,
                                                       const StateOrgLabels& labels, bool ola,
                                                       const std::function<bool()>& olaCovered)
{
    if (variant.testState && !row.stateInList)
        return StateOrgRefusal{0, gsMsg_MustSelectExisting(labels.state)};
    for (int n = 1; n <= 4; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        if (!row.levelInList[i])
            return StateOrgRefusal{variant.focusOnLevelFailure ? n : -1, gsMsg_MustSelectExisting(labels.levels[i])};
    }
    // A wildcard or placeholder must be repeated in each level below it. With levels A,
    // (Wildcard), B, B the pass for j = 1 skips A, j = 2 finds the wildcard, and k = 3 differs, so
    // level 3 is refused. A placeholder below a wildcard is refused as well, because the same
    // value is required. Level 4 has nothing below it, so j stops at 3.
    for (int j = 1; j <= 3; ++j) {
        const QString p = row.levels[static_cast<size_t>(j - 1)];
        if (p != gsUnitCode_Wildcard && p != gsUnitCode_Placeholder)
            continue;
        for (int k = j + 1; k <= 4; ++k) {
            if (row.levels[static_cast<size_t>(k - 1)] == p)
                continue;
            const QString ck = plainCaption(labels.levels[static_cast<size_t>(k - 1)]);
            const QString cj = plainCaption(labels.levels[static_cast<size_t>(j - 1)]);
            return StateOrgRefusal{
                k, "'" + ck + "' " + "MUST be a '" + p + "' value because " + "'" + cj + "' " +
                       "has already been established as a '" + p + "'. " + gsCrLf(2) +
                       "Once an 'Org Level' is established as a '" + p + "', " +
                       "on a given row, ALL subsequent 'Org Level' entries on that row " + "must also be established as '" +
                       p + "' entries. "};
        }
    }
    // A missing olaCovered callback counts as not covered, so a restricted user is refused rather
    // than let through.
    if (variant.testOla && ola && !(olaCovered && olaCovered()))
        return StateOrgRefusal{0, QStringLiteral("You must enter or select a valid combination of State-NWCG ") +
                                      QStringLiteral("and Org Levels based on the 'Org Level Access' (OLA) defined for you.")};
    return std::nullopt;
}

QList<forms::Column> gOrgUnit_StateColumns()
{
    return {{.caption = "State-NWCG", .field = "state_nwcg", .width = 1400},
            {.caption = "Name", .field = "state_nwcg_name", .width = 2500},
            {.caption = "Geographic Area", .field = "nwcg_geograpnic_area", .width = 1800}};
}

// The level number is built into the field names: level 2 reads org_level2_abbrev and
// org_level2_name.
QList<forms::Column> gOrgUnit_LevelColumns(int level)
{
    const QString lv = QString::number(level);
    return {{.caption = "Org Level " + lv + " Code", .field = "org_level" + lv + "_abbrev", .width = 1500},
            {.caption = "Org Level " + lv + " Name", .field = "org_level" + lv + "_name", .width = 2500}};
}

// The returned entries keep references to the pointers in c, which are set as the controls are
// made. Positions inside the frame are relative to it; only the frame itself uses left and top.
QList<forms::Control> gOrgFilterPanel_Controls(OrgFilterControls& c, int left, int top, const QString& tip)
{
    const QString f = QStringLiteral("fraPersonOrg");
    QList<forms::Control> out{
        into(c.fraPersonOrg, {.name = f, .at = {left, top, 10530, 990}, .tip = QStringLiteral("Filter Values")}),
        into(c.datNWCGs, {.name = "datNWCGs", .table = "tbl_zefra_nwcgs",
                          .source = eng::SqlFragment("SELECT * FROM tbl_zefra_nwcgs")}),
        into(c.lblState_nwcg, {.name = "lblState_nwcg", .at = {180, 210, 1560, 255}, .caption = "State-NWCG:", .parent = f,
                               .tip = tip}),
        into(c.cbosState_nwcg,
             {.name = "cbosState_nwcg", .at = {180, 480, 1560, 315}, .parent = f, .tip = tip, .data = "datNWCGs",
              .columns = gOrgUnit_StateColumns(), .listField = "state_nwcg"}),
    };
    for (int n = 1; n <= 4; ++n) {
        const QString lv = QString::number(n);
        // Each level column is 1800 wide with a gap of 120, hence the step of 1920: level 1 starts
        // at 1860 and level 4 at 7620, ending at 9420 before the Apply button at 9540.
        const int x = 1860 + (n - 1) * 1920;
        const auto i = static_cast<size_t>(n - 1);
        forms::Control dat = into(c.datOrgs_Level[i], {.name = "datOrgs_Level", .table = "tbl_zefra_orgs_level" + lv,
                                                       .source = eng::SqlFragment("SELECT * FROM tbl_zefra_orgs_level" + lv)});
        dat.index = n;
        forms::Control lbl = into(c.lblOrg_Level[i], {.name = "lblOrg_Level", .at = {x, 210, 1800, 255},
                                                      .caption = "Org Level " + lv + ":", .parent = f, .tip = tip});
        lbl.index = n;
        // The combo finds its list by the name and index of the data control, such as
        // datOrgs_Level(2), so both must match the entry made above for the same n.
        forms::Control cbo = into(
            c.cbosOrg_Level[i],
            {.name = "cbosOrg_Level", .at = {x, 480, 1800, 315}, .parent = f, .tip = tip,
             .data = QStringLiteral("datOrgs_Level(%1)").arg(n), .columns = gOrgUnit_LevelColumns(n),
             .listField = "org_level" + lv + "_abbrev"});
        cbo.index = n;
        out << dat << lbl << cbo;
    }
    out << into(c.cmdApplyFilter, {.name = "cmdApplyFilter", .at = {9540, 420, 900, 420}, .caption = "Apply",
                                   .parent = f, .tip = "Apply Filter"});
    return out;
}

// The controls must exist already, since the label texts are read here. The lists object gets
// copies of those texts, so a caption changed later does not reach it, while this class reads the
// labels anew for its own warnings.
OrgFilterPanel::OrgFilterPanel(QWidget* screen, OrgFilterControls& controls, OrgFilterOptions options)
    : QObject(screen), mScreen(screen), mC(controls), mOpt(std::move(options))
{
    OrgUnitCombos combos;
    combos.cbosState_nwcg = mC.cbosState_nwcg;
    combos.cbosOrg_Level = mC.cbosOrg_Level;
    combos.datNWCGs = mC.datNWCGs;
    combos.datOrgs_Level = mC.datOrgs_Level;
    combos.caption = mOpt.caption;
    combos.stateLabel = mC.lblState_nwcg->text();
    for (int n = 1; n <= 4; ++n)
        combos.levelLabels[static_cast<size_t>(n - 1)] = mC.lblOrg_Level[static_cast<size_t>(n - 1)]->text();
    mLists = new OrgUnitPickLists(this, OrgPickVariant::FilterPanel, combos);
}

// Call it once: a second call would connect the handlers again and run each of them twice per
// event.
void OrgFilterPanel::attach()
{
    // The dash is either part of the text or only shown by the display format, never both;
    // otherwise it would appear twice.
    mC.cbosState_nwcg->setDisplayFormat(mOpt.dashInText ? QString() : QStringLiteral("@@-@@@"));
    mC.cmdApplyFilter->setEnabled(true);
    mC.cmdApplyFilter->setVisible(mOpt.applyButton && !mOpt.unitChoice);
    // Typing opens the list, except for Enter (13), which must not reopen a list the user has just
    // chosen from.
    auto openOnKey = [](ui::DataCombo* combo) {
        return [combo](int keyAscii) {
            if (keyAscii != 13 && !combo->droppedDown())
                combo->setDroppedDown(true);
        };
    };
    ui::DataCombo* state = mC.cbosState_nwcg;
    connect(state, &ui::DataCombo::gotFocus, this, [this] { mState_GotFocus(); });
    connect(state, &ui::DataCombo::change, this, [this] { mState_Change(); });
    connect(state, &ui::DataCombo::click, this, [this] { mState_Click(); });
    connect(state, &ui::DataCombo::keyPress, this, openOnKey(state));
    connect(state, &ui::DataCombo::lostFocus, this, [this] { mState_LostFocus(); });
    for (int n = 1; n <= 4; ++n) {
        ui::DataCombo* combo = level(n);
        connect(combo, &ui::DataCombo::gotFocus, this, [this, n] { mLevel_GotFocus(n); });
        connect(combo, &ui::DataCombo::change, this, [this] { mC.cmdApplyFilter->setEnabled(true); });
        connect(combo, &ui::DataCombo::click, this, [this, n] { mLevel_Click(n); });
        connect(combo, &ui::DataCombo::keyPress, this, openOnKey(combo));
        connect(combo, &ui::DataCombo::lostFocus, this, [this, n] { mLevel_LostFocus(n); });
    }
    connect(mC.cmdApplyFilter, &QPushButton::clicked, this, [this] {
        // The press took the focus from a combo whose leave check refused it and took it back: that
        // warning answered the click.
        if (mbState_nwcg_Invalid || mbOrg_Level_Invalid)
            return;
        cmdApplyFilter_Click();
    });
    // Only this mode needs to see the button gain the focus; the filter takes the dash out before
    // the click is handled.
    if (mOpt.lightChecks)
        mC.cmdApplyFilter->installEventFilter(this);
}

// A focus change that comes from switching windows is ignored, as the user has not moved from a
// combo to the button. The event is passed on in either case, so the button still gets its focus.
bool OrgFilterPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mC.cmdApplyFilter && event->type() == QEvent::FocusIn &&
        !ui::focusCrossesWindows(mC.cmdApplyFilter, static_cast<QFocusEvent*>(event)->reason()))
        mLists->mState_nwcg_RemoveDash();
    return QObject::eventFilter(watched, event);
}

void OrgFilterPanel::mAGO_Apply_DataFilter()
{
    msAGO_DataFilter = gsAGO_ObtainDataFilter(mOpt.objectName);
    // The lists object works from its own copy of the filter, so it must be set before the state
    // list is narrowed below.
    mLists->msAGO_DataFilter = msAGO_DataFilter;
    if (mLists->mbOLA())
        mLists->mAGO_Apply_DataFilter_OLA_cbosState_Nwcg();
}

void OrgFilterPanel::mActivate()
{
    if (mLists->mbOLA())
        mLists->mAGO_Apply_DataFilter_OLA_AllLevels();
}

// Fills the row with the user's default unit. Returns false when there is no default or the query
// fails. True means only that the combos were filled: with apply set, the filter run may still be
// refused.
bool OrgFilterPanel::mPrefillFromDefault(bool apply)
{
    QVariantList row;
    try {
        eng::Recordset rs = gdbApplication.openRecordset(
            eng::SqlFragment("SELECT olauo_state_nwcg, olauo_org_level1, olauo_org_level2, olauo_org_level3, "
                             "olauo_org_level4 FROM tbl_zefra_uac_ola_user_org WHERE olauo_user_id = ? "
                             "AND olauo_default = -1",
                             {gsUser_Id}),
            eng::dbOpenForwardOnly);
        // Only the first row is used. The column order sets the index: 0 is the state and 1 to 4
        // are the levels, as read back below.
        if (!rs.eof())
            for (int i = 0; i < 5; ++i)
                row << rs.value(i);
        rs.close();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, mOpt.caption + QStringLiteral(".Form_Load"));
        return false;
    }
    if (row.isEmpty())
        return false;
    mC.cbosState_nwcg->setDisplayFormat(QString());
    mC.cbosState_nwcg->setText(row[0].toString());
    if (mOpt.dashInText)
        mState_nwcg_InsertDash();
    else
        mC.cbosState_nwcg->setDisplayFormat(gsStateNwcg_DisplayFormat(row[0].toString()));
    for (int n = 1; n <= 4; ++n)
        level(n)->setText(row[n].toString());
    // The texts were set by code, so no leave check has run; without this, Apply would stop and
    // ask for a state first.
    mbState_nwcg_Accepted = true;
    if (apply)
        cmdApplyFilter_Click();
    return true;
}

bool OrgFilterPanel::mbStateInList() const
{
    // The search uses the text without its dash, so the answer is the same whether the dash is
    // currently in the text or not.
    return gbPickList_Contains(mC.datNWCGs, QStringLiteral("state_nwcg"), gsStateNwcg_RemoveDash(mC.cbosState_nwcg->text()));
}

OrgUnitChoice OrgFilterPanel::mChoice() const
{
    return {gsStateNwcg_RemoveDash(mC.cbosState_nwcg->text()), mLists->maLevelTexts()};
}

// The enabled flag works even when the button is hidden, so screens without a visible Apply can
// still ask. Qt also reports a widget as disabled while its parent is, which makes this read false
// too.
bool OrgFilterPanel::mbPending() const { return mC.cmdApplyFilter->isEnabled(); }

void OrgFilterPanel::mWarn(const QString& message, const QString& title)
{
    gSound_Beep(1);
    ui::msgBox(message, ui::OKOnly | ui::Exclamation, title);
}

// The handlers switch the menu off when a combo is entered and on again once leaving it is
// settled. A screen without this menu leaves the pointer null and nothing happens.
void OrgFilterPanel::mSetRefData(bool on)
{
    if (mnu_refdata)
        mnu_refdata->setEnabled(on);
}

bool OrgFilterPanel::mbStateOrgFilter_IsValid()
{
    // An "OLA" user's unit is checked against the level lists of the state and levels shown (the
    // lists are rebuilt when a combo is entered; one not entered since the state changed is stale).
    mLists->mAGO_Apply_DataFilter_OLA_AllLevels();
    StateOrgRow row;
    row.state = mChoice().state;
    row.stateInList = mbStateInList();
    // The membership answers must be read after the lists were rebuilt above, or they would
    // describe the lists of an earlier state.
    for (int n = 1; n <= 4; ++n) {
        row.levels[static_cast<size_t>(n - 1)] = level(n)->text();
        row.levelInList[static_cast<size_t>(n - 1)] = level(n)->isItemInList();
    }
    StateOrgLabels labels;
    labels.state = mC.lblState_nwcg->text();
    for (int n = 1; n <= 4; ++n)
        labels.levels[static_cast<size_t>(n - 1)] = mC.lblOrg_Level[static_cast<size_t>(n - 1)]->text();
    const std::optional<StateOrgRefusal> refusal = gStateOrgFilter_Refusal(
        row, mOpt.rule, labels, mLists->mbOLA(), [this] { return mLists->mbOLA_User_Org_Exists(); });
    if (!refusal)
        return true;
    // The focus is set before the message box opens, so the user is back in the refused combo once
    // it closes. A focus of -1 matches neither branch.
    if (refusal->focus == 0)
        mC.cbosState_nwcg->setFocus();
    else if (refusal->focus > 0)
        level(refusal->focus)->setFocus();
    mWarn(refusal->message, mOpt.title);
    return false;
}

// Runs from the button and from the prefill. The unit counts as applied only after validation and
// a successful reload; each earlier exit leaves mAppliedUnit and the enabled button as they were,
// so the user can try again.
void OrgFilterPanel::cmdApplyFilter_Click()
{
    if (!mbState_nwcg_Accepted) {
        if (!mOpt.stateFirstMessage.isEmpty()) {
            ui::msgBox(mOpt.stateFirstMessage, ui::OKOnly, QStringLiteral("Zefra"));
            // A disabled combo cannot take the focus, so it goes to the button instead.
            if (mC.cbosState_nwcg->isEnabled())
                mC.cbosState_nwcg->setFocus();
            else
                mC.cmdApplyFilter->setFocus();
        }
        return;
    }
    try {
        if (!mOpt.dashInText && !mOpt.lightChecks)
            mLists->mState_nwcg_SetFormat();
        if (!mbStateOrgFilter_IsValid()) { // its boxes show the normal pointer
            if (mOpt.lightChecks)
                mSetRefData(false);
            return;
        }
        // Taken once before the reload, so the unit remembered below is exactly the one that was
        // loaded, even if a combo changes meanwhile.
        const OrgUnitChoice choice = mChoice();
        bool loaded = true;
        // A screen that sets no reload callback counts as loaded. The hourglass lives only in this
        // block, so the pointer is normal again before a message box opens.
        if (reload) {
            ui::Hourglass busy;
            loaded = reload(choice);
        }
        if (!loaded) {
            gSound_Beep(1);
            ui::msgBox(QStringLiteral("The list could not be loaded for the chosen organisation unit; it still "
                                      "shows the one applied before."),
                       ui::OKOnly | ui::Exclamation, mOpt.caption);
            return;
        }
        mAppliedUnit = choice;
        mC.cmdApplyFilter->setEnabled(false);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, mOpt.caption + QStringLiteral(".cmdApplyFilter_Click"));
    }
}

void OrgFilterPanel::mRefreshLists()
{
    for (ui::DataControl* dat : std::initializer_list<ui::DataControl*>{mC.datNWCGs, mC.datOrgs_Level[0], mC.datOrgs_Level[1],
                                                                        mC.datOrgs_Level[2], mC.datOrgs_Level[3]}) {
        // The try block sits inside the loop so that one list that fails is reported and the
        // remaining ones are still refreshed.
        try {
            dat->refresh();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e, mOpt.caption + "." + forms::sourceName(dat) + QStringLiteral("_Error"));
        }
    }
}

bool OrgFilterPanel::mb_cbosOrg_Level_AllInList() const
{
    for (int n = 1; n <= 4; ++n)
        if (!level(n)->isItemInList())
            return false;
    return true;
}

// Changes the text without it counting as user input: while the flag is set, mState_Change returns
// at once, so it neither enables Apply nor edits the text again.
void OrgFilterPanel::mState_nwcg_Rewrite(const QString& text)
{
    mbState_nwcg_Busy = true;
    mC.cbosState_nwcg->setText(text);
    mbState_nwcg_Busy = false;
}

void OrgFilterPanel::mState_nwcg_InsertDash()
{
    const QString text = mC.cbosState_nwcg->text();
    // ABCDE becomes AB-CDE and ABCDEF becomes AB-CDEF. Shorter text is left alone while it is
    // being typed, and text that has a dash already is not given a second one.
    if ((text.size() == 5 || text.size() == 6) && !text.contains(u'-'))
        mState_nwcg_Rewrite(text.left(2) + u'-' + text.mid(2));
}

// The first dash typed is taken out when the combo is left ("AB-CDE" is ABCDE); with
// leadingDashStays a dash typed first stays and the text is refused as typed.
void OrgFilterPanel::mState_nwcg_RemoveTypedDash()
{
    const QString text = mC.cbosState_nwcg->text();
    // Starting the search at 1 overlooks a dash in first place. For AB-CDE the dash is at 2, and
    // joining the parts around it gives ABCDE. Only one dash is removed, so AB--CD keeps its
    // second.
    const qsizetype dash = text.indexOf(u'-', mOpt.leadingDashStays ? 1 : 0);
    if (dash < 0)
        return;
    mC.cbosState_nwcg->setDisplayFormat(QString());
    mState_nwcg_Rewrite(text.left(dash) + text.mid(dash + 1));
}

// ---- the combos' events ----

void OrgFilterPanel::mState_GotFocus()
{
    if (mOpt.dashInText) {
        mSetRefData(false);
        return;
    }
    // A level was refused and is taking the focus back, so this visit is only passing and the text
    // must stay as it is.
    if (mbOrg_Level_Invalid)
        return;
    mLists->mState_nwcg_RemoveDash();
    mSetRefData(false);
}

void OrgFilterPanel::mState_Change()
{
    if (mbState_nwcg_Busy)
        return;
    mC.cmdApplyFilter->setEnabled(true);
    // With the dash in the text it is added as soon as the fifth character arrives. Deleting just
    // the dash from AB-CDE leaves five characters, so it comes back at once.
    if (mOpt.dashInText)
        mState_nwcg_InsertDash();
    else
        mC.cbosState_nwcg->setDisplayFormat(QString());
}

void OrgFilterPanel::mState_Click()
{
    mC.cmdApplyFilter->setEnabled(true);
    if (!mOpt.lightChecks && !mbStateInList()) {
        mWarn(gsMsg_MustSelectExisting(mC.lblState_nwcg->text()));
        return;
    }
    // A state with an asterisk covers more than one state, so the levels are set to the wildcard.
    // This comes before the callback below, which therefore receives the changed levels.
    if (mC.cbosState_nwcg->text().contains(u'*'))
        for (int n = 1; n <= 4; ++n)
            level(n)->setText(gsUnitCode_Wildcard);
    if (mOpt.unitChoice && chosen)
        chosen(mChoice());
}

void OrgFilterPanel::mState_LostFocus()
{
    // No check is made while a refused level is regaining the focus, while the reference data menu
    // is in use, or while the screen closes; a warning there would get in the way of that action.
    if (mbOrg_Level_Invalid || mbRefDataMenu_Active || (closing && closing()))
        return;
    mbState_nwcg_LeaveCheck();
}

// Decides whether the state may be applied. Acceptance is withdrawn first, so each early return
// leaves Apply blocked until a later check succeeds. An empty box returns true without being
// accepted.
bool OrgFilterPanel::mbState_nwcg_LeaveCheck()
{
    mbState_nwcg_Accepted = false;
    // Nothing typed yet is no wrong entry: the focus may move on (Apply Filter waits for a state).
    if (mC.cbosState_nwcg->text().trimmed().isEmpty()) {
        if (mOpt.lightChecks)
            mSetRefData(true);
        return true;
    }
    if (!mOpt.dashInText)
        mState_nwcg_RemoveTypedDash();
    // A screen that only picks a unit takes a lone asterisk as "every state", even though the list
    // need not contain it.
    const bool everyState = mOpt.unitChoice && mC.cbosState_nwcg->text().trimmed() == u"*";
    if (!everyState && !mbStateInList()) {
        // There are three ways to refuse: hold the user in the combo and set the flag that
        // silences the other handlers, move the focus back and warn under the given title, or only
        // warn and let the focus go. The last builds its title from the button's tip, giving
        // "Apply Filter Edit".
        if (mOpt.leaveChecks) {
            mWarn(gsMsg_MustSelectExisting(mC.lblState_nwcg->text()));
            mbState_nwcg_Invalid = true;
            mC.cbosState_nwcg->setFocus();
        } else if (mOpt.stateLeaveTitle) {
            mC.cbosState_nwcg->setFocus();
            mWarn(gsMsg_MustSelectExisting(mC.lblState_nwcg->text()), *mOpt.stateLeaveTitle);
        } else {
            mWarn(gsMsg_MustSelectExisting(mC.lblState_nwcg->text()), mC.cmdApplyFilter->toolTip() + " Edit");
            mSetRefData(true);
        }
        return false;
    }
    mbState_nwcg_Invalid = false;
    if (mOpt.dashInText)
        mState_nwcg_InsertDash();
    else
        mLists->mState_nwcg_SetFormat();
    // The level lists depend on the state, so they are rebuilt only once the state has been found
    // valid.
    mLists->mAGO_Apply_DataFilter_OLA_AllLevels();
    mbState_nwcg_Accepted = true;
    mSetRefData(true);
    return true;
}

bool OrgFilterPanel::mbRefocusEarlierInvalid(int n)
{
    // The lists object decides by its own flag, so the panel's current value is copied over just
    // before asking.
    mLists->mbOrg_Level_Invalid = mbOrg_Level_Invalid;
    return mLists->mbRefocusEarlierInvalidLevel(n);
}

void OrgFilterPanel::mLevel_GotFocus(int n)
{
    if (mOpt.levelFocusToRefusedState && mbState_nwcg_Invalid) {
        mC.cbosState_nwcg->setFocus();
        return;
    }
    // While the state or an earlier level stands refused, this level's list is not rebuilt and the
    // menu is left as it is.
    if (mOpt.leaveChecks && (mbState_nwcg_Invalid || mbRefocusEarlierInvalid(n)))
        return;
    if (mLists->mbOLA())
        mLists->mAGO_Apply_DataFilter_OLA_cbosOrg_Level(n);
    mSetRefData(false);
}

void OrgFilterPanel::mLevel_Click(int n)
{
    mC.cmdApplyFilter->setEnabled(true);
    // This is a local copy. The combos below n are rewritten from it only when the carry-down
    // returns n; the clicked level and those above it are never touched here.
    std::array<QString, 4> levels = mLists->maLevelTexts();
    if (giOrgUnit_CarryDown(levels, n) == n)
        for (int k = n + 1; k <= 4; ++k)
            level(k)->setText(levels[static_cast<size_t>(k - 1)]);
    if (mOpt.unitChoice && chosen)
        chosen(mChoice());
}

void OrgFilterPanel::mLevel_LostFocus(int n)
{
    // Screens without leave checks, and those that only pick a unit, accept whatever was typed
    // here; the menu is simply released.
    if (!mOpt.leaveChecks || mOpt.unitChoice) {
        mSetRefData(true);
        return;
    }
    if (mbState_nwcg_Invalid || mbRefocusEarlierInvalid(n))
        return;
    if (!level(n)->isItemInList()) {
        mWarn(gsMsg_MustSelectExisting(mC.lblOrg_Level[static_cast<size_t>(n - 1)]->text()));
        // Set before the focus moves back, so that if the user had gone to the state combo, its
        // lost-focus handler returns without running its own check and warning.
        mbOrg_Level_Invalid = true;
        level(n)->setFocus();
        return;
    }
    // Carrying down waits until the level is known to be in its list, so a mistyped value is not
    // spread to the levels below.
    mLists->miCarryDown();
    mbOrg_Level_Invalid = false;
    mSetRefData(true);
}

namespace {

// The unit's terms: the state unless every state was chosen, then each level; a "(Wildcard)" level
// adds nothing, or "any value but Null" when wildcardNeedsValue.
QList<platform::engine::SqlFragment> orgUnitTerms(const OrgUnitChoice& unit, bool wildcardNeedsValue)
{
    QList<platform::engine::SqlFragment> terms;
    if (!unit.allStates())
        terms.append(platform::engine::SqlFragment("p_state_nwcg = ?", {unit.state}));
    // Only the level number, which comes from the loop, goes into the SQL text; the chosen codes
    // are bound as values. A placeholder level is compared like an ordinary code.
    for (int n = 1; n <= 4; ++n) {
        const QString& level = unit.levels[static_cast<size_t>(n - 1)];
        if (level != gsUnitCode_Wildcard)
            terms.append(platform::engine::SqlFragment(QStringLiteral("p_org_level%1 = ?").arg(n), {level}));
        else if (wildcardNeedsValue)
            terms.append(platform::engine::SqlFragment(QStringLiteral("p_org_level%1 IS NOT NULL").arg(n)));
    }
    return terms;
}

} // namespace

// Each term starts with AND, so the result must follow an existing WHERE condition. State ABCDE
// with level 1 X and wildcards below gives " AND p_state_nwcg = ? AND p_org_level1 = ?". Every
// state with four wildcards gives an empty fragment, which filters nothing.
platform::engine::SqlFragment gsOrgUnit_PersonsCondition(const OrgUnitChoice& unit)
{
    platform::engine::SqlFragment sql;
    for (const platform::engine::SqlFragment& term : orgUnitTerms(unit, false))
        sql += platform::engine::SqlFragment(" AND ") + term;
    return sql;
}

// A condition that stands on its own. Each level yields a term here, either a comparison or IS NOT
// NULL, so the parentheses are never empty even when every state is chosen. Unlike the condition
// above, a wildcard level leaves out persons whose level is Null.
platform::engine::SqlFragment gsOrgUnit_ChoiceCondition(const OrgUnitChoice& unit)
{
    return platform::engine::SqlFragment("(") + platform::engine::SqlFragment::allOf(orgUnitTerms(unit, true)) +
           platform::engine::SqlFragment(")");
}

} // namespace zefra
