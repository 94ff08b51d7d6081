#include "exchange/frmExpOrgSel.h"

#include "exchange/ExchangeState.h"
#include "foundation/AppDatabase.h"
#include "foundation/OrgUnitPickLists.h"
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
    setWindowTitle(QStringLiteral("Select Organizations for Import Data"));
    setClientTwips(5400, 3600);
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
    for (int i = 0; i < 2; ++i) {
        cmdOrgSel[i] = new QPushButton(QLatin1String(captions[i]), this);
        cmdOrgSel[i]->setObjectName(QStringLiteral("cmdOrgSel(%1)").arg(i));
        cmdOrgSel[i]->setProperty("Index", i);
        cmdOrgSel[i]->setAutoDefault(false);
        placeTwips(cmdOrgSel[i], 240 + i * 2640, 2880, 2400, 495);
    }
    connect(cmdOrgSel[0], &QPushButton::clicked, this, &frmExpOrgSel::mAccept);
    connect(cmdOrgSel[1], &QPushButton::clicked, this, [this] {
        gaExport_OrgSelection = {};
        mbClosedByButton = true;
        unload();
    });
}

bool frmExpOrgSel::load()
{
    mbClosedByButton = false;
    cbosState_nwcg->addItems(listOf("SELECT state_nwcg FROM tbl_zefra_nwcgs WHERE state_nwcg NOT LIKE '%*%' ORDER BY 1"));
    for (int n = 1; n <= 4; ++n)
        cbosOrg_Level[n]->addItems(listOf(eng::SqlFragment(
            QStringLiteral("SELECT org_level%1_abbrev FROM tbl_zefra_orgs_level%1 WHERE org_level%1_abbrev <> '(Wildcard)' "
                           "ORDER BY 1").arg(n))));
    for (QComboBox* box : {cbosState_nwcg, cbosOrg_Level[1], cbosOrg_Level[2], cbosOrg_Level[3], cbosOrg_Level[4]})
        box->setEditText(QString());
    return true;
}

void frmExpOrgSel::firstActivation() { cbosState_nwcg->setFocus(); }

void frmExpOrgSel::unloading()
{
    // The close box leaves no unit: the import stops.
    if (!mbClosedByButton)
        gaExport_OrgSelection = {};
}

void frmExpOrgSel::mAccept()
{
    const QString state = gsStateNwcg_RemoveDash(cbosState_nwcg->currentText().trimmed());
    if (!inList(cbosState_nwcg, state)) {
        cbosState_nwcg->setFocus();
        ui::msgBox(QStringLiteral("You must enter or select an existing 'State-NWCG:' value."), ui::OKOnly | ui::Exclamation,
                   QStringLiteral(" "));
        return;
    }
    for (int n = 1; n <= 4; ++n)
        if (!inList(cbosOrg_Level[n], cbosOrg_Level[n]->currentText())) {
            cbosOrg_Level[n]->setFocus();
            ui::msgBox(QStringLiteral("You must enter or select an existing 'Org Level %1:' value.").arg(n),
                       ui::OKOnly | ui::Exclamation, QStringLiteral(" "));
            return;
        }
    gaExport_OrgSelection[0] = state;
    for (int n = 1; n <= 4; ++n)
        gaExport_OrgSelection[n] = cbosOrg_Level[n]->currentText();
    mbClosedByButton = true;
    unload();
}

} // namespace zefra
