#pragma once

#include <QString>

// The report program and the reports database: where they are, or reports stay off for the run.
namespace zefra {

// Sets gsReportsMdb, gsMSAccess_Class, gsMSAccess_Path and gbReports_Available, asking the user to
// browse for what is missing; warns when reports stay off.
void gInit_Reports_Establish_Interface();

void gInit_Reports_Establish_ReportsMdb_Path();
void gInit_Reports_Establish_MSAccess_Class();
void gInit_Reports_Establish_MSAccess_Path();

// The folder the configuration names for reports sent to the printer when the machine has none
// (value PDF_Output_Folder of the Reports key); empty when none is configured.
QString gsReports_PdfOutputFolder();
// "A printer is defined": a system printer, or a configured PDF output folder that exists.
bool gbPrinter_Defined();

// How long a report program may take to listen once started, in seconds: the Reports value
// "Report_Program_Wait_Seconds" when it is a whole number from 1 to 600, else 10. The report process
// waits as long for its program to connect.
int giReportProgram_WaitSeconds();

} // namespace zefra
