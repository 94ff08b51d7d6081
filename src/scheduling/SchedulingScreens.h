#pragma once

#include "foundation/ScreenFactories.h"

class QAction;
class QObject;
class QWidget;

namespace zefra {

// The screens of course scheduling and instructors that others open by name.
ScreenTable schedulingScreens();

// A menu item with its objectName.
QAction* gMenuItem(QObject* parent, const char* name, const QString& caption);
// The report request window, shown modally over the window with the hourglass meanwhile.
void gReports_ShowOver(QWidget* window);

} // namespace zefra
