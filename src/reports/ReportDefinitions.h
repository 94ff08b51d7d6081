#pragma once

#include "platform/reports/ReportDefinition.h"

namespace zefra {

// The reports the program produces, by name (rptPersons ...). Null when no report has that name.
const platform::reports::ReportDefinition* gReportDefinition(const QString& name);
QStringList gReportNames();

// Reports whose record sources need tables that this installation does not have yet.
QStringList gReportsNotAvailable();

} // namespace zefra
