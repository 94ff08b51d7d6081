// The program's start-up as the start step runs it, and what scenarios read of the program's
// state after it (the current user, the permissions, the registry flag).
#include "scenario_runner/Procedures.h"

#include "foundation/AppDatabase.h"
#include "foundation/Globals.h"
#include "foundation/Installation.h"
#include "foundation/Permissions.h"
#include "foundation/ScreenFactories.h"
#include "platform/ui/Forms.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Terminator.h"
#include "app/Startup.h"
#include "platform/engine/Engine.h"
#include "platform/registry/Registry.h"
#include "support/FifoProbe.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <map>
#include <memory>
#include <utility>

#include <csignal>

#include <unistd.h>

namespace {

using zefra::scenario::arg;

const zefra::scenario::Registration kEntry([] {
    zefra::scenario::setProgramEntry([](const std::optional<QString>& user, const std::optional<QString>& password) {
        // Each scenario process is an instance of its own.
        zefra::gInit_SetInstanceName(QStringLiteral("corvantis-scenario-%1").arg(::getpid()));
        // The runner answers the log-on dialog itself when a user is given.
        Q_UNUSED(user);
        Q_UNUSED(password);
        zefra::Main();
    });
});


} // namespace

ZEFRA_SCENARIO_PROCEDURE(gsAGO_ObtainPermission, "OBJECT", [](const QVariantList& a) {
    return QVariant(zefra::gsAGO_ObtainPermission(zefra::scenario::argText(a, 0)));
}, 1, 1);

ZEFRA_SCENARIO_PROCEDURE(gsAGO_ObtainDataFilter, "OBJECT", [](const QVariantList& a) {
    return QVariant(zefra::gsAGO_ObtainDataFilter(zefra::scenario::argText(a, 0)));
}, 1, 1);

// How many windows of that name the process still holds, shown or hidden, once the deletions
// queued so far have run: a window closed for good is gone, not kept hidden.
ZEFRA_SCENARIO_PROCEDURE(test_WindowsHeld, "NAME", [](const QVariantList& a) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString name = zefra::scenario::argText(a, 0);
    int held = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        held += w->objectName().compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return QVariant(held);
}, 1, 1);

// The program's state after start-up: the name of one global ("gsUser_Id", "gbRegistry_Writable" ...);
// a name ending in "?" asks only whether the value is not empty.
ZEFRA_SCENARIO_PROCEDURE(test_Global, "NAME[?]", [](const QVariantList& a) {
    QString name = zefra::scenario::argText(a, 0);
    const bool filled = name.endsWith(u'?');
    if (filled)
        name.chop(1);
    const QHash<QString, QVariant> globals = {
        {QStringLiteral("gsUser_Id"), zefra::gsUser_Id},
        {QStringLiteral("gsLogon_User_Id"), zefra::gsLogon_User_Id},
        {QStringLiteral("gsApplicationMdb"), zefra::gsApplicationMdb},
        {QStringLiteral("gsApplicationMdb_Dir"), zefra::gsApplicationMdb_Dir},
        {QStringLiteral("gsWorkGroupMdw"), zefra::gsWorkGroupMdw},
        {QStringLiteral("gsReportsMdb"), zefra::gsReportsMdb},
        {QStringLiteral("gsReportsMdb_Dir"), zefra::gsReportsMdb_Dir},
        {QStringLiteral("gsReportsMdb_Working"), zefra::gsReportsMdb_Working},
        {QStringLiteral("gsMSAccess_Path"), zefra::gsMSAccess_Path},
        {QStringLiteral("gbReports_Available"), zefra::gbReports_Available},
        {QStringLiteral("gbRegistry_Writable"), zefra::gbRegistry_Writable},
        {QStringLiteral("gbSounds"), zefra::gbSounds},
        {QStringLiteral("gvWorkStation_Id"), zefra::gvWorkStation_Id},
        {QStringLiteral("gbAGO_DataEntry"), zefra::gbAGO_DataEntry},
        {QStringLiteral("gbOLA_Required"), zefra::gbOLA_Required},
        {QStringLiteral("gdbApplication"), zefra::gdbApplication.isOpen() ? zefra::gdbApplication.name() : QString()},
        {QStringLiteral("gdbApplication.exclusive"), zefra::gdbApplication.isOpen() && zefra::gdbApplication.exclusive()},
        {QStringLiteral("gaAGO.count"), static_cast<int>(zefra::gaAGO.size())},
    };
    if (!globals.contains(name))
        return QVariant(QStringLiteral("<unknown global %1>").arg(name));
    return filled ? QVariant(!globals.value(name).toString().isEmpty()) : globals.value(name);
}, 1, 1);

namespace {

namespace eng = platform::engine;

// Another workstation's engine for the files a scenario prepares.
eng::DBEngine& otherEngine()
{
    static eng::DBEngine engine;
    return engine;
}

} // namespace

// A statement on any database file (the reports database, a copy), as another workstation.
ZEFRA_SCENARIO_PROCEDURE(test_ExecuteOn, "FILE SQL", [](const QVariantList& a) {
    eng::Database db = otherEngine().openDatabase(zefra::scenario::argText(a, 0));
    const int rows = db.execute(eng::SqlFragment(zefra::scenario::argText(a, 1)));
    db.close();
    return QVariant(rows);
}, 2, 2);

ZEFRA_SCENARIO_PROCEDURE(test_CopyFile, "SOURCE DESTINATION", [](const QVariantList& a) {
    QDir().mkpath(QFileInfo(zefra::scenario::argText(a, 1)).path());
    QFile::remove(zefra::scenario::argText(a, 1));
    return QVariant(QFile::copy(zefra::scenario::argText(a, 0), zefra::scenario::argText(a, 1)));
}, 2, 2);

// Another installation in the folder, as zefra-setup makes one: its own workgroup file with its own
// owner password, kept in the registry.reg beside its databases; administrator admin/admin.
ZEFRA_SCENARIO_PROCEDURE(test_CreateInstallation, "FOLDER", [](const QVariantList& a) {
    zefra::InstallOptions options;
    options.dir = zefra::scenario::argText(a, 0);
    const zefra::InstallResult made = zefra::createInstallation(options);
    return QVariant(made.ok ? QStringLiteral("created") : made.message);
}, 1, 1);

// From here on the configuration is that file (a workstation's own, apart from any installation).
ZEFRA_SCENARIO_PROCEDURE(test_UseConfiguration, "FILE", [](const QVariantList& a) {
    platform::registry::setStorePath(zefra::scenario::argText(a, 0));
    return QVariant(QFileInfo(zefra::scenario::argText(a, 0)).isFile());
}, 1, 1);

// A symbolic link at PATH to TARGET (whatever stood at PATH replaced). True when it was made.
ZEFRA_SCENARIO_PROCEDURE(test_SetSymLink, "TARGET PATH", [](const QVariantList& a) {
    QFile::remove(zefra::scenario::argText(a, 1));
    return QVariant(QFile::link(zefra::scenario::argText(a, 0), zefra::scenario::argText(a, 1)));
}, 2, 2);

// A second name PATH of the file TARGET (a hard link; whatever stood at PATH replaced). True when it
// was made.
ZEFRA_SCENARIO_PROCEDURE(test_SetHardLink, "TARGET PATH", [](const QVariantList& a) {
    QFile::remove(zefra::scenario::argText(a, 1));
    return QVariant(::link(QFile::encodeName(zefra::scenario::argText(a, 0)).constData(),
                           QFile::encodeName(zefra::scenario::argText(a, 1)).constData()) == 0);
}, 2, 2);

// True when both files hold the same bytes.
ZEFRA_SCENARIO_PROCEDURE(test_SameFile, "FILE OTHER-FILE", [](const QVariantList& a) {
    QFile one(zefra::scenario::argText(a, 0));
    QFile other(zefra::scenario::argText(a, 1));
    return QVariant(one.open(QIODevice::ReadOnly) && other.open(QIODevice::ReadOnly) && one.readAll() == other.readAll());
}, 2, 2);

// A FIFO at the path (its folder made when missing), watched for the rest of the scenario: anything
// that opens it for reading is let go at once (it reads an empty file) and remembered, so a step that
// should never open it fails instead of hanging. True when it was made.
namespace {
std::map<QString, std::unique_ptr<testsupport::FifoProbe>>& fifoProbes()
{
    static std::map<QString, std::unique_ptr<testsupport::FifoProbe>> probes;
    return probes;
}
} // namespace

ZEFRA_SCENARIO_PROCEDURE(test_MakeFifo, "PATH", [](const QVariantList& a) {
    const QString path = zefra::scenario::argText(a, 0);
    QDir().mkpath(QFileInfo(path).path());
    auto& probe = fifoProbes()[path];
    probe = std::make_unique<testsupport::FifoProbe>(path);
    return QVariant(probe->made());
}, 1, 1);

// Whether anything opened the FIFO test_MakeFifo made at the path.
ZEFRA_SCENARIO_PROCEDURE(test_FifoOpened, "PATH", [](const QVariantList& a) {
    const auto found = fifoProbes().find(zefra::scenario::argText(a, 0));
    return found == fifoProbes().end() ? QVariant() : QVariant(found->second->opened());
}, 1, 1);

// Points a linked table of a database at another database file.
ZEFRA_SCENARIO_PROCEDURE(test_SetLink, "FILE TABLE TARGET-DATABASE", [](const QVariantList& a) {
    eng::Database db = otherEngine().openDatabase(zefra::scenario::argText(a, 0));
    db.refreshLink(zefra::scenario::argText(a, 1), eng::connectText(zefra::scenario::argText(a, 2)));
    db.close();
    return QVariant();
}, 3, 3);

// The connection texts of a database's linked tables, "name=connect" joined with "|", by name.
ZEFRA_SCENARIO_PROCEDURE(test_LinksOf, "FILE", [](const QVariantList& a) {
    eng::Database db = otherEngine().openDatabase(zefra::scenario::argText(a, 0), false, true);
    QStringList links;
    for (const eng::TableDef& def : db.tableDefs())
        if (!def.connect.isEmpty())
            links << def.name + u'=' + def.connect;
    db.close();
    links.sort(Qt::CaseInsensitive);
    return QVariant(links.join(u'|'));
}, 1, 1);

// A screen of a later issue, for the dispatch: a window of that name whose label lblArgs shows what
// was set on it ("InitialTab=1", and the application database's mode while it is open).
ZEFRA_SCENARIO_PROCEDURE(test_RegisterScreen, "NAME", [](const QVariantList& a) {
    const QString name = zefra::scenario::argText(a, 0);
    zefra::registerScreen(name, [name](const zefra::ScreenArgs& args) {
        auto* screen = new QDialog;
        screen->setObjectName(name);
        QStringList shown;
        for (auto it = args.cbegin(); it != args.cend(); ++it)
            shown << it.key() + u'=' + it.value().toString();
        if (zefra::gdbApplication.isOpen() && zefra::gdbApplication.exclusive())
            shown << QStringLiteral("exclusive");
        auto* label = new QLabel(shown.join(u' '), screen);
        label->setObjectName(QStringLiteral("lblArgs"));
        return screen;
    });
    return QVariant();
}, 1, 1);

// A loaded window that nobody sees: the main window is then not the only one.
ZEFRA_SCENARIO_PROCEDURE(test_LoadHiddenWindow, "NAME", [](const QVariantList& a) {
    auto* window = new QWidget;
    window->setObjectName(zefra::scenario::argText(a, 0));
    window->setAttribute(Qt::WA_DeleteOnClose);
    platform::ui::registerForm(window);
    return QVariant();
}, 1, 1);

namespace {

int signalNamed(const QString& name)
{
    return name == u"TERM" ? SIGTERM : name == u"HUP" ? SIGHUP : name == u"INT" ? SIGINT : 0;
}

int gSignalAtJob = 0;

} // namespace

// The system asks the program to end, as the desktop's log-out (TERM), a closed session (HUP) or
// Ctrl+C (INT) does: the program's own answer installed (as the program installs it before Main), the
// signal raised in this process, and the events run until the program has ended (at most 5 s).
// Whether it ended.
ZEFRA_SCENARIO_PROCEDURE(test_EndSignal, "TERM|HUP|INT", [](const QVariantList& a) {
    const int signal = signalNamed(zefra::scenario::argText(a, 0));
    if (signal == 0)
        return QVariant(false);
    zefra::gInit_EndOnSignals();
    ::raise(signal);
    QElapsedTimer waited;
    waited.start();
    while (!platform::ui::programEnded() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return QVariant(platform::ui::programEnded());
}, 1, 1);

// The same signal in the middle of the next long job: the program's answer installed now, the signal
// raised at the job's first turn (the job turns at every step meanwhile, until the scenario ends).
ZEFRA_SCENARIO_PROCEDURE(test_EndSignal_InNextJob, "TERM|HUP|INT", [](const QVariantList& a) {
    gSignalAtJob = signalNamed(zefra::scenario::argText(a, 0));
    if (gSignalAtJob == 0)
        return QVariant(false);
    zefra::gInit_EndOnSignals();
    platform::ui::LongJob::setTurnInterval(0);
    platform::ui::LongJob::setAfterTurn([] {
        if (const int signal = std::exchange(gSignalAtJob, 0))
            ::raise(signal);
    });
    return QVariant(true);
}, 1, 1);
