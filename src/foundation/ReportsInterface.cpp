/*
 * Establishes at start-up what reports need: the reports database in gsReportsMdb and the report
 * program in gsMSAccess_Path. gInit_Reports_Establish_Interface runs the steps in order and sets
 * gbReports_Available from the two results. Each path comes from the stored setting if it still
 * holds, and otherwise from a question to the user; the report program is first looked for through
 * its class registration. An empty global means "not established". The functions at the end answer
 * later questions about report output and read their settings afresh on each call.
 */
#include "foundation/ReportsInterface.h"

#include "foundation/CRegistry.h"
#include "foundation/CommonDialog.h"
#include "foundation/Configuration.h"
#include "foundation/DatabaseFiles.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/ReportsMdbProblem.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Terminator.h"

#include <QPrinterInfo>

namespace zefra {

namespace ui = platform::ui;

namespace {

// A reference, not a copy, so this constant does not depend on the global being constructed before
// it.
const QString& kDatabases = gsRegistry_DatabasesSubkey;
const QString kReports = QStringLiteral("Reports");
const QString kPathTitle = QStringLiteral("gInit_Reports_Establish_MSAccess_Path");

// The report program named by the class registration, when that file exists.
QString msClassServer()
{
    // Without a class name there is no key to look under. Otherwise the search takes two steps:
    // for a class "Access.Application" it reads the id under
    // Software\Classes\Access.Application\CLSID, then the program under that id's LocalServer32
    // key. A failed read at either step gives an empty result.
    if (gsMSAccess_Class.isEmpty())
        return QString();
    CRegistry reg;
    QVariant classId;
    if (reg.QueryValueEx(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Classes\\%1\\CLSID").arg(gsMSAccess_Class),
                         QString(), classId, nullptr, false) != 0)
        return QString();
    QVariant server;
    if (reg.QueryValueEx(HKEY_LOCAL_MACHINE,
                         QStringLiteral("Software\\Classes\\CLSID\\%1\\LocalServer32").arg(classId.toString()), QString(),
                         server, nullptr, false) != 0)
        return QString();
    // The registered text is tested as it stands, with nothing cut off or unquoted, so it counts
    // only when the whole of it names an existing file.
    return gbFileExists(server.toString()) ? server.toString() : QString();
}

// On success both the global and the stored setting take the registered program, so the next start
// finds it directly. On false neither has changed.
bool mbUseClassServer()
{
    const QString server = msClassServer();
    if (server.isEmpty())
        return false;
    gsMSAccess_Path = server;
    gSetting_Write(kReports, QStringLiteral("MSAccess_Path"), gsMSAccess_Path);
    return true;
}

void mBrowseForReportProgram()
{
    const QString chosen = gsCommonDialog_ShowOpen(gsApp_Path, QStringLiteral("MSAccess.exe |MSAccess.exe"),
                                                   QStringLiteral("Locate Microsoft Access"));
    // Assigned even when empty, which marks the program as not established; the stored setting is
    // overwritten only by a real choice.
    gsMSAccess_Path = chosen;
    if (!chosen.isEmpty())
        gSetting_Write(kReports, QStringLiteral("MSAccess_Path"), gsMSAccess_Path);
}

} // namespace

void gInit_Reports_Establish_Interface()
{
    gInit_Reports_Establish_ReportsMdb_Path();
    // ui::endProgram returns to its caller, so the end has to be checked for here; without it the
    // next step could put further questions to a user whose session is over.
    if (ui::programEnded())
        return;
    // Must come before the path step, which looks the program up by the class name read here.
    gInit_Reports_Establish_MSAccess_Class();
    gInit_Reports_Establish_MSAccess_Path();
    if (ui::programEnded())
        return;
    // Both halves are needed: a report program without a reports database, or the reverse, leaves
    // reports off and leads to the warning below.
    gbReports_Available = !gsMSAccess_Path.isEmpty() && !gsReportsMdb.isEmpty();
    if (gbReports_Available)
        return;
    gSound_Beep(1);
    const QString notEstablished = QStringLiteral("The Reports interface has not been properly established.  You will NOT be "
                                                  "able to Produce any Reports during this session. ");
    gExplain_OnStandardError(notEstablished);
    ui::msgBox(notEstablished + gsCrLf(2) + QStringLiteral("If this problem persists, contact the Zefra Technical Support Staff."),
               ui::OKOnly | ui::Exclamation, QStringLiteral("Establish Reports Interface"));
}

void gInit_Reports_Establish_ReportsMdb_Path()
{
    const QString title = QStringLiteral("Reports Database Initialization Warning");
    QVariant value;
    if (gbSetting_Read(kDatabases, QStringLiteral("ReportsMdb"), value)) {
        gsReportsMdb = value.toString();
        // A folder, a FIFO or a link to nothing is no reports database to find: the question says
        // so, and the error output why, in the words of --check-start. A file this account may not
        // read is found; the version check ends the start with its sentence.
        ReportsMdbFault fault = ReportsMdbFault::None;
        const QString problem = gsReportsMdb_Problem(gsReportsMdb, QStringLiteral("ReportsMdb"), &fault);
        if (fault != ReportsMdbFault::NotFound)
            return;
        gExplain_OnStandardError(problem);
    }
    const QString first = QStringLiteral("Unable to locate the Reports Database for this application  -- you will not "
                                         "be able to produce any Reports without it. ") +
                          gsCrLf(2);
    // Left in four ways: the program ends, the user declines, nothing is picked, or a pick passes
    // the check. Just the last reaches the write after the loop, so the other three leave the
    // stored setting as it was.
    for (;;) {
        gSound_Beep(1);
        if (!gbRegistry_Writable) {
            ui::msgBox(first + QStringLiteral("You do not have permission to search. Please notify your Zefra administrator."),
                       ui::OKOnly | ui::Exclamation, title);
            ui::endProgram(1);
            return;
        }
        if (ui::msgBox(first + QStringLiteral("Do you wish to locate it now?"), ui::YesNo | ui::Exclamation, title) != ui::Yes) {
            // The global may still hold the stored name that failed the check above; left in
            // place, it would make reports count as available.
            gsReportsMdb.clear();
            return;
        }
        gsReportsMdb = gsDatabaseFile_Select(QStringLiteral("Locate the Zefra Reports Database (Zefra_Rpts.mdb)"), gsApp_Path,
                                             QStringLiteral("Zefra_Rpts.mdb"));
        if (gsReportsMdb.isEmpty())
            return;
        // The picker lists whatever is in the folder: a chosen FIFO is never stored, it is asked again.
        ReportsMdbFault fault = ReportsMdbFault::None;
        const QString problem = gsReportsMdb_Problem(gsReportsMdb, QString(), &fault);
        if (fault != ReportsMdbFault::NotFound)
            break;
        // Dropped before asking again, so a rejected name is not left behind as the result.
        gsReportsMdb.clear();
        gSound_Beep(1);
        ui::msgBox(problem, ui::OKOnly | ui::Exclamation, title);
    }
    gSetting_Write(kDatabases, QStringLiteral("ReportsMdb"), gsReportsMdb);
}

// When the setting cannot be read, gsMSAccess_Class keeps the value it had.
void gInit_Reports_Establish_MSAccess_Class()
{
    QVariant value;
    if (gbSetting_Read(kReports, QStringLiteral("Class"), value))
        gsMSAccess_Class = value.toString();
}

void gInit_Reports_Establish_MSAccess_Path()
{
    QVariant value;
    if (gbSetting_Read(kReports, QStringLiteral("MSAccess_Path"), value)) {
        if (gbFileExists(value.toString())) {
            gsMSAccess_Path = value.toString();
            return;
        }
        // The stored path no longer leads to a file. The registration is tried before the user is
        // troubled, and it also replaces the outdated setting.
        if (mbUseClassServer())
            return;
        gSound_Beep(1);
        if (ui::msgBox(QStringLiteral("Unable to locate the Microsoft Access Database Engine (MSAccess.EXE)") + u'\n' +
                           QStringLiteral(" -- Zefra will not operate correctly without it. ") + gsCrLf(2) +
                           QStringLiteral("Would you like to look for it now?"),
                       ui::YesNo | ui::Exclamation, kPathTitle) != ui::Yes) {
            // Declining does not end the program: the empty path turns reports off for this
            // session.
            gsMSAccess_Path.clear();
            return;
        }
        mBrowseForReportProgram();
        return;
    }
    const QString first = QStringLiteral("Unable to locate the Microsoft Access Database  -- you will not be able to "
                                         "produce any Reports without it. ") +
                          gsCrLf(2);
    // Reached when no path is stored. A found or chosen program has to be written to the settings,
    // so without write permission the start ends here, before any search.
    if (!gbRegistry_Writable) {
        gSound_Beep(1);
        ui::msgBox(first + QStringLiteral("You do not have permission to search for them. Please notify your Zefra "
                                          "administrator."),
                   ui::OKOnly, kPathTitle);
        ui::endProgram(1);
        return;
    }
    if (mbUseClassServer())
        return;
    gSound_Beep(1);
    if (ui::msgBox(first + QStringLiteral("Do you wish to locate it now?"), ui::YesNo | ui::Exclamation, kPathTitle) !=
        ui::Yes) {
        gsMSAccess_Path.clear();
        return;
    }
    mBrowseForReportProgram();
}

QString gsReports_PdfOutputFolder()
{
    QVariant value;
    if (!gbSetting_Read(kReports, QStringLiteral("PDF_Output_Folder"), value))
        return QString();
    return value.toString();
}

// Whole seconds from 1 to 600 are taken, with blanks around them ignored: " 45 " gives 45. "0",
// "601", "ten" or an empty text all give the default of 10.
int giReportProgram_WaitSeconds()
{
    constexpr int kDefaultSeconds = 10; // a program that never listens is given up within seconds
    bool ok = false;
    const int seconds = gsSetting_Text(kReports, QStringLiteral("Report_Program_Wait_Seconds")).trimmed().toInt(&ok);
    return ok && seconds >= 1 && seconds <= 600 ? seconds : kDefaultSeconds;
}

// A PDF output folder stands in for a printer, but only while it exists as a directory; a stored
// name alone is not enough.
bool gbPrinter_Defined()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        return true;
    const QString folder = gsReports_PdfOutputFolder();
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

} // namespace zefra
