#include "app/Startup.h"

#include "access/UserAdministration.h"
#include "access/frmLogonAndPassword.h"
#include "app/ScreenTable.h"
#include "foundation/AppDatabase.h"
#include "foundation/AppVersion.h"
#include "foundation/CRegistry.h"
#include "foundation/Configuration.h"
#include "foundation/DatabaseFiles.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/Installation.h"
#include "foundation/Permissions.h"
#include "foundation/ReportsInterface.h"
#include "foundation/ReportsWorkingCopy.h"
#include "foundation/SingleInstance.h"
#include "foundation/Sound.h"
#include "foundation/StoredForms.h"
#include "foundation/TargetCheck.h"
#include "foundation/TextHelpers.h"
#include "foundation/UnitCodes.h"
#include "foundation/VersionCheck.h"
#include "foundation/WorkFiles.h"
#include "foundation/modAccessSecurity.h"
#include "platform/engine/Engine.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateMath.h"
#include "platform/runtime/EndSignals.h"
#include "platform/runtime/Numeric.h"
#include "platform/security/Workgroup.h"
#include "platform/ui/Forms.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/SendKeys.h"
#include "platform/ui/Terminator.h"
#include "shell/frmSplash.h"
#include "shell/frmZefra_Main.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

namespace zefra {

namespace eng = platform::engine;
namespace rt = platform::runtime;
namespace ui = platform::ui;

namespace {

const QString kInitError = QStringLiteral("Initialization Error");
const QString& kDatabases = gsRegistry_DatabasesSubkey;
const QString kNoSearch = QStringLiteral("You do not have permission to search. Please notify your Zefra administrator.");
const QString kKeysToRunning = QStringLiteral("%(){DOWN}X");

QString gInstanceName;
SingleInstance* gInstance = nullptr;

bool ended() { return ui::programEnded(); }

} // namespace

bool gbActivateRunningWindow(const QString& keys)
{
    QWidget* main = ui::findForm(QStringLiteral("frmZefra_Main"));
    if (!main || !main->isVisible()) {
        // Still starting (the log-on, a question): that window comes forward; the keys are for the
        // main window's menu and would only type into it.
        QWidget* current = QApplication::activeModalWidget();
        if (!current) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && !w->objectName().isEmpty())
                    current = w;
            }
        }
        if (!current)
            return false;
        current->raise();
        current->activateWindow();
        return true;
    }
    if (main->isMinimized())
        main->showNormal();
    main->raise();
    main->activateWindow();
    ui::gSendKeys(main, keys);
    return true;
}

namespace {

// "Unable to locate ..." with the browse question when the key may be written; the notice and the
// end of the program when it may not. True when the user wants to browse.
bool mbAskToBrowse(const QString& firstLine)
{
    gSound_Beep(1);
    if (!gbRegistry_Writable) {
        gExplain_OnStandardError(firstLine);
        ui::msgBox(firstLine + gsCrLf(2) + kNoSearch, ui::OKOnly | ui::Exclamation, kInitError);
        ui::endProgram(1);
        return false;
    }
    if (ui::msgBox(firstLine + gsCrLf(2) + QStringLiteral("Do you wish to try to locate it?"), ui::YesNo | ui::Exclamation,
                   kInitError) != ui::Yes) {
        gExplain_OnStandardError(firstLine);
        ui::endProgram(1);
        return false;
    }
    return true;
}

// The database of the workgroup file's base name beside it, without regard to case. ".MDW" is looked
// for in the file's own name: a folder such as groups.mdw v2 is not its extension.
QString msCompanionDatabase(const QString& workgroup)
{
    const qsizetype name = workgroup.lastIndexOf(u'/') + 1;
    const qsizetype dot = workgroup.indexOf(QStringLiteral(".MDW"), name, Qt::CaseInsensitive);
    const QString companion = dot < 0 ? QStringLiteral("MDB") : workgroup.left(dot + 1) + QStringLiteral("MDB");
    const QString found = gsFile_FindNoCase(QFileInfo(companion).absoluteFilePath());
    return found.isEmpty() || QFileInfo(found).isHidden() ? QString() : found;
}

// A fresh start: the steps in their order until one of them ends the program.
bool mbRunSteps(std::initializer_list<void (*)()> steps)
{
    gInit_Reset();
    gsApp_Version = appVersionText();
    for (auto step : steps) {
        step();
        if (ended())
            return false;
    }
    return true;
}

} // namespace

void gInit_SetInstanceName(const QString& name) { gInstanceName = name; }

void gInit_Reset()
{
    gCloseApplicationDatabase();
    gaAGO.clear();
    gsUser_Id.clear();
    gUser_HoldPassword(QVariant());
    // Until the log-on succeeds nothing administrative is allowed.
    platform::security::setAuthorizer(nullptr);
    gsLogon_User_Id.clear();
    gvWorkStation_Id = QVariant();
    gsApplicationMdb.clear();
    gsApplicationMdb_Dir.clear();
    gsWorkGroupMdw.clear();
    gsReportsMdb.clear();
    gsReportsMdb_Working.clear();
    gsMSAccess_Class.clear();
    gsMSAccess_Path.clear();
    gbReports_Available = false;
    gbRegistry_Writable = false;
    gbSounds = false;
    gbAGO_DataEntry = false;
    gbOLA_Required = false;
    ui::setApplicationTitle(QStringLiteral("Corvantis"));
}

void Main()
{
    gRegisterScreens();
    QPointer<frmSplash> splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    ui::registerForm(splash);
    splash->show();
    QCoreApplication::processEvents();
    const auto dropSplash = [&splash] {
        if (splash)
            ui::unloadForm(splash);
    };
    gInit_Application();
    if (ended())
        return dropSplash();
    auto* main = new frmZefra_Main;
    if (ended()) {
        delete main;
        return dropSplash();
    }
    // Closing the main window ends this run of the program: the window goes with it (a later run in
    // the same process, as the scenario runner makes, builds its own).
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    dropSplash();
}

void gInit_Application()
{
    if (!mbRunSteps({gInit_CheckPrevInstance, gInit_Establish_App_Path, gInit_CheckRegistryEntries,
                     gInit_Establish_WorkGroupMdw_Path, gInit_Logon, gInit_Establish_ApplicationMdb_Path,
                     gInit_OpenApplicationDatabase, gInit_RemoveLeftWorkFiles, gInit_Reports_Establish_Interface}))
        return;
    bool startupMode = false;
    gInit_CheckVersions(startupMode);
    if (ended())
        return;
    gInit_Establish_WorkStation_Id();
    gInit_Establish_Sounds();
    gInit_RelinkReportTables();
}

void gInit_CheckPrevInstance()
{
    if (!gInstance) {
        gInstance = new SingleInstance(gInstanceName.isEmpty() ? SingleInstance::defaultName() : gInstanceName,
                                       QCoreApplication::instance());
        gInstance->setActivator(gbActivateRunningWindow);
    }
    switch (gInstance->check(kKeysToRunning)) {
    case SingleInstance::Outcome::Alone:
        return;
    case SingleInstance::Outcome::Activated:
        ui::endProgram(0);
        return;
    case SingleInstance::Outcome::NoWindow:
        break;
    }
    // No window of the running instance answered: this one goes on under a title of its own.
    ui::setApplicationTitle(QStringLiteral("App To be Ended: ") + ui::applicationTitle());
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("%1 -- %2").arg(eng::err::InvalidProcedureCall)
                   .arg(eng::standardDescription(eng::err::InvalidProcedureCall)),
               ui::OKOnly | ui::Exclamation, QStringLiteral("Error!"));
}

void gInit_Establish_App_Path()
{
    gsApp_Path = QCoreApplication::applicationDirPath();
    if (!gsApp_Path.endsWith(u'/'))
        gsApp_Path += u'/';
    QDir::setCurrent(gsApp_Path);
}

void gInit_CheckRegistryEntries()
{
    // A switch that is neither on nor off: guessing could write a configuration meant to stay as it is.
    if (const QString problem = platform::registry::readOnlySwitchProblem(); !problem.isEmpty()) {
        gSound_Beep(1);
        gExplain_OnStandardError(problem);
        ui::msgBox(problem + gsCrLf(2) + QStringLiteral("CANNOT Continue."), ui::OKOnly | ui::Critical, kInitError);
        ui::endProgram(1);
        return;
    }
    // Said after the usual boxes, which name neither the file nor the cause.
    const QString configurationProblem = gsConfiguration_Problem();
    CRegistry reg;
    HKey key = 0;
    reg.OpenKeyCheck(HKEY_LOCAL_MACHINE, gsRegistry_ProgramKey, key);
    if (ended())
        return;
    if (reg.OpenKeyEx(HKEY_LOCAL_MACHINE, gsRegistry_ProgramKey, key, false, true, false) == 0)
        return;
    gSound_Beep(1);
    const QString noEntries = QStringLiteral("Unable to locate this applications Registry Entries:  ") + gsCrLf(2) +
                              QStringLiteral("   HKEY_LOCAL_MACHINE/") + gsRegistry_ProgramKey + gsCrLf(2) +
                              QStringLiteral("CANNOT Continue without it.");
    gExplain_OnStandardError(noEntries);
    ui::msgBox(noEntries, ui::OKOnly | ui::Critical, kInitError);
    if (!configurationProblem.isEmpty()) {
        gExplain_OnStandardError(configurationProblem);
        ui::msgBox(configurationProblem, ui::OKOnly | ui::Critical, kInitError);
    }
    ui::endProgram(1);
}

void gInit_Establish_WorkGroupMdw_Path()
{
    QVariant value;
    if (gbSetting_Read(kDatabases, QStringLiteral("WorkGroupMdw"), value) && gbFileExists(value.toString())) {
        gsWorkGroupMdw = value.toString();
        eng::DBEngine::instance().setSystemDB(gsWorkGroupMdw);
        return;
    }
    if (!mbAskToBrowse(QStringLiteral("Unable to locate the Zefra Workgroup Database (ZEFRA.MDW)  -- CANNOT Continue "
                                      "without it.")))
        return;
    for (;;) {
        const QString chosen = gsDatabaseFile_Select(QStringLiteral("Locate Zefra Workgroup Database (Zefra.mdw)"),
                                                     gsApp_Path, QStringLiteral("Zefra.mdw"));
        if (chosen.isEmpty()) {
            ui::endProgram(1);
            return;
        }
        QString refused;
        if (msCompanionDatabase(chosen).isEmpty()) {
            refused = QStringLiteral("There is no Zefra database in the subdirectory you selected. ") + u'\n' +
                      QStringLiteral("The security file and the database must be at same location. ");
        } else if (const QString refusal = gsOwnerAccount_Refusal(chosen); !refusal.isEmpty()) {
            // Stored, a file no owner account logs on to would end every later start after the
            // log-on, with no search offered again.
            refused = gsSentence(refusal + QStringLiteral(", so Zefra cannot start with this workgroup file")) + u' ';
        } else {
            eng::DBEngine::instance().setSystemDB(chosen);
            gSetting_Write(kDatabases, QStringLiteral("WorkGroupMdw"), chosen);
            gsWorkGroupMdw = chosen;
            return;
        }
        if (ui::msgBox(refused + u'\n' + QStringLiteral("Do you want to select another MDW file?"), ui::YesNo,
                       QStringLiteral("Zefra")) != ui::Yes) {
            ui::endProgram(1);
            return;
        }
    }
}

void gInit_Logon()
{
    frmLogonAndPassword* logon = gLogonAndPassword_Show();
    if (!logon->Successfull()) {
        ui::unloadForm(logon);
        ui::endProgram(0);
        return;
    }
    gsUser_Id = logon->txtUser_Id->text();
    gUser_HoldPassword(logon->PassWord.toString());
    gSetting_Write(QString(), QStringLiteral("LastUser_Id"), gsUser_Id);
    ui::unloadForm(logon);
    // Administration of the workgroup (users, memberships, other users' passwords) is for the users
    // with full permission for the users and groups screen, asked at each operation.
    gUsersAndGroups_InstallAuthorizer();
}

void gInit_Establish_ApplicationMdb_Path()
{
    QVariant value;
    if (gbSetting_Read(kDatabases, QStringLiteral("ApplicationMdb"), value)) {
        gsApplicationMdb = value.toString();
        if (gbFileExists(gsApplicationMdb)) {
            gsApplicationMdb_Dir = gsApplicationMdb;
            gbPath_StripFileName(gsApplicationMdb_Dir);
            return;
        }
    }
    if (!mbAskToBrowse(QStringLiteral("Unable to locate this applications underlying Database (ZEFRA.MDB)  -- CANNOT "
                                      "Continue without it.")))
        return;
    QString folder = eng::DBEngine::instance().systemDB();
    gbPath_StripFileName(folder);
    gsApplicationMdb = gsDatabaseFile_Select(QStringLiteral("Locate Application Database (Zefra.mdb)"), folder,
                                             QStringLiteral("Zefra.mdb"), &gsApplicationMdb_Dir);
    if (gsApplicationMdb.isEmpty()) {
        ui::endProgram(1);
        return;
    }
    gSetting_Write(kDatabases, QStringLiteral("ApplicationMdb"), gsApplicationMdb);
}

void gInit_OpenApplicationDatabase()
{
    QStringList restored;
    try {
        gOpenApplicationDatabase(gsApplicationMdb);
        gbApplicationDb_UpgradeStoredForms(gdbApplication);
        restored = gApplicationDb_UpgradeUnitCodes(gdbApplication).restored;
    } catch (const eng::RaisedError& e) {
        gApplicationMdb_TellNotOpened(e);
        ui::endProgram(1);
        return;
    }
    // Told by the opening that put them back; from then on the database keeps every code in use.
    if (!restored.isEmpty()) {
        gSound_Beep(1);
        ui::msgBox(gsUnitCodes_RestoredMessage(restored), ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
    }
}

void gInit_RemoveLeftWorkFiles()
{
    if (!gdbApplication.isOpen())
        return;
    gWorkFiles_RemoveLeftBeside(gsApplicationMdb);
    gWorkFiles_RemoveRecordedLeft();
}

namespace {

void mEndOnSignal(int signal)
{
    // A job ends first: it stops at its next turn, rolls back and removes its work files.
    if (ui::LongJob::running()) {
        ui::LongJob::holdUntilEnd(QCoreApplication::instance(), [signal] { mEndOnSignal(signal); });
        return;
    }
    if (ended())
        return;
    // Nothing is written on the way out: the windows are left as they stand (a row being edited
    // goes unwritten), and the databases close with the process, which rolls back what is not
    // committed.
    delete gInstance;
    gInstance = nullptr;
    ui::endProgram(128 + signal);
}

} // namespace

void gInit_EndOnSignals() { rt::gEndSignals_Install(mEndOnSignal); }

void gInit_Establish_WorkStation_Id()
{
    QVariant value;
    if (gbSetting_Read(QString(), QStringLiteral("WorkStation_Id"), value)) {
        gvWorkStation_Id = value;
        return;
    }
    const QString generated = QString::number(rt::oleFromDateTime(rt::Clock::now()), 'g', 15);
    gvWorkStation_Id = generated;
    gSetting_Write(QString(), QStringLiteral("WorkStation_Id"), generated);
}

void gInit_Establish_Sounds()
{
    QVariant value;
    if (!gbSetting_Read(QString(), QStringLiteral("Sounds"), value))
        return;
    const std::optional<double> number = rt::toNumber(value);
    if (number && rt::roundHalfEven(*number) != 0)
        gbSounds = true;
}

void gInit_RelinkReportTables()
{
    // The links of this account's own copy: another workstation's program, on this installation or
    // another, relinks only its own.
    if (!gsApplicationMdb.isEmpty() && !gsReportsMdb.isEmpty()) {
        gsReportsMdb_Working = gsReportsMdb_Establish(gsApplicationMdb, gsReportsMdb);
        if (gsReportsMdb_Working.isEmpty())
            gbReports_Available = false;
    }
    // The relinking box does not say why, and without write access every later save fails too: the
    // place is named as --check-start names it, and the user decides whether to go on.
    if (const QString denied = gsWriteAccess_Problem(gsWorkGroupMdw, gsApplicationMdb, gsReportsMdb); !denied.isEmpty())
        gInit_TellWriteDenied(denied);
}

void gInit_TellWriteDenied(const QString& denied)
{
    gExplain_OnStandardError(denied);
    ui::msgBox(denied, ui::OKOnly | ui::Exclamation, kInitError);
}

void gInit_CheckInstallation()
{
    if (!mbRunSteps({gInit_Establish_App_Path, gInit_CheckRegistryEntries, gInit_Establish_WorkGroupMdw_Path,
                     gInit_Establish_ApplicationMdb_Path, gInit_OpenApplicationDatabase,
                     gInit_Reports_Establish_Interface}))
        return;
    bool startupMode = false;
    gInit_CheckVersions(startupMode);
}

} // namespace zefra
