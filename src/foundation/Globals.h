#pragma once

#include <QString>
#include <QVariant>

// The program-wide state of the foundation: set at start-up and log-on, read by every screen.
namespace zefra {

inline QString gsUser_Id;
inline QVariant gvUser_Password;
inline QString gsLogon_User_Id;
inline QString gsApp_Version;
inline QString gsApp_Path;
inline QVariant gvWorkStation_Id;
inline QString gsApplicationMdb;
inline QString gsApplicationMdb_Dir;
inline QString gsWorkGroupMdw;
inline QString gsReportsMdb;
inline QString gsReportsMdb_Dir;
// The reports database this run reads and writes: this account's working copy of gsReportsMdb for
// gsApplicationMdb (foundation/ReportsWorkingCopy.h); empty when there is none.
inline QString gsReportsMdb_Working;
inline QString gsMSAccess_Class;
inline QString gsMSAccess_Path;
inline bool gbReports_Available = false;
inline bool gbRegistry_Writable = false;
inline bool gbSounds = false;
inline bool gbAGO_DataEntry = false;
inline bool gbOLA_Required = false;
inline QString gsCentury;
inline QString gsTitle;
inline QString gsMsg;
inline bool gbPersonDD_Canceled = false;

} // namespace zefra
