/*
 * Lets an administrator keep the organization-level access rows of one user at a time in a bound
 * grid. Choosing or typing a user first has the pending row written, then sets msUser and reads
 * that user's rows; msUser, not the text in the box, tells whose rows are listed. Single columns
 * and whole rows go through the same rule check. When a whole row with Default set passes, its
 * keys are kept, the user's other defaults are cleared inside the unit that writes it, and a
 * queued call then brings the cleared flags onto the screen.
 */
#include "access/frmOLA_User_Org.h"

#include "access/UserAdministration.h"
#include "access/UserBox.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Twips.h"
#include "platform/security/Workgroup.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <utility>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

const QString kCaption = QStringLiteral("Zefra  Organization Level Access");

// Reads a Default cell whatever type the grid hands over. As text only "True" in any case or "-1"
// counts as set, a number counts when it isn't 0, and null is false.
bool truthy(const QVariant& v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || v.toString() == u"-1";
    return v.toInt() != 0;
}

using forms::Column;
using forms::control;
using forms::item;
using S = frmOLA_User_Org;

// Builds one data control and one drop-down for each of the four organization levels. For n = 2
// that is the table tbl_zefra_orgs_level2, sorted by org_level2_abbrev, and a drop-down that names
// "datOrgs_Level(2)" as its data. That name ties the list to its table, so both must come from the
// same n.
QList<forms::Control> levelControls()
{
    QList<forms::Control> out;
    for (int n = 1; n <= 4; ++n) {
        const QString level = QString::number(n);
        out << item(&S::datOrgs_Level, n, 1,
                    {.name = "datOrgs_Level", .table = "tbl_zefra_orgs_level" + level,
                     .source = eng::SqlFragment(QStringLiteral("SELECT * FROM tbl_zefra_orgs_level%1 ORDER BY org_level%1_abbrev").arg(n))});
        out << item(&S::ddtOrgs_Level, n, 1,
                    {.name = "ddtOrgs_Level", .data = QStringLiteral("datOrgs_Level(%1)").arg(n),
                     .columns = {{.caption = "Org Level " + level + " Abbrev", .field = "org_level" + level + "_abbrev", .width = 1500},
                                 {.caption = "Org Name", .field = "org_level" + level + "_name", .width = 2500}}});
    }
    return out;
}

QList<forms::Control> controls()
{
    const QStringList& cap = gaOLA_Captions();
    // The eight columns stand side by side in the grid, Comment too, with room for a scroll bar.
    QList<Column> columns = {
        // The row belongs to the chosen user: its id is written, never typed.
        {.caption = cap[kOlaUserId], .field = "olauo_user_id", .width = 950, .locked = true},
        {.caption = cap[kOlaDefault], .field = "olauo_default", .width = 750, .checkBox = true},
        {.caption = cap[kOlaStateNwcg], .field = "olauo_state_nwcg", .width = 1230, .dropDown = "ddtState_NWCG", .autoDropDown = true},
    };
    // For n = 3 this takes the third level's caption, the field olauo_org_level3 and the drop-down
    // ddtOrgs_Level(3). The code below addresses cells by the kOla numbers, so the order in which
    // the columns are added has to agree with those numbers.
    for (int n = 1; n <= 4; ++n)
        columns.append({.caption = cap[kOlaLevel1 + n - 1], .field = QStringLiteral("olauo_org_level%1").arg(n), .width = 1100,
                        .dropDown = QStringLiteral("ddtOrgs_Level(%1)").arg(n), .autoDropDown = true});
    columns.append({.caption = cap[kOlaComment], .field = "olauo_org_comment", .width = 1900, .button = true});

    return QList<forms::Control>{
               control(&S::lblUser, {.name = "lblUser", .at = {3600, 270, 660, 285}, .caption = "User:", .points = 9.75}),
               control(&S::cboUser, {.name = "cboUser", .at = {4320, 240, 2310, 315}, .editable = true}),
               control(&S::datOla_User_Org, {.name = "datOla_User_Org", .table = "tbl_zefra_uac_ola_user_org"}),
               // The State-NWCG codes without the rows whose code holds an asterisk.
               control(&S::datNwcgs, {.name = "datNwcgs", .table = "tbl_zefra_nwcgs",
                                      .source = eng::SqlFragment("SELECT * FROM tbl_zefra_nwcgs WHERE NOT ") +
                                                eng::jetLike(QStringLiteral("state_nwcg"), QStringLiteral("*[*]*")) +
                                                eng::SqlFragment(" ORDER BY state_nwcg")}),
               control(&S::ddtState_NWCG, {.name = "ddtState_NWCG", .data = "datNwcgs",
                                           .columns = {{.caption = "State-NWCG", .field = "state_nwcg", .width = 1300},
                                                       {.caption = "Name", .field = "state_nwcg_name", .width = 2500},
                                                       {.caption = "Geograpnic Area", .field = "nwcg_geograpnic_area", .width = 1800}}}),
           } +
           levelControls() +
           QList<forms::Control>{
               control(&S::grdtOla_User_Org, {.name = "grdtOla_User_Org", .at = {345, 720, 9615, 4500}, .caption = gsOLA_GridCaption,
                                              .data = "datOla_User_Org", .columns = forms::copiedWhole(columns)}),
           };
}

} // namespace

frmOLA_User_Org::frmOLA_User_Org(QWidget* parent) : RecordScreen(ScreenGuard::object(QStringLiteral("frmOLA_User_Org")), parent)
{
    setObjectName(QStringLiteral("frmOLA_User_Org"));
    setWindowTitle(kCaption);
    // The controls are built before anything else uses them: the grid pair and the connections
    // below need the pointers this call fills in.
    forms::build(this, controls());
    resize(platform::twipsToPixels(10305), platform::twipsToPixels(6105));
    // At the bottom edge, across the window.
    ui::KeyedToolbar* toolbar = mMakeToolbar(ui::RecordTooltips::A, Flavour::Toolbar1);
    placeTwips(toolbar, 0, 5625, 10305, 480);

    mPair = &addPair(datOla_User_Org, grdtOla_User_Org);
    // Editing starts at Default, because the user id before it is locked and is filled in by
    // mNewRowKeys.
    mPair->miFirstEditableCol = kOlaDefault;
    mPair->miDuplicateCol = 0;
    mPair->msGridErrorTitle = gsOLA_GridCaption;
    mPair->meConflict = GridPair::Conflict::ShowCurrent;
    mPair->mbDataErrorsToHandler = true;
    mPair->msDataErrorTitle = QStringLiteral("OLA User Org");
    mPair->mbUpdateFailureAsGrid = true;
    // A default row and the defaults it clears are written together or not at all.
    datOla_User_Org->setWriteInTransaction(true);
    // After a refused column the close is refused once, with the guard's message.
    mPair->meRefusedColumn = GridPair::RefusedColumn::HoldsOnce;
    // Another user waits for the row typed for this one.
    mDetailOf(cboUser, *mPair);
    // Neither the main window nor any other screen opens it for "None"; "RO" keeps it to viewing.
    connectEvents();
}

void frmOLA_User_Org::mLoad()
{
    gCenterForm(this);
    // The grid stays disabled until mPrep_grdtOla_User_Org has listed the rows of a chosen user.
    grdtOla_User_Org->setEnabled(false);
    // True from this call means that the reading failed.
    if (mbObtain_AUG_Excluded_Users()) {
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("mbObtain_AUG_Excluded_Users -- failed "), ui::OKOnly | ui::Critical, QStringLiteral("Zefra"));
    }
    // True leaves the box without a choice, so no rows are read before the administrator picks a
    // user.
    mbPopulate_cboUser(true);
}

void frmOLA_User_Org::connectEvents()
{
    // Choosing a user.
    connect(cboUser, &QComboBox::activated, this, [this] { cboUser_Click(); });
    // textEdited is sent for typing, not for text set by code, so the handler can select an entry
    // itself without being called again.
    connect(cboUser->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { cboUser_Change(text); });
    gUserBox_ChooseOnEnter(cboUser, [this](int index) { cboUser_Enter(index); });

    // The grid.
    auto defaultWhenEmpty = [this] {
        // A double click or a picked State-NWCG code turns an empty Default cell into false, so
        // the row holds a definite value. A cell that already has a value, or that the grid
        // doesn't let be edited, is left as it is.
        ui::RowEdit* edit = datOla_User_Org->rowEdit();
        const QVariant v = edit->cell(kOlaDefault);
        if ((v.isNull() || v.toString().isEmpty()) && grdtOla_User_Org->canEditCell(kOlaDefault))
            edit->setCell(kOlaDefault, false);
    };
    connect(grdtOla_User_Org, &ui::RecordGrid::dblClick, this, defaultWhenEmpty);
    connect(ddtState_NWCG, &ui::DropDownGrid::picked, this, defaultWhenEmpty);
    for (int level = 1; level <= 4; ++level) {
        ui::DropDownGrid* ddt = ddtOrgs_Level[static_cast<size_t>(level - 1)];
        // A picked code that contains "Wild" or "Place", in exactly that case, is copied to the
        // levels below it. Picked at level 2, the loop runs from kOlaLevel1 + 2, which is level 3,
        // up to level 4; picked at level 4 it doesn't run at all.
        connect(ddt, &ui::DropDownGrid::picked, this, [this, ddt, level](const ui::ListRow& org) {
            const QString code = org.value(ddt->listField()).toString();
            if (!code.contains(QStringLiteral("Wild")) && !code.contains(QStringLiteral("Place")))
                return;
            for (int p = kOlaLevel1 + level; p <= kOlaLevel4; ++p)
                datOla_User_Org->rowEdit()->setCell(p, code);
        });
    }
    connect(grdtOla_User_Org, &ui::RecordGrid::buttonClick, this, [this](int col) {
        mEditCell_InGEWA(*mPair, col, grdtOla_User_Org->columns().column(kOlaComment));
    });
    connect(grdtOla_User_Org, &ui::RecordGrid::afterUpdate, this, [this] {
        // After the grid has finished its own update; for the user the row was written for, who may
        // no longer be listed by then (the row was written as another user was chosen).
        QMetaObject::invokeMethod(this, [this, user = msUser] { mOLA_ShowClearedDefaults(user); }, Qt::QueuedConnection);
    });
}

// ---- the user ----

bool frmOLA_User_Org::mbObtain_AUG_Excluded_Users()
{
    // The result is passed on as it comes: true when the list could not be read.
    return gbObtain_ColumnList(QStringLiteral(" Select augeu_user_id  FROM   tbl_zefra_uac_aug_Excluded_Users"),
                               maExcluded_Users_);
}

bool frmOLA_User_Org::mbUserIsExcluded(const QString& user) const { return gbName_IsListed(maExcluded_Users_, user); }

// Lists the workgroup's users without the excluded ones, sorted without regard to case. When the
// workgroup can't be read the error is reported, the box stays empty and the result is false; here
// true means success, the reverse of mbObtain_AUG_Excluded_Users.
bool frmOLA_User_Org::mbPopulate_cboUser(bool vbBypassListindex)
{
    cboUser->clear();
    QStringList users;
    try {
        platform::security::Workgroup workgroup(eng::DBEngine::instance());
        for (const QString& user : workgroup.users()) {
            if (!mbUserIsExcluded(user))
                users.append(user);
        }
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".mbPopulate_cboUser_Error"));
        return false;
    }
    std::sort(users.begin(), users.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    cboUser->addItems(users);
    // Qt selects the first entry when items are added to an empty combo box, so the choice and its
    // text are taken back here.
    cboUser->setCurrentIndex(-1);
    cboUser->setEditText(QString());
    if (!vbBypassListindex && !users.isEmpty()) {
        cboUser->setCurrentIndex(0);
        // activated is sent for the user's choice only, so after a choice made by code the handler
        // is called by hand.
        cboUser_Click();
    }
    return true;
}

// Another user's rows wait for the row typed for this one: written first, or the choice is taken
// back (the refusal has said why).
bool frmOLA_User_Org::mbUserChangeRefused() { return !mbMasterChoice_Written(cboUser, msUser); }

ui::Answer frmOLA_User_Org::beforeColEdit(ui::RecordGrid& grid, int col, int keyAscii)
{
    // The base class answers first, and its answer stands for another grid or when a listed user
    // is found for the box. Otherwise the edit is cancelled: the grid stays enabled after
    // mEmpty_grdtOla_User_Org, and a row typed there would belong to nobody.
    const ui::Answer answer = RecordScreen::beforeColEdit(grid, col, keyAscii);
    if (&grid != grdtOla_User_Org || giComboBox_FindItem(cboUser, QVariant(), false, 0, QStringLiteral("Whole")) >= 0)
        return answer;
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("A User must be selected before you can edit "), ui::OKOnly | ui::Critical,
               QStringLiteral("Users' Organizations -- Warning"));
    mPair->mError_IgnoreNext.skipNext();
    return ui::Answer::Cancel;
}

// A refused column is the row edit's to remember (the close guard refuses once after it).
ui::Answer frmOLA_User_Org::beforeColUpdate(ui::RecordGrid& grid, int col, const QVariant& oldValue)
{
    const ui::Answer answer = RecordScreen::beforeColUpdate(grid, col, oldValue);
    // Only the columns from Default to the fourth level are checked here; the user id and the
    // comment keep the base class's answer.
    if (&grid != grdtOla_User_Org || col < kOlaDefault || col > kOlaLevel4)
        return answer;
    try {
        return mbValidate(*mPair, col) ? ui::Answer::GoOn : ui::Answer::Cancel;
    } catch (const eng::RaisedError& e) {
        // A rule that could not be checked counts as a refusal, so an engine error doesn't let the
        // value through.
        gError_Handler(e.number(), kCaption + QStringLiteral(".grdtOla_User_Org_BeforeColUpdate_Error"));
        return ui::Answer::Cancel;
    }
}

void frmOLA_User_Org::cboUser_Click()
{
    // activated also comes when the same entry is picked again, and its rows are then already
    // listed. The test for a recordset still lets the choice through when no rows have been
    // opened.
    if (cboUser->currentText() == msUser && datOla_User_Org->hasRecordset())
        return;
    if (mbUserChangeRefused())
        return;
    if (giComboBox_FindItem(cboUser, QVariant(), false, 0, QStringLiteral("Whole")) >= 0)
        mPrep_grdtOla_User_Org();
    else
        mEmpty_grdtOla_User_Org();
}

// Follows the typing letter by letter: a text that matches a listed user loads that user's rows,
// and any other text empties the grid. The pending row is dealt with before either, since both
// replace the record source it belongs to.
void frmOLA_User_Org::cboUser_Change(const QString&)
{
    if (mbUserChangeRefused())
        return;
    const int found = giComboBox_FindItem(cboUser, QVariant(), false, 0, QStringLiteral("Whole"));
    if (found >= 0) {
        cboUser->setCurrentIndex(found);
        cboUser_Click();
    } else {
        mEmpty_grdtOla_User_Org();
    }
}

void frmOLA_User_Org::cboUser_Enter(int index)
{
    cboUser->setCurrentIndex(index);
    cboUser_Click();
}

void frmOLA_User_Org::mPrep_grdtOla_User_Org()
{
    // Must change together with the record source: new rows take their user id from msUser, and
    // the clearing of other defaults is limited to it.
    msUser = cboUser->currentText();
    // The user id goes in as a parameter, so a quote in the name can't break the statement.
    datOla_User_Org->setRecordSource(eng::SqlFragment(" SELECT * FROM tbl_zefra_uac_ola_user_org WHERE olauo_user_id = ? "
                                                      " ORDER BY olauo_state_nwcg, olauo_org_level1, olauo_org_level2,"
                                                      " olauo_org_level3, olauo_org_level4",
                                                      {msUser}));
    try {
        datOla_User_Org->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".mPrep_grdtOla_User_Org_Error"));
    }
    grdtOla_User_Org->setEnabled(true);
    grdtOla_User_Org->refetch();
}

void frmOLA_User_Org::mEmpty_grdtOla_User_Org()
{
    // With msUser empty, a call of mOLA_ShowClearedDefaults still queued for the former user finds
    // a different name and leaves the grid alone.
    msUser.clear();
    datOla_User_Org->setRecordSource({});
    datOla_User_Org->refresh();
}

// ---- the rules ----

OlaRow frmOLA_User_Org::mCurrentRow() const
{
    // Read from the grid's cells and not from the recordset, so that values typed but not yet
    // written are the ones checked. Slot 0 holds level 1.
    OlaRow row;
    row.state = grdtOla_User_Org->columns().column(kOlaStateNwcg)->text();
    for (int level = 0; level < 4; ++level)
        row.levels[static_cast<size_t>(level)] = grdtOla_User_Org->columns().column(kOlaLevel1 + level)->text();
    return row;
}

bool frmOLA_User_Org::mbDefaultCell() const { return truthy(grdtOla_User_Org->columns().column(kOlaDefault)->value()); }

bool frmOLA_User_Org::mbColUpdate_Cancelled() const { return datOla_User_Org->rowEdit()->columnRefused(); }

// Gathers the current row and its surroundings, has gOLA_CheckRow judge it, and shows a refusal
// through mbRefuse. With Sel 0 a pass also settles whether the coming write clears the user's
// other defaults.
bool frmOLA_User_Org::mbOLA_User_Org_IsValid(int Sel)
{
    const OlaRow row = mCurrentRow();
    OlaContext ctx;
    ctx.user = msUser; // the user the grid lists, whose row it is (the combo may show another already)
    ctx.adding = grdtOla_User_Org->onAddNewRow();
    // An existing row hands over its stored levels beside the typed ones. For a new row, or
    // without a current record, they stay empty.
    if (!ctx.adding && datOla_User_Org->hasRecordset()) {
        const eng::ReadRecordset& rs = datOla_User_Org->recordset();
        if (!rs.bof() && !rs.eof()) {
            for (int level = 1; level <= 4; ++level)
                ctx.storedLevels[static_cast<size_t>(level - 1)] = rs.value(QStringLiteral("olauo_org_level%1").arg(level)).toString();
        }
    }
    // The look-ups use the same data controls as the drop-downs, so a typed code is held against
    // the list the user could have picked it from.
    ctx.nwcgExists = [this](const QString& code) { return gbPickList_Contains(datNwcgs, QStringLiteral("state_nwcg"), code); };
    ctx.levelExists = [this](int level, const QString& code) {
        return gbPickList_Contains(datOrgs_Level[static_cast<size_t>(level - 1)], QStringLiteral("org_level%1_abbrev").arg(level), code);
    };
    ctx.db = gdbApplication;
    const OlaVerdict verdict = gOLA_CheckRow(row, Sel, ctx);
    if (!verdict.ok) {
        // A verdict with a column is refused at that cell. A negative column points at no single
        // cell, so the grid as a whole gets the focus.
        if (verdict.column >= 0)
            return mbRefuse(*mPair, verdict.column, verdict.message, gsOLA_EditWarningTitle);
        grdtOla_User_Org->setFocus();
        return mbRefuse(*mPair, static_cast<QWidget*>(nullptr), verdict.message, gsOLA_EditWarningTitle);
    }
    if (Sel == 0) {
        // Assigned for each whole row that passes, so a row without Default takes back a true that
        // an earlier one left. The row itself is copied because writeWithRecord needs its keys to
        // spare it from the clearing.
        mbDefaultRowPassed = mbDefaultCell();
        if (mbDefaultRowPassed)
            mOLA_DefaultRow = row;
    }
    return true;
}

bool frmOLA_User_Org::mbIsValid(GridPair&, int sel) { return mbOLA_User_Org_IsValid(sel); }

ui::Validation frmOLA_User_Org::dat_Validate(GridPair& pair, int action, bool save)
{
    // With nothing pending there is no row to check, so action and save go back unchanged.
    if (!datOla_User_Org->rowEdit()->holdsPending())
        return {action, save};
    return RecordScreen::dat_Validate(pair, action, save);
}

void frmOLA_User_Org::mNewRowKeys(GridPair&, bool adding)
{
    // The id column is locked, so a new row gets its user here. It comes from msUser because the
    // box may already show the next user while this row is being written.
    if (adding)
        datOla_User_Org->rowEdit()->setCell(kOlaUserId, msUser);
}

// ---- verbs ----

void frmOLA_User_Org::mTB_Add()
{
    // While a row holds pending edits, Add does nothing, so those edits stay where they are.
    if (datOla_User_Org->hasRecordset() && datOla_User_Org->rowEdit()->holdsPending())
        return;
    try {
        // An empty grid stands on its new row already: it gets its Default all the same.
        if (!grdtOla_User_Org->goToAddNewRow())
            return;
        grdtOla_User_Org->setCol(kOlaDefault);
        // The program's default, no change of the user's: the untouched row shows no edit mark,
        // holds no close, is not written when the grid is left and is deleted without a word.
        datOla_User_Org->rowEdit()->setDefault(kOlaDefault, false);
        // Typing goes on in the new row, not into the user's name.
        grdtOla_User_Org->setFocus();
    } catch (const eng::RaisedError& e) {
        mReportVerbFailure(*mPair, e);
    }
}

void frmOLA_User_Org::mTB_Duplicate()
{
    // Duplicate follows the same rule as Add and leaves a pending row untouched.
    if (datOla_User_Org->hasRecordset() && datOla_User_Org->rowEdit()->holdsPending())
        return;
    RecordScreen::mTB_Duplicate();
}

// ---- default row ----

void frmOLA_User_Org::writeWithRecord(ui::DataControl& dat, ui::WriteUnit& unit)
{
    RecordScreen::writeWithRecord(dat, unit);
    // Taken down first and set only after the clearing has run, so a clearing that raises an error
    // isn't reported to the display as done.
    mbOtherDefaultsCleared = false;
    // std::exchange lowers the flag as it reads it, so one passed default row causes one clearing.
    // For another data control the test ends before that, and the flag stays as it was.
    if (&dat != datOla_User_Org || !std::exchange(mbDefaultRowPassed, false))
        return;
    mOLA_ClearOtherDefaults(unit.database(), msUser);
    mbOtherDefaultsCleared = true;
}

// In the unit of the default row's write: a failure leaves neither written.
void frmOLA_User_Org::mOLA_ClearOtherDefaults(eng::Database& db, const QString& user)
{
    // Sets the flag to 0 on the user's rows but spares the one whose five keys all match. If the
    // new default is state X with levels A, B, C, D, the row X, A, B, C, E differs in level 4 and
    // is cleared, while X, A, B, C, D keeps its flag.
    const OlaRow& d = mOLA_DefaultRow;
    db.execute(eng::SqlFragment("UPDATE tbl_zefra_uac_ola_user_org SET olauo_default = 0 WHERE olauo_user_id = ?"
                                " AND NOT (olauo_state_nwcg = ? AND olauo_org_level1 = ? AND olauo_org_level2 = ?"
                                " AND olauo_org_level3 = ? AND olauo_org_level4 = ?)",
                                {user, d.state, d.levels[0], d.levels[1], d.levels[2], d.levels[3]}));
}

// Once the grid has finished its own update: the cleared flags shown.
void frmOLA_User_Org::mOLA_ShowClearedDefaults(const QString& user)
{
    // A call is queued after each update of the grid, so it returns at once unless the last write
    // did clear defaults.
    if (!std::exchange(mbOtherDefaultsCleared, false))
        return;
    try {
        if (user != msUser)
            return; // another user's rows are listed now
        // The rows are read again so the cleared flags show (and a later edit of them starts from
        // what is stored); edits begun meanwhile are kept.
        if (datOla_User_Org->rowEdit()->holdsPending() || !datOla_User_Org->hasRecordset()) {
            grdtOla_User_Org->refetch();
            return;
        }
        // The place is remembered by the five key values and not by the bookmark alone, because
        // refresh reads the rows anew and the old position may no longer fit.
        const eng::Bookmark current = grdtOla_User_Org->bookmark();
        QList<QVariant> key;
        if (current.valid) {
            const eng::ReadRecordset& rs = datOla_User_Org->recordset();
            for (const char* field : {"olauo_state_nwcg", "olauo_org_level1", "olauo_org_level2", "olauo_org_level3", "olauo_org_level4"})
                key.append(rs.value(QLatin1String(field)));
        }
        datOla_User_Org->refresh();
        // Without a valid bookmark the key list is empty and the grid isn't moved. Otherwise the
        // row is searched in a clone, which keeps the search off the grid's own recordset, and the
        // grid then goes to the position found.
        if (key.size() == 5) {
            eng::ReadRecordset find = datOla_User_Org->cloneRecordset();
            if (find.findFirst(eng::Criteria::equal(QStringLiteral("olauo_state_nwcg"), key[0]) &&
                               eng::Criteria::equal(QStringLiteral("olauo_org_level1"), key[1]) &&
                               eng::Criteria::equal(QStringLiteral("olauo_org_level2"), key[2]) &&
                               eng::Criteria::equal(QStringLiteral("olauo_org_level3"), key[3]) &&
                               eng::Criteria::equal(QStringLiteral("olauo_org_level4"), key[4])))
                grdtOla_User_Org->setRow(find.absolutePosition());
        }
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".grdtOla_User_Org_PostMessage_Error"));
    }
}

} // namespace zefra
