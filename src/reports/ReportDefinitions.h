#pragma once

#include "platform/reports/ReportDefinition.h"

namespace zefra {

// The reports the program produces, by name (rptPersons ...). Null when no report has that name.
const platform::reports::ReportDefinition* gReportDefinition(const QString& name);
QStringList gReportNames();

} // namespace zefra
