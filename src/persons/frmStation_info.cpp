/*
 * Edits station addresses in one grid and, in a second grid below, the organisation units linked
 * to the station that is current above. A move in the station grid or its data control reruns the
 * link query, so the lower grid follows the upper one unless a link edit is pending. Opened with a
 * State-NWCG code, the screen also acts as a picker: Select links that unit to the one selected
 * station, leaves the id in Station_id and hides the screen. Both grids share the base screen's
 * toolbar, validation and error paths; the overrides here tell them apart by comparing the pair
 * with mStation and mOrg.
 */
#include "persons/frmStation_info.h"

#include "persons/StationRules.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/OrgUnitPickLists.h"
#include "foundation/Permissions.h"
#include "foundation/PersonSearchCombos.h"
#include "foundation/RecordCounter.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QLabel>
#include <QPushButton>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

const QString kCaption = QStringLiteral("Zefra  Station Addresses");
const QString kStationCaption = QStringLiteral("Station Addresses");
const QString kOrgCaption = QStringLiteral("Organization Associated With Selected Station Address");
// Built from kOrgCaption, so it has to stay below it: constants at namespace scope in one source
// file are initialised in the order they are written.
const QString kOrgEditTitle = kOrgCaption + QStringLiteral(" -- Edit Warning");
const QString kSelectTitle = QStringLiteral("Select Warning");

// Columns of the two grids.
enum { kSiId = 0, kSiLine1 = 1, kSiZip = 4 };
// These positions must match the order in which controls() lists the link columns. The four levels
// are consecutive, so level n stands in column kOsLevel1 + n - 1: level 3 is column 4.
enum { kOsId = 0, kOsState = 1, kOsLevel1 = 2, kOsLevel4 = 5 };

using forms::control;
using forms::item;
using S = frmStation_info;

// Describes the controls as data that forms::build turns into widgets. They refer to one another
// by name, for instance a column's dropDown or a grid's data, so renaming one means changing each
// string that mentions it.
QList<forms::Control> controls()
{
    QList<forms::Control> out = {
        control(&S::datStation_info, {.name = "datStation_info", .table = "tbl_zefra_station_info",
                                      .source = "select * from tbl_zefra_station_info order by si_station_address_city,"
                                                "  si_station_address_state, si_station_address_line1"}),
        control(&S::datOrg, {.name = "datOrg", .table = "tbl_zefra_orgs_stations"}),
        control(&S::datNWCG, {.name = "datNWCG", .table = "tbl_zefra_nwcgs",
                              .source = "SELECT * FROM tbl_zefra_nwcgs WHERE state_nwcg <> '*' ORDER BY state_nwcg"}),
        control(&S::ddtNWCG, {.name = "ddtNWCG", .data = "datNWCG",
                              .columns = {{.caption = "State-NWCG", .field = "state_nwcg", .width = 1300},
                                          {.caption = "Name", .field = "state_nwcg_name", .width = 2500},
                                          {.caption = "Geographic Area", .field = "nwcg_geograpnic_area", .width = 1800}}}),
    };
    QList<forms::Column> orgColumns = {
        // A link belongs to the current station: its id is written, never typed.
        {.caption = "os_station_id", .field = "os_station_id", .width = 1320, .locked = true},
        {.caption = "State-NWCG", .field = "os_state_nwcg", .width = 1320, .dropDown = "ddtNWCG", .autoDropDown = true},
    };
    // One pass per level makes its data control, its drop-down list and its link column. For n = 2
    // these are datOrgs_Level(2) over tbl_zefra_orgs_level2, ddtOrgLevel(2), and a column on
    // os_org_level2_abbrev that opens that list.
    for (int n = 1; n <= 4; ++n) {
        const QString level = QString::number(n);
        // The wildcard row is left out of the list. The link check looks typed values up in this
        // same data control, so a typed wildcard is refused as well, not just missing from the
        // drop-down.
        out << item(&S::datOrgs_Level, n, 1,
                    {.name = "datOrgs_Level", .table = "tbl_zefra_orgs_level" + level,
                     .source = eng::SqlFragment(QStringLiteral("Select * From tbl_zefra_orgs_level%1 Where org_level%1_abbrev <>  "
                                                               "'(Wildcard)' ORDER BY 1")
                                                    .arg(n))});
        out << item(&S::ddtOrgLevel, n, 1,
                    {.name = "ddtOrgLevel", .data = QStringLiteral("datOrgs_Level(%1)").arg(n),
                     .columns = {{.caption = "Org Level" + level + " Code", .field = "org_level" + level + "_abbrev", .width = 1500},
                                 {.caption = "Org Level" + level + " Name", .field = "org_level" + level + "_name", .width = 2500}}});
        orgColumns.append({.caption = "Org Level " + level, .field = QStringLiteral("os_org_level%1_abbrev").arg(n), .width = 1180,
                           .dropDown = QStringLiteral("ddtOrgLevel(%1)").arg(n), .autoDropDown = true});
    }
    out << control(&S::grdtStation_info,
                   {.name = "grdtStation_info", .at = {120, 120, 7755, 2895}, .caption = kStationCaption, .data = "datStation_info",
                    // The id of a new station comes from the counter when it is saved; Duplicate copies
                    // the rest of the row.
                    .columns = {{.caption = "si_station_id", .field = "si_station_id", .width = 1200, .locked = true},
                                {.caption = "*Station Addresss", .field = "si_station_address_line1", .width = 2000, .copy = true},
                                {.caption = "*City", .field = "si_station_address_city", .width = 1950, .copy = true},
                                {.caption = "*State", .field = "si_station_address_state", .width = 750, .copy = true},
                                {.caption = "*Zip", .field = "si_station_address_zip", .width = 1200, .copy = true}}});
    // datOrg has no source here because its query depends on the current station; mObtain_Links
    // supplies it.
    out << control(&S::grdtOrg, {.name = "grdtOrg", .at = {120, 3135, 7755, 2295}, .caption = kOrgCaption, .data = "datOrg",
                                 .columns = forms::copiedWhole(orgColumns)});
    // Holds the links of all stations for the find list, apart from datOrg, which holds those of
    // one station. Being a second reading of the same table, it has to be refreshed after links
    // change.
    out << control(&S::datAllOrgs, {.name = "datAllOrgs", .table = "tbl_zefra_orgs_stations",
                                    .source = "SELECT * FROM tbl_zefra_orgs_stations ORDER BY os_state_nwcg, os_org_level1_abbrev,"
                                              " os_org_level2_abbrev, os_org_level3_abbrev, os_org_level4_abbrev"});
    out << control(&S::Text1, {.name = "Text1", .at = {3180, 5595, 2490, 285}, .caption = "Find Organization Address"});
    out << control(&S::cbosAllOrgs,
                   {.name = "cbosAllOrgs", .at = {5700, 5550, 2175, 315}, .data = "datAllOrgs",
                    .columns = {{.caption = "State_NWCG", .field = "os_state_nwcg", .width = 1320},
                                {.caption = "Org Level 1", .field = "os_org_level1_abbrev", .width = 1100},
                                {.caption = "Org Level 2", .field = "os_org_level2_abbrev", .width = 1100},
                                {.caption = "Org Level 3", .field = "os_org_level3_abbrev", .width = 1100},
                                {.caption = "Org Level 4", .field = "os_org_level4_abbrev", .width = 1100}}});
    out << control(&S::cmdSelect, {.name = "cmdSelect", .at = {8040, 120, 1095, 375}, .caption = "&Select"});
    return out;
}

} // namespace

frmStation_info::frmStation_info(const ScreenArgs& args, QWidget* parent)
    : RecordScreen(ScreenGuard::object(QStringLiteral("frmStation_info")), parent)
{
    setObjectName(QStringLiteral("frmStation_info"));
    setWindowTitle(kCaption);
    // An argument that was not passed reads as an empty string. An empty State_nwcg means plain
    // maintenance, and an empty Station_id means that no row is preselected.
    State_nwcg = args.value(QStringLiteral("State_nwcg")).toString();
    Org_Level1 = args.value(QStringLiteral("Org_Level1")).toString();
    Org_Level2 = args.value(QStringLiteral("Org_Level2")).toString();
    Org_Level3 = args.value(QStringLiteral("Org_Level3")).toString();
    Org_Level4 = args.value(QStringLiteral("Org_Level4")).toString();
    Station_id = args.value(QStringLiteral("Station_id")).toString();
    // The pointers to the data controls and grids are used from here on, so the build has to come
    // before the pairs and the signal connections.
    forms::build(this, controls());
    ui::KeyedToolbar* toolbar = mMakeToolbar(ui::RecordTooltips::B, Flavour::Toolbar1);
    placeTwips(toolbar, 0, 5520, 3120, 480);

    // The address of the pair is kept because the overrides receive a GridPair and compare it with
    // this one to choose the station or the link rules.
    mStation = &addPair(datStation_info, grdtStation_info);
    mStation->miFirstEditableCol = kSiLine1;
    mStation->miDuplicateCol = 0;
    mStation->msIdentityField = QStringLiteral("si_station_id");
    mStation->msGridErrorTitle = kStationCaption;
    // A multi-user conflict is titled by what the pair holds, not by its grid's caption.
    mStation->msConflictTitle = QStringLiteral("Station Information");
    mOrg = &addPair(datOrg, grdtOrg);
    mOrg->miFirstEditableCol = kOsState;
    mOrg->miDuplicateCol = 0;
    mOrg->msGridErrorTitle = kOrgCaption;
    mOrg->msConflictTitle = QStringLiteral("Organization Information");
    // Another station (or a new one) waits for the link row typed.
    mDetailOf(datStation_info, *mOrg);
    // The verbs act on the grid clicked last.
    mTargetByClick(*mStation);
    mTargetByClick(*mOrg);
    mStation->mDelete.question = [] { return QStringLiteral("Are you sure you want to delete this Station and its associated Organizations ?"); };
    // The ordinary deletion handed to the hook is not called: mbDelete_Station replaces it, since
    // the links have to go together with the station. The link grid sets no such hook and keeps
    // the ordinary deletion.
    mStation->mDelete.around = [this](const std::function<bool()>&) { return mbDelete_Station(); };
    mOrg->mDelete.question = [] { return QStringLiteral("Are you sure you want to delete this Organization ?"); };
    // The link grid's rules run in its column events; the toolbar's Update checks the row first.
    connectEvents();
}

// Sets the screen up for maintenance or for picking, then makes the station grid the target of the
// toolbar before anything has been clicked.
void frmStation_info::mLoad()
{
    mbValidationPassed = true;
    const bool selectMode = !State_nwcg.isEmpty();
    cmdSelect->setVisible(selectMode);
    // The width follows the Select button, which starts at 8040 twips and ends at 9135: it fits
    // within 9300 and lies wholly outside 8000.
    resize(platform::twipsToPixels(selectMode ? 9300 : 8000), platform::twipsToPixels(6480));
    // Select writes a unit's link, which a person's record shows, so a user who may only read
    // either this screen or the person screen gets it disabled.
    if (mbAGO_ReadOnly() || gbAGO_IsReadOnly(gsAGO_ObtainPermission(QStringLiteral("frmPersonOrgInfo"))))
        cmdSelect->setEnabled(false);
    gCenterForm(this);
    msActiveGrid = QStringLiteral("STATION");
    setTarget(*mStation);
    mObtain_Links();
}

void frmStation_info::mTargetClicked(GridPair& pair)
{
    // There are two pairs on this screen, so whatever is not the station pair is the link pair.
    msActiveGrid = &pair == mStation ? QStringLiteral("STATION") : QStringLiteral("ORG");
}

void frmStation_info::firstActivation()
{
    try {
        // The station handed in is made current and selected, so Select can be pressed straight
        // away. If its id is not in the list, the selection is left alone.
        if (!Station_id.isEmpty() && gbDataControl_MoveToValue(datStation_info, QStringLiteral("si_station_id"), Station_id)) {
            // Cleared before the row is added, so exactly one row ends up selected, as
            // mbOneStationSelected demands.
            grdtStation_info->selection().clear();
            grdtStation_info->selection().add(datStation_info->recordset().bookmark());
        }
        // The styles go by the "*" of the captions, so before the zip heading loses its own.
        mPrep_grdt_RequiredColumns(grdtStation_info, QStringLiteral("QualsStyle"));
        // The zip heading set next contains a line break, so the headings need room for two lines.
        grdtStation_info->columns().setHeadLines(2);
        grdtStation_info->columns().column(kSiZip)->setCaption(QStringLiteral(" Zip Code\r99999-9999"));
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(" -- Form_Activate"));
    }
}

void frmStation_info::connectEvents()
{
    // mObtain_Links depends on the current record and on whether the grid stands on its new row,
    // so it listens to the grid as well as to the data control. Running it twice for one move
    // merely repeats the query.
    connect(grdtStation_info, &ui::RecordGrid::rowColChange, this, [this](const eng::Bookmark&, int) { mObtain_Links(); });
    connect(datStation_info, &ui::DataControl::reposition, this, [this] { mObtain_Links(); });
    // Level 4 has no level below it to fill, so it is not connected. A pick in list n is passed on
    // as its column: n = 2 gives column 3.
    for (int n = 1; n <= 3; ++n)
        connect(ddtOrgLevel[static_cast<size_t>(n - 1)], &ui::DropDownGrid::picked, this,
                [this, n](const ui::ListRow&) { m_grdtOrg_Levels_Cascade(kOsLevel1 + n - 1); });
    // The find list shows the links as they now stand.
    auto refreshFind = [this] {
        try {
            datAllOrgs->refresh();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), kCaption + QStringLiteral(".datAllOrgs_Error"));
        }
    };
    connect(grdtOrg, &ui::RecordGrid::afterUpdate, this, refreshFind);
    connect(grdtOrg, &ui::RecordGrid::afterDelete, this, refreshFind);
    connect(cbosAllOrgs, &ui::DataCombo::click, this, [this] { mFind_Organization(); });
    // Typing opens the list so that matches can be seen; Enter (13) is let through without
    // reopening it.
    connect(cbosAllOrgs, &ui::DataCombo::keyPress, this, [this](int keyAscii) {
        if (keyAscii != 13 && !cbosAllOrgs->droppedDown())
            cbosAllOrgs->setDroppedDown(true);
    });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
}

// The links of the current station (none on the row for a new station).
void frmStation_info::mObtain_Links()
{
    // Links being edited stay until they are written or undone.
    if (mbPairPending(*mOrg))
        return;
    // Stays empty without a current station or on the new row. The new-row test matters because
    // the data control may still stand on an existing station, whose links would otherwise appear
    // under the new one.
    QString id;
    if (datStation_info->hasRecordset() && !datStation_info->bof() && !datStation_info->eof() && !grdtStation_info->onAddNewRow())
        id = datStation_info->recordset().value(QStringLiteral("si_station_id")).toString();
    // The id travels as a parameter, not as part of the SQL text, so its characters need no
    // quoting.
    datOrg->setRecordSource(eng::SqlFragment("Select * From tbl_zefra_orgs_stations Where os_station_id = ?"
                                             " ORDER BY os_state_nwcg, os_org_level1_abbrev, os_org_level2_abbrev,"
                                             " os_org_level3_abbrev, os_org_level4_abbrev",
                                             {id}));
    try {
        datOrg->refresh();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".datORG_Error"));
    }
}

// Goes from a chosen link to its station: the link is looked up in datAllOrgs, its os_station_id
// is read, and the station list moves there. That move in turn brings in the station's links
// through the reposition signal.
void frmStation_info::mFind_Organization()
{
    try {
        // The stations are read afresh so that the search covers the current rows, but not while a
        // station row holds changes, which a new reading could lose.
        if (!mbPairPending(*mStation))
            datStation_info->refresh();
        // The text in the box may match no row of the list; without a valid bookmark there is no
        // link to follow.
        if (!cbosAllOrgs->bookmark().valid)
            return;
        datAllOrgs->moveToBookmark(cbosAllOrgs->bookmark());
        const QVariant id = datAllOrgs->recordset().value(QStringLiteral("os_station_id"));
        if (gbDataControl_MoveToValue(datStation_info, QStringLiteral("si_station_id"), id)) {
            grdtStation_info->selection().clear();
            grdtStation_info->selection().add(datStation_info->recordset().bookmark());
        }
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), kCaption + QStringLiteral(".cbosAllOrgs_Click"));
    }
}

// ---- rules ----

bool frmStation_info::mbStation_Info_IsValid()
{
    // The flag is set afresh at the start of each check, so an earlier refusal does not linger.
    mbValidationPassed = true;
    const QString title = gsEditWarning_Title(grdtStation_info->caption());
    // Starts after the id column, which may still be empty here: a new station gets its id in
    // dat_Validate, once this check has passed. The first empty column ends the loop, so one
    // message is shown at a time.
    for (int col = kSiLine1; col <= kSiZip; ++col) {
        // Blanks are a value.
        if (grdtStation_info->column(col)->text().isEmpty()) {
            mbValidationPassed = false;
            return mbRefuse(*mStation, col, gsMsg_MustEnter(grdtStation_info->column(col)->caption()), title);
        }
    }
    return true;
}

bool frmStation_info::mbOrg_IsValid()
{
    mbValidationPassed = true;
    // The state and all four levels are required. The station id is not checked because the user
    // cannot type it; mNewRowKeys or the state column's check writes it.
    for (int col = kOsState; col <= kOsLevel4; ++col) {
        if (grdtOrg->column(col)->text().isEmpty()) {
            mbValidationPassed = false;
            const QString caption = grdtOrg->column(col)->caption();
            // The levels take a different wording because of the article: column 3 gives "You must
            // enter an 'Org Level 2' value."
            const QString message = col == kOsState ? gsMsg_MustEnter(caption)
                                                    : QStringLiteral("You must enter an '") + caption + QStringLiteral("' value.");
            return mbRefuse(*mOrg, col, message, kOrgEditTitle);
        }
    }
    return true;
}

bool frmStation_info::mbIsValid(GridPair& pair, int)
{
    return &pair == mStation ? mbStation_Info_IsValid() : mbOrg_IsValid();
}

// Completes the lower levels of a link from the level in the given column. It is run when a level
// is picked from its list and again when a level cell is about to be updated.
void frmStation_info::m_grdtOrg_Levels_Cascade(int col)
{
    std::array<QString, 4> levels;
    for (int i = 0; i < 4; ++i)
        levels[static_cast<size_t>(i)] = grdtOrg->columns().column(kOsLevel1 + i)->text();
    // Turns the column into a level number counted from 1: column 3 becomes level 2. A result of 0
    // means there is nothing to carry down.
    const int found = giOrgUnit_CarryDown(levels, col - kOsLevel1 + 1);
    if (found == 0)
        return;
    // found counts levels from 1 while i counts from 0, so starting at found means starting one
    // level below it: for found = 2 the cells of levels 3 and 4 are visited. Cells that already
    // hold the right text are not written again.
    for (int i = found; i < 4; ++i) {
        if (grdtOrg->columns().column(kOsLevel1 + i)->text() != levels[static_cast<size_t>(i)])
            datOrg->rowEdit()->setCell(kOsLevel1 + i, levels[static_cast<size_t>(i)]);
    }
}

bool frmStation_info::mbOneStationSelected()
{
    // Counts the selected rows and not the current one, so a station that is merely current does
    // not pass. Select and the link column check both rely on this.
    const qsizetype selected = grdtStation_info->selection().bookmarks().size();
    if (selected == 1)
        return true;
    gSound_Beep(1);
    ui::msgBox(selected == 0 ? QStringLiteral("You must Select a Station Address or Cancel.")
                             : QStringLiteral("You can only Select one Station Address or Cancel."),
               ui::OKOnly | ui::Exclamation, kSelectTitle);
    return false;
}

ui::Answer frmStation_info::beforeColUpdate(ui::RecordGrid& grid, int col, const QVariant& oldValue)
{
    // The general checks run first in either case. A refusal by the link rules then overrides
    // their answer; otherwise their answer stands.
    const ui::Answer answer = RecordScreen::beforeColUpdate(grid, col, oldValue);
    return &grid == grdtOrg && grdtOrg_BeforeColUpdate(col) == ui::Answer::Cancel ? ui::Answer::Cancel : answer;
}

ui::Answer frmStation_info::grdtOrg_BeforeColUpdate(int col)
{
    // The locked station id is outside the range and passes unchecked, since the code writes it.
    if (col < kOsState || col > kOsLevel4)
        return ui::Answer::GoOn;
    // A refused link value gives way to the old one, the focus staying in the cell.
    auto refuse = [this] {
        // The cancel that follows would raise an error of its own; skipping it keeps the user from
        // being told twice.
        mOrg->mError_IgnoreNext.skipNext();
        datOrg->rowEdit()->keepOldValue();
        return ui::Answer::Cancel;
    };
    if (!mbOneStationSelected())
        return refuse();
    try {
        QString value = grdtOrg->column(col)->text();
        bool found = false;
        if (col == kOsState) {
            // Codes are stored without the display dash, so the dash is dropped before the
            // look-up: a typed AB-CDE is searched for as ABCDE.
            value = gsStateNwcg_RemoveDash(value);
            found = gbPickList_Contains(datNWCG, QStringLiteral("state_nwcg"), value);
        } else {
            // Column 4, for example, is level 3, looked up in datOrgs_Level[2] by
            // org_level3_abbrev.
            const int level = col - kOsLevel1 + 1;
            found = gbPickList_Contains(datOrgs_Level[static_cast<size_t>(level - 1)], QStringLiteral("org_level%1_abbrev").arg(level),
                                        value);
        }
        if (!found) {
            gSound_Beep(1);
            ui::msgBox(gsMsg_MustSelectExisting(grdtOrg->column(col)->caption()), ui::OKOnly | ui::Exclamation, kOrgEditTitle);
            return refuse();
        }
        if (col == kOsState) {
            // Writes back the form without the dash, so that the link is stored under the same
            // code that was just found in the list.
            if (value != grdtOrg->column(col)->text())
                datOrg->rowEdit()->setCell(col, value);
            // Ties the link to the current station as soon as its state is accepted.
            datOrg->rowEdit()->setCell(kOsId, datStation_info->recordset().value(QStringLiteral("si_station_id")));
        } else {
            // Whichever level was typed, the carrying down starts from level 1, not from the
            // column being updated.
            m_grdtOrg_Levels_Cascade(kOsLevel1);
        }
    } catch (const eng::RaisedError&) {
        // The check could not be made: the value stands and the engine's key decides.
    }
    return ui::Answer::GoOn;
}

// ---- saving ----

ui::Validation frmStation_info::dat_Validate(GridPair& pair, int action, bool save)
{
    // Tells a new row from a changed one; a changed station keeps the id it has, on which its
    // links depend.
    const bool adding = save && gbRecord_IsAdding(pair.dat, pair.grdt);
    const ui::Validation answer = RecordScreen::dat_Validate(pair, action, save);
    if (&pair != mStation || !answer.save || !adding)
        return answer;
    try {
        // The number is drawn after the base checks have agreed to the save, so a row they refuse
        // takes none from the counter.
        gRecord_SetField(datStation_info, grdtStation_info, QStringLiteral("si_station_id"), glObtainNext_PT_Station_id(gdbApplication));
    } catch (const eng::RaisedError& e) {
        // Without an id the row cannot be saved: the save is cancelled, the row stays to retry.
        gError_Handler(e.number(), kCaption + QStringLiteral(".datStation_info_Validate"));
        pair.mError_IgnoreNext.skipNext();
        return {ui::DataActionCancel, false};
    }
    return answer;
}

void frmStation_info::mNewRowKeys(GridPair& pair, bool adding)
{
    // Fills the key of a new link row only while it is empty, leaving an id already written in
    // place. Without a current station the key stays empty.
    if (&pair != mOrg || !adding || !grdtOrg->columns().column(kOsId)->text().isEmpty())
        return;
    if (datStation_info->hasRecordset() && !datStation_info->bof() && !datStation_info->eof())
        gRecord_SetField(datOrg, grdtOrg, QStringLiteral("os_station_id"), datStation_info->recordset().value(QStringLiteral("si_station_id")));
}

// ---- deleting ----

// A station goes with its links in one transaction, whether the verb or the grid's Del key asked,
// and only as it was read (the selected row is the current one): a station changed elsewhere since
// is reported as the path that asked reports a conflict.
bool frmStation_info::mbDelete_Station()
{
    const QList<eng::Bookmark> selected = grdtStation_info->selection().bookmarks();
    if (selected.isEmpty())
        return false;
    try {
        const QString id = grdtStation_info->columns().column(kSiId)->cellValue(selected.first()).toString();
        // Read before the deletion and the refresh, after which the old place in the list could no
        // longer be told.
        const int position = datStation_info->position();
        {
            // This transaction encloses the check as well as the deletion, so both succeed before
            // the commit is reached; an error raised by either one skips it.
            eng::Transaction tx(gdbApplication.workspace());
            datStation_info->recordset().checkUnchanged();
            gbStation_Delete(id);
            tx.commit();
        }
        // The selected bookmark belongs to the row just deleted and must not survive into the
        // refreshed list.
        grdtStation_info->selection().clear();
        datStation_info->refresh();
        // Returns to the same place in the list, or to the last row if the end was deleted. With
        // five stations and position 4, four remain and min(4, 3) gives row 3; position 2 stays 2,
        // now the following station.
        if (position > 0 && datStation_info->recordCount() > 0)
            datStation_info->moveTo(std::min(position, datStation_info->recordCount() - 1));
        datAllOrgs->refresh();
        mObtain_Links();
    } catch (const eng::RaisedError& e) {
        // A conflict is passed on so that the caller reports it in its own way. Other engine
        // errors are reported here, and false tells the caller that the station was not deleted.
        if (e.number() == eng::err::WriteConflict)
            throw;
        gError_Handler(e.number(), kCaption + QStringLiteral(".grdtStation_info_BeforeDelete"));
        return false;
    }
    return true;
}

// ---- errors ----

bool frmStation_info::mbDuplicateLinkReported(GridPair& pair)
{
    // Returns true when the error has been dealt with and the caller must report nothing more. A
    // unit can have one station, so a second link for it breaks the table's key.
    if (&pair != mOrg || !gbDBEngineErrors_Contains(eng::err::DuplicateKey))
        return false;
    // The report was to be skipped once: the mark is used up and the error still counts as
    // handled, or the caller would show its general message instead.
    if (pair.mError_IgnoreNext.consume()) {
        return true;
    }
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("Record cannot be saved. This Organization is already associated with an address"),
               ui::OKOnly | ui::Exclamation, kOrgCaption + QStringLiteral(" -- Duplicate Key"));
    return true;
}


int frmStation_info::grdt_Error(GridPair& pair, int dataErr)
{
    // The duplicate link is tested first because it has its own wording; then a conflict, which
    // needs the pair's title; the rest goes to the base screen.
    if (mbDuplicateLinkReported(pair))
        return ui::kDataErrContinue;
    if (!gbDBEngineErrors_Contains(eng::err::WriteConflict))
        return RecordScreen::grdt_Error(pair, dataErr);
    gError_ByControl_Grid(dataErr, pair.mError_IgnoreNext, pair.mGrid_LostFocus_Skip, pair.dat, pair.grdt, nullptr,
                          {pair.msGridErrorTitle, false, pair.msConflictTitle});
    return ui::kDataErrContinue;
}

void frmStation_info::mReportVerbFailure(GridPair& pair, const eng::RaisedError& error)
{
    // Keeps the same order as grdt_Error, so a failure caused by a toolbar verb is described like
    // one raised by the grid.
    if (mbDuplicateLinkReported(pair))
        return;
    if (gbDBEngineErrors_Contains(eng::err::WriteConflict))
        gError_ByControl(error, pair.mError_IgnoreNext, pair.dat, pair.grdt,
                         {QString(), false, pair.msConflictTitle});
    else
        RecordScreen::mReportVerbFailure(pair, error);
}

// A link written as the grid is left, or before the station moves, is refused in the same words.
void frmStation_info::mReportGridFailure(GridPair& pair, const eng::RaisedError& error)
{
    if (!mbDuplicateLinkReported(pair))
        RecordScreen::mReportGridFailure(pair, error);
}

// ---- select ----

void frmStation_info::cmdSelect_Click()
{
    if (!cmdSelect->isEnabled() || mbAGO_ReadOnly())
        return;
    // Exactly one row must be selected, which makes taking the first bookmark below valid and
    // unambiguous.
    if (!mbOneStationSelected())
        return;
    const QString id = grdtStation_info->columns().column(kSiId)->cellValue(grdtStation_info->selection().bookmarks().first()).toString();
    if (id.isEmpty()) {
        // A station not yet saved has no id to link.
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("You must Select a Station Address or Cancel."), ui::OKOnly | ui::Exclamation, kSelectTitle);
        return;
    }
    try {
        // The unit is the one the screen was opened with, not a row of the link grid. If it
        // already has a station, its link is moved to this one.
        gStation_LinkUnit({State_nwcg, {Org_Level1, Org_Level2, Org_Level3, Org_Level4}}, id);
    } catch (const eng::RaisedError& e) {
        // Nothing was linked: the screen stays for another choice or Cancel.
        gError_Handler(e.number(), kCaption + QStringLiteral(".cmdSelect_Click"));
        return;
    }
    // Set after the link has been written, so a failed attempt leaves the earlier value. The
    // screen is hidden rather than closed, which keeps the object and the chosen id available to
    // whoever opened it.
    Station_id = id;
    hide();
}

} // namespace zefra
