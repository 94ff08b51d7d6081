#pragma once

#include "scenario_runner/RunnerContext.h"

#include <QPoint>
#include <QString>

class QAbstractItemModel;
class QAbstractItemView;
class QAction;
class QComboBox;
class QObject;
class QTabBar;
class QWidget;

// What the control and grid steps share: reaching a control as a person would, and picking items.
namespace zefra::scenario {

QWidget* asWidget(QObject* object, const QString& what);
// Visible, enabled and not behind the modal window in front; fails the step otherwise.
void requireReachable(QWidget* widget);
void requireReachable(QAction* action);
// A person sees the point of the control: inside its window and every parent, and a click there
// reaches the control, not another lying over it; fails the step otherwise.
void requireSeen(QWidget* widget, const QPoint& at);
void focusControl(QWidget* widget);
void leaveControl(QWidget* widget);
Qt::KeyboardModifiers modifiersFrom(Runner& runner, const Step& step, int i);
void rightClickAt(QWidget* widget, const QPoint& pos, Qt::KeyboardModifiers modifiers);
// The left button as the mouse gives it, at a point of the widget, through the application's event
// delivery (event filters run; a press gives the focus as the widget's policy says): press and
// release; for a double-click press, release, press, double-click, release, with what comes due
// between the two clicks (the timers a release starts) run as it does on a display.
void clickAt(QWidget* widget, const QPoint& pos, Qt::KeyboardModifiers modifiers);
void doubleClickAt(QWidget* widget, const QPoint& pos, Qt::KeyboardModifiers modifiers);
// A click outside an open drop-down list or type-ahead popup closes it first.
void closePopupsOutside(QWidget* target);

QString itemText(const QAbstractItemModel* model, int row); // the text of the row's first column
void chooseItem(QComboBox* combo, const QString& item);
void chooseTab(QTabBar* bar, const QString& caption);
void chooseRow(QAbstractItemView* view, const QString& item);

// The data rows of a grid or list: the add-new row of a grid (property "addNewRow") not counted.
int dataRowCount(const QAbstractItemView* view);

} // namespace zefra::scenario
