#pragma once

// The report program and the reports database: where they are, or reports stay off for the run.
namespace zefra {

// Sets gsReportsMdb, gsMSAccess_Class, gsMSAccess_Path and gbReports_Available, asking the user to
// browse for what is missing; warns when reports stay off.
void gInit_Reports_Establish_Interface();

void gInit_Reports_Establish_ReportsMdb_Path();
void gInit_Reports_Establish_MSAccess_Class();
void gInit_Reports_Establish_MSAccess_Path();

} // namespace zefra
