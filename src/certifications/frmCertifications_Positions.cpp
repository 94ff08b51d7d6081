// What the position tabs (qualifications, experience, target positions, task books) share: their
// code, risk type and Description columns, kept keys, right-button cells and the comment editor.
#include "certifications/frmCertifications.h"

#include "certifications/TabRules.h"
#include "foundation/ErrorReporting.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/SqlFragment.h"
#include "platform/ui/ColumnSort.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/RecordGrid.h"

namespace zefra {

namespace ui = platform::ui;

frmCertifications::PositionColumns frmCertifications::mPositionColumns(int tab) const
{
    switch (tab) {
    case kTabQuals: return {grdtPersons_Quals, kQualColQual, kQualColRisk, kQualColDescription};
    case kTabExperience: return {grdtPersons_experience, kExpColQual, kExpColRisk, kExpColDescription};
    case kTabTargets: return {grdtPersons_targets, kTarColTarget, kTarColRisk, kTarColDescription};
    case kTabTaskBooks: return {grdtPersons_taskbooks, kTbkColQual, kTbkColRisk, kTbkColDescription};
    default: return {};
    }
}

// "&Refresh Description" and a pick in the positions list act on the current tab's row.
void frmCertifications::mDescription_Refresh(int tab)
{
    if (!mPositionColumns(tab).grid)
        return;
    if (ddtJobs_skills->isOpen())
        m_grdt_DescriptionAndCode_FmtFromJobSkills(ddtJobs_skills->currentRow());
    else
        m_grdt_DescriptionOnly_SearchAndFmtFromJobSkills();
}

bool frmCertifications::mbListedExactly(ui::DataControl* list, const QString& field, const QString& name)
{
    if (!list->hasRecordset())
        return false;
    platform::engine::ReadRecordset rs = list->cloneRecordset();
    if (rs.recordCount() == 0)
        return false;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (rs.value(field).toString() == name)
            return true;
    }
    return false;
}

// A tab's rows: the current person's, in the sort chosen for the tab; vbClear empties the tab.
void frmCertifications::mObtain_Tab(int tab, bool vbProcessError, bool vbClear, const char* procedure)
{
    const TabSlot& slot = mTabs[static_cast<size_t>(tab)];
    ui::DataControl* dat = slot.pair->dat;
    try {
        if (vbClear) {
            slot.sort->setBaseQuery({});
            dat->setRecordSource({});
            dat->refresh();
            return;
        }
        slot.sort->setBaseQuery(platform::engine::SqlFragment(QStringLiteral(" SELECT * FROM ") + platform::engine::quoteIdentifier(slot.table) +
                                                                  QStringLiteral(" WHERE ") + platform::engine::quoteIdentifier(slot.personColumn) +
                                                                  QStringLiteral(" = ? "),
                                                              {mCurrentPersonId()}));
        dat->setRecordSource(slot.sort->recordSource());
        dat->refresh();
    } catch (const platform::engine::RaisedError& e) {
        if (!vbProcessError)
            throw;
        gError_Handler(e.number(), gsCertifications_Caption + QLatin1Char('.') + QLatin1String(procedure) + QStringLiteral("_Error"));
    }
}

// A row check of a tab: its refusal shown on its column; an engine failure reported and refused.
bool frmCertifications::mbTab_Check(GridPair& pair, const char* procedure, const std::function<QualVerdict()>& check)
{
    mbColumnCheckFailed = false;
    QualVerdict v;
    try {
        v = check();
    } catch (const platform::engine::RaisedError& e) {
        gError_Handler(e.number(), gsCertifications_Caption + QLatin1Char('.') + QLatin1String(procedure) + QStringLiteral("_Error"));
        return false;
    }
    if (!v.ok)
        return mbRefuse(pair, v.column, v.message, v.title);
    return true;
}

// A right-button press: the column under the pointer and whether it is the current cell. False when
// the pointer is on no cell of the current row (nothing to offer there). Every right press lets the
// next column check pass.
bool frmCertifications::mbTab_MouseCell(ui::RecordGrid* g, int button, int x, int y, int& col, bool& current)
{
    if (button != 2)
        return false;
    mbSkipNextColumnCheck = true;
    const QModelIndex at = g->indexAt(QPoint(platform::twipsToPixels(x), platform::twipsToPixels(y)));
    if (!at.isValid() || at.row() != g->row())
        return false;
    col = at.column();
    current = col == g->col();
    return true;
}

} // namespace zefra
