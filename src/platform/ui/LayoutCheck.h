#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QModelIndex;
class QTableView;
class QWidget;

// What a person would find wrong with a window as it shows, control by control: a grid whose rows
// area has no height or shows none of the rows it holds, a control outside its parent or under a
// sibling, a caption that does not fit its control in the control's font, a box (or combo) that
// cuts the text it shows, tabs that scroll or cut their captions. Only named controls are checked
// (Qt's own parts are the controls' business).
namespace platform::ui {

// Controls that lie over one another on purpose (declared so by the window), by objectName.
using SharesSpace = std::function<bool(const QString& a, const QString& b)>;

// Each fault as "control: what is wrong"; empty when the window shows whole.
QStringList layoutFaults(const QWidget* window, const SharesSpace& sharesSpace = {});

// Grid columns too narrow for their heading's longest word or for a cell of a row that shows, or
// wider than the grid's rows area with a cell that needs more than it, as "grid[heading]: what is
// cut". Kept apart from layoutFaults: what is cut depends on the data.
QStringList gridColumnFaults(const QWidget* window);

// The visible grids (table views) of the window that show at least one row, by objectName.
QStringList gridsShowingRows(const QWidget* window);

// A caption as it shows: the access key's "&" gone, "&&" one "&".
QString shownCaption(QString caption);

} // namespace platform::ui
