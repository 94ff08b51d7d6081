#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class QWidget;

namespace platform::ui {
class DataControl;
class MaskedEdit;
class RecordGrid;
} // namespace platform::ui

// The validation and saving conventions every record screen follows: the message forms, the look-up
// of a typed code in its pick list, blank-to-Null and the audit stamps.
namespace zefra {

// A field as messages name it: the label's caption without its first "&" and first ":" (nothing
// trimmed). Grid columns are named by their caption unchanged.
QString gsField_Name(const QString& labelCaption);
// "<caption without its first &> -- Edit Warning".
QString gsEditWarning_Title(const QString& caption);

QString gsMsg_MustEnter(const QString& name);             // "You must enter a '<name>' value."
QString gsMsg_MustSelectValid(const QString& name);       // record screens: "... select a valid ..."
QString gsMsg_MustSelectExisting(const QString& name);    // grid screens: "... select an existing ..."
QString gsMsg_MustSelectCombination(const QString& first, const QString& second);

// Whether the pick list's rows hold the text in the code column (no regard to case), or the pair of
// texts in the two columns of one row. Searched on a clone: the list keeps its current row. A list
// without rows holds nothing.
bool gbPickList_Contains(platform::ui::DataControl* list, const QString& codeColumn, const QString& text);
bool gbPickList_ContainsPair(platform::ui::DataControl* list, const QString& firstColumn, const QString& first,
                             const QString& secondColumn, const QString& second);

// Whether the data control's pending write is a new record (its recordset adding, or its grid on the
// row for adding).
bool gbRecord_IsAdding(platform::ui::DataControl* dat, platform::ui::RecordGrid* grid = nullptr);
// Sets a field of the record about to be written, through the row edit: the grid's cell when the grid
// shows the field, else pending in the row edit for the field (RowEdit::setField), written with the
// row.
void gRecord_SetField(platform::ui::DataControl* dat, platform::ui::RecordGrid* grid, const QString& field,
                      const QVariant& value);
// The audit columns <prefix>_modified_by/_date on every save that changes the record, and
// <prefix>_created_by/_date when adding: the current user id and the current date and time. A record
// saved as it was stored is not written (DataControl::holdsChange), and so not stamped.
void gRecord_StampAudit(platform::ui::DataControl* dat, platform::ui::RecordGrid* grid, const QString& prefix);
// Whether a field is one of those audit columns (a one-word prefix: "ptar_target_created_date" is not).
bool gbField_IsAudit(const QString& field);

// Record screens: each listed box whose changed flag is set and whose text is empty is written as
// Null (the flag cleared).
void gRecord_EmptyTextsToNull(platform::ui::DataControl* dat, const QList<QWidget*>& optionalBoxes);
// Record screens: each changed masked date box is written as Null when empty or partly typed ("_"),
// otherwise as its text (the flag cleared).
void gRecord_DatesToNull(platform::ui::DataControl* dat, const QList<platform::ui::MaskedEdit*>& dateBoxes);

} // namespace zefra
