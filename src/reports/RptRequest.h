#pragma once

#include "reports/ReportMode.h"
#include "reports/RptReqFilters.h"

#include <QList>
#include <QString>

#include <optional>

namespace zefra {

// What the user asks of the report wizard: the report, its steps and the one shown, the conditions
// the filter steps contribute and how the report comes out. The steps fill it from their controls;
// the window turns it into the report's WhereCondition and the report program's call.
struct RptRequest {
    QString report;     // the report's own name ("" before one is chosen)
    QString dataFilter; // the user's data filter on it ("Self", "OLA", ...)
    QList<RptStep> steps{{kTabReports, false}};
    int stepIndex = 0;
    bool stepsFromTable = false;
    RptFragments filters;
    // The unit as the person list limits by it: always the persons' own columns.
    WhereCondition personsStateOrgs;
    WhereCondition qualificationLevel;
    // Finish.
    int view = kViewPreview;
    bool displayOnly = false;
    QString typedCriteria;

    int stepCount() const { return static_cast<int>(steps.size()); }
    int stepId(int index) const { return steps.value(index).iStep_Id; }
    // The step shown must be answered before Next.
    bool required() const { return steps.value(stepIndex).bStep_Required; }
    bool self() const;
    // Another report was chosen: nothing a step built for the last one stays.
    void forgetFilters();
    // The report's WhereCondition, the user's data filter always on top (nothing: no report to run).
    std::optional<WhereCondition> where() const { return gRptReq_ReportWhere(report, dataFilter, stepsFromTable, filters); }
    // The rows of the report the user may see at all.
    WhereCondition dataFilterCondition() const { return gRptReq_DataFilter(report, dataFilter); }
};

} // namespace zefra
