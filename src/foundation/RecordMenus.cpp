/*
 * Builds the menus the record screens share and opens what those menus lead to. The Exit, Reports
 * and Reference Data actions come back unconnected, so the screen must wire them itself; the
 * toolbar menu arrives already wired to the screen's verbs. Two pieces of state are shared by all
 * screens: the needs-only flag, raised just around the opening of the report window, and the
 * reference-data menu, which must be handed over before it can pop up.
 */
#include "foundation/RecordMenus.h"

#include "foundation/RecordScreen.h"
#include "foundation/ScreenFactories.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/PopupMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace zefra {

namespace ui = platform::ui;

QMenu* gMenu_Make(QWidget* parent, const char* name, const QString& caption)
{
    auto* m = new QMenu(caption, parent);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

QAction* gAction_Make(QObject* parent, const char* name, const QString& caption)
{
    auto* a = new QAction(caption, parent);
    a->setObjectName(QLatin1String(name));
    return a;
}

RecordMenuBar gRecordMenuBar_Make(RecordScreen* screen, int widthTwips)
{
    RecordMenuBar m;
    m.menuBar = new QMenuBar(screen);
    m.menuBar->setObjectName(QStringLiteral("menuBar"));
    m.mnuFile = gMenu_Make(screen, "mnuFile", QStringLiteral("&File"));
    m.mnuFile_Exit = gAction_Make(screen, "mnuFile_Exit", QStringLiteral("&Exit"));
    m.mnuFile->addAction(m.mnuFile_Exit);
    m.menuBar->addMenu(m.mnuFile);
    m.mnuReports = gAction_Make(screen, "mnuReports", QStringLiteral("&Reports"));
    m.menuBar->addAction(m.mnuReports);
    // Also sets the screen's flavour to tbDB, which decides the wording of its warnings and lets
    // read-only grey the toolbar buttons.
    screen->mMakeToolbar(ui::RecordTooltips::C, RecordScreen::Flavour::tbDB, QStringLiteral("tbDB"));
    // The screen owns this struct and replaces it on another mMakeToolbarMenu call, which would
    // leave the pointer here dangling.
    m.mnuTB = screen->mMakeToolbarMenu(true);
    m.menuBar->addMenu(m.mnuTB->menu);
    m.mnu_refdata = gAction_Make(screen, "mnu_refdata", QStringLiteral("Reference &Data"));
    m.menuBar->addAction(m.mnu_refdata);
    m.menuBar->setGeometry(0, 0, platform::twipsToPixels(widthTwips), platform::twipsToPixels(300));
    return m;
}

void gReports_Show(QWidget* screen, bool needsOnly)
{
    ui::setWindowHourglass(screen, true);
    // Set before the opening so that the window finds it. It is reset below as well, so an opening
    // that shows no window cannot narrow the next request.
    gbRptReq_NeedsOnly = needsOnly;
    openScreen({QStringLiteral("frmRptReq_Generic"), {}, QString(), QStringLiteral("Reports"), screen, true, true});
    gbRptReq_NeedsOnly = false;
    ui::setWindowHourglass(screen, false);
}

namespace {
// Found by object name among the top-level windows; null when there is none, so callers must test
// it.
QWidget* mainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == u"frmZefra_Main")
            return top;
    return nullptr;
}
} // namespace

namespace {
// Held without owning: QPointer turns null when the menu is destroyed, which the test in
// gRefDataMenu_Popup relies on.
QPointer<QMenu> gRefDataMenu;
} // namespace

void gRefDataMenu_Set(QMenu* menu) { gRefDataMenu = menu; }

bool gRefDataMenu_Popup(QWidget* screen, QPoint atTwips)
{
    if (!gRefDataMenu)
        return false;
    ui::popupMenu(gRefDataMenu, screen, atTwips);
    return true;
}

void gMainWindow_NormalPointer(QWidget* screen)
{
    ui::setWindowHourglass(screen, false);
    if (QWidget* main = mainWindow())
        ui::setWindowHourglass(main, false);
}

} // namespace zefra
