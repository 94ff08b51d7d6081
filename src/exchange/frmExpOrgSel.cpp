/*
 * Turns a State-NWCG and four organisation levels picked by the user into a unit for an import or
 * a person filter for an export. load() fits the title and lists to the mode; mAccept() checks the
 * entries, lets mExport() count and then record or write the persons when exporting, and stores
 * the unit in gaExport_OrgSelection. The result leaves through globals, with
 * gsExport_SelectionKind and gExport_OrgWhere read later by the export screen. The two buttons set
 * mbClosedByButton before unload(), because unloading() otherwise wipes the selection.
 */
#include "exchange/frmExpOrgSel.h"

#include "exchange/ExchangeButtons.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeState.h"
#include "exchange/ExportDialog.h"
#include "foundation/AppDatabase.h"
#include "foundation/DatabaseFiles.h"
#include "foundation/ExchangeModes.h"
#include "foundation/FormBuilder.h"
#include "foundation/FormHelpers.h"
#include "foundation/OrgFilterPanel.h"
#include "foundation/OrgUnitPickLists.h"
#include "foundation/RecordValidation.h"
#include "foundation/Sound.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Hourglass.h"
#include "platform/engine/Engine.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Prompts.h"

#include <QLabel>
#include <QPushButton>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

using forms::control;
using forms::item;
using S = frmExpOrgSel;

// The unit's lists as the other unit screens show them: the State-NWCG with its name and geographic
// area, each level's code with its name. States whose code holds "*" are no unit of persons.
QList<forms::Control> unitControls()
{
    const QString tip = QStringLiteral("Filter Value");
    QList<forms::Control> out{
        control(&S::datNWCGs, {.name = "datNWCGs", .table = "tbl_zefra_nwcgs",
                               .source = eng::SqlFragment("SELECT * FROM tbl_zefra_nwcgs WHERE state_nwcg NOT LIKE '%*%' ORDER BY 1")}),
        control(&S::lblState_nwcg, {.name = "lblState_nwcg", .at = {120, 270, 1440, 255}, .caption = "State-NWCG:", .tip = tip}),
        control(&S::cbosState_nwcg, {.name = "cbosState_nwcg", .at = {1680, 240, 3480, 315}, .tip = tip, .data = "datNWCGs",
                                     .columns = gOrgUnit_StateColumns(), .listField = "state_nwcg"}),
    };
    for (int n = 1; n <= 4; ++n) {
        const QString lv = QString::number(n);
        // The State-NWCG row sits at 240 and each level 480 twips lower: level 1 at 720, level 4
        // at 2160, whose combo ends at 2475, just above the progress line at 2520.
        const int top = 240 + n * 480;
        out << item(&S::datOrgs_Level, n, 1, {.name = "datOrgs_Level", .table = "tbl_zefra_orgs_level" + lv});
        out << item(&S::lblOrg_Level, n, 1, {.name = "lblOrg_Level", .at = {120, top + 30, 1440, 255},
                                             .caption = "Org Level " + lv + ":", .tip = tip});
        out << item(&S::cbosOrg_Level, n, 1,
                    {.name = "cbosOrg_Level", .at = {1680, top, 3480, 315}, .tip = tip, .data = QStringLiteral("datOrgs_Level(%1)").arg(n),
                     .columns = gOrgUnit_LevelColumns(n), .listField = "org_level" + lv + "_abbrev"});
    }
    return out;
}

} // namespace

frmExpOrgSel::frmExpOrgSel(QWidget* parent) : ShellDialog(ScreenGuard::unguarded(), parent)
{
    setObjectName(QStringLiteral("frmExpOrgSel"));
    setWindowTitle(QStringLiteral("Zefra  Select People By Organization"));
    setClientTwips(6000, 3600);
    forms::build(this, unitControls());
    // The helper gets copies of the control pointers, so it can be set up once forms::build has
    // filled them, not before.
    OrgUnitCombos combos;
    combos.cbosState_nwcg = cbosState_nwcg;
    combos.cbosOrg_Level = cbosOrg_Level;
    combos.datNWCGs = datNWCGs;
    combos.datOrgs_Level = datOrgs_Level;
    combos.caption = windowTitle();
    mLists = new OrgUnitPickLists(this, OrgPickVariant::PersonScreen, combos);
    // A key opens the list; the State-NWCG shows its dash while it has the focus, typing takes it away.
    const auto openOnKey = [](ui::DataCombo* combo) {
        // Enter (13) leaves the list closed, and a list already dropped down is not dropped again.
        return [combo](int keyAscii) {
            if (keyAscii != 13 && !combo->droppedDown())
                combo->setDroppedDown(true);
        };
    };
    connect(cbosState_nwcg, &ui::DataCombo::gotFocus, this, [this] { mLists->mState_nwcg_SetFormat(); });
    connect(cbosState_nwcg, &ui::DataCombo::change, this, [this] { cbosState_nwcg->setDisplayFormat(QString()); });
    connect(cbosState_nwcg, &ui::DataCombo::keyPress, this, openOnKey(cbosState_nwcg));
    for (int n = 1; n <= 4; ++n) {
        ui::DataCombo* combo = cbosOrg_Level[static_cast<size_t>(n - 1)];
        connect(combo, &ui::DataCombo::keyPress, this, openOnKey(combo));
        // A "(Wildcard)" or "(Placeholder)" chosen is carried down to the later levels.
        connect(combo, &ui::DataCombo::click, this, [this, n] {
            // The carry-down works on a copy of the four texts, and the combos are written when it
            // reports n itself as the level carried from. For n = 2 that sets levels 3 and 4;
            // level 4 has nothing below it.
            std::array<QString, 4> levels = mLists->maLevelTexts();
            if (n < 4 && giOrgUnit_CarryDown(levels, n) == n)
                for (int i = n + 1; i <= 4; ++i)
                    cbosOrg_Level[static_cast<size_t>(i - 1)]->setText(levels[static_cast<size_t>(i - 1)]);
        });
    }
    const char* captions[2] = {"Accept Selections and Return", "Cancel Selections and Return"};
    for (int i = 0; i < 2; ++i)
        cmdOrgSel[i] = gExchange_ArrayButton(this, QStringLiteral("cmdOrgSel"), i, QLatin1String(captions[i]), 240 + i * 2880,
                                             2880, 2760, 495);
    prgJob = new platform::ui::ProgressLine(QStringLiteral("rows"), this);
    placeTwips(prgJob, 120, 2520, 5760, 315);
    connect(cmdOrgSel[0], &QPushButton::clicked, this, &frmExpOrgSel::mAccept);
    connect(cmdOrgSel[1], &QPushButton::clicked, this, [this] {
        // Cleared here, with the flag set afterwards, so unloading() has nothing left to do.
        mClearSelection();
        mbClosedByButton = true;
        unload();
    });
    gCenterForm(this);
}

bool frmExpOrgSel::load()
{
    mbClosedByButton = false;
    if (gbImport_IndividualExport)
        setWindowTitle(QStringLiteral("Select Organizations for Import Data"));
    else if (gbExport_IndividualMode)
        setWindowTitle(QStringLiteral("Individual Selection of People By Organization"));
    // A caption longer than the unit's controls widens the window, so that the title bar shows it
    // whole; the controls keep to the middle.
    if (const int extra = giWindow_CaptionNeed(this) - width(); extra > 0) {
        // With 60 pixels missing, the window grows by 60 and each direct child moves 30 to the
        // right. Nested widgets move with their parents, so including them would shift them twice.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            child->move(child->x() + extra / 2, child->y());
        resize(width() + extra, height());
        gCenterForm(this);
    }
    // An import gives its persons one unit: "(Wildcard)" is no unit there.
    const QString levelList = gbImport_IndividualExport
                                  ? QStringLiteral("SELECT * FROM tbl_zefra_orgs_level%1 WHERE org_level%1_abbrev <> '(Wildcard)' ORDER BY 1")
                                  : QStringLiteral("SELECT * FROM tbl_zefra_orgs_level%1 ORDER BY 1");
    // arg() replaces every %1 in the text, so n = 2 gives both the table tbl_zefra_orgs_level2
    // and, for an import, the column org_level2_abbrev. The sources must be set before the refresh
    // below reads the lists.
    for (int n = 1; n <= 4; ++n)
        datOrgs_Level[static_cast<size_t>(n - 1)]->setRecordSource(eng::SqlFragment(levelList.arg(n)));
    gApplyDatabase(this);
    try {
        for (ui::DataControl* dat : {datNWCGs, datOrgs_Level[0], datOrgs_Level[1], datOrgs_Level[2], datOrgs_Level[3]})
            dat->refresh();
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly);
        return false;
    }
    return true;
}

void frmExpOrgSel::firstActivation() { cbosState_nwcg->setFocus(); }

void frmExpOrgSel::unloading()
{
    // The close box leaves no selection: an import stops, an export has no unit.
    if (!mbClosedByButton)
        mClearSelection();
}

void frmExpOrgSel::mClearSelection()
{
    // An import leaves gsExport_SelectionKind alone, since that text describes an export's
    // selection.
    gaExport_OrgSelection = {};
    if (!gbImport_IndividualExport)
        gsExport_SelectionKind.clear();
}

void frmExpOrgSel::mAccept()
{
    StateOrgRow row;
    // The displayed code can carry a dash from the combo's format; it goes before the list lookup,
    // the check and the filter, so all three see the same form.
    row.state = gsStateNwcg_RemoveDash(cbosState_nwcg->text().trimmed());
    row.stateInList = gbPickList_Contains(datNWCGs, QStringLiteral("state_nwcg"), row.state);
    for (int n = 1; n <= 4; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        row.levels[i] = cbosOrg_Level[i]->text();
        row.levelInList[i] = cbosOrg_Level[i]->isItemInList();
    }
    const std::optional<StateOrgRefusal> refusal =
        gStateOrgFilter_Refusal(row, {.testState = true, .focusOnLevelFailure = true, .testOla = false}, {}, false, {});
    if (refusal) {
        // A focus of 0 means the State-NWCG, 1 to 4 the level of that number, and a negative value
        // leaves the focus where it is.
        if (refusal->focus == 0)
            cbosState_nwcg->setFocus();
        else if (refusal->focus > 0)
            cbosOrg_Level[static_cast<size_t>(refusal->focus - 1)]->setFocus();
        // Titled and sounded as the group screens' copy of the check.
        gSound_Beep(1);
        ui::msgBox(refusal->message, ui::OKOnly | ui::Exclamation, QString());
        return;
    }
    std::array<QString, 5> unit{row.state};
    QStringList levels;
    for (int n = 1; n <= 4; ++n) {
        // Slot 0 holds the state, so level n sits at unit[n] but at row.levels[n - 1]: level 3
        // goes from index 2 to index 3.
        unit[static_cast<size_t>(n)] = row.levels[static_cast<size_t>(n - 1)];
        levels << unit[static_cast<size_t>(n)];
    }
    // An import skips mExport() altogether. When an export finds nobody or reports an error, the
    // screen stays open and the unit stored earlier is not overwritten.
    if (!gbImport_IndividualExport && !mExport(exchange::gExport_OrgWhere(row.state, levels)))
        return;
    gaExport_OrgSelection = unit;
    mbClosedByButton = true;
    unload();
}

bool frmExpOrgSel::mExport(const eng::SqlFragment& where)
{
    // The user's data filter limits the unit's persons as it limits every export.
    const eng::SqlFragment dataFilter = gExport_UserDataFilter();
    // The combined condition serves the count alone. The bare unit condition is what gets
    // recorded, because frmExport::mExport() adds the user's filter itself.
    eng::SqlFragment persons = where;
    if (!dataFilter.isEmpty())
        persons = eng::SqlFragment::allOf({where, dataFilter});
    try {
        qint64 count = 0;
        {
            // The wait cursor ends with this block, so it is gone before a message box appears.
            ui::Hourglass hourglass;
            count = gdbApplication.lookup(eng::SqlFragment("SELECT count(*) AS xGenVal FROM tbl_zefra_persons WHERE ") + persons)
                        .toLongLong();
        }
        if (count == 0) {
            ui::msgBox(QStringLiteral("There are no people that match this combination of organizations."),
                       ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
            return false;
        }
        if (gbExport_IndividualMode)
            exchange::gExport_MakeTmpPersons(gdbApplication, where, dataFilter);
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly);
        return false;
    }
    // The individual export is written at once, after its temporary persons table has been made;
    // the table-group export merely keeps the condition for later.
    if (gbExport_IndividualMode)
        exchange::gExport_ToMdb(prgJob);
    else
        gExport_OrgWhere = where;
    // Set last, so a count of zero or an error caught above leaves the earlier kind standing. The
    // exact text matters, because frmExport compares it.
    gsExport_SelectionKind = QStringLiteral("Organizations");
    return true;
}

} // namespace zefra
