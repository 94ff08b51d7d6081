#pragma once

#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace platform::ui {
struct RecordToolbarMenu;
}

namespace zefra {

class RecordScreen;

// The menu bar of the record screens with the tbDB toolbar: "&File" (Exit), "&Reports", the
// T&oolbar menu of the screen's toolbar and "Reference &Data", across the top of the window.
struct RecordMenuBar {
    QMenuBar* menuBar = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFile_Exit = nullptr;
    QAction* mnuReports = nullptr;
    platform::ui::RecordToolbarMenu* mnuTB = nullptr; // the screen's own (RecordScreen keeps it)
    QAction* mnu_refdata = nullptr;
};
// Makes the tbDB toolbar and the menu bar (its menus before the screen adds its own).
RecordMenuBar gRecordMenuBar_Make(RecordScreen* screen, int widthTwips);

// A menu or menu item with its objectName (a menu's own item carries the name too).
QMenu* gMenu_Make(QWidget* parent, const char* name, const QString& caption);
QAction* gAction_Make(QObject* parent, const char* name, const QString& caption);

// "Needs reports only": the report request window lists only the three training-needs reports
// (the Training Needs Analysis screen's Reports menu). The window clears it when it unloads.
inline bool gbRptReq_NeedsOnly = false;
// The report request window, modally, with the hourglass on the screen meanwhile; every Reports
// menu opens it here, so the user's permission for "frmRptReq_Generic" is asked each time.
void gReports_Show(QWidget* screen, bool needsOnly = false);
// The main window's hidden reference-data menu, handed over by the main window as it makes it (the
// record screens pop it up too); forgotten when the menu goes.
void gRefDataMenu_Set(QMenu* menu);
// That menu popped up on the screen at the point (twips); returns once it is dismissed (and any
// editor chosen from it closed); false when there is no main window's menu.
bool gRefDataMenu_Popup(QWidget* screen, QPoint atTwips = QPoint(2000, 50));
// The normal pointer on the screen and the main window again (a screen's first activation).
void gMainWindow_NormalPointer(QWidget* screen);

} // namespace zefra
