// The reusable dialogs as scenarios reach them: the entry points, and the pickers and the splash
// shown the way their callers show them.
#include "scenario_runner/Procedures.h"

#include "foundation/CRegistry.h"
#include "foundation/Configuration.h"
#include "foundation/DialogEntryPoints.h"
#include "foundation/Globals.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "foundation/frmPersonDD.h"
#include "foundation/frmSelectFileWithNetworkOption.h"
#include "shell/frmSplash.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

using zefra::scenario::arg;
using zefra::scenario::argFlag;
using zefra::scenario::argText;

// The person picker stays loaded between shows, as its caller keeps it.
QPointer<zefra::frmPersonDD>& personPicker()
{
    static QPointer<zefra::frmPersonDD> picker;
    return picker;
}

zefra::frmPersonDD& loadedPersonPicker()
{
    if (!personPicker()) {
        auto* picker = new zefra::frmPersonDD;
        picker->setAttribute(Qt::WA_DeleteOnClose);
        platform::ui::registerForm(picker);
        personPicker() = picker;
    }
    return *personPicker();
}

} // namespace

ZEFRA_SCENARIO_PROCEDURE(gsGEWA_Edit, "TEXT CAPTION DONE-ENABLED", [](const QVariantList& a) {
    return QVariant(zefra::gsGEWA_Edit(argText(a, 0), argText(a, 1), argFlag(a, 2)));
}, 3, 3);

ZEFRA_SCENARIO_PROCEDURE(gsDatePanel_Show, "DATE RESULT-FORMAT CAPTION DONE-ENABLED", [](const QVariantList& a) {
    return QVariant(zefra::gsDatePanel_Show(arg(a, 0), argText(a, 1), argText(a, 2), argFlag(a, 3)));
}, 4, 4);

ZEFRA_SCENARIO_PROCEDURE(gvTimePanel_Show, "TIME HOURS-MINUTES-ONLY CAPTION DONE-ENABLED RESULT-24-HOURS",
                         [](const QVariantList& a) {
    return zefra::gvTimePanel_Show(argText(a, 0), argFlag(a, 1), argText(a, 2), argFlag(a, 3), argFlag(a, 4));
}, 5, 5);

// The start-up's check of the program key: decides gbRegistry_Writable (True when it opens for writing).
ZEFRA_SCENARIO_PROCEDURE(OpenKeyCheck, "", [](const QVariantList&) {
    zefra::CRegistry registry;
    zefra::HKey key = 0;
    registry.OpenKeyCheck(zefra::HKEY_LOCAL_MACHINE, zefra::gsRegistry_ProgramKey, key);
    return QVariant(zefra::gbRegistry_Writable);
}, 0, 0);

// Main shows the splash without waiting and lets it paint; it unloads it once the main window stands.
ZEFRA_SCENARIO_PROCEDURE(frmSplash_Show, "", [](const QVariantList&) {
    auto* splash = new zefra::frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    platform::ui::registerForm(splash);
    splash->show();
    QCoreApplication::processEvents();
    return QVariant();
}, 0, 0);

ZEFRA_SCENARIO_PROCEDURE(frmSplash_Unload, "", [](const QVariantList&) {
    platform::ui::unloadForm(platform::ui::findForm(QStringLiteral("frmSplash")));
    return QVariant();
}, 0, 0);

// A database file located as start-up and the main window do: the chosen full path, "" when cancelled.
ZEFRA_SCENARIO_PROCEDURE(frmSelectFileWithNetworkOption_Display, "TITLE INITIAL-DIR INITIAL-PATTERN",
                         [](const QVariantList& a) {
    auto* picker = new zefra::frmSelectFileWithNetworkOption;
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->Title = argText(a, 0);
    picker->setInitial_Dir(argText(a, 1));
    picker->Initial_Pattern = argText(a, 2);
    picker->Display();
    const QString chosen = picker->SelectedFile_FullPath;
    picker->Done();
    return QVariant(chosen);
}, 3, 3);

// The person picker, loaded once on the application database (as the instructors screen's opener
// does), shown for each pick: the result is gbPersonDD_Canceled.
ZEFRA_SCENARIO_PROCEDURE(frmPersonDD_Load, "APPLICATION-MDB", [](const QVariantList& a) {
    zefra::gsApplicationMdb = argText(a, 0);
    loadedPersonPicker();
    return QVariant();
}, 1, 1);

ZEFRA_SCENARIO_PROCEDURE(frmPersonDD_Show, "", [](const QVariantList&) {
    platform::ui::showModal(&loadedPersonPicker());
    return QVariant(zefra::gbPersonDD_Canceled);
}, 0, 0);

// What the picker hands back: PID|LName|FName|MI|EMAIL.
ZEFRA_SCENARIO_PROCEDURE(frmPersonDD_Pick, "", [](const QVariantList&) {
    const zefra::frmPersonDD& p = loadedPersonPicker();
    return QVariant(QStringList{p.PID(), p.LName(), p.FName(), p.MI(), p.EMAIL()}.join(u'|'));
}, 0, 0);

ZEFRA_SCENARIO_PROCEDURE(frmPersonDD_Unload, "", [](const QVariantList&) {
    if (personPicker())
        personPicker()->unload();
    return QVariant();
}, 0, 0);
