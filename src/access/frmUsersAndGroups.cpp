/*
 * Administers the workgroup's accounts: it creates and deletes users, changes or clears passwords,
 * moves users in and out of groups and links a user to a person. load needs its three lists before
 * it shows any user; from then on a choice ends in mPrep_AllOtherBasedOn_User, which fills the
 * group lists and sets the buttons. mbFilling silences the combo's handlers while code changes the
 * box. The commands check the name and the permission before they write, then bring the screen up
 * to date. The read-only lock only takes buttons away, so it has to run after whatever enables
 * them.
 */
#include "access/frmUsersAndGroups.h"

#include "access/UserAdministration.h"
#include "access/UserBox.h"
#include "access/frmLogonAndPassword.h"
#include "foundation/AppDatabase.h"
#include "foundation/Configuration.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/Lookups.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modAccessSecurity.h"
#include "foundation/modRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/TextRules.h"
#include "platform/runtime/Twips.h"
#include "platform/security/Workgroup.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#include <algorithm>
#include <initializer_list>

namespace zefra {

namespace eng = platform::engine;
namespace sec = platform::security;
namespace ui = platform::ui;

namespace {

// Membership in this group serves as the test for an existing account, both before a user is
// created and before a command acts on one.
const QString kUsersGroup = QStringLiteral("Users");
const QString kPersonTip = QStringLiteral("Only required when User is a Member of the 'ZefraViewPrivate' Group");

// The person list: id, display name (the text the combo shows) and job title.
const eng::SqlFragment kPersonSource(
    "SELECT p_person_id, "
    "ifnull(p_last_name, '') || ', ' || ifnull(p_first_name, '') || ' ' || ifnull(p_middle_initial, '') AS xPersonName, "
    "p_job_title FROM tbl_zefra_persons ORDER BY xPersonName");

// The refusal of a User Id; a character no id may hold (an invisible one among them) is named.
QString invalidUserIdText(const QString& name = QString())
{
    // The general text comes first; the sentence about a single character is added only when a
    // refused one is found in the name. Callers that refuse for length pass no name and get the
    // general text alone.
    QString text = QStringLiteral("This User Id is invalid.") + gsCrLf(2) +
                   QStringLiteral("Valid User Id's are from 1 to 20 characters in length and may include any value except a "
                                  "NULL(char(0)) character.");
    if (const qsizetype at = platform::runtime::glText_FirstRefused(name, platform::runtime::TextUse::Identifier); at >= 0)
        text += gsCrLf(2) + QStringLiteral("The User Id cannot hold the character ") +
                platform::runtime::gsText_CharacterAt(name, at) + QLatin1Char('.');
    return text + gsCrLf(2) + QStringLiteral("Enter a valid User Id and try again.");
}

// Where the name goes in a list kept in order without regard to case.
int sortedPosition(const QStringList& items, const QString& name)
{
    // upper_bound finds the first entry greater than the name, so an equal name goes behind the
    // one already there. In "alpha", "Beta" the name "Alto" gets position 1 and "beta" gets
    // position 2, the end of the list. The entries must already be in this order.
    const auto it = std::upper_bound(items.cbegin(), items.cend(), name, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return static_cast<int>(it - items.cbegin());
}

// The texts are read in display order, so a position found in them is also the row at which to
// insert.
QStringList itemsOf(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList itemsOf(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Keeps the list in order by inserting each name at its place. This holds because
// mbPopulate_lstGroups starts from empty lists and adds through here.
void addSorted(QListWidget* list, const QString& name) { list->insertItem(sortedPosition(itemsOf(list), name), name); }

using forms::control;
using S = frmUsersAndGroups;

// Buttons and lists have the heights of their kind.
forms::Twips button(int left, int top, int width) { return {left, top, width, 375}; }
// Both group lists end at 540 + 1590 = 2130 twips, within the 2280 of their frame.
forms::Twips list(int left) { return {left, 540, 2100, 1590}; }

QList<forms::Control> controls()
{
    // Controls with a parent are placed from the corner of their frame: lblPerson has the top 360
    // although fraPerson itself starts at 4350. Moving a frame therefore takes its contents along.
    const QString user = QStringLiteral("fraUser");
    const QString groups = QStringLiteral("fraGroupMembership");
    const QString person = QStringLiteral("fraPerson");
    return {
        control(&S::fraUser, {.name = user, .at = {285, 203, 5700, 1365}, .caption = "User"}),
        control(&S::cboUser, {.name = "cboUser", .at = {150, 330, 2460, 315}, .parent = user, .editable = true}),
        control(&S::cmdUser_New, {.name = "cmdUser_New", .at = button(2760, 300, 1350), .caption = "&New", .parent = user}),
        control(&S::cmdUser_Delete, {.name = "cmdUser_Delete", .at = button(4200, 300, 1350), .caption = "&Delete", .parent = user}),
        control(&S::cmdUser_ChangePassword,
                {.name = "cmdUser_ChangePassword", .at = button(1650, 810, 1900), .caption = "Cha&nge Password", .parent = user}),
        control(&S::cmdUser_ClearPassword,
                {.name = "cmdUser_ClearPassword", .at = button(3650, 810, 1900), .caption = "Cl&ear Password", .parent = user}),

        control(&S::fraGroupMembership, {.name = groups, .at = {285, 1830, 5700, 2280}, .caption = "Group Membership"}),
        control(&S::Label1, {.name = "Label1", .at = {90, 270, 2100, 255}, .caption = "A&vailable Groups:", .parent = groups,
                             .buddy = "lstGroups_Available"}),
        control(&S::lstGroups_Available, {.name = "lstGroups_Available", .at = list(90), .parent = groups}),
        control(&S::cmdGroup_Add, {.name = "cmdGroup_Add", .at = button(2220, 900, 1140), .caption = "A&dd >>", .parent = groups}),
        control(&S::cmdGroup_Remove, {.name = "cmdGroup_Remove", .at = button(2220, 1380, 1140), .caption = "<< Remo&ve", .parent = groups}),
        control(&S::Label2, {.name = "Label2", .at = {3390, 270, 2100, 255}, .caption = "&Member of:", .parent = groups,
                             .buddy = "lstGroups_MemberOf"}),
        control(&S::lstGroups_MemberOf, {.name = "lstGroups_MemberOf", .at = list(3390), .parent = groups}),

        control(&S::fraPerson, {.name = person, .at = {285, 4350, 5700, 1380}, .caption = "Associate Person with User ", .tip = kPersonTip}),
        control(&S::lblPerson, {.name = "lblPerson", .at = {150, 360, 700, 255}, .caption = "&Person:", .parent = person,
                                .buddy = "cbosPerson", .tip = kPersonTip}),
        control(&S::datPerson, {.name = "datPerson", .table = "tbl_zefra_persons", .source = kPersonSource}),
        control(&S::cbosPerson, {.name = "cbosPerson", .at = {900, 330, 4650, 315}, .parent = person, .tip = kPersonTip,
                                 .data = "datPerson",
                                 .columns = {{.caption = "S S N", .field = "p_person_id", .width = 1200, .format = "000-00-0000"},
                                             {.caption = "Name (Last, First, Mid)", .field = "xPersonName", .width = 2800},
                                             {.caption = "Job Title", .field = "p_job_title", .width = 1800}},
                                 .listField = "xPersonName"}),
        control(&S::cmdUser_PersonAssociate, {.name = "cmdUser_PersonAssociate", .at = button(900, 840, 1350),
                                              .caption = "&Associate", .parent = person, .tip = kPersonTip}),
        control(&S::cmdUser_PersonDisAssociate,
                {.name = "cmdUser_PersonDisAssociate", .at = button(2370, 840, 1350), .caption = "Di&sassociate", .parent = person}),
    };
}

} // namespace

frmUsersAndGroups::frmUsersAndGroups(QWidget* parent) : ShellDialog(ScreenGuard::object(gsUsersAndGroups_Object), parent)
{
    setObjectName(QStringLiteral("frmUsersAndGroups"));
    setWindowTitle(QStringLiteral("Zefra  Users And Groups"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(formFont(8.25, false));
    // Creates the controls, so it has to come before the connections below, which use their
    // pointers.
    forms::build(this, controls());
    // Wider than the original by 600 twips: the platform's font needs the room.
    setFixedSize(platform::twipsToPixels(6270), platform::twipsToPixels(5940));

    // Typing and choosing from the list arrive separately: textEdited for typed text, activated
    // for a picked entry. Text set by code sends neither.
    connect(cboUser->lineEdit(), &QLineEdit::textEdited, this, [this] { cboUser_Change(); });
    connect(cboUser, &QComboBox::activated, this, [this] { cboUser_Click(); });
    gUserBox_ChooseOnEnter(cboUser, [this](int index) { mChooseUser(index); });
    connect(cmdUser_New, &QPushButton::clicked, this, [this] { cmdUser_New_Click(); });
    connect(cmdUser_Delete, &QPushButton::clicked, this, [this] { cmdUser_Delete_Click(); });
    connect(cmdUser_ChangePassword, &QPushButton::clicked, this, [this] { cmdUser_ChangePassword_Click(); });
    connect(cmdUser_ClearPassword, &QPushButton::clicked, this, [this] { cmdUser_ClearPassword_Click(); });
    connect(cmdGroup_Add, &QPushButton::clicked, this, [this] { cmdGroup_Add_Click(); });
    connect(cmdGroup_Remove, &QPushButton::clicked, this, [this] { cmdGroup_Remove_Click(); });
    connect(cmdUser_PersonAssociate, &QPushButton::clicked, this, [this] { cmdUser_PersonAssociate_Click(); });
    connect(cmdUser_PersonDisAssociate, &QPushButton::clicked, this, [this] { cmdUser_PersonDisAssociate_Click(); });
    connect(cbosPerson, &ui::DataCombo::keyPress, this, [this](int keyAscii) {
        // Typing in the person box opens its list. Enter, 13, and the key code 0 don't.
        if (keyAscii != 0 && keyAscii != 13)
            cbosPerson->setDroppedDown(true);
    });
    forms::routeListErrors(this);
}

// ---- loading -------------------------------------------------------------------------------------

bool frmUsersAndGroups::load()
{
    gCenterForm(this);
    // Collects the names of the failed readings. The loop goes on after a failure, so if the first
    // and the third fail, the second box names both.
    QString failures;
    const struct {
        const char* name;
        const char* sql;
        QStringList* list;
    } readings[] = {
        {"mbObtain_AUG_Excluded_Groups", "SELECT augeg_group_id FROM tbl_zefra_uac_aug_excluded_groups",
         &maExcluded_Groups},
        {"mbObtain_AUG_Excluded_Users", "SELECT augeu_user_id FROM tbl_zefra_uac_aug_Excluded_Users", &maExcluded_Users},
        {"mbObtain_AGO_Groups", "SELECT agog_Group_Id FROM tbl_zefra_uac_AGO_Groups", &maAGO_Groups},
    };
    for (const auto& reading : readings) {
        // gbObtain_ColumnList returns true when the reading failed, so false goes on to the next
        // list.
        if (!gbObtain_ColumnList(QLatin1String(reading.sql), *reading.list))
            continue;
        // Without its lists the screen would show and let change the accounts it must hide.
        mbLoadFailed = true;
        failures += QLatin1String(reading.name) + QStringLiteral(" -- failed ");
        gSound_Beep(1);
        ui::msgBox(failures + gsCrLf(2) + QStringLiteral("Cannot continue.") + gsCrLf(2) +
                       QStringLiteral("If this problem persists, contact the Zefra Technical Support Staff."),
                   ui::OKOnly | ui::Critical, QStringLiteral("System Admin -- Users and Groups"));
        failures += gsCrLf(1);
    }
    if (mbLoadFailed)
        return false;
    // This already chooses the first user, at a time when the person list isn't open yet.
    // mPrep_AllOtherBasedOn_User copes with that, and firstActivation runs the choice again once
    // the list is there.
    mbPopulate_cboUser(false);
    datPerson->setDatabase(gdbApplication);
    forms::refreshLists(this);
    return true;
}

void frmUsersAndGroups::firstActivation()
{
    // Now with the person list open.
    cboUser_Click();
    // The chosen user's name selected, as the box that has the focus shows it: typing replaces it.
    cboUser->setFocus();
    cboUser->lineEdit()->selectAll();
}

// Fills the box with the users an administrator may see, sorted without regard to case. Returns
// true when the workgroup could not be read; vbBypassListindex leaves the box without a choice.
bool frmUsersAndGroups::mbPopulate_cboUser(bool vbBypassListindex)
{
    // Clearing and filling the box must not be taken for a choice, so cboUser_Change and
    // cboUser_Click return at once until this is lowered. Each way out of the method lowers it,
    // the failure included.
    mbFilling = true;
    cboUser->clear();
    cboUser->clearEditText();
    try {
        sec::Workgroup wg;
        wg.refresh();
        // A user is hidden by name or by membership: whoever belongs to an excluded group is left
        // out too. If group G is excluded and user U is its member, U isn't listed even when the
        // list of excluded users doesn't name U.
        QStringList hidden;
        for (const QString& group : maExcluded_Groups) {
            try {
                hidden << wg.usersOfGroup(group);
            } catch (const eng::RaisedError&) {
                // No such group: it hides nobody.
            }
        }
        QStringList names;
        for (const QString& user : wg.users())
            if (!gbName_IsListed(maExcluded_Users, user) && !gbName_IsListed(hidden, user))
                names << user;
        std::sort(names.begin(), names.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        cboUser->addItems(names);
        // Qt selects the first entry when an empty combo box is filled, so the choice is taken
        // back before the caller's wish is applied.
        cboUser->setCurrentIndex(-1);
        cboUser->clearEditText();
    } catch (const eng::RaisedError& e) {
        mbFilling = false;
        gError_Handler(e.number(), msSource(QStringLiteral("mbPopulate_cboUser")));
        return true;
    }
    mbFilling = false;
    // Comes after mbFilling is lowered, since cboUser_Click would otherwise ignore the choice.
    if (!vbBypassListindex && cboUser->count() > 0)
        mChooseUser(0);
    return false;
}

bool frmUsersAndGroups::mbGroupIsExcluded(const QString& vsGroup) const
{
    return gbName_IsListed(maExcluded_Groups, vsGroup);
}

// Sorts the groups into those the user belongs to and those still available, and finds out whether
// the user may be linked to a person. Returns true when the workgroup could not be read.
bool frmUsersAndGroups::mbPopulate_lstGroups()
{
    // Runs on each way out, after the buttons have been enabled below, so a viewer ends up with
    // them disabled again.
    const auto locked = qScopeGuard([this] { mLockWrites_IfReadOnly(); });
    lstGroups_Available->clear();
    lstGroups_MemberOf->clear();
    cmdGroup_Add->setEnabled(false);
    cmdGroup_Remove->setEnabled(false);
    if (maAGO_Groups.isEmpty())
        return false;
    // Belongs to the chosen user and has to start from false, or the membership of the previous
    // user would carry over.
    mbPersonLink_Allowed = false;
    const QString user = cboUser->currentText();
    try {
        sec::Workgroup wg;
        wg.refresh();
        // Only groups that are in maAGO_Groups, aren't excluded and exist in the workgroup are
        // shown. With G1, G2 and G3 listed, G3 excluded and the user a member of G1, "Member of"
        // holds G1 and "Available" holds G2.
        for (const QString& group : maAGO_Groups) {
            if (mbGroupIsExcluded(group))
                continue;
            try {
                if (!wg.hasGroup(group))
                    continue;
                if (wg.isMember(group, user)) {
                    addSorted(lstGroups_MemberOf, group);
                    // Membership in either of these two groups opens the person part. The names
                    // are compared exactly, case included.
                    if (group == u"ZefraDataEntryPrivate" || group == u"ZefraViewPrivate")
                        mbPersonLink_Allowed = true;
                } else {
                    addSorted(lstGroups_Available, group);
                }
            } catch (const eng::RaisedError&) {
                // A failed look-up affects only its own group.
            }
        }
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), msSource(QStringLiteral("mbPopulate_lstGroups")));
        return true;
    }
    // mGroup_Change works on the current and selected entry, so the first one is chosen in advance
    // and the buttons work without a click in the list.
    for (QListWidget* list : {lstGroups_Available, lstGroups_MemberOf})
        if (list->count() > 0)
            list->setCurrentRow(0);
    cmdGroup_Add->setEnabled(lstGroups_Available->count() > 0);
    cmdGroup_Remove->setEnabled(lstGroups_MemberOf->count() > 0);
    // Switches the whole person part on or off. Which of its two buttons applies is settled
    // afterwards by mPrep_cmdUser_PersonAssociate_State.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdUser_PersonAssociate, cmdUser_PersonDisAssociate, fraPerson,
                                                      lblPerson, cbosPerson})
        w->setEnabled(mbPersonLink_Allowed);
    return false;
}

// ---- the chosen user -----------------------------------------------------------------------------

void frmUsersAndGroups::mPrep_AllOtherBasedOn_User(bool vbUserExists)
{
    const auto locked = qScopeGuard([this] { mLockWrites_IfReadOnly(); });
    if (!vbUserExists) {
        // A text that matches nobody may become a new user, so New waits for at least one
        // character.
        cmdUser_New->setEnabled(!cboUser->currentText().isEmpty());
        for (QPushButton* b : {cmdUser_Delete, cmdUser_ChangePassword, cmdUser_ClearPassword, cmdGroup_Add, cmdGroup_Remove})
            b->setEnabled(false);
        lstGroups_MemberOf->clear();
        cbosPerson->setText(QString());
        // This call enables Disassociate when the person part is allowed, so the line after it has
        // to follow to disable the button again.
        mPrep_cmdUser_PersonAssociate_State(false);
        cmdUser_PersonDisAssociate->setEnabled(false);
        return;
    }
    cmdUser_Delete->setEnabled(true);
    cmdUser_ChangePassword->setEnabled(true);
    cmdUser_ClearPassword->setEnabled(true);
    cmdUser_New->setEnabled(false);
    // Must come before the person part, because it sets mbPersonLink_Allowed for this user and the
    // state method below relies on it.
    mbPopulate_lstGroups();
    cbosPerson->setText(QString());
    const QString personId = msObtain_User_Person(cboUser->currentText());
    // Without an open person list nobody can be picked, so the box and Associate stay off.
    // Disassociate is left to a user who has a stored link, since removing that needs the user id
    // only.
    if (!datPerson->hasRecordset()) {
        mPrep_cmdUser_PersonAssociate_State(false);
        if (personId.isEmpty())
            cmdUser_PersonDisAssociate->setEnabled(false);
        return;
    }
    bool found = false;
    if (!personId.isEmpty()) {
        try {
            eng::ReadRecordset rs = datPerson->cloneRecordset();
            if (rs.findFirst(eng::Criteria::equal(QStringLiteral("p_person_id"), personId))) {
                cbosPerson->setText(rs.value(QStringLiteral("xPersonName")).toString());
                // The bookmark goes with the text, so that msChosenPerson_Id can tell this person
                // from another with the same name.
                cbosPerson->setBookmark(rs.bookmark());
                found = true;
            }
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), msSource(QStringLiteral("datPerson")));
        }
    }
    // A user with a person found can only be disassociated, any other only associated.
    mPrep_cmdUser_PersonAssociate_State(!found);
}

// Associate and Disassociate exclude each other: true offers the box and Associate, false offers
// Disassociate.
void frmUsersAndGroups::mPrep_cmdUser_PersonAssociate_State(bool vbEnable)
{
    // Without the permission to link, the controls stay as mbPopulate_lstGroups left them.
    if (!mbPersonLink_Allowed)
        return;
    cbosPerson->setEnabled(vbEnable);
    cmdUser_PersonAssociate->setEnabled(vbEnable);
    cmdUser_PersonDisAssociate->setEnabled(!vbEnable);
    mLockWrites_IfReadOnly();
}

// Only disables and never enables, so it must run after any code that sets these buttons. The
// methods above call it last or through a scope guard.
void frmUsersAndGroups::mLockWrites_IfReadOnly()
{
    // A viewer sees the users, their groups and links, and has no button that would change them.
    if (!mbAGO_ReadOnly())
        return;
    for (QPushButton* b : {cmdUser_New, cmdUser_Delete, cmdUser_ChangePassword, cmdUser_ClearPassword, cmdGroup_Add,
                           cmdGroup_Remove, cmdUser_PersonAssociate, cmdUser_PersonDisAssociate})
        b->setEnabled(false);
}

QString frmUsersAndGroups::msObtain_User_Person(const QString& vsUser)
{
    const QVariant person = gsSQL_Obtain_xGenVal(
        eng::SqlFragment(" SELECT augup_person_id AS xGenVal FROM tbl_zefra_uac_aug_user_persons WHERE augup_user_id = ?",
                         {vsUser}),
        LookupDatabase(gdbApplication), true, windowTitle() + QStringLiteral(".msObtain_User_Person"));
    // A missing row and a null id both come back as an empty string, which the caller reads as no
    // linked person.
    return person.isValid() && !person.isNull() ? person.toString() : QString();
}

// Checks the name in the box before a command acts on it and shows the reason for a refusal
// itself, so callers just return. riUserInList is written on success only.
bool frmUsersAndGroups::mb_cboUser_IsValid(const QString& vsMsg_Title, int& riUserInList)
{
    const QString name = cboUser->currentText();
    // Puts the focus on the name and selects it before the message, so after the box is closed the
    // user can type a new one at once.
    auto refuse = [&](const QString& text) {
        cboUser->setFocus();
        cboUser->lineEdit()->selectAll();
        mErrorBox(text, vsMsg_Title);
        return false;
    };
    if (name.isEmpty())
        return refuse(QStringLiteral("You must select a User."));
    const int index = giComboBox_FindItem(cboUser, name, false, 0, QStringLiteral("Whole"));
    if (index < 0)
        return refuse(QStringLiteral("The User is not in the list of users.") + gsCrLf(2) +
                      QStringLiteral("Select a User from the list and try again."));
    // The list may be older than the workgroup: an account deleted since is still in the box. The
    // list is then read again and nobody is chosen.
    if (!gbUser_IsInGroup(kUsersGroup, name)) {
        mErrorBox(QStringLiteral("This User '") + name + QStringLiteral("' does not exist.") + gsCrLf(2) +
                      QStringLiteral("Select a valid User and try again."),
                  vsMsg_Title);
        mbPopulate_cboUser(true);
        return false;
    }
    riUserInList = index;
    return true;
}

// Reacts to each typed letter. A text that matches an entry chooses it as a click would, and any
// other text is treated as the name of a possible new user.
void frmUsersAndGroups::cboUser_Change()
{
    if (mbFilling)
        return;
    const int index = giComboBox_FindItem(cboUser, cboUser->currentText(), false, 0, QStringLiteral("Whole"));
    if (index >= 0)
        mChooseUser(index);
    else
        mPrep_AllOtherBasedOn_User(false);
}

void frmUsersAndGroups::cboUser_Click()
{
    if (mbFilling)
        return;
    // The result of the search decides which of the two states the screen takes, also when the box
    // is empty and nothing matches.
    mPrep_AllOtherBasedOn_User(giComboBox_FindItem(cboUser, cboUser->currentText(), false, 0, QStringLiteral("Whole")) >= 0);
}

// Chooses an entry by its number as if the user had picked it.
void frmUsersAndGroups::mChooseUser(int index)
{
    mbFilling = true;
    cboUser->setCurrentIndex(index);
    // Makes the box show the entry's own spelling. The commands read the name from the box, so a
    // name typed in another case would otherwise go on to them.
    if (cboUser->currentText() != cboUser->itemText(index))
        cboUser->setEditText(cboUser->itemText(index));
    mbFilling = false;
    // Called directly and only after mbFilling is lowered, as the handler does nothing while it is
    // up.
    cboUser_Click();
}

// ---- commands ------------------------------------------------------------------------------------

void frmUsersAndGroups::cmdUser_New_Click()
{
    const QString op = QStringLiteral("Create New User");
    cboUser->setFocus();
    cboUser->lineEdit()->selectAll();
    const QString name = cboUser->currentText();
    if (name.isEmpty() || name.size() > sec::kMaxUserNameLength) {
        mErrorBox(invalidUserIdText(), op);
        return;
    }
    if (gbUser_IsInGroup(kUsersGroup, name)) {
        mErrorBox(QStringLiteral("This User already exists."), op);
        return;
    }
    // A user with an excluded name would not appear in this list, so it isn't created here.
    if (gbName_IsListed(maExcluded_Users, name)) {
        mErrorBox(QStringLiteral("You are not allowed to create this User '") + name + QStringLiteral("'. ") + gsCrLf(2) +
                      QStringLiteral("Change the User Id and try again."),
                  op);
        return;
    }
    try {
        // Raises when the permission is missing. It stands before the deletes below, so someone
        // who may not create users can't remove rows by trying.
        mRequireAuthorized(sec::op::CreateUser);
        if (!sec::isValidAccountName(name, sec::kMaxUserNameLength))
            throw eng::RaisedError(eng::err::InvalidAccountName, QStringLiteral("'%1' isn't a valid account name.").arg(name));
        // Rows an earlier user of the same id left must not pass to the new one. They are cleared
        // before the account exists, both or neither, and only when no account has that name.
        if (!sec::Workgroup().hasUser(name)) {
            // An error in either delete leaves the block before commit, and control goes to the
            // handler below without creating the account.
            eng::Transaction tx(gdbApplication.workspace());
            glAUG_DeleteUserPersons(gdbApplication, name);
            glOLA_DeleteUserOrgs(gdbApplication, name);
            tx.commit();
        }
        gUser_Create(name, gSecurity_Settings().newUserPid, QString());
    } catch (const eng::RaisedError& e) {
        // A name the engine refuses gets the text that points out the offending character; other
        // errors go to the general handler.
        if (e.number() == eng::err::InvalidAccountName)
            mErrorBox(invalidUserIdText(name), op);
        else
            gError_Handler(e.number(), msSource(QStringLiteral("cmdUser_New_Click")));
        return;
    }
    mNotice(QStringLiteral("User '") + name + QStringLiteral("' has been created."), op);
    // The new name is put in at its sorted place, which saves reading the workgroup again and
    // keeps the order later insertions depend on.
    const int index = sortedPosition(itemsOf(cboUser), name);
    mbFilling = true;
    cboUser->insertItem(index, name);
    mbFilling = false;
    // Choosing the new user also switches the buttons over: New goes off, while Delete and the
    // password buttons come on.
    mChooseUser(index);
}

void frmUsersAndGroups::cmdUser_Delete_Click()
{
    const QString op = QStringLiteral("Delete User");
    int index = -1;
    if (!mb_cboUser_IsValid(op, index))
        return;
    const QString name = cboUser->currentText();
    // The names are compared without regard to case, so the logged-on user is recognized in
    // whatever case the name is shown.
    if (eng::sameFolded(name, gsUser_Id)) {
        mErrorBox(QStringLiteral("User '") + name + QStringLiteral("' is the User you are logged on as, and cannot be deleted.") +
                      gsCrLf(2) + QStringLiteral("Log on as another User who may administer Users and Groups to delete it."),
                  op);
        return;
    }
    // Asked before the question, so nobody confirms a deletion that would then be refused.
    if (!mbAdministrator_Kept(op, name, QString()))
        return;
    if (!mbQuestion(QStringLiteral("Are you sure you want to Delete User '") + name + QStringLiteral("'?") + gsCrLf(2) +
                        QStringLiteral("BEWARE:  Other logically related/dependent records may exist and will "
                                       "be deleted if you choose 'Yes'."),
                    op))
        return;
    // Another workstation may have changed the accounts or the permissions while this was asked.
    if (!mbAdministrator_Kept(op, name, QString()))
        return;
    try {
        sec::Workgroup wg;
        // The account goes first. If this raises, the handler takes over and the user's person
        // links and organization rows stay as they are.
        wg.deleteUser(name);
        wg.refresh();
        mNotice(QStringLiteral("User '") + name + QStringLiteral("' has been deleted."), op);
        glAUG_DeleteUserPersons(gdbApplication, name);
        glOLA_DeleteUserOrgs(gdbApplication, name);
    } catch (const eng::RaisedError& e) {
        mCommandError(e, op, msFailed(name, QString(), false));
        return;
    }
    // The removed entry is taken out by hand, with the handlers silent, and the box is left empty.
    // The last line then sets the buttons for no user.
    mbFilling = true;
    cboUser->removeItem(index);
    cboUser->setCurrentIndex(-1);
    cboUser->clearEditText();
    mbFilling = false;
    cboUser->setFocus();
    mPrep_AllOtherBasedOn_User(false);
}

void frmUsersAndGroups::cmdUser_ChangePassword_Click()
{
    int index = -1;
    if (!mb_cboUser_IsValid(QStringLiteral("Change User Password"), index))
        return;
    // mbRefused has shown the error already, so the password dialog isn't opened for someone who
    // may not set passwords.
    if (mbRefused(sec::op::SetPassword, QStringLiteral("cmdUser_ChangePassword_Click")))
        return;
    mChangePassword(cboUser->currentText(), QString());
}

void frmUsersAndGroups::mChangePassword(const QString& vsUser_Id, const QString& vsPassword)
{
    // The dialog may be deleted when it closes, and QPointer then turns null. That is why dialog
    // is tested again before each use after the modal call.
    QPointer<frmLogonAndPassword> dialog = new frmLogonAndPassword;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->ChangePasswordMode = true;
    dialog->User_Id = vsUser_Id;
    dialog->PassWord = vsPassword;
    ui::showModal(dialog, this);
    QString text;
    if (dialog && dialog->Successfull()) {
        // After a change of one's own password, the one held for the session has to follow, or it
        // would no longer match the account.
        if (eng::sameFolded(vsUser_Id, gsUser_Id))
            gUser_HoldPassword(dialog->PassWord.toString());
        text = QStringLiteral("The Password for User '") + vsUser_Id + QStringLiteral("' has been changed.");
    } else {
        text = QStringLiteral("You did not complete changing the password.") + gsCrLf(2) +
               QStringLiteral("Nothing has been changed.");
    }
    // Unloaded only now, because Successfull and PassWord are read from the dialog above.
    if (dialog)
        ui::unloadForm(dialog);
    mNotice(text, QStringLiteral("Change Password"));
}

void frmUsersAndGroups::cmdUser_ClearPassword_Click()
{
    const QString op = QStringLiteral("Clear User Password");
    int index = -1;
    if (!mb_cboUser_IsValid(op, index))
        return;
    const QString name = cboUser->currentText();
    // The permission is checked before the question, and either a refusal or a No ends the command
    // here.
    if (!mbAllowedAndConfirmed(sec::op::SetPassword, QStringLiteral("cmdUser_ClearPassword_Click"),
                               QStringLiteral("Are you sure you want to clear the password for User '") + name +
                                   QStringLiteral("'?") + gsCrLf(2) + QStringLiteral("The next time User '") + name +
                                   QStringLiteral("' tries to logon, they will be required to change their Password."),
                               op))
        return;
    // Old entries are removed first, so a missing permission found in the list below stems from
    // this attempt.
    eng::DBEngine::instance().errors().clear();
    if (gbUser_ChangePassword(name, QString(), QString())) {
        // The password held for the logged-on user must stay the one the workgroup has.
        if (eng::sameFolded(name, gsUser_Id))
            gUser_HoldPassword(QString());
        mNotice(QStringLiteral("The Password for User '") + name + QStringLiteral("' has been cleared."), op);
    } else if (gbDBEngineErrors_Contains(kErr_NoPermission)) {
        gError_Handler(kErr_NoPermission, msSource(QStringLiteral("cmdUser_ClearPassword_Click")));
    } else {
        mErrorBox(QStringLiteral("Unable to clear the Password for User '") + name + QStringLiteral("'."), op);
    }
}

void frmUsersAndGroups::cmdGroup_Add_Click() { mGroup_Change(true); }

void frmUsersAndGroups::cmdGroup_Remove_Click() { mGroup_Change(false); }

// Moves the chosen user into or out of the selected group; both buttons share it and differ only
// in the list they read and the call they make.
void frmUsersAndGroups::mGroup_Change(bool add)
{
    const QString op = add ? QStringLiteral("Add Group") : QStringLiteral("Remove Group");
    QListWidget* list = add ? lstGroups_Available : lstGroups_MemberOf;
    QListWidgetItem* chosen = list->currentItem();
    // Without a selected group or a user name there is nothing to do, and no message is shown.
    if (list->count() == 0 || !chosen || !chosen->isSelected() || cboUser->currentText().isEmpty())
        return;
    const QString name = cboUser->currentText();
    const QString group = chosen->text();
    bool known = false;
    try {
        // The account is looked up anew, since the list may be out of date. A look-up that fails
        // counts as an unknown user, so the membership isn't touched.
        known = sec::Workgroup().hasUser(name);
    } catch (const eng::RaisedError&) {
        known = false;
    }
    if (!known) {
        mErrorBox(QStringLiteral("'") + name + QStringLiteral("' is not a valid User.") + gsCrLf(2) +
                      QStringLiteral("Select a valid User and try again."),
                  op);
        return;
    }
    // Only a removal can take away the last administrator, so adding skips the check.
    if (!add && !mbAdministrator_Kept(op, name, group))
        return;
    try {
        sec::Workgroup wg;
        if (add)
            wg.addMember(group, name);
        else
            wg.removeMember(group, name);
    } catch (const eng::RaisedError& e) {
        mCommandError(e, op, msFailed(name, group, add));
        // After a failure the lists are read again, so they show the membership as it is now and
        // not as it was before the attempt.
        mbPopulate_lstGroups();
        return;
    }
    // The whole user is set up again and not just the two lists, because a changed membership may
    // also allow or forbid the link to a person.
    cboUser_Click();
}

void frmUsersAndGroups::cmdUser_PersonAssociate_Click()
{
    const QString op = QStringLiteral("Associate Person with User");
    const QString proc = QStringLiteral("cmdUser_PersonAssociate_Click");
    int index = -1;
    if (!mb_cboUser_IsValid(op, index))
        return;
    const QString name = cboUser->currentText();
    // A free text in the box names no person record, so it is refused before the permission and
    // the question.
    if (!cbosPerson->isItemInList()) {
        cbosPerson->setFocus();
        mErrorBox(QStringLiteral("The Person is not in the list of Persons.") + gsCrLf(2) +
                      QStringLiteral("Select a Person from the list and try again."),
                  op);
        return;
    }
    const QString person = cbosPerson->text();
    if (!mbAllowedAndConfirmed(gsOp_UserPersons, proc,
                               QStringLiteral("Are you sure you want to Associate User '") + name +
                                   QStringLiteral("' with Person '") + person + QStringLiteral("'?"),
                               op))
        return;
    const QString failed = QStringLiteral("An Error has occurred while trying to Associate User '") + name +
                           QStringLiteral("' with Person '") + person + QStringLiteral("'.");
    // The person's id is looked up inside the function passed on, so an error in the look-up is
    // caught and reported together with one in the write.
    if (!mbLinkRows_Write(op, failed, [&] {
            return glAUG_InsertUserPerson(gdbApplication, name, msChosenPerson_Id(),
                                          gsAUG_Comment(gsUser_Id, gvWorkStation_Id, platform::runtime::Clock::now()));
        }))
        return;
    mNotice(QStringLiteral("User '") + name + QStringLiteral("' is now Associated with Person '") + person + QStringLiteral("'."),
            op);
    // The link exists now, so the box and Associate go off and Disassociate comes on.
    mPrep_cmdUser_PersonAssociate_State(false);
}

void frmUsersAndGroups::cmdUser_PersonDisAssociate_Click()
{
    const QString op = QStringLiteral("Disassociate Person from User");
    const QString proc = QStringLiteral("cmdUser_PersonDisAssociate_Click");
    int index = -1;
    if (!mb_cboUser_IsValid(op, index))
        return;
    const QString name = cboUser->currentText();
    const QString person = cbosPerson->text();
    // The question names the person shown in the box, while the delete below goes by the user id
    // alone.
    if (!mbAllowedAndConfirmed(gsOp_UserPersons, proc,
                               QStringLiteral("Are you sure you want to Disassociate User '") + name +
                                   QStringLiteral("' from Person '") + person + QStringLiteral("'?"),
                               op))
        return;
    const QString failed = QStringLiteral("An Error has occurred while trying to Disassociate User '") + name +
                           QStringLiteral("' from Person '") + person + QStringLiteral("'.");
    if (!mbLinkRows_Write(op, failed, [&] { return glAUG_DeleteUserPersons(gdbApplication, name); }))
        return;
    mNotice(QStringLiteral("User '") + name + QStringLiteral("' is now Disassociated from Person '") + person +
                QStringLiteral("'."),
            op);
    // The name is removed and the box opened again, so another person can be associated straight
    // away.
    cbosPerson->setText(QString());
    mPrep_cmdUser_PersonAssociate_State(true);
}

// Runs a write to the link rows and returns true only if at least one row was affected. Errors and
// empty results are reported here, so callers simply stop on false.
bool frmUsersAndGroups::mbLinkRows_Write(const QString& vsOperation, const QString& vsFailed,
                                         const std::function<int()>& write)
{
    int rows = 0;
    try {
        // The permission is checked once more right before the write, as it may have changed while
        // the question was open.
        mRequireAuthorized(gsOp_UserPersons);
        rows = write();
    } catch (const eng::RaisedError& e) {
        mCommandError(e, vsOperation, vsFailed);
        return false;
    }
    // A write that changed no row raises nothing, yet the link wasn't made or removed, so the user
    // gets the failure text.
    if (rows == 0)
        mNotice(vsFailed, vsOperation);
    return rows > 0;
}

// Finds the id behind the name in the person box. Names needn't be unique, so the bookmark of the
// picked row is tried first and the name only after that.
QString frmUsersAndGroups::msChosenPerson_Id() const
{
    const QString text = cbosPerson->text();
    eng::ReadRecordset rs = datPerson->cloneRecordset();
    const QString nameField = QStringLiteral("xPersonName");
    const QString idField = QStringLiteral("p_person_id");
    // The picked row, unless the text was changed to another person's name since.
    const eng::Bookmark picked = cbosPerson->bookmark();
    if (picked.valid) {
        try {
            rs.setBookmark(picked);
            // The bookmark counts only while its row still has the name in the box. If the first
            // of two persons named "A, B C" is searched by name, the second could never be
            // reached; the bookmark leads to the one that was picked.
            if (rs.value(nameField).toString().compare(text, Qt::CaseInsensitive) == 0)
                return rs.value(idField).toString();
        } catch (const eng::RaisedError&) {
            // The row is gone; look the name up.
        }
    }
    // Finds the first person with this name. When there is none, the result is an empty string.
    if (rs.findFirst(eng::Criteria::equal(nameField, text)))
        return rs.value(idField).toString();
    return QString();
}

// ---- authorization and messages ------------------------------------------------------------------

void frmUsersAndGroups::mRequireAuthorized(const QString& vsOperation)
{
    // Turns a missing permission into the engine's own error number, so callers handle it in the
    // same handler as an error from the write itself.
    if (sec::isAuthorized(vsOperation))
        return;
    const QString source = QStringLiteral("frmUsersAndGroups.") + vsOperation;
    const QString description = eng::standardDescription(kErr_NoPermission);
    eng::raiseEngineError(kErr_NoPermission, description, source);
}

// Tells whether somebody who can administer users remains after vsUser is deleted or, with a
// vsGroup, is removed from that group. An empty vsGroup stands for the deletion. False means that
// the reason has been shown.
bool frmUsersAndGroups::mbAdministrator_Kept(const QString& vsOperation, const QString& vsUser, const QString& vsGroup)
{
    // The refusal of the operation itself comes first: only an administrator learns who administers.
    try {
        mRequireAuthorized(vsGroup.isEmpty() ? sec::op::DeleteUser : sec::op::RemoveMember);
    } catch (const eng::RaisedError& e) {
        // Refused before its question, in the box its own write would have failed with.
        mCommandError(e, vsOperation, msFailed(vsUser, vsGroup, false));
        return false;
    }
    if (gbUsersAndGroups_AdministratorRemains(vsUser, vsGroup))
        return true;
    QString text = vsGroup.isEmpty()
                       ? QStringLiteral("User '") + vsUser + QStringLiteral("' cannot be deleted: ")
                       : QStringLiteral("User '") + vsUser + QStringLiteral("' cannot be removed from the '") + vsGroup +
                             QStringLiteral("' Group: ");
    text += QStringLiteral("no User could then open Users and Groups with full permission, and nobody could administer "
                           "the Users any more.");
    QString advice = QStringLiteral("First make another User a 'Member Of' ");
    const QStringList groups = gaUsersAndGroups_AdministratorGroups();
    if (groups.isEmpty())
        advice += QStringLiteral("a Group with that permission");
    else
        advice += (groups.size() == 1 ? QStringLiteral("the Group '") : QStringLiteral("one of the Groups '")) +
                  groups.join(QStringLiteral("', '")) + u'\'';
    mErrorBox(text + gsCrLf(2) + advice + QStringLiteral(", then try again."), vsOperation);
    return false;
}

// True means refused, with the error already reported under the name of the calling procedure.
bool frmUsersAndGroups::mbRefused(const QString& vsOperation, const QString& vsProcedure)
{
    try {
        mRequireAuthorized(vsOperation);
        return false;
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), msSource(vsProcedure));
        return true;
    }
}

QString frmUsersAndGroups::msFailed(const QString& vsUser, const QString& vsGroup, bool vbAdd)
{
    // An empty group selects the text for a deletion, whatever vbAdd says; otherwise vbAdd decides
    // between joining and leaving.
    if (vsGroup.isEmpty())
        return QStringLiteral("An Error has occurred while trying to Delete User '") + vsUser + QStringLiteral("' ");
    if (vbAdd)
        return QStringLiteral("An Error has occurred while trying to make User '") + vsUser +
               QStringLiteral("' a 'Member Of' Group '") + vsGroup + QStringLiteral("' ");
    return QStringLiteral("An Error has occurred while trying to Remove User '") + vsUser + QStringLiteral("' from the '") +
           vsGroup + QStringLiteral("' Group. ");
}

void frmUsersAndGroups::mCommandError(const eng::RaisedError& e, const QString& vsOperation, const QString& vsWhat)
{
    // Puts what was attempted first and the engine's number and description below it, under the
    // title of the operation.
    mErrorBox(vsWhat + gsCrLf(2) + QStringLiteral("Error: ") + QString::number(e.number()) + QStringLiteral(" -- ") +
                  e.description(),
              vsOperation);
}

void frmUsersAndGroups::mErrorBox(const QString& text, const QString& vsOperation)
{
    gSound_Beep(1);
    ui::msgBox(text, ui::OKOnly | ui::Exclamation, vsOperation + QStringLiteral(" -- Error"));
}

void frmUsersAndGroups::mNotice(const QString& text, const QString& vsOperation)
{
    gSound_Beep(1);
    ui::msgBox(text, ui::OKOnly | ui::Information, vsOperation);
}

bool frmUsersAndGroups::mbAllowedAndConfirmed(const QString& vsAuthorization, const QString& vsProcedure,
                                              const QString& vsQuestion, const QString& vsOperation)
{
    // The order matters: && leaves the question out when the permission is missing, so nobody is
    // asked about something that can't be done.
    return !mbRefused(vsAuthorization, vsProcedure) && mbQuestion(vsQuestion, vsOperation);
}

bool frmUsersAndGroups::mbQuestion(const QString& text, const QString& vsOperation)
{
    gSound_Beep(1);
    // Only Yes goes ahead; closing the box or choosing No counts as a refusal.
    return ui::msgBox(text, ui::YesNo | ui::Question, vsOperation + QStringLiteral(" -- Confirmation")) == ui::Yes;
}

QString frmUsersAndGroups::msSource(const QString& vsProcedure) const
{
    // Names the place for the error report: cmdUser_New_Click gives the window title, a dot and
    // "cmdUser_New_Click_Error".
    return windowTitle() + u'.' + vsProcedure + QStringLiteral("_Error");
}

} // namespace zefra
