#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QModelIndex;
class QTableView;
class QWidget;

// What a person would find wrong with a window as it shows, control by control: a grid whose rows
// area has no height or shows none of the rows it holds, a control outside its parent or under a
// sibling, a caption that does not fit its control in the control's font, a caption away from the
// control it stands for, a box (or combo) that cuts the text it shows, tabs that scroll or cut their
// captions. Only named controls are checked (Qt's own parts are the controls' business).
namespace platform::ui {

// Controls that lie over one another on purpose (declared so by the window), by objectName.
using SharesSpace = std::function<bool(const QString& a, const QString& b)>;

// The control a caption stands for as the window declares it, or null. Without a declaration a label
// stands for its buddy, and a caption box in a toolbar (a read-only box without a frame) for the
// control after it.
using CaptionOf = std::function<const QWidget*(const QWidget* caption)>;

// Each fault as "control: what is wrong"; empty when the window shows whole. A caption stands above
// its control or beside it on its line, its text ending within an inch of it; above it when the
// control shows several lines (a box of several lines, a list), which are read from the top.
QStringList layoutFaults(const QWidget* window, const SharesSpace& sharesSpace = {}, const CaptionOf& captionOf = {});

// Grid columns too narrow for their heading's longest word or for a cell of a row that shows, or
// wider than the grid's rows area with a cell that needs more than it, as "grid[heading]: what is
// cut". Kept apart from layoutFaults: what is cut depends on the data.
QStringList gridColumnFaults(const QWidget* window);

// The visible grids (table views) of the window that show at least one row, by objectName.
QStringList gridsShowingRows(const QWidget* window);

// A caption as it shows: the access key's "&" gone, "&&" one "&".
QString shownCaption(QString caption);

} // namespace platform::ui
