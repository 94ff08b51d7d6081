/*
 * Builds the main window's buttons, menus and status bar, gates them by the user's permissions and
 * opens the other screens by name through openScreen, often after a check on the data. Training
 * and certification items go through a short timer first. The window also runs the operations that
 * replace shared state: user, password, database files and compacting. These work on globals such
 * as gsUser_Id, gdbApplication and the paths, so their order of steps decides what is left after a
 * failure. During construction the menus must be complete before permissions are applied to them.
 */
#include "shell/frmZefra_Main.h"

#include "foundation/AppDatabase.h"
#include "foundation/CRegistry.h"
#include "foundation/Configuration.h"
#include "foundation/DatabaseFiles.h"
#include "foundation/DialogEntryPoints.h"
#include "foundation/ErrorReporting.h"
#include "foundation/ExchangeModes.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/Lookups.h"
#include "foundation/Permissions.h"
#include "foundation/RecordMenus.h"
#include "foundation/ReportsWorkingCopy.h"
#include "foundation/ScreenFactories.h"
#include "foundation/Sound.h"
#include "foundation/TargetCheck.h"
#include "foundation/TextHelpers.h"
#include "foundation/VersionCheck.h"
#include "foundation/WorkFiles.h"
#include "foundation/modAccessSecurity.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/Twips.h"
#include "platform/runtime/WorkFiles.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Terminator.h"
#include "platform/ui/Timer.h"
#include "foundation/frmPersonDD.h"
#include "shell/Logo.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>

#include <cerrno>
#include <optional>

namespace zefra {

namespace eng = platform::engine;
namespace rt = platform::runtime;
namespace ui = platform::ui;

namespace {

const QString kZefra = QStringLiteral("Zefra");
const QString kNothingChanged = QStringLiteral("Nothing has been changed.");

using platform::twipsToPixels;
using platform::pixelsToTwips;

// Takes twips, the unit of the layout figures in this file, and converts each of the four values
// on its own.
void mPlace(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

QAction* mItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

void mSeparator(QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(QLatin1String(name)); }

// What the log-on dialog (opened by its window name) left when its modal show returned.
struct LogonAnswer {
    // The defaults stand for a logon that was not completed, so callers treat an answer that was
    // never filled in like a cancelled one.
    bool successful = false;
    QVariant userId;
    QVariant password;
};

// The dialog is known here by name alone, so its result is read from its properties, inside
// afterShow, while the widget is at hand. The lambda holds a reference to the local answer and
// therefore must run before openScreen returns.
LogonAnswer mLogon(const ScreenArgs& preset)
{
    LogonAnswer answer;
    ScreenOpen request;
    request.name = QStringLiteral("frmLogonAndPassword");
    request.args = preset;
    request.checkPermission = false;
    request.afterShow = [&answer](QWidget* logon) {
        answer = {logon->property("Successfull").toBool(), logon->property("User_Id"), logon->property("PassWord")};
    };
    openScreen(request);
    return answer;
}

void mInfo(const QString& text, const QString& title)
{
    gSound_Beep(1);
    ui::msgBox(text, ui::OKOnly | ui::Information, title);
}

// A null result counts as 0, because that is what QVariant::toInt gives for it.
int mCount(const eng::SqlFragment& sql) { return gdbApplication.lookup(sql).toInt(); }

// The individual export database's tables, in the order its builder names them.
const QStringList kIndividualTables = {
    QStringLiteral("tbl_zefra_persons_IP1"),
    QStringLiteral("tbl_zefra_employment_statuses_IP2"),
    QStringLiteral("tbl_zefra_persons_experience_IP3"),
    QStringLiteral("tbl_zefra_persons_quals_IP4"),
    QStringLiteral("tbl_zefra_persons_taskbooks_IP5"),
    QStringLiteral("tbl_zefra_persons_targets_IP6"),
    QStringLiteral("tbl_zefra_persons_training_IP7"),
    QStringLiteral("tbl_zefra_incidents_IP8"),
    QStringLiteral("tbl_zefra_incident_fuel_types_IP9"),
    QStringLiteral("tbl_zefra_incident_mgmt_levels_IP10"),
    QStringLiteral("tbl_zefra_incident_size_classes_IP11"),
    QStringLiteral("tbl_zefra_issuers_IP12"),
    QStringLiteral("tbl_zefra_certifiers_IP13"),
    QStringLiteral("tbl_zefra_jobs_skills_IP14"),
    QStringLiteral("Tbl_zefra_courses_IP15"),
    QStringLiteral("tbl_zefra_risk_types_IP16"),
};

// One row for each key that a menu item can pass to mDispatchKey. Keys may share a screen and
// differ just in the tab, which the part after the slash tells apart for the reader; the code
// compares the whole key.
struct DispatchEntry {
    const char* key;
    const char* screen;
    int initialTab; // -1: none
    const char* title; // of the not-available notice
};

// A menu key without a row here ends in the error message of mTraining_Dispatch, so a new item
// needs its row. For example, "frmCertifications/Training" opens frmCertifications with InitialTab
// 1.
const DispatchEntry kDispatch[] = {
    {"frmCertifications/Qualifications", "frmCertifications", 0, "Qualifications"},
    {"frmCertifications/Training", "frmCertifications", 1, "Training"},
    {"frmCertifications/Experience", "frmCertifications", 2, "Experience"},
    {"frmCertifications/TargetPositions", "frmCertifications", 3, "Target Positions"},
    {"frmCertifications/TaskBooks", "frmCertifications", 4, "Task Books"},
    {"frmTraining_InstructorQuals/TeachingHistory", "frmTraining_InstructorQuals", 0, "Teaching History"},
    {"frmTraining_InstructorQuals/InstructorQuals", "frmTraining_InstructorQuals", 1, "Instructor Quals"},
    {"frmTraining_PostCourseResults", "frmTraining_PostCourseResults", -1, "Post Course Results"},
    {"frmTraining_WorkforceRequirements", "frmTraining_WorkforceRequirements", -1, "Workforce Requirements"},
    {"frmTraining_NeedsAnalysis", "frmTraining_NeedsAnalysis", -1, "Training Needs Analysis"},
    {"frmTraining_StudentSelections", "frmTraining_StudentSelections", -1, "Student Selections"},
    {"frmTraining_scheduled", "frmTraining_scheduled", -1, "Schedule Training"},
    {"frmInstrCoord", "frmInstrCoord", -1, "Instructors & Coordinators"},
};

} // namespace

// The key serves as object name and as property. The tag is the fixed prefix, such as "Database:
// ", which the main window puts before the current value when it renews the tooltip.
StatusPanel::StatusPanel(const QString& key, const QString& text, const QString& tag, const QString& toolTip,
                         QWidget* parent)
    : QLabel(text, parent)
{
    setObjectName(key);
    setProperty("Key", key);
    setProperty("Tag", tag);
    setToolTip(toolTip);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void StatusPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

// ---- load ----------------------------------------------------------------------------------

frmZefra_Main::frmZefra_Main(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmZefra_Main"));
    setWindowTitle(QStringLiteral("Corvantis"));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    mBuildButtons();
    mBuildMenus();
    mBuildStatusBar();

    // Carries a menu choice out of the menu's own handler: mDispatchKey stores the key in the
    // timer's tag and starts it, and mTraining_Dispatch stops it again. It must start disabled, or
    // it would fire with no key.
    tmrPopupMenuPatch = new ui::Timer(this);
    tmrPopupMenuPatch->setObjectName(QStringLiteral("tmrPopupMenuPatch"));
    tmrPopupMenuPatch->setInterval(1);
    tmrPopupMenuPatch->setEnabled(false);
    connect(tmrPopupMenuPatch, &ui::Timer::timeout, this, &frmZefra_Main::mTraining_Dispatch);
    tmrDateTime = new ui::Timer(this);
    tmrDateTime->setObjectName(QStringLiteral("tmrDateTime"));
    // The clock shows no seconds, so one tick a minute is enough. Ticks do not fall on the full
    // minute, so the display can be behind by up to a minute.
    tmrDateTime->setInterval(60000);
    tmrDateTime->setEnabled(true);
    connect(tmrDateTime, &ui::Timer::timeout, this, &frmZefra_Main::mClock);

    resize(twipsToPixels(9135), twipsToPixels(5700));
    gCenterForm(this);
    // The entries read from the table must be in the menu before mAGO_Apply runs, as it enables or
    // disables them too. gAGO_Establish comes before mAGO_Apply here and in mChangeUser_ID, so
    // that the gating goes by the current user.
    mRefData_LoadMenuEntries();
    gAGO_Establish();
    mAGO_Apply();
    // A refused user ends the program inside mAGO_Apply, yet control comes back here. Without this
    // return the window would still be registered as an open form.
    if (ui::programEnded())
        return;
    sbMain_Version->setToolTip(gsApp_Version);
    sbMain_Database->setToolTip(sbMain_Database->tag() + gsApplicationMdb);
    sbMain_User_Id->setToolTip(sbMain_User_Id->tag() + gsUser_Id);
    // From here on the window is among the registered forms, which is why mbZefra_Main_Only takes
    // a count of one to mean that nothing else is open.
    ui::registerForm(this);
}

frmZefra_Main::~frmZefra_Main() = default;

void frmZefra_Main::mBuildButtons()
{
    // The emblem stands left of the main buttons, under the two small ones.
    // The emblem is drawn into the picture at its place, so the two small buttons stand on clear ground.
    auto* picture = new QLabel(this);
    // Just large enough to reach the emblem's right and bottom edges: offset plus size in each
    // direction.
    QPixmap canvas(twipsToPixels(240 + 5400), twipsToPixels(1080 + 3900));
    canvas.fill(Qt::transparent);
    {
        // The inner block ends the painter before the canvas is handed to the label; a pixmap
        // should not be copied while it is being painted on.
        QPainter p(&canvas);
        p.drawPixmap(twipsToPixels(240), twipsToPixels(1080), gLogoPicture(QSize(twipsToPixels(5400), twipsToPixels(3900))));
    }
    picture->setPixmap(canvas);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1 = picture;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette grey = Picture1->palette();
    grey.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    Picture1->setPalette(grey);
    setCentralWidget(Picture1);
    // Parent and coordinates go together: the places are relative to Picture1, and mPopup later
    // uses the same parent to place a menu at a button.
    const auto button = [this](QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                               int height) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        mPlace(b, left, top, width, height);
        return b;
    };
    // The seven buttons of the right column stand 520 twips apart and are 435 high, which leaves a
    // gap of 85. A button added to the column should keep that step.
    cmdCertifications = button(Picture1, "cmdCertifications", QStringLiteral("&Certifications"), 5880, 240, 2760, 435);
    cmdPersonOrgInfo = button(Picture1, "cmdPersonOrgInfo", QStringLiteral("&Person/Org"), 5880, 760, 2760, 435);
    cmdTraining = button(Picture1, "cmdTraining", QStringLiteral("&Training"), 5880, 1280, 2760, 435);
    cmdPostFitnessResults = button(Picture1, "cmdPostFitnessResults", QStringLiteral("Post F&itness"), 5880, 1800, 2760, 435);
    cmdPostExperience = button(Picture1, "cmdPostExperience", QStringLiteral("Post &Experience"), 5880, 2320, 2760, 435);
    cmdReports = button(Picture1, "cmdReports", QStringLiteral("&Reports"), 5880, 2840, 2760, 435);
    cmdRefData = button(Picture1, "cmdRefData", QStringLiteral("Reference &Data"), 5880, 3360, 2760, 435);
    cmdSysAdmin = button(Picture1, "cmdSysAdmin", QStringLiteral("&System Administration"), 750, 195, 2565, 345);
    cmdIncidentQuals = button(Picture1, "cmdIncidentQuals", QStringLiteral("Incident &Qualification Cards"), 120, 600, 2565, 345);

    connect(cmdCertifications, &QPushButton::clicked, this, &frmZefra_Main::mCertifications_Click);
    connect(cmdPersonOrgInfo, &QPushButton::clicked, this, &frmZefra_Main::mPersonOrgInfo_Click);
    connect(cmdTraining, &QPushButton::clicked, this, [this] { mPopup(mnuTraining, cmdTraining); });
    connect(cmdPostFitnessResults, &QPushButton::clicked, this,
            [this] { mOpen(QStringLiteral("frmPostFitnessResults"), QStringLiteral("Post Fitness"), true); });
    connect(cmdPostExperience, &QPushButton::clicked, this,
            [this] { mOpen(QStringLiteral("frmPostExperience"), QStringLiteral("Post Experience"), true); });
    connect(cmdReports, &QPushButton::clicked, this,
            [this] { mOpen(QStringLiteral("frmRptReq_Generic"), QStringLiteral("Reports"), true); });
    connect(cmdRefData, &QPushButton::clicked, this, [this] { mPopup(mnuRefData, cmdRefData); });
    connect(cmdSysAdmin, &QPushButton::clicked, this, [this] { mPopup(mnuOptions_SA, cmdSysAdmin); });
    connect(cmdIncidentQuals, &QPushButton::clicked, this,
            [] { gFeatureNotAvailable(QStringLiteral("Incident Qualification Cards")); });
}

// Builds the menus of the menu bar and those that the buttons pop up. mnuOptions_SA is both a
// submenu of Options and the popup of cmdSysAdmin, so one set of actions serves both and needs
// gating just once.
void frmZefra_Main::mBuildMenus()
{
    mnuFile = gMenu_Make(this, "mnuFile", QStringLiteral("&File"));
    mnuFile_Exit = mItem(mnuFile, "mnuFile_Exit", QStringLiteral("&Exit"));
    connect(mnuFile_Exit, &QAction::triggered, this, &QWidget::close);

    mnuOptions = gMenu_Make(this, "mnuOptions", QStringLiteral("&Options"));
    mnuOptions_ChangeDatabase =
        mItem(mnuOptions, "mnuOptions_ChangeDatabase", QStringLiteral("Change the Application &Database..."));
    connect(mnuOptions_ChangeDatabase, &QAction::triggered, this, &frmZefra_Main::mChangeDatabase);
    mnuOptions_ChangeReportsDatabase =
        mItem(mnuOptions, "mnuOptions_ChangeReportsDatabase", QStringLiteral("Change the &Reports Database..."));
    connect(mnuOptions_ChangeReportsDatabase, &QAction::triggered, this, &frmZefra_Main::mChangeReportsDatabase);
    mnuOptions_ChangeUser_ID = mItem(mnuOptions, "mnuOptions_ChangeUser_ID", QStringLiteral("&Logon as Another User..."));
    connect(mnuOptions_ChangeUser_ID, &QAction::triggered, this, &frmZefra_Main::mChangeUser_ID);
    mnuOptions_ChangePassword = mItem(mnuOptions, "mnuOptions_ChangePassword", QStringLiteral("Change &Password..."));
    connect(mnuOptions_ChangePassword, &QAction::triggered, this, &frmZefra_Main::mChangePassword);
    mSeparator(mnuOptions, "mnuOptions_Sep01");
    mnuOptions_Sounds = mItem(mnuOptions, "mnuOptions_Sounds", QStringLiteral("&Sounds"));
    mnuOptions_Sounds->setCheckable(true);
    connect(mnuOptions_Sounds, &QAction::triggered, this, &frmZefra_Main::mSounds_Click);
    // Reads gbSounds at each opening, so the mark is right even when the setting was changed by
    // other code.
    connect(mnuOptions, &QMenu::aboutToShow, this, [this] { mnuOptions_Sounds->setChecked(gbSounds); });
    mSeparator(mnuOptions, "mnuOptions_Sep_02");
    mnuOptions_SA = gMenu_Make(this, "mnuOptions_SA", QStringLiteral("S&ystem Administration"));
    mnuOptions->addMenu(mnuOptions_SA);
    mnuOptions_SA_UsersAndGroups = mItem(mnuOptions_SA, "mnuOptions_SA_UsersAndGroups", QStringLiteral("&Users and Groups..."));
    // Off until mAGO_Apply_mnuOptions_SA finds that the user may open frmUsersAndGroups.
    mnuOptions_SA_UsersAndGroups->setEnabled(false);
    connect(mnuOptions_SA_UsersAndGroups, &QAction::triggered, this, [this] {
        if (mbZefra_Main_Only(QStringLiteral("Administer User and Groups")))
            mOpen(QStringLiteral("frmUsersAndGroups"), QStringLiteral("Users and Groups"), false);
    });
    mnuOptions_SA_OLA = mItem(mnuOptions_SA, "mnuOptions_SA_OLA", QStringLiteral("&Organization Level Access..."));
    connect(mnuOptions_SA_OLA, &QAction::triggered, this, [this] {
        if (mbZefra_Main_Only(QStringLiteral("Organization Level Access")))
            mOpen(QStringLiteral("frmOLA_User_Org"), QStringLiteral("Organization Level Access"), false);
    });
    mSeparator(mnuOptions_SA, "mnuOptions_SP0");
    mnuOptions_SA_IMPORT = mItem(mnuOptions_SA, "mnuOptions_SA_IMPORT", QStringLiteral("&Import..."));
    connect(mnuOptions_SA_IMPORT, &QAction::triggered, this, &frmZefra_Main::mImport);
    mnuOptions_SA_EXPORT = mItem(mnuOptions_SA, "mnuOptions_SA_EXPORT", QStringLiteral("&Export..."));
    connect(mnuOptions_SA_EXPORT, &QAction::triggered, this, &frmZefra_Main::mExportPlain);
    mnuOptions_SA_EXP_INDIVIDUAL = mItem(mnuOptions_SA, "mnuOptions_SA_EXP_INDIVIDUAL", QStringLiteral("E&xport Individual..."));
    connect(mnuOptions_SA_EXP_INDIVIDUAL, &QAction::triggered, this, [this] { mExport(false, true); });
    mSeparator(mnuOptions_SA, "mnuOptions_sp1");
    mnuOptions_EXP_ROSS = mItem(mnuOptions_SA, "mnuOptions_EXP_ROSS", QStringLiteral("Export for &ROSS"));
    connect(mnuOptions_EXP_ROSS, &QAction::triggered, this, [this] { mExport(true, false); });
    mSeparator(mnuOptions_SA, "mnuOptions_sp1A");
    mnuOptions_DeleteIndividuals = mItem(mnuOptions_SA, "mnuOptions_DeleteIndividuals", QStringLiteral("Delete Individuals"));
    connect(mnuOptions_DeleteIndividuals, &QAction::triggered, this,
            [this] { mOpen(QStringLiteral("frmIndividualRossDelete"), QStringLiteral("Delete Individuals"), false); });
    mSeparator(mnuOptions_SA, "mnuOptions_sp4");
    mnuOptions_Deletegroup = mItem(mnuOptions_SA, "mnuOptions_Deletegroup", QStringLiteral("Delete Individuals By Org"));
    connect(mnuOptions_Deletegroup, &QAction::triggered, this,
            [this] { mOpen(QStringLiteral("frmGroupRossDelete"), QStringLiteral("Delete Individuals By Org"), false); });
    mSeparator(mnuOptions_SA, "mnuOptions_sp3");
    mnuOptions_SA_COMPACT = mItem(mnuOptions_SA, "mnuOptions_SA_COMPACT", QStringLiteral("&Compact"));
    connect(mnuOptions_SA_COMPACT, &QAction::triggered, this, &frmZefra_Main::mCompact);
    mSeparator(mnuOptions_SA, "mnuOptions_sp2");
    mnuOptions_Preferences = mItem(mnuOptions_SA, "mnuOptions_Preferences", QStringLiteral("&Preferences..."));
    connect(mnuOptions_Preferences, &QAction::triggered, this,
            [this] { mOpen(QStringLiteral("frmPreferences"), QStringLiteral("Preferences"), false); });

    mnuHelp = gMenu_Make(this, "mnuHelp", QStringLiteral("&Help"));
    mnuHelp_About = mItem(mnuHelp, "mnuHelp_About", QStringLiteral("A&bout"));
    connect(mnuHelp_About, &QAction::triggered, this, [this] {
        openScreen({QStringLiteral("frmAbout"), {}, QString(), QStringLiteral("About"), this, true, false});
    });
    menuBar()->addMenu(mnuFile);
    menuBar()->addMenu(mnuOptions);
    menuBar()->addMenu(mnuHelp);

    // The popups: never on the menu bar.
    mnuCertifications = gMenu_Make(this, "mnuCertifications", QStringLiteral("Update &Certifications"));
    // Each row names the member that receives its action, so a single loop can create, store and
    // connect the items. The keys must match rows of kDispatch.
    const struct {
        QAction* frmZefra_Main::*item;
        const char* name;
        const char* caption;
        const char* key;
    } certifications[] = {
        {&frmZefra_Main::mnuCertifications_Qualifications, "mnuCertifications_Qualifications", "&Qualifications...",
         "frmCertifications/Qualifications"},
        {&frmZefra_Main::mnuCertifications_Training, "mnuCertifications_Training", "&Training...", "frmCertifications/Training"},
        {&frmZefra_Main::mnuCertifications_Experience, "mnuCertifications_Experience", "&Experience...",
         "frmCertifications/Experience"},
        {&frmZefra_Main::mnuCertifications_TargetPositions, "mnuCertifications_TargetPositions", "Target &Positions...",
         "frmCertifications/TargetPositions"},
        {&frmZefra_Main::mnuCertifications_TaskBooks, "mnuCertifications_TaskBooks", "Task &Books...",
         "frmCertifications/TaskBooks"},
    };
    for (const auto& c : certifications) {
        this->*c.item = mItem(mnuCertifications, c.name, QString::fromLatin1(c.caption));
        // The key is captured by value, since the table is local to this method and gone by the
        // time the item is chosen.
        connect(this->*c.item, &QAction::triggered, this, [this, key = QString::fromLatin1(c.key)] {
            if (gbApplicationDatabase_Ready() && mbSelfCheck(QStringLiteral("frmCertifications"), QStringLiteral("Certifications")))
                mDispatchKey(key);
        });
    }

    mnuTraining = gMenu_Make(this, "mnuTraining", QStringLiteral("&Training"));
    mnuTraining_WorkforceRequirements =
        mItem(mnuTraining, "mnuTraining_WorkforceRequirements", QStringLiteral("&Workforce Requirements..."));
    connect(mnuTraining_WorkforceRequirements, &QAction::triggered, this,
            [this] { mDispatchKey(QStringLiteral("frmTraining_WorkforceRequirements")); });
    mnuTraining_NeedsAnalysis = mItem(mnuTraining, "mnuTraining_NeedsAnalysis", QStringLiteral("Training Needs &Analysis..."));
    connect(mnuTraining_NeedsAnalysis, &QAction::triggered, this,
            [this] { mDispatchKey(QStringLiteral("frmTraining_NeedsAnalysis")); });
    mnuTraining->addSeparator();
    mnuTraining_Scheduled = mItem(mnuTraining, "mnuTraining_Scheduled", QStringLiteral("&Schedule Training..."));
    connect(mnuTraining_Scheduled, &QAction::triggered, this, [this] { mDispatchKey(QStringLiteral("frmTraining_scheduled")); });
    // Tests at the moment of choice, not when the menu is built, as training can be scheduled in
    // between. The database must be ready before the count reads it. Just when both tests pass
    // does the key go to the timer.
    const auto needsCourse = [this](const QString& key) {
        if (!gbApplicationDatabase_Ready())
            return;
        if (glCount_TrainingScheduled(gdbApplication) <= 0) {
            ui::msgBox(QStringLiteral("You must schedule training before using this option."), ui::OKOnly, kZefra);
            return;
        }
        mDispatchKey(key);
    };
    mnuTraining_StudentSelections = mItem(mnuTraining, "mnuTraining_StudentSelections", QStringLiteral("St&udent Selections..."));
    connect(mnuTraining_StudentSelections, &QAction::triggered, this,
            [needsCourse] { needsCourse(QStringLiteral("frmTraining_StudentSelections")); });
    mnuTraining_PostCourseResults = mItem(mnuTraining, "mnuTraining_PostCourseResults", QStringLiteral("&Post Course Results..."));
    connect(mnuTraining_PostCourseResults, &QAction::triggered, this,
            [needsCourse] { needsCourse(QStringLiteral("frmTraining_PostCourseResults")); });
    mnuTraining_InstructorsCoord =
        mItem(mnuTraining, "mnuTraining_InstructorsCoord", QStringLiteral("&Instructors && Coordinators..."));
    connect(mnuTraining_InstructorsCoord, &QAction::triggered, this, [this] { mDispatchKey(QStringLiteral("frmInstrCoord")); });
    mnuTraining_InstructorQuals = gMenu_Make(this, "mnuTraining_InstructorQuals", QStringLiteral("Instructor/Coordinator &Quals"));
    mnuTraining->addMenu(mnuTraining_InstructorQuals);
    // Tests in this order: the database is ready, at least one row stands in
    // tbl_zefra_persons_instructors, and the self check passes. The count needs the first test,
    // and a refusal at one step spares the user the later ones.
    const auto instructorItem = [this](const QString& key) {
        if (!gbApplicationDatabase_Ready())
            return;
        if (mCount(eng::SqlFragment("Select count(*) from tbl_zefra_persons_instructors")) == 0) {
            ui::msgBox(QStringLiteral("At least one Instructor or Coordinator must be entered into the database."),
                       ui::OKOnly, kZefra);
            return;
        }
        if (mbSelfCheck(QStringLiteral("frmTraining_InstructorQuals"), QStringLiteral("Training")))
            mDispatchKey(key);
    };
    mnuTraining_InstructorQuals_TeachingHistory = mItem(mnuTraining_InstructorQuals, "mnuTraining_InstructorQuals_TeachingHistory",
                                                        QStringLiteral("&Teaching History..."));
    connect(mnuTraining_InstructorQuals_TeachingHistory, &QAction::triggered, this,
            [instructorItem] { instructorItem(QStringLiteral("frmTraining_InstructorQuals/TeachingHistory")); });
    mnuTraining_InstructorQuals_InstructorQuals = mItem(mnuTraining_InstructorQuals, "mnuTraining_InstructorQuals_InstructorQuals",
                                                        QStringLiteral("&Instructor Quals..."));
    connect(mnuTraining_InstructorQuals_InstructorQuals, &QAction::triggered, this,
            [instructorItem] { instructorItem(QStringLiteral("frmTraining_InstructorQuals/InstructorQuals")); });

    mnuRefData = gMenu_Make(this, "mnuRefData", QStringLiteral("Reference &Data Maintenance"));
    gRefDataMenu_Set(mnuRefData);
    // The caption does two jobs: it is shown in the menu as it stands and, without its marks,
    // becomes the title passed to the screen. "St&ation Addresses..." turns into "Station
    // Addresses".
    const auto fixedEditor = [this](const char* name, const QString& caption, const QString& screen) {
        QAction* item = mItem(mnuRefData, name, caption);
        connect(item, &QAction::triggered, this, [this, screen, caption] {
            openScreen({screen, {}, QString(), gsStr_RemoveEach(caption, {QStringLiteral("&"), QStringLiteral("...")}),
                        this, true, true});
        });
        return item;
    };
    mnuRefData_courses_equivalencies = fixedEditor("mnuRefData_courses_equivalencies", QStringLiteral("Course E&quivalencies"),
                                                   QStringLiteral("frmRefData_courses_equivalencies"));
    mnuRefData_courses_prereq = fixedEditor("mnuRefData_courses_prereq", QStringLiteral("Course Prereq&uisites"),
                                            QStringLiteral("frmRefData_courses_prereq"));
    mnuRefData_courses_prereq->setVisible(false);
    mnuRefData_jobs_currency =
        fixedEditor("mnuRefData_jobs_currency", QStringLiteral("Job Currenc&y"), QStringLiteral("frmRefData_jobs_Currency"));
    mnuRefData_jobs_prereq =
        fixedEditor("mnuRefData_jobs_prereq", QStringLiteral("Job &Prerequisites"), QStringLiteral("frmRefData_jobs_prereq"));
    mnuRefData_Station_Info =
        fixedEditor("mnuRefData_Station_Info", QStringLiteral("St&ation Addresses..."), QStringLiteral("frmStation_info"));
    // Takes place 0 of mnuRefData_Array, so the entries read from the table start at 1 and their
    // position in the list equals their Index. mRefData_Array_Click and the gating loop depend on
    // that, so the hidden entry must stay.
    QAction* design = mItem(mnuRefData, "mnuRefData_Array(0)", QStringLiteral("Table Driven Entries"));
    design->setProperty("Index", 0);
    design->setVisible(false);
    mnuRefData_Array = {design};
}

void frmZefra_Main::mBuildStatusBar()
{
    auto* sbMain = new QStatusBar(this);
    sbMain->setObjectName(QStringLiteral("sbMain"));
    sbMain->setSizeGripEnabled(false);
    setStatusBar(sbMain);
    // As in the certifications table, a pointer to member says where each panel is kept. Widths
    // are in twips, and the tag is the prefix for tooltips set later.
    const struct {
        StatusPanel* frmZefra_Main::*panel;
        const char* key;
        const char* text;
        const char* tag;
        const char* tip;
        int width;
    } panels[] = {
        {&frmZefra_Main::sbMain_Message, "Message", "Welcome to Zefra", "", "Zefra Messages", 5850},
        {&frmZefra_Main::sbMain_Version, "Version", "V", "Version:  ", "Version", 275},
        {&frmZefra_Main::sbMain_Database, "Database", "DB", "Database:  ", "Database", 485},
        {&frmZefra_Main::sbMain_User_Id, "User_Id", "U", "User_Id:  ", "User_Id", 290},
        {&frmZefra_Main::sbMain_CurrentDate, "CurrentDate", "mm/dd/yy", "Current Date:  ", "Current Date", 1000},
        {&frmZefra_Main::sbMain_CurrentTime, "CurrentTime", "hh:mm am", "Current Time:  ", "Current Time", 1000},
    };
    for (const auto& p : panels) {
        auto* panel = new StatusPanel(QString::fromLatin1(p.key), QString::fromLatin1(p.text), QString::fromLatin1(p.tag),
                                      QString::fromLatin1(p.tip), sbMain);
        this->*p.panel = panel;
        // The message panel takes what the others leave, so the panels never widen the window.
        const bool spring = p.width >= 5000;
        // With 5850, Message alone passes the threshold of 5000: it gets the stretch and no
        // minimum width. The other panels get their width as a minimum and no stretch.
        if (!spring)
            panel->setMinimumWidth(twipsToPixels(p.width));
        sbMain->addWidget(panel, spring ? 1 : 0);
        connect(panel, &StatusPanel::doubleClicked, this, [this, panel] { mPanelDblClick(panel); });
    }
    // The pages a compact has copied, shown only while it runs.
    prgJob = new ui::ProgressLine(QStringLiteral("pages"), sbMain);
    prgJob->setMinimumWidth(twipsToPixels(3600));
    sbMain->addPermanentWidget(prgJob);
    prgJob->hide();
}

// Adds one action for each row of tbl_zefra_refdata_objects, in the order of rdo_menu_seq,
// numbered from 1. The tag packs the object's and the table's name, from which
// mRefData_Array_Click later fills the common editor. The count in miRefData_Count bounds the
// gating loop, so it is set on success and on failure alike.
void frmZefra_Main::mRefData_LoadMenuEntries()
{
    int i = 0;
    try {
        eng::Recordset rs = gdbApplication.openRecordset(
            eng::SqlFragment(" SELECT   *  FROM     tbl_zefra_refdata_objects  ORDER BY rdo_menu_seq "), eng::dbOpenForwardOnly);
        if (rs.eof())
            return;
        mnuRefData_Array.first()->setVisible(false);
        while (!rs.eof()) {
            ++i;
            QAction* entry = mnuRefData->addAction(rs.value(QStringLiteral("rdo_menu_caption")).toString() +
                                                   QStringLiteral("..."));
            entry->setObjectName(QStringLiteral("mnuRefData_Array(%1)").arg(i));
            entry->setProperty("Index", i);
            QString tag = gvTag_Set(QString(), QStringLiteral("rdo_obj_name"), rs.value(QStringLiteral("rdo_obj_name")));
            tag = gvTag_Set(tag, QStringLiteral("rdo_table_name"), rs.value(QStringLiteral("rdo_table_name")));
            entry->setProperty("Tag", tag);
            // The number is captured by value, so each entry keeps its own even though i goes on
            // counting.
            connect(entry, &QAction::triggered, this, [this, i] { mRefData_Array_Click(i); });
            mnuRefData_Array.append(entry);
            rs.moveNext();
        }
        rs.close();
        miRefData_Count = i;
    } catch (const eng::RaisedError& e) {
        // The entries read so far stay, and are gated like the others.
        miRefData_Count = i;
        gError_Handler(e, QStringLiteral("Corvantis.mRefData_LoadMenuEntries"));
    }
}

// ---- permissions -----------------------------------------------------------------------------

void frmZefra_Main::mAGO_Apply()
{
    if (gbAGO_IsNone(gsAGO_ObtainPermission(QStringLiteral("frmZefra_Main")))) {
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("This User '") + gsUser_Id +
                       QStringLiteral("' does NOT have the appropriate Permissions to use this Application."),
                   ui::OKOnly | ui::Critical, QStringLiteral("Corvantis"));
        // endProgram returns to its caller, so this method must leave by itself, and its callers
        // test programEnded before they go on.
        ui::endProgram(1);
        return;
    }
    mAGO_Apply_mnuOptions_SA();
    mAGO_Apply_mnuRefData();
    // The Training and Reference Data buttons are not in this table, since their state follows
    // from the items in their menus and is set by the methods for those menus. The System
    // Administration button stays enabled, and its items are gated one by one.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {cmdPersonOrgInfo, "frmPersonOrgInfo"},
        {cmdCertifications, "frmCertifications"},
        {cmdPostFitnessResults, "frmPostFitnessResults"},
        {cmdPostExperience, "frmPostExperience"},
        {cmdReports, "frmRptReq_Generic"},
    };
    for (const auto& [button, object] : buttons)
        button->setEnabled(gbAGO_Allows(QLatin1String(object)));
    mAGO_Apply_mnuTraining();
}

void frmZefra_Main::mAGO_Apply_mnuOptions_SA()
{
    // Import and both of its neighbouring exports share the name frmImpExp, while the ROSS export
    // goes by frmPreferences. mExport passes the same names when it opens the screen, so a change
    // here has to be made there as well.
    const std::pair<QAction*, const char*> items[] = {
        {mnuOptions_SA_UsersAndGroups, "frmUsersAndGroups"},
        {mnuOptions_SA_OLA, "frmOLA_User_Org"},
        {mnuOptions_SA_IMPORT, "frmImpExp"},
        {mnuOptions_SA_EXPORT, "frmImpExp"},
        {mnuOptions_SA_EXP_INDIVIDUAL, "frmImpExp"},
        {mnuOptions_SA_COMPACT, "frmCompact"},
        {mnuOptions_Preferences, "frmPreferences"},
        {mnuOptions_EXP_ROSS, "frmPreferences"},
    };
    for (const auto& [action, object] : items)
        action->setEnabled(gbAGO_Allows(QLatin1String(object)));
    // Deleting persons is a write: a read-only user may not reach it either.
    const std::pair<QAction*, const char*> deletes[] = {
        {mnuOptions_DeleteIndividuals, "frmIndividualRossDelete"},
        {mnuOptions_Deletegroup, "frmGroupRossDelete"},
    };
    for (const auto& [action, object] : deletes) {
        // Asks for the permission itself instead of gbAGO_Allows, because two cases have to be
        // ruled out: no access and read-only access.
        const QString permission = gsAGO_ObtainPermission(QLatin1String(object));
        action->setEnabled(!gbAGO_IsNone(permission) && !gbAGO_IsReadOnly(permission));
    }
}

void frmZefra_Main::mAGO_Apply_mnuRefData()
{
    const std::pair<QAction*, const char*> items[] = {
        {mnuRefData_courses_equivalencies, "frmRefData_courses_equivalencies"},
        {mnuRefData_courses_prereq, "frmRefData_courses_prereq"},
        {mnuRefData_jobs_currency, "frmRefData_jobs_currency"},
        {mnuRefData_jobs_prereq, "frmRefData_jobs_prereq"},
        {mnuRefData_Station_Info, "frmStation_info"},
    };
    // Becomes true with the first fixed entry that is allowed. When none of the five is, the
    // button is disabled, so the user is not led to a menu of grey entries.
    bool any = false;
    for (const auto& [action, object] : items) {
        const bool allowed = gbAGO_Allows(QLatin1String(object));
        action->setEnabled(allowed);
        any = any || allowed;
    }
    cmdRefData->setEnabled(any);
    mAGO_Apply_mnuRefData_Array();
}

void frmZefra_Main::mAGO_Apply_mnuRefData_Array()
{
    // Starts at 1 to pass over the hidden entry. The second bound keeps at() within the list
    // should the count and the list ever differ.
    for (int i = 1; i <= miRefData_Count && i < mnuRefData_Array.size(); ++i) {
        QAction* entry = mnuRefData_Array.at(i);
        entry->setEnabled(gbAGO_Allows(gvTag_Obtain(entry->property("Tag").toString(), QStringLiteral("rdo_obj_name"))));
    }
}

void frmZefra_Main::mAGO_Apply_mnuTraining()
{
    // A submenu is switched through its menuAction, which lets it stand in a table of plain
    // actions beside the others.
    const std::pair<QAction*, const char*> items[] = {
        {mnuTraining_WorkforceRequirements, "frmTraining_WorkforceRequirements"},
        {mnuTraining_NeedsAnalysis, "frmTraining_NeedsAnalysis"},
        {mnuTraining_InstructorQuals->menuAction(), "frmTraining_InstructorQuals"},
        {mnuTraining_Scheduled, "frmTraining_scheduled"},
        {mnuTraining_StudentSelections, "frmTraining_StudentSelections"},
        {mnuTraining_PostCourseResults, "frmTraining_PostCourseResults"},
        {mnuTraining_InstructorsCoord, "frmInstrCoord"},
    };
    bool any = false;
    for (const auto& [action, object] : items) {
        const bool allowed = gbAGO_Allows(QLatin1String(object));
        action->setEnabled(allowed);
        any = any || allowed;
    }
    // The submenu's items follow it.
    for (QAction* action : mnuTraining_InstructorQuals->actions())
        action->setEnabled(mnuTraining_InstructorQuals->menuAction()->isEnabled());
    cmdTraining->setEnabled(any);
}

// True when a single form is registered, which is this window. Otherwise the user is told which
// operation was refused, and the caller must stop. It is a test at one moment and holds nothing:
// it does not prevent a screen from being opened afterwards.
bool frmZefra_Main::mbZefra_Main_Only(const QString& vsOperation)
{
    if (ui::formCount() == 1)
        return true;
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("You have attempted to perform the following Operation: ") + gsCrLf(2) + u'\t' + u'\'' +
                   vsOperation + u'\'' + gsCrLf(2) + QStringLiteral("Only the Main Zefra Screen can be open ") +
                   QStringLiteral("before you can perform this Operation. ") + gsCrLf(2) +
                   QStringLiteral("Close all other Screens and try again."),
               ui::OKOnly | ui::Exclamation, QStringLiteral("Restricted Operation"));
    return false;
}

// ---- activation, clock, unload -------------------------------------------------------------------

void frmZefra_Main::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    mActivate();
}

void frmZefra_Main::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The event arrives when the window loses activation as well, so the state has to be asked
    // for.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        mActivate();
}

// Runs when the window is shown, at each activation and after a change of user. The registry test
// is repeated every time, whereas the height and the first clock reading are set once, so a size
// the user has chosen survives later activations.
void frmZefra_Main::mActivate()
{
    if (!gbRegistry_Writable) {
        mnuOptions_ChangeDatabase->setEnabled(false);
        mnuOptions_ChangeReportsDatabase->setEnabled(false);
    }
    if (mbActivated)
        return;
    mbActivated = true;
    resize(width(), twipsToPixels(6390));
    mClock();
}

void frmZefra_Main::mClock()
{
    // Both panels are set from one reading, so date and time cannot fall on different sides of
    // midnight.
    const QDateTime now = rt::Clock::now();
    sbMain_CurrentDate->setText(rt::formatDate(now, QStringLiteral("mm/dd/yy")));
    // In these masks nn stands for the minutes, because mm is the month.
    sbMain_CurrentTime->setText(rt::formatDate(now, QStringLiteral("hh:nn am/pm")));
}

void frmZefra_Main::closeEvent(QCloseEvent* event)
{
    // Unloading all forms may close this window again. The flag lets such a nested call accept at
    // once instead of starting a second round of unloading.
    if (mbUnloading) {
        event->accept();
        return;
    }
    mbUnloading = true;
    gUnloadAllForms();
    event->accept();
}

// ---- commands ------------------------------------------------------------------------------------

void frmZefra_Main::mPopup(QMenu* menu, QPushButton* button)
{
    // The menu opens a little inside the button, at 12 per cent of its width and 85 per cent of
    // its height: for 184 x 29 pixels that is 22 across and 24 down. The point is relative to the
    // button's parent and goes back into twips, as popupMenu is given twips.
    const QPoint at(button->x() + static_cast<int>(0.12 * button->width()),
                    button->y() + static_cast<int>(0.85 * button->height()));
    ui::popupMenu(menu, button->parentWidget(), QPoint(platform::pixelsToTwips(at.x()), platform::pixelsToTwips(at.y())));
}

// Passes at once unless the user's data filter for the object is the self filter. For such a user
// the answer is that of gbAUG_UserHasPerson, so a user restricted to their own data does not get
// into a screen without a person to show.
bool frmZefra_Main::mbSelfCheck(const QString& objName, const QString& title)
{
    if (gsAGO_ObtainDataFilter(objName) != gsAGO_FilterSelf)
        return true;
    return gbAUG_UserHasPerson(true, QStringLiteral("0"), title);
}

// Three conditions must hold before the menu appears: the database is ready, at least one person
// exists and, when gbOLA_Required is set, tbl_zefra_uac_ola_user_org has a row for the current
// user. The database test must stay first, because the two counts read from it.
void frmZefra_Main::mCertifications_Click()
{
    if (!gbApplicationDatabase_Ready())
        return;
    if (mCount(eng::SqlFragment("Select count(*) from tbl_zefra_persons")) == 0) {
        ui::msgBox(QStringLiteral("At least one person must be entered into the database."), ui::OKOnly, kZefra);
        return;
    }
    if (gbOLA_Required) {
        eng::SqlFragment sql("Select count(*) from tbl_zefra_uac_ola_user_org "
                             " WHERE  olauo_user_id     =  ");
        sql.bind(gsUser_Id);
        if (mCount(sql) == 0) {
            ui::msgBox(QStringLiteral("Please have your Zefra Manager assign OLA (Organizational Level Access) to this "
                                      "user id before continuing."),
                       ui::OKOnly, kZefra);
            return;
        }
    }
    mPopup(mnuCertifications, cmdCertifications);
}

void frmZefra_Main::mPersonOrgInfo_Click()
{
    if (!gbApplicationDatabase_Ready())
        return;
    if (!mbSelfCheck(QStringLiteral("frmPersonOrgInfo"), QStringLiteral("Person/Org")))
        return;
    mOpen(QStringLiteral("frmPersonOrgInfo"), QStringLiteral("Person/Org"), true);
}

void frmZefra_Main::mOpen(const QString& name, const QString& title, bool hourglass)
{
    if (hourglass)
        ui::setWindowHourglass(this, true);
    openScreen({name, {}, QString(), title, nullptr, true, true});
    ui::setWindowHourglass(this, false);
}

// Stores the choice and starts the timer, nothing more: the screen opens from the next tick, after
// the menu's handler has returned. The tag holds one key, so a second call before the tick
// replaces the first.
void frmZefra_Main::mDispatchKey(const QString& key)
{
    tmrPopupMenuPatch->setTag(key);
    tmrPopupMenuPatch->setEnabled(true);
}

void frmZefra_Main::mTraining_Dispatch()
{
    // Stopped before anything else. A screen opened below may run its own event loop, in which a
    // timer of one millisecond would fire again and again.
    tmrPopupMenuPatch->setEnabled(false);
    // The instructor roster's picker reads the database before its screen opens.
    if (!gbApplicationDatabase_Ready())
        return;
    ui::setWindowHourglass(this, true);
    const QString key = tmrPopupMenuPatch->tag();
    // The first row whose key matches opens its screen and ends the method. What stands after the
    // loop is therefore reached just by a key that has no row.
    for (const DispatchEntry& entry : kDispatch) {
        if (key != QLatin1String(entry.key))
            continue;
        ScreenArgs args;
        // Tab 0 is a real tab, so -1 marks its absence, and the argument is left out altogether in
        // that case.
        if (entry.initialTab >= 0)
            args.insert(QStringLiteral("InitialTab"), entry.initialTab);
        const QString screen = QLatin1String(entry.screen);
        // The instructor roster picks its persons from a picker loaded beforehand.
        if (screen == u"frmInstrCoord" && hasScreen(screen) && gbAGO_Allows(screen)) {
            // Made after the tests that the roster screen exists and is allowed, as otherwise a
            // picker would be left with no screen to use it. No pointer is kept here: it deletes
            // itself when closed, and being registered it counts as an open form for
            // mbZefra_Main_Only.
            auto* picker = new frmPersonDD(nullptr, screen);
            picker->setAttribute(Qt::WA_DeleteOnClose);
            ui::registerForm(picker);
        }
        openScreen({screen, args, QString(), QLatin1String(entry.title), nullptr, true, true});
        ui::setWindowHourglass(this, false);
        return;
    }
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("tmrPopupMenuPatch.Tag = ") + key, ui::OKOnly | ui::Exclamation,
               QStringLiteral("tmrPopupMenuPatch - Error"));
    ui::setWindowHourglass(this, false);
}

void frmZefra_Main::mRefData_Array_Click(int index)
{
    // An index outside the list gives a null pointer, not an error, so the test below covers it.
    QAction* entry = mnuRefData_Array.value(index);
    if (!entry)
        return;
    const QString tag = entry->property("Tag").toString();
    const QString objName = gvTag_Obtain(tag, QStringLiteral("rdo_obj_name"));
    const QString caption = gsStr_RemoveEach(entry->text(), {QStringLiteral("&"), QStringLiteral("...")});
    ui::setWindowHourglass(this, true);
    // All table-driven entries open the same editor, and the arguments tell it what to edit. The
    // object name is passed a second time outside the arguments, since it is also the name by
    // which the entry was gated.
    openScreen({QStringLiteral("frmRefData"),
                {{QStringLiteral("Obj_name"), objName},
                 {QStringLiteral("Table_name"), gvTag_Obtain(tag, QStringLiteral("rdo_table_name"))},
                 {QStringLiteral("GridCaption"), caption}},
                objName, caption, nullptr, true, true});
    ui::setWindowHourglass(this, false);
}

void frmZefra_Main::mExport(bool ross, bool individual)
{
    // Set on each call, so the value an earlier export left behind does not carry over into this
    // one.
    gbROSS_Mode = ross;
    if (individual) {
        // The export screen is opened by name, so the table list and the mode reach it through
        // globals. Both must be set before openScreen, and the mode is taken back after it, so
        // that a later export does not start in individual mode.
        gaExport_IndividualTables = kIndividualTables;
        gbExport_IndividualMode = true;
    }
    openScreen({QStringLiteral("frmAdvancedExport"), {}, ross ? QStringLiteral("frmPreferences") : QStringLiteral("frmImpExp"),
                ross ? QStringLiteral("Export for ROSS") : QStringLiteral("Export Individual"), nullptr, true, true});
    if (individual)
        gbExport_IndividualMode = false;
}

void frmZefra_Main::mExportPlain()
{
    // Both modes are switched off explicitly, as they are globals that mExport sets for its own
    // kinds of export.
    gbROSS_Mode = false;
    gbExport_IndividualMode = false;
    try {
        openScreen({QStringLiteral("frmExport"), {}, QStringLiteral("frmImpExp"), QStringLiteral("Export"), nullptr, true, true});
    } catch (const eng::RaisedError& e) {
        ui::msgBox(e.description(), ui::OKOnly, ui::applicationTitle());
        // The error may have left the database closed. A value in notOpened is the reason it could
        // not be opened again, and the user is told that separately from the first error.
        if (const auto notOpened = gApplicationDatabase_OpenAgain())
            gApplicationMdb_TellNotOpened(*notOpened);
    }
}

void frmZefra_Main::mImport()
{
    if (!gbAGO_Allows(QStringLiteral("frmImpExp")))
        return;
    // Tested before the database is closed, so a program without an import screen leaves its
    // connection as it is.
    if (!hasScreen(QStringLiteral("frmImport"))) {
        gFeatureNotAvailable(QStringLiteral("Import"));
        return;
    }
    try {
        // The import needs the database exclusively, so the shared connection is closed first and
        // the file opened again in that mode. Afterwards the same two steps lead back to the
        // shared mode. Each step may throw, and the handler then sorts out the state that remains.
        gCloseApplicationDatabase();
        gOpenApplicationDatabase(gsApplicationMdb, true);
        openScreen({QStringLiteral("frmImport"), {}, QStringLiteral("frmImpExp"), QStringLiteral("Import"), nullptr, true, true});
        gCloseApplicationDatabase();
        gOpenApplicationDatabase(gsApplicationMdb);
    } catch (const eng::RaisedError& e) {
        // The error can come from the exclusive opening, the import or the return to the shared
        // mode. The database is opened again just when it is closed or still held exclusively, so
        // a connection already shared is not disturbed.
        ui::msgBox(e.description(), ui::OKOnly, ui::applicationTitle());
        // The program goes on with the database shared, as before the import.
        if (!gdbApplication.isOpen() || gdbApplication.exclusive()) {
            if (const auto notOpened = gApplicationDatabase_OpenAgain())
                gApplicationMdb_TellNotOpened(*notOpened);
        }
    }
}

// ---- user and database operations ------------------------------------------------------------------

void frmZefra_Main::mChangeUser_ID()
{
    const QString title = QStringLiteral("Logon as another User");
    if (!mbZefra_Main_Only(title))
        return;
    const LogonAnswer logon = mLogon({});
    if (!logon.successful) {
        mInfo(QStringLiteral("You did NOT complete the Logon.") + gsCrLf(2) + kNothingChanged, title);
        return;
    }
    // The globals change after a successful logon and not before, so a cancelled one leaves the
    // present user at work. The permissions are then read for the new user and applied to the
    // window.
    gsUser_Id = logon.userId.toString();
    gUser_HoldPassword(logon.password.toString());
    gAGO_Establish();
    mAGO_Apply();
    // A new user without permission for this window ends the program. Leaving here keeps that name
    // from being stored as LastUser_Id.
    if (ui::programEnded())
        return;
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("You are now logged on as: ") + gsUser_Id, ui::OKOnly, title + QStringLiteral(" -- Confirmation"));
    sbMain_User_Id->setToolTip(sbMain_User_Id->tag() + gsUser_Id);
    HKey key = 0;
    CRegistry().OpenKeyCheck(HKEY_LOCAL_MACHINE, gsRegistry_ProgramKey, key);
    gSetting_Write(QString(), QStringLiteral("LastUser_Id"), gsUser_Id);
    mActivate();
}

void frmZefra_Main::mChangePassword()
{
    const QString title = QStringLiteral("Change Password");
    if (!mbZefra_Main_Only(title))
        return;
    // The same dialog serves in another mode, with the present user and the held password given in
    // advance. On success the held password is replaced as well, so what the program keeps agrees
    // with what the user has just set.
    const LogonAnswer logon = mLogon({{QStringLiteral("ChangePasswordMode"), true},
                                      {QStringLiteral("User_Id"), gsUser_Id},
                                      {QStringLiteral("PassWord"), gvUser_Password}});
    if (logon.successful) {
        gUser_HoldPassword(logon.password.toString());
        mInfo(QStringLiteral("Your password has been changed."), title + QStringLiteral(" -- Confirmation"));
        return;
    }
    mInfo(QStringLiteral("You did not complete changing the password.") + gsCrLf(2) + kNothingChanged, title);
}

// Goes from checks to changes: the chosen file, its workgroup file, the owner account, the
// versions and a trial opening must all pass before the two paths are stored. The user confirms
// after the first checks. The choice takes full effect at the next start, so a successful run ends
// by closing this window.
void frmZefra_Main::mChangeDatabase()
{
    const QString title = QStringLiteral("Select another Zefra Database");
    if (!mbZefra_Main_Only(title))
        return;
    const QString chosen =
        gsDatabaseFile_Select(title + QStringLiteral(" (Zefra.mdb)"), gsApplicationMdb_Dir, QStringLiteral("Zefra.mdb"));
    if (chosen.isEmpty()) {
        mInfo(QStringLiteral("Either a Database was not selected or you 'Canceled', ") + gsCrLf(2) + kNothingChanged, title);
        return;
    }
    QString folder = chosen;
    // Shortens the path in place: "/data/zefra/Zefra.mdb" becomes "/data/zefra", the folder in
    // which zefra.mdw has to stand.
    gbPath_StripFileName(folder);
    // Anything of that name is the security file the user meant: a folder or a FIFO there is named
    // as what it is below, not as missing.
    const QString workgroup = gsEntry_FindNoCase(folder + QStringLiteral("/zefra.mdw"));
    if (workgroup.isEmpty()) {
        ui::msgBox(QStringLiteral("The security file needs to be in the same subdirectory as the ZEFRA.MDB you wanted to "
                                  "select. Please copy it to the subdirectory first then select application database."),
                   ui::OKOnly, kZefra);
        return;
    }
    // The next start logs the owner account on to that workgroup file, as gOwnerWorkspace finds it:
    // a choice it would refuse would lock the workstation out.
    if (const QString refusal = gsOwnerAccount_Refusal(workgroup); !refusal.isEmpty()) {
        ui::msgBox(gsSentence(refusal + QStringLiteral(", so Zefra could not start on '") + chosen + u'\'') + u' ' +
                       kNothingChanged,
                   ui::OKOnly, kZefra);
        return;
    }
    // Nor a database it could not open or write: a FIFO, a file it cannot read, a read-only mount.
    if (const QString problem = gsApplicationMdb_Problem(chosen, workgroup); !problem.isEmpty()) {
        ui::msgBox(problem + u' ' + kNothingChanged, ui::OKOnly, kZefra);
        return;
    }
    gSound_Beep(1);
    if (ui::msgBox(QStringLiteral("You have selected '") + chosen + QStringLiteral("'  as the new Database.") + gsCrLf(1) +
                       QStringLiteral("To Enable the selected Database, Zefra must be exited and restarted.") + gsCrLf(2) +
                       QStringLiteral("Do you wish to make this selection permanent?") + gsCrLf(2) +
                       QStringLiteral("If you choose 'Yes', Zefra will automatically terminate and the selected Database  ") +
                       QStringLiteral("will be used when you restart Zefra.") + gsCrLf(2) +
                       QStringLiteral("If you choose 'No', your selection will be ignored and nothing will be changed."),
                   ui::YesNo | ui::Question, title + QStringLiteral(" -- Confirmation")) != ui::Yes)
        return;
    // The version check works through the globals, so they take the new path before it is
    // accepted. The old values are kept to be put back on refusal.
    const QString previous = gsApplicationMdb;
    const QString previousDir = gsApplicationMdb_Dir;
    gsApplicationMdb = chosen;
    gsApplicationMdb_Dir = chosen;
    bool selection = true;
    gInit_CheckVersions(selection);
    if (ui::programEnded())
        return;
    // An empty path after the check means that the choice was turned down, so the former paths
    // return and the method ends without a further message.
    if (gsApplicationMdb.isEmpty()) {
        gsApplicationMdb = previous;
        gsApplicationMdb_Dir = previousDir;
        return;
    }
    // A failure from here on keeps the old database open and the configuration as it was.
    eng::Database opened;
    // The one way out for failures after the version check: it closes the trial connection if
    // there is one, puts both paths back and shows the reason. It leaves gdbApplication alone,
    // which still holds the old database at that point.
    const auto keepPrevious = [&](const QString& why) {
        if (opened.isOpen())
            opened.close();
        gsApplicationMdb = previous;
        gsApplicationMdb_Dir = previousDir;
        ui::msgBox(why, ui::OKOnly, kZefra);
    };
    try {
        // The new database must open before anything outlives this run.
        opened = eng::DBEngine::instance().openDatabase(chosen);
    } catch (const eng::RaisedError& e) {
        return keepPrevious(e.description());
    }
    // Only the two paths: the owner account of the next start is the chosen installation's own.
    if (QString why; !gbSettings_WriteTogether({{gsRegistry_DatabasesSubkey, QStringLiteral("ApplicationMdb"), chosen},
                                                {gsRegistry_DatabasesSubkey, QStringLiteral("WorkGroupMdw"), workgroup}},
                                               why))
        return keepPrevious(why);
    // The settings are stored by now, so the remaining globals follow: the folder without the file
    // name, and the workgroup file found beside the database.
    gsApplicationMdb_Dir = folder;
    gsWorkGroupMdw = workgroup;
    // This account's copy for the chosen database, ready for the next start; the copies other
    // programs read are not touched.
    if (!gsReportsMdb.isEmpty() && !gsApplicationMdb.isEmpty())
        gsReportsMdb_Establish(chosen, gsReportsMdb);
    // The old connection goes when nothing can send the method back any more. The trial connection
    // then takes its place, so the forms unloaded below still find an open database.
    gCloseApplicationDatabase();
    gdbApplication = opened;
    sbMain_Database->setToolTip(sbMain_Database->tag() + chosen);
    // Leads through closeEvent, which unloads the other forms before the window goes.
    close();
}

// In contrast to the application database, this choice works at once: the globals, the stored
// setting and this account's copy are renewed without a restart.
void frmZefra_Main::mChangeReportsDatabase()
{
    const QString title = QStringLiteral("Select another Zefra Reports Database");
    if (!mbZefra_Main_Only(title))
        return;
    QString start = gsReportsMdb;
    gbPath_StripFileName(start, true);
    QString chosen;
    // Goes round until a file passes the version check. Two things end it without a choice: an
    // empty selection, or a refusal after which the user does not want another file. retry is made
    // anew and false in each round, so an old answer cannot keep the loop going.
    for (;;) {
        chosen = gsDatabaseFile_Select(title + QStringLiteral(" (Zefra_Rpts.mdb)"), start, QStringLiteral("Zefra_Rpts.mdb"));
        if (chosen.isEmpty()) {
            mInfo(QStringLiteral("Either a Reports Database was not selected or you 'Canceled', ") + gsCrLf(2) +
                      kNothingChanged,
                  title);
            return;
        }
        bool retry = false;
        if (mbReportsMdb_CheckVersion(retry, chosen))
            break;
        if (!retry)
            return;
    }
    gSound_Beep(1);
    if (ui::msgBox(QStringLiteral("You have selected '") + chosen + QStringLiteral("'  as the new Reports Database.") +
                       gsCrLf(2) + QStringLiteral("Do you wish to make this selection permanent?") + gsCrLf(2) +
                       QStringLiteral("If you choose 'Yes', the Reports Database you have selected will be used until ") +
                       QStringLiteral("you select another; it will persist even after you exit this session.") + gsCrLf(2) +
                       QStringLiteral("If you choose 'No', your selection will be ignored and nothing will be changed."),
                   ui::YesNo | ui::Question, title + QStringLiteral(" -- Confirmation")) != ui::Yes)
        return;
    // Nothing has been changed up to here, so cancelling or answering No leaves the former reports
    // database in use.
    gsReportsMdb = chosen;
    QString folder = chosen;
    gbPath_StripFileName(folder);
    gsReportsMdb_Dir = folder;
    gSetting_Write(gsRegistry_DatabasesSubkey, QStringLiteral("ReportsMdb"), chosen);
    // This account's copy is made again from the chosen database, with its settings.
    if (!gsApplicationMdb.isEmpty() && !gsReportsMdb.isEmpty())
        gsReportsMdb_Working = gsReportsMdb_Establish(gsApplicationMdb, chosen, true);
}

// Returns true when the file may be used. On false, rbRetry says whether the user wants to pick
// another. It is written by the question alone, so the caller must set it to false beforehand.
bool frmZefra_Main::mbReportsMdb_CheckVersion(bool& rbRetry, const QString& sPath)
{
    const QString another = QStringLiteral("Do you want to select another Reports database?");
    // Returns false whatever the answer is, so "return ask(...)" refuses the file and records the
    // user's wish in one step.
    const auto ask = [&](const QString& text) {
        rbRetry = ui::msgBox(text, ui::YesNo, kZefra) == ui::Yes;
        return false;
    };
    try {
        // The version is compared as one number made of its digits. With an application number of
        // 304, the digits 305 are refused as newer, while 304 and 303 pass. Fewer than three
        // digits are refused before the comparison, as they would give too small a number.
        const QString digits = gsVersion_Digits(gsVersion_Read(sPath, QStringLiteral("tbl_zefra_version_rpts")), 3);
        if (digits.size() < 3)
            return ask(QStringLiteral("There is an error in the Report Version Number: it must consist of 3 numbers. "
                                      "You cannot select this database. ") +
                       another);
        if (digits.toInt() > giApp_VersionNumber())
            return ask(gsVersion_ReportsNewer(giApp_VersionNumber(), digits) + another);
        return true;
    } catch (const eng::RaisedError& e) {
        // A database without the version table is taken for an old one, and the user may choose
        // again. Any other engine error is shown and ends the program.
        if (e.number() == eng::err::TableNotFound)
            return ask(QStringLiteral("This Reports Database is an old version. It will not work with your application. ") +
                       another);
        ui::msgBox(e.description(), ui::OKOnly | ui::Information, kZefra);
        ui::endProgram(1);
        return false;
    }
}

void frmZefra_Main::mSounds_Click()
{
    gbSounds = !gbSounds;
    // Qt has already flipped the checkable item when the signal arrives. Setting it from gbSounds
    // keeps the mark and the variable equal whatever the item showed before.
    mnuOptions_Sounds->setChecked(gbSounds);
    gSetting_Write(QString(), QStringLiteral("Sounds"), mnuOptions_Sounds->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frmZefra_Main::mPanelDblClick(const StatusPanel* panel)
{
    // Panels are told apart by pointer. Message and Version have no branch, so a double click
    // there does nothing.
    if (panel == sbMain_CurrentDate) {
        gsDatePanel_Show(panel->text(), QStringLiteral("mm/dd/yy"), QStringLiteral("Current Date"), false);
    } else if (panel == sbMain_CurrentTime) {
        gvTimePanel_Show(panel->text(), true, QStringLiteral("Current Time"), false, false);
    } else if (panel == sbMain_Database) {
        // The same condition under which mActivate leaves the menu item enabled. It is asked again
        // because the panel is a second way to the command and is not disabled with the item.
        if (gbRegistry_Writable)
            mChangeDatabase();
    } else if (panel == sbMain_User_Id) {
        mChangeUser_ID();
    }
}

// ---- compact -------------------------------------------------------------------------------------

namespace {

// What changes whenever a database file is written: SQLite's change counter in its header, its size
// and its time of change. Empty when it cannot be read.
QByteArray gsDatabase_ChangeStamp(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An SQLite file starts with a header of 100 bytes, so a shorter file is no complete database.
    // A journal beside the file can mean an unfinished transaction, so the counter would prove
    // nothing. In both cases the empty result makes the caller copy.
    const QByteArray header = file.read(100);
    if (header.size() < 100 || QFileInfo::exists(path + QStringLiteral("-journal")))
        return {};
    const QFileInfo info(path);
    // Bytes 24 to 27 of the header are the change counter. The slash keeps size and time apart:
    // without it, size 12 with time 3 would look like size 1 with time 23.
    return header.mid(24, 4) + QByteArray::number(info.size()) + '/' +
           QByteArray::number(info.lastModified().toMSecsSinceEpoch());
}

} // namespace

// Wraps one long copying step: it is given the step as a function, hands it a progress callback
// and shows the pages in the status bar. Errors of the step pass through to the caller, as
// mCompact counts on its own handlers.
void frmZefra_Main::mRunPages(const std::function<void(const eng::TakenDatabase::PageProgress&)>& copy)
{
    // The window answers while the file is copied; no menu or button starts anything meanwhile.
    ui::LongJob job(prgJob->shower());
    // Runs when the copy throws as well, so the progress line is not left standing. Declared after
    // job, it is carried out before job is destroyed.
    const auto finish = qScopeGuard([this] { prgJob->finish(); });
    // A negative page number carries no progress, so the job just gets its turn and the display
    // stays where it was.
    copy([&job](qint64 pages, qint64 total) {
        if (pages < 0)
            job.turn();
        else
            job.step(pages, total);
    });
}

// Closes the shared connection, backs the file up, tells the user, takes the file again, compacts
// it into a work file and puts that in the original's place. Each way out after the first step
// tries to open the database again. The hourglass is pushed once and has to be popped once on each
// path, which for the early returns happens inside takeAndBackUp.
void frmZefra_Main::mCompact()
{
    auto& engine = eng::DBEngine::instance();
    const QString backup = gsApplicationMdb_Dir + u'/' + kCompact_BackupName;
    const QString work = gsApplicationMdb_Dir + u'/' + kCompact_WorkName;
    // The journal belongs to the work file, so after a failed compact both are removed together.
    const QStringList workFiles{work, rt::gsWorkFile_Journal(work)};
    // Why the database did not open again, as the start tells it.
    std::optional<eng::RaisedError> notOpened;
    // Returns true when the database is open, and notOpened is then empty. Otherwise the reason
    // stays in notOpened, where untouchedNotOpened finds it, so this must have run before that one
    // is called.
    const auto reopen = [&notOpened] {
        notOpened = gApplicationDatabase_OpenAgain();
        return !notOpened;
    };
    const auto restoredMessage = [] {
        ui::msgBox(QStringLiteral("The compact operation failed but your database was restored automatically. If this "
                                  "problem persists please ask for help."),
                   ui::OKOnly | ui::Information, kZefra);
    };
    const auto notRestored = [] {
        ui::msgBox(QStringLiteral("The compact operation failed and your database COULD NOT BE automatically restored. "
                                  "Please restore it manually IMMEDIATELY."),
                   ui::OKOnly | ui::Information, kZefra);
    };
    // A database this compact never replaced that does not open (another program holds it) is told
    // as the start tells it, never as one that could not be restored: it stays as it was. Opened
    // again once the message is read (whoever held it may have let it go); else the program goes on
    // without it, as after a failed import, and opens it at its next use.
    const auto untouchedNotOpened = [&notOpened, &reopen] {
        if (!notOpened)
            return;
        gApplicationMdb_TellNotOpened(*notOpened);
        reopen();
    };
    // The database is taken for this program alone while it is copied and until the compacted copy has
    // replaced it: another program reading or writing it meanwhile would read a file that is gone or
    // lose its commit. It is let go while the notice waits for the user, so nobody waits on it.
    // The file as last backed up: a file that nobody changed since need not be copied again.
    QByteArray backedUp;
    // Returns the hold on the database, or null when something failed. With null the hourglass is
    // popped, an attempt to open the database again is made and the user has been told, so the
    // caller has nothing to do but return.
    const auto takeAndBackUp = [&]() -> std::unique_ptr<eng::TakenDatabase> {
        try {
            auto held = engine.takeDatabase(gsApplicationMdb);
            // Held for this program alone: what a compact or import that died left goes.
            gWorkFiles_RemoveLeftBeside(gsApplicationMdb);
            // What else stands at a name the compact writes (a link, a folder) is never followed nor
            // removed: named, for the user to remove, before anything is copied.
            if (const QString inTheWay = rt::gsWorkFiles_InTheWay(gsCompact_WorkFiles(gsApplicationMdb_Dir) +
                                                                  QStringList{gsCompact_BackupLock(gsApplicationMdb_Dir)});
                !inTheWay.isEmpty())
                throw eng::RaisedError(75, rt::gsWorkFile_CreateRefusal(inTheWay, rt::gsSystemReason(EEXIST)));
            // The copy is skipped when the stamp is not empty, equals that of the last backup and
            // the backup still exists. On the first pass backedUp is empty, so the file is copied.
            // On the second it is copied again if somebody changed it while the notice was open.
            const QByteArray stamp = gsDatabase_ChangeStamp(gsApplicationMdb);
            if (stamp.isEmpty() || stamp != backedUp || !QFileInfo::exists(backup)) {
                // Tied to the scope, so the lock beside the backup goes after a failed copy as
                // well.
                const auto unlock = qScopeGuard([] { gCompact_RemoveBackupLock(gsApplicationMdb_Dir); });
                mRunPages([&](const eng::TakenDatabase::PageProgress& progress) { held->copyTo(backup, progress); });
                // Stored after the copy has succeeded, so a copy that broke off is not taken for a
                // backup. The stamp was read before copying, while the file was already held.
                backedUp = stamp;
            }
            return held;
        } catch (const eng::RaisedError& e) {
            ui::popHourglass();
            // The original was not touched: the program goes on with it.
            const bool open = reopen();
            // Opening was tried again before this message, so the database is not kept closed
            // while the user reads it. The cause of the failure is told first, and just then, if
            // need be, why the file did not open.
            if (e.number() == eng::err::PermissionDenied)
                ui::msgBox(QStringLiteral("There are other people using the database. Please ask them to leave the "
                                          "Zefra software until the Import function is complete."),
                           ui::OKOnly | ui::Information, kZefra);
            else
                ui::msgBox(QStringLiteral("%1 : %2").arg(e.number()).arg(e.description()), ui::OKOnly,
                           ui::applicationTitle());
            if (!open)
                untouchedNotOpened();
            return nullptr;
        }
    };
    ui::pushHourglass();
    // This program's own connection has to go first, because takeDatabase wants the file for
    // itself alone.
    gCloseApplicationDatabase();
    std::unique_ptr<eng::TakenDatabase> taken = takeAndBackUp();
    if (!taken)
        return;
    taken.reset();
    ui::msgBox(QStringLiteral("A backup of your database before the Compacting process begins has just completed. This "
                              "is a safety precaution. We do not expect problems. However, if a problem occurs you can "
                              "manually restore the original database if the automatic restore fails. Please ask for help "
                              "if you are unsure on how to restore the database if a problem occurs.") +
                   u'\n' + u'\n' + QStringLiteral("   The backup file is named: ") + backup,
               ui::OKOnly | ui::Information, QStringLiteral("Compacting Zefra Database"));
    // Taken again, the backup is made again, so it holds exactly what is compacted.
    taken = takeAndBackUp();
    if (!taken)
        return;
    // The compacted copy replaces the original in one rename; until then the original stays as it was.
    bool replaced = false;
    // replaced turns true after replaceWith has returned. An error while compacting or while
    // replacing leaves it false, and the code below then takes the original as untouched.
    try {
        mRunPages([&](const eng::TakenDatabase::PageProgress& progress) { taken->compactInto(work, progress); });
        taken->replaceWith(work);
        replaced = true;
    } catch (const eng::RaisedError&) {
        // Still taken: no other workstation's compact writes a work file of that name meanwhile.
        rt::gbWorkFiles_Remove(workFiles);
    }
    // Released on success and failure alike before the database is opened again, since the hold
    // taken here would stand in the way of the program's own connection.
    taken.reset();
    if (!replaced) {
        // The original was never touched: it is as it was, whether or not it opens again now.
        const bool open = reopen();
        // The result of reopening is kept until the first message has been read, so the user
        // learns about the failed compact before hearing that the file did not open.
        ui::popHourglass();
        restoredMessage();
        if (!open)
            untouchedNotOpened();
        return;
    }
    if (!reopen()) {
        // The compacted file does not open: the backup goes back in its place.
        bool restored = false;
        try {
            // The restore counts when the copy succeeds and the database then opens. An error
            // while copying ends in the empty handler and leaves restored false, which leads to
            // the request to restore by hand.
            engine.copyDatabaseFile(backup, gsApplicationMdb);
            restored = reopen();
        } catch (const eng::RaisedError&) {
        }
        gCompact_RemoveBackupLock(gsApplicationMdb_Dir);
        ui::popHourglass();
        if (restored)
            restoredMessage();
        else
            notRestored();
        return;
    }
    // The test above has already opened the compacted database, so the success message comes with
    // the program ready for work.
    ui::popHourglass();
    ui::msgBox(QStringLiteral("Database successfully compacted."), ui::OKOnly | ui::Information, kZefra);
}

} // namespace zefra
