#pragma once

#include "foundation/SkipOnce.h"
#include "platform/ui/GridEvents.h"

#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QWidget;

namespace platform::engine {
class RaisedError;
} // namespace platform::engine

namespace platform::ui {
class DataControl;
class GridColumn;
class MaskedEdit;
class RecordGrid;
class RowEdit;
} // namespace platform::ui

// What the record screens call on their grids, bound boxes and masked date boxes.
namespace zefra {

// What a grid column filled by a fetch says of a fetch that failed (RecordGrid::setUnboundColumnFetch
// tells it once, until a fetch succeeds): the standard error box under source.
std::function<void(const platform::engine::RaisedError&, int)> gGridFetch_Failure(const QString& source);

// The empty date text of a grid's masked date cell.
inline constexpr char kGrid_EmptyDate[] = "  /  /    ";

// The column-button event's column: when it is the column's own, edits the cell's text in the text
// editor (captioned with the column caption); the text edited goes into the row's edit (edit, the
// grid's). mGrid_LostFocus_Skip is armed while the editor is open and cleared in every case. A
// read-only screen passes doneEnabled false (the text is shown only).
void gGrid_EditCell_InGEWA(platform::ui::RowEdit* edit, int colIndex, const platform::ui::GridColumn* column,
                           SkipOnce& mGrid_LostFocus_Skip, bool doneEnabled = true);
// Picks the cell's date in the calendar (Done only when doneEnabled), mGrid_LostFocus_Skip armed
// meanwhile; the date picked goes into the row's edit.
void gGrid_EditCell_InDatePanel(platform::ui::RowEdit* edit, const platform::ui::GridColumn* column, SkipOnce& mGrid_LostFocus_Skip,
                                bool doneEnabled);

// Every bound column of the current row whose value is an empty text (respectively the empty date
// text) gets Null; Nulls and unbound columns are left alone.
void gGrid_BlankCellsToNull(platform::ui::RecordGrid* grid);
void gGrid_BlankDatesToNull(platform::ui::RecordGrid* grid);

// Limits the window's text boxes tagged |>LengthField=...<||>DataSource=<data control><| (the
// dynamic property "Tag") to the size of that field of the data control's table
// (|>RecordSourceTable=...<| on the data control, else its record source). Each failure is shown as a
// warning and the walk goes on.
void gSetMaxLengthForDataboundControls(QWidget* window, platform::ui::DataControl* dat);

// True when a control of the window holds unsaved changes (with boundOnly: a control bound to a
// field; grids bound to a data control count).
bool gbForm_DataChanged(QWidget* window, bool boundOnly = true);

// Keeps the row selected last (and makes it current); refuses the change while the current row has
// unsaved changes (the grid's SelChange answered).
platform::ui::Answer gGrid_SelBookmarks_Reduce(platform::ui::RecordGrid* grid);
void gGrid_SelBookmarks_Clear(platform::ui::RecordGrid* grid);
// Shows the selected rows again as the database now holds them (a statement wrote them), in place:
// no re-query, so the rows, the current row, the scroll position and the selection stay.
void gGrid_SelBookmarks_Reread(platform::ui::RecordGrid* grid);

// Sizes the shown columns of a list that only shows rows (a step's choice of rows) from those rows:
// each grows to its widest row; where the columns are then wider than the grid, those wider than
// their rows and heading words need give back the difference, so no cell is cut where the grid has room.
void gGrid_FitColumnsToRows(platform::ui::RecordGrid* grid);

// The window's popup menu over the grid, at the mouse.
void gGrid_PopupMenu(QWidget* window, platform::ui::RecordGrid* grid, QMenu* menu);

// "MoveFirst", "MovePrevious", "MoveNext" or "MoveLast"; never leaves the data control before the
// first or after the last row. Other actions do nothing; failures go to the caller.
void gDataControl_Navigate(platform::ui::DataControl* dat, const QString& action);

// The caption of the first bound column whose (non-empty) text does not fit its field's type, with
// the type word ("Integer", "Currency", "Number", "Date"); empty when every column fits.
QString gsGrid_FindTypeMismatch(platform::ui::RecordGrid* grid, platform::ui::DataControl* dat, QString& typeWord);
// The caption of the first bound text column whose text holds a character no text field stores,
// with that character named ("U+202E at position 4"); empty when there is none.
QString gsGrid_FindRefusedCharacter(platform::ui::RecordGrid* grid, platform::ui::DataControl* dat, QString& named);
// The first changed bound control of the data control whose text holds a character no text field
// stores, named as the user knows it (gsControl_Caption, else its object name), with that character
// named; empty when there is none.
QString gsBound_FindRefusedCharacter(platform::ui::DataControl* dat, QString& named);
// The same for boxes no data control binds (values the program stores itself): the first whose text
// holds such a character.
QString gsBoxes_FindRefusedCharacter(const QList<const QLineEdit*>& boxes, QString& named);
// A box by the caption the user reads for it: the label whose access key reaches it, else the label
// before it on its line (a label before several boxes names each by its own tip, where it has one),
// else the label above it; without the access key, the closing ":" and a leading "* ". Its tip
// or, last, its field when no label names it.
QString gsControl_Caption(const QWidget* box);
// Whether the column's value fits the field type (types without a test always fit).
bool gbField_ValueFitsType(const platform::ui::GridColumn* column, int fieldType, QString& typeWord);

// A double-click on the hooked box writes today's date (mm/dd/yyyy) into it. One box at a time.
void gSubclass_QualsUpdated_Hook(QWidget* box);
void gSubclass_QualsUpdated_Unhook(QWidget* box);

// Picks the masked date box's date in the calendar, titled with the label's caption without "&"
// and ":"; Done only when not read-only.
void gDatePanel_ForMaskedBox(platform::ui::MaskedEdit* box, QLabel* label, bool readOnly);

} // namespace zefra
