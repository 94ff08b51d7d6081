// The target positions tab: the positions a person works towards, with a priority each.
#include "certifications/frmCertifications.h"

#include "certifications/TabRules.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormBuilder.h"
#include "foundation/RecordValidation.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/ui/ColumnSort.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/RecordGrid.h"

#include <QMenu>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

using forms::control;
using S = frmCertifications;

QList<forms::Control> targetControls()
{
    const QString date = QStringLiteral("##/##/####");
    return {
        control(&S::datPersons_Targets, {.name = "datPersons_Targets", .table = "tbl_zefra_persons_targets"}),
        control(&S::grdtPersons_targets,
                {.name = "grdtPersons_targets", .at = {60, 60, S::kTabPageWidth, 1800}, .parent = "fraTab_Targets", .data = "datPersons_Targets",
                 .columns = {{.caption = "ptar_person_id", .field = "ptar_person_id", .width = 2725},
                             {.caption = "*Target", .field = "ptar_job_code", .width = 1667, .dropDown = "ddtJobs_skills"},
                             {.caption = "*Risk", .field = "ptar_job_risk_type", .width = 767},
                             // Across what the page has beside the other columns.
                             {.caption = "Description", .width = 6248, .locked = true},
                             {.caption = "*Created", .field = "ptar_target_created_date", .width = 1799, .mask = date, .format = "mm/dd/yyyy", .copy = true},
                             {.caption = "Prior", .field = "ptar_priority", .width = 1005, .copy = true},
                             {.caption = "Comments", .field = "ptar_comments", .width = 2381, .button = true, .copy = true},
                             {.caption = "ptar_created_by", .field = "ptar_created_by", .width = 2090},
                             {.caption = "ptar_modified_date", .field = "ptar_modified_date", .width = 2408},
                             {.caption = "ptar_modified_by", .field = "ptar_modified_by", .width = 2249},
                             {.caption = "ptar_created_date", .field = "ptar_created_date", .width = 2725}}}),
    };
}

} // namespace

void frmCertifications::mTargets_Build()
{
    forms::build(this, targetControls());
    ui::RecordGrid* g = grdtPersons_targets;
    mTargets = &addPair(datPersons_Targets, g);
    mTargets->msAuditPrefix = QStringLiteral("ptar");
    mTargets->miFirstEditableCol = kTarColTarget;
    TabSlot& slot = mTabs[kTabTargets];
    slot.pair = mTargets;
    slot.sort = new ui::ColumnSort(g, datPersons_Targets, mSortMenu);
    slot.sort->onError = [this](const eng::RaisedError& e) { mError_ByControl(datPersons_Targets, e); };
    slot.table = QStringLiteral("tbl_zefra_persons_targets");
    slot.personColumn = QStringLiteral("ptar_person_id");
    slot.keys = {{kTarColTarget, QStringLiteral("ptar_job_code")}, {kTarColRisk, QStringLiteral("ptar_job_risk_type")}};

    g->setCaption(slot.caption);
    for (int c : {int(kTarColPersonId), 7, 8, 9, 10})
        g->column(c)->setVisible(false);
    g->column(kTarColPriority)->setDataWidth(1);
    g->column(kTarColTarget)->setAutoDropDown(true);
    g->setUnboundColumnFetch([this](int, const eng::Bookmark& bm, int col, QVariant& value) {
        if (col != kTarColDescription)
            return;
        try {
            const QString code = grdtPersons_targets->column(kTarColTarget)->cellText(bm);
            const QString risk = grdtPersons_targets->column(kTarColRisk)->cellText(bm);
            value = code.isEmpty() || risk.isEmpty() ? QVariant() : QVariant(mJobTitle(code, risk));
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), gsCertifications_Caption + QStringLiteral(".grdtPersons_targets_UnboundColumnFetch_Error"));
        }
    });

    connect(g, &ui::RecordGrid::rowColChange, this, [this](const eng::Bookmark&, int) {
        mPrereq_FollowTargetGrid();
        mTab_RowColChange(*mTargets);
    });
    connect(g, &ui::RecordGrid::mouseDown, this, [this](int button, int, int x, int y) {
        int col = -1;
        bool current = false;
        if (!mbTab_MouseCell(grdtPersons_targets, button, x, y, col, current))
            return;
        if (col == kTarColDescription || (current && (col == kTarColTarget || col == kTarColRisk)))
            gGrid_PopupMenu(this, grdtPersons_targets, mnuDescription);
        else if (current && col == kTarColCreated)
            mEditCell_InDatePanel(*mTargets, grdtPersons_targets->column(kTarColCreated));
    });
    connect(g, &ui::RecordGrid::buttonClick, this, [this](int col) { mTab_EditComments(*mTargets, col, kTarColComments); });
    connect(g, &ui::RecordGrid::afterUpdate, this, [this] { mUpdate_p_quals_updated(); });
    connect(g, &ui::RecordGrid::afterDelete, this, [this] { m_grdt_AfterDelete(*mTargets); });
}

ui::Answer frmCertifications::mTargets_BeforeColUpdate(int col)
{
    static const QHash<QString, int> selectors{{QStringLiteral("ptar_job_code"), kTarCheckTarget},
                                               {QStringLiteral("ptar_job_risk_type"), kTarCheckRisk},
                                               {QStringLiteral("ptar_target_created_date"), kTarCheckCreated}};
    return mTab_ColumnCheck(*mTargets, col, selectors);
}

// Enter in a position column shows its description.
void frmCertifications::mTargets_KeyDown(int keyCode)
{
    if (mbReadOnly() || (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter))
        return;
    const int col = grdtPersons_targets->col();
    if (col == kTarColTarget || col == kTarColRisk)
        mDescription_Refresh(kTabTargets);
}

void frmCertifications::mObtain_Persons_targets(bool vbProcessError, bool vbClear)
{
    mObtain_Tab(kTabTargets, vbProcessError, vbClear, "mObtain_Persons_targets");
}

bool frmCertifications::mbPersons_targets_IsValid(int Sel)
{
    ui::RecordGrid* g = grdtPersons_targets;
    return mbTab_Check(*mTargets, "mbPersons_targets_IsValid", [&] {
        TargetEntry row;
        row.target = g->column(kTarColTarget)->text();
        row.risk = g->column(kTarColRisk)->text();
        row.created = g->column(kTarColCreated)->text();
        PositionLists lists;
        lists.qualExists = [this](const QString& q) { return gbPickList_Contains(datJobs_skills, QStringLiteral("job_code"), q); };
        lists.positionExists = [this](const QString& q, const QString& r) {
            return gbPickList_ContainsPair(datJobs_skills, QStringLiteral("job_code"), q, QStringLiteral("job_risk_type"), r);
        };
        return gTarget_Check(row, Sel, lists);
    });
}

// A list of one target position is read again before the verbs and menus that save.
void frmCertifications::mRefreshSingleTarget()
{
    try {
        if (datPersons_Targets->hasRecordset() && datPersons_Targets->recordCount() == 1 && !grdtPersons_targets->rowEdit()->holdsPending())
            datPersons_Targets->refresh();
    } catch (const eng::RaisedError& e) {
        mError_ByControl(datPersons_Targets, e.number());
    }
}

} // namespace zefra
