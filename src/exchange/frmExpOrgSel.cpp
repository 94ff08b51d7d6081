#include "exchange/frmExpOrgSel.h"

#include "exchange/ExchangeButtons.h"
#include "exchange/ExchangeFiles.h"
#include "exchange/ExchangeState.h"
#include "exchange/ExportDialog.h"
#include "foundation/AppDatabase.h"
#include "foundation/ExchangeModes.h"
#include "foundation/FormHelpers.h"
#include "foundation/OrgFilterPanel.h"
#include "foundation/OrgUnitPickLists.h"
#include "foundation/Sound.h"
#include "platform/ui/Hourglass.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

QStringList listOf(const eng::SqlFragment& sql)
{
    QStringList items;
    eng::Recordset rs = gdbApplication.openRecordset(sql, eng::dbOpenSnapshot);
    for (; !rs.eof(); rs.moveNext())
        items << rs.field(0).value().toString();
    return items;
}

bool inList(const QComboBox* box, const QString& text)
{
    return box->findText(text, Qt::MatchFixedString) >= 0;
}

} // namespace

frmExpOrgSel::frmExpOrgSel(QWidget* parent) : ShellDialog(parent)
{
    setObjectName(QStringLiteral("frmExpOrgSel"));
    setWindowTitle(QStringLiteral("Zefra  Select People By Organization"));
    setClientTwips(6000, 3600);
    const auto addRow = [this](const QString& name, const QString& caption, int top) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("lbl") + name);
        label->setToolTip(QStringLiteral("Filter Value"));
        placeTwips(label, 120, top, 1440, 315);
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("cbos") + name);
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        placeTwips(box, 1680, top, 3480, 315);
        return box;
    };
    cbosState_nwcg = addRow(QStringLiteral("State_nwcg"), QStringLiteral("State-NWCG:"), 240);
    for (int n = 1; n <= 4; ++n) {
        cbosOrg_Level[n] = addRow(QStringLiteral("Org_Level(%1)").arg(n), QStringLiteral("Org Level %1:").arg(n), 240 + n * 480);
        cbosOrg_Level[n]->setProperty("Index", n);
        connect(cbosOrg_Level[n], &QComboBox::activated, this, [this, n] {
            std::array<QString, 4> levels;
            for (int i = 1; i <= 4; ++i)
                levels[i - 1] = cbosOrg_Level[i]->currentText();
            if (n < 4 && giOrgUnit_CarryDown(levels, n) == n)
                for (int i = n + 1; i <= 4; ++i)
                    cbosOrg_Level[i]->setEditText(levels[i - 1]);
        });
    }
    const char* captions[2] = {"Accept Selections and Return", "Cancel Selections and Return"};
    for (int i = 0; i < 2; ++i)
        cmdOrgSel[i] = gExchange_ArrayButton(this, QStringLiteral("cmdOrgSel"), i, QLatin1String(captions[i]), 240 + i * 2880,
                                             2880, 2760, 495);
    connect(cmdOrgSel[0], &QPushButton::clicked, this, &frmExpOrgSel::mAccept);
    connect(cmdOrgSel[1], &QPushButton::clicked, this, [this] {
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
    try {
        cbosState_nwcg->addItems(
            listOf("SELECT state_nwcg FROM tbl_zefra_nwcgs WHERE state_nwcg NOT LIKE '%*%' ORDER BY 1"));
        // An import gives its persons one unit: "(Wildcard)" is no unit there.
        const QString levelList = gbImport_IndividualExport
                                      ? QStringLiteral("SELECT org_level%1_abbrev FROM tbl_zefra_orgs_level%1 WHERE "
                                                       "org_level%1_abbrev <> '(Wildcard)' ORDER BY 1")
                                      : QStringLiteral("SELECT org_level%1_abbrev FROM tbl_zefra_orgs_level%1 ORDER BY 1");
        for (int n = 1; n <= 4; ++n)
            cbosOrg_Level[n]->addItems(listOf(eng::SqlFragment(levelList.arg(n))));
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly);
        return false;
    }
    for (QComboBox* box : {cbosState_nwcg, cbosOrg_Level[1], cbosOrg_Level[2], cbosOrg_Level[3], cbosOrg_Level[4]})
        box->setEditText(QString());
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
    gaExport_OrgSelection = {};
    if (!gbImport_IndividualExport)
        gsExport_SelectionKind.clear();
}

void frmExpOrgSel::mAccept()
{
    StateOrgRow row;
    row.state = gsStateNwcg_RemoveDash(cbosState_nwcg->currentText().trimmed());
    row.stateInList = inList(cbosState_nwcg, row.state);
    for (int n = 1; n <= 4; ++n) {
        row.levels[static_cast<size_t>(n - 1)] = cbosOrg_Level[n]->currentText();
        row.levelInList[static_cast<size_t>(n - 1)] = inList(cbosOrg_Level[n], cbosOrg_Level[n]->currentText());
    }
    const std::optional<StateOrgRefusal> refusal =
        gStateOrgFilter_Refusal(row, {.testState = true, .focusOnLevelFailure = true, .testOla = false}, {}, false, {});
    if (refusal) {
        if (refusal->focus == 0)
            cbosState_nwcg->setFocus();
        else if (refusal->focus > 0)
            cbosOrg_Level[refusal->focus]->setFocus();
        // Titled and sounded as the group screens' copy of the check.
        gSound_Beep(1);
        ui::msgBox(refusal->message, ui::OKOnly | ui::Exclamation, QString());
        return;
    }
    std::array<QString, 5> unit{row.state};
    QStringList levels;
    for (int n = 1; n <= 4; ++n) {
        unit[static_cast<size_t>(n)] = row.levels[static_cast<size_t>(n - 1)];
        levels << unit[static_cast<size_t>(n)];
    }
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
    eng::SqlFragment persons = where;
    if (!dataFilter.isEmpty())
        persons = eng::SqlFragment::allOf({where, dataFilter});
    try {
        qint64 count = 0;
        {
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
    if (gbExport_IndividualMode)
        exchange::gExport_ToMdb();
    else
        gExport_OrgWhere = where;
    gsExport_SelectionKind = QStringLiteral("Organizations");
    return true;
}

} // namespace zefra
