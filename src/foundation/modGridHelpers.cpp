/*
 * Helpers that windows share around a record grid, its data control and the bound boxes: editing a
 * cell in a dialog, turning blanks into Null, limiting input lengths, noticing unsaved changes,
 * sizing columns and finding values that cannot be stored. Changes to cells go through the grid's
 * row edit. The searches walk the columns or boxes in order, stop at the first offender and return
 * its caption for a message, with the detail in an out parameter that is written only on a hit.
 * The one thing kept between calls is the double-click hook, of which there is one for the whole
 * program.
 */
#include "foundation/modGridHelpers.h"

#include "foundation/AppDatabase.h"
#include "foundation/DialogEntryPoints.h"
#include "foundation/ErrorReporting.h"
#include "foundation/TextHelpers.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/FieldTypes.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/DateParse.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Numeric.h"
#include "platform/runtime/TextRules.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/GridCellStyle.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/RecordGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>

#include <numeric>

namespace zefra {

namespace eng = platform::engine;
namespace rt = platform::runtime;
namespace ui = platform::ui;

namespace {

// Sets to Null each bound cell of the current row whose text is exactly `blank`; a single space is
// not an empty text and stays. Cells already Null are passed over, so they cause no edit.
void blankToNull(ui::RecordGrid* grid, const QString& blank)
{
    if (!grid)
        return;
    for (ui::GridColumn* c : grid->columns().all()) {
        if (c->dataField().isEmpty())
            continue;
        const QVariant v = c->value();
        if (!v.isNull() && v.toString() == blank)
            grid->rowEdit()->setCell(c->index(), QVariant());
    }
}

void warn(int number, const QString& source) { gError_Handler(number, source); }

// The double-click of the hooked box.
class QualsUpdatedHook : public QObject {
public:
    using QObject::QObject;
    // Watches without taking part: a double-click with the left button puts today's date in the
    // box, in the form mm/dd/yyyy, and whatever the event, the box then handles it itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            const QString today = rt::formatDate(rt::Clock::today(), QStringLiteral("mm/dd/yyyy"));
            if (auto* masked = qobject_cast<ui::MaskedEdit*>(watched))
                masked->setMaskedText(today);
            else if (auto* line = qobject_cast<QLineEdit*>(watched))
                line->setText(today);
        }
        return false; // the box goes on with the event as before
    }
};

// Clears itself when the hook is destroyed, which also happens along with the hooked box, its
// parent. The hook and unhook functions can therefore delete through it without asking whether the
// box still exists.
QPointer<QualsUpdatedHook> gQualsHook;

} // namespace

// The source is captured by value because the returned function is called after this one has
// ended. The second argument is not used.
std::function<void(const platform::engine::RaisedError&, int)> gGridFetch_Failure(const QString& source)
{
    return [source](const platform::engine::RaisedError& error, int) { gError_Handler(error, source); };
}

// Does nothing to the cell unless colIndex is the position of the given column, so a caller can
// pass whichever column was clicked together with the one that may be edited.
void gGrid_EditCell_InGEWA(ui::RowEdit* edit, int colIndex, const ui::GridColumn* column, SkipOnce& mGrid_LostFocus_Skip,
                           bool doneEnabled)
{
    if (edit && column && colIndex == column->index()) {
        // Lasts until the end of this block and so covers both the dialog, which takes the focus
        // away from the grid, and the writing of the cell.
        SkipOnce::Hold hold(mGrid_LostFocus_Skip);
        const QString before = column->text();
        const QString edited = gsGEWA_Edit(before, column->caption(), doneEnabled);
        // An unchanged text is not written, so just opening and closing the dialog does not start
        // a row edit.
        if (edited != before)
            edit->setCellText(column->index(), edited);
    }
    // Runs even if the column did not match, so that a skip set before the call does not outlive
    // it.
    mGrid_LostFocus_Skip.clear();
}

// Works like the editing of text above, but without a column test: the caller has to know already
// that the column holds dates. The hold is taken before the check and ends with the function.
void gGrid_EditCell_InDatePanel(ui::RowEdit* edit, const ui::GridColumn* column, SkipOnce& mGrid_LostFocus_Skip, bool doneEnabled)
{
    SkipOnce::Hold hold(mGrid_LostFocus_Skip);
    if (edit && column) {
        const QString before = column->text();
        const QString picked = gsDatePanel_Show(before, QString(), column->caption(), doneEnabled);
        if (picked != before)
            edit->setCellText(column->index(), picked);
    }
}

void gGrid_BlankCellsToNull(ui::RecordGrid* grid) { blankToNull(grid, QString()); }

void gGrid_BlankDatesToNull(ui::RecordGrid* grid) { blankToNull(grid, QLatin1String(kGrid_EmptyDate)); }

// Gives each tagged control the length of its database field. The Tag names the field in
// LengthField and the data control in DataSource; a control without LengthField is left alone. A
// problem is reported as a warning and the loop goes on, so one bad tag does not keep the others
// from their limits.
void gSetMaxLengthForDataboundControls(QWidget* window, ui::DataControl* dat)
{
    if (!window || !dat)
        return;
    const QString prefix = QStringLiteral("gSetMaxLengthForDataboundControls (");
    // RecordSourceTable serves a data control whose record source is not simply a table name;
    // without it the record source is taken as the name.
    QString table = gvTag_Obtain(dat->property("Tag").toString(), QStringLiteral("RecordSourceTable"));
    if (table.isEmpty())
        table = dat->recordSource().text().trimmed();
    // Stays empty when the table cannot be read. The loop still runs, and each control that
    // belongs to this data control then gets a warning of its own for its field.
    std::optional<eng::TableDef> def;
    try {
        def = gdbApplication.tableDef(table);
    } catch (const eng::RaisedError& e) {
        warn(e.number(), prefix + QStringLiteral("TableDefs!") + table + QStringLiteral(") Warning "));
    }
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const QString tag = control->property("Tag").toString();
        if (tag.isEmpty())
            continue;
        QString field = gvTag_Obtain(tag, QStringLiteral("LengthField"));
        if (field.isEmpty())
            continue;
        const QString name = control->objectName();
        // The word DataField is not a field name here but a reference: the name is taken from the
        // control's own DataField property.
        if (field == u"DataField") {
            field = control->property("DataField").toString();
            if (field.isEmpty()) {
                warn(eng::err::ItemNotFound, prefix + name + QStringLiteral(".DataField) Warning "));
                continue;
            }
        }
        const QString sourceName = gvTag_Obtain(tag, QStringLiteral("DataSource"));
        QObject* source = sourceName.isEmpty() ? nullptr : window->findChild<QObject*>(sourceName);
        if (!source) {
            warn(424, prefix + name + QStringLiteral(".Tag.DataSource) Warning "));
            continue;
        }
        // Belongs to another data control in the window, which is no error: that one needs a call
        // of its own.
        if (source != dat)
            continue;
        const eng::FieldDef* fd = def ? def->field(field) : nullptr;
        if (!fd) {
            warn(eng::err::ItemNotFound, prefix + QStringLiteral("Fields!") + field + QStringLiteral(".Size) Warning "));
            continue;
        }
        // The property is looked up first because setProperty with an undeclared name would attach
        // a new dynamic property to the control and limit nothing.
        if (control->metaObject()->indexOfProperty("maxLength") < 0 || !control->setProperty("maxLength", fd->size))
            warn(438, prefix + name + QStringLiteral(".MaxLength) Warning "));
    }
}

// Grids are judged by their pending row edit, other controls by their DataChanged property; a
// control without that property counts as unchanged. With boundOnly, changed boxes that have no
// DataField are ignored, but a grid still counts.
bool gbForm_DataChanged(QWidget* window, bool boundOnly)
{
    if (!window)
        return false;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        if (auto* grid = qobject_cast<ui::RecordGrid*>(control)) {
            // A grid without a data control holds no row edit.
            if (grid->rowEdit() && grid->rowEdit()->holdsPending())
                return true;
            continue;
        }
        const QVariant changed = control->property("DataChanged");
        if (!changed.isValid() || !changed.toBool())
            continue;
        if (!boundOnly || !control->property("DataField").toString().isEmpty())
            return true;
    }
    return false;
}

// Leaves one selected row and makes it the current one. With no selection there is nothing to
// reduce and the answer is GoOn; with a row edit pending the answer is Cancel and the selection is
// not touched.
ui::Answer gGrid_SelBookmarks_Reduce(ui::RecordGrid* grid)
{
    grid->setFocus();
    if (grid->selection().bookmarks().isEmpty())
        return ui::Answer::GoOn;
    if (grid->rowEdit() && grid->rowEdit()->holdsPending())
        return ui::Answer::Cancel;
    // Drops from the front, so the last bookmark in the list remains: of A, B and C it is C. The
    // list cannot be empty afterwards, which the call of first() below depends on.
    while (grid->selection().bookmarks().size() > 1)
        grid->selection().removeAt(0);
    grid->setBookmark(grid->selection().bookmarks().first());
    return ui::Answer::GoOn;
}

void gGrid_SelBookmarks_Clear(ui::RecordGrid* grid)
{
    // All at once: a row at a time shows the selection again after each, which a crew of thousands
    // feels.
    grid->selection().clear();
}

void gGrid_SelBookmarks_Reread(ui::RecordGrid* grid)
{
    QList<int> rows;
    for (const eng::Bookmark& bm : grid->selection().bookmarks()) {
        // A negative row means the model does not have the bookmark's record, which is then left
        // out. The rest are reread in one call.
        const int row = grid->model()->rowOfBookmark(bm);
        if (row >= 0)
            rows << row;
    }
    grid->dataControl()->rereadRows(rows);
}

// Widens columns to their longest cell and, if the total no longer fits the grid, takes the excess
// back from columns with room to spare. Every row of every shown column is measured, so the cost
// grows with rows times columns. A grid without a model is left as it is.
void gGrid_FitColumnsToRows(ui::RecordGrid* grid)
{
    const QAbstractItemModel* model = grid->model();
    if (!model)
        return;
    const QHeaderView* header = grid->horizontalHeader();
    QList<int> shown, need, width;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (!grid->column(c)->visible() || grid->isColumnHidden(c))
            continue;
        const int now = grid->columnWidth(c);
        // What the column cannot do without: its widest row, and its heading's longest word (a
        // heading wraps on blanks).
        int rows = 0;
        for (int r = 0; r < model->rowCount(); ++r)
            rows = std::max(rows, ui::gridCellNeed(grid, model->index(r, c)));
        int least = rows;
        const QString caption = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        for (const QString& word : caption.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            least = std::max(least, ui::textNeed(header->font(), word) + now - ui::headingTextRoom(header, now));
        shown << c;
        need << least;
        // Never below the current width. The heading's longest word counts in the need but not
        // here, so a column can start out narrower than its need; the max with 0 below keeps it
        // from giving a negative amount.
        width << std::max(now, rows);
    }
    // Wider than the rows area (a vertical scroll bar counted in): the columns that have more than
    // they need give some back, each in proportion to what it can spare.
    const int room = grid->width() - 2 * grid->frameWidth() - (grid->verticalHeader()->isHidden() ? 0 : grid->verticalHeader()->width()) -
                     grid->QWidget::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    int over = std::accumulate(width.begin(), width.end(), 0) - room;
    int spare = 0;
    for (int i = 0; i < shown.size(); ++i)
        spare += std::max(0, width.at(i) - need.at(i));
    if (over > 0 && spare > 0) {
        // If the excess is larger than all the spare width, every column goes down to its need and
        // the grid stays wider than its room.
        const int take = std::min(over, spare);
        int taken = 0;
        for (int i = 0; i < shown.size(); ++i) {
            // Take widths 120, 80 and 100, needs 60, 80 and 70 and a room of 250: 50 too much, 90
            // to spare. The columns give 60 * 50 / 90 = 33, 0 and 30 * 50 / 90 = 16, rounded down,
            // together 49.
            const int give = std::max(0, width.at(i) - need.at(i)) * take / spare;
            width[i] -= give;
            taken += give;
        }
        // Collects the pixels lost by rounding down, one from each column that still has any to
        // spare; in the example the first column gives the missing one and ends at 86. One pass is
        // enough: each column that was rounded lost less than a pixel and keeps at least one to
        // give.
        for (int i = 0; i < shown.size() && taken < take; ++i)
            if (width.at(i) > need.at(i)) {
                --width[i];
                ++taken;
            }
    }
    // Columns that already have their width are not set again. The measuring was done in pixels,
    // while setWidth takes twips.
    for (int i = 0; i < shown.size(); ++i)
        if (width.at(i) != grid->columnWidth(shown.at(i)))
            grid->column(shown.at(i))->setWidth(platform::pixelsToTwips(width.at(i)));
}

void gGrid_PopupMenu(QWidget* window, ui::RecordGrid* grid, QMenu* menu)
{
    ui::popupMenu(menu, window ? window : grid);
}

// The action must match one of the four names exactly, case included; any other text does nothing.
void gDataControl_Navigate(ui::DataControl* dat, const QString& action)
{
    if (action == u"MoveFirst")
        dat->moveFirst();
    else if (action == u"MoveLast")
        dat->moveLast();
    else if (action == u"MovePrevious")
        dat->movePrevious();
    else if (action == u"MoveNext")
        dat->moveNext();
}

// typeWord is filled in for the checked types even when the value fits, and left alone for types
// that accept anything. The caller must therefore go by the result and not by the word.
bool gbField_ValueFitsType(const ui::GridColumn* column, int fieldType, QString& typeWord)
{
    const QVariant value = column->value();
    switch (fieldType) {
    case eng::dbByte:
    case eng::dbInteger:
    case eng::dbLong:
        typeWord = QStringLiteral("Integer");
        return rt::isNumeric(value);
    case eng::dbCurrency:
        typeWord = QStringLiteral("Currency");
        return rt::isNumeric(value);
    case eng::dbSingle:
    case eng::dbDouble:
        typeWord = QStringLiteral("Number");
        return rt::isNumeric(value);
    case eng::dbDate:
        typeWord = QStringLiteral("Date");
        // A typed text as the grid stores it (the runtime's wider reading takes "01/45/" as a date).
        if (value.typeId() == QMetaType::QString)
            return rt::parseTypedDate(value.toString()).has_value();
        return rt::isDate(value);
    default: return true;
    }
}

namespace {

// The first bound column that shows a text and of which `refused` (given the column and its
// field's type) says so; null when there is none.
template <class Refused>
ui::GridColumn* mFirstRefusedColumn(ui::RecordGrid* grid, ui::DataControl* dat, Refused refused)
{
    // Without an open recordset there are no field types to judge by, and the answer is the same
    // as for nothing found.
    if (!grid || !dat || !dat->hasRecordset())
        return nullptr;
    const eng::ReadRecordset& rs = dat->recordset();
    for (ui::GridColumn* c : grid->columns().all()) {
        const QString field = c->dataField().trimmed();
        if (field.isEmpty())
            continue;
        // Stays -1 if the recordset has no field of that name, and the column is then skipped.
        // Names are compared without regard to case or outer blanks.
        int type = -1;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            if (rs.fieldName(i).trimmed().compare(field, Qt::CaseInsensitive) == 0) {
                type = rs.fieldType(i);
                break;
            }
        }
        if (type < 0 || c->text().isEmpty())
            continue;
        if (refused(c, type))
            return c;
    }
    return nullptr;
}

} // namespace

QString gsGrid_FindTypeMismatch(ui::RecordGrid* grid, ui::DataControl* dat, QString& typeWord)
{
    const ui::GridColumn* c = mFirstRefusedColumn(grid, dat, [&](const ui::GridColumn* column, int type) {
        // The word goes into a local first because the check sets it for fitting values too; the
        // caller's typeWord changes only when a column is refused.
        QString word;
        if (gbField_ValueFitsType(column, type, word))
            return false;
        typeWord = word;
        return true;
    });
    return c ? c->caption() : QString();
}

QString gsGrid_FindRefusedCharacter(ui::RecordGrid* grid, ui::DataControl* dat, QString& named)
{
    const ui::GridColumn* c = mFirstRefusedColumn(grid, dat, [&](const ui::GridColumn* column, int type) {
        // Other field types do not store free text and are left to gsGrid_FindTypeMismatch.
        if (type != eng::dbText && type != eng::dbMemo)
            return false;
        const QString text = column->value().toString();
        const qsizetype at = rt::glText_FirstRefused(text, rt::TextUse::Stored);
        if (at < 0)
            return false;
        named = rt::gsText_CharacterAt(text, at);
        return true;
    });
    return c ? c->caption() : QString();
}

namespace {

// The label a user reads for a box, as written on the screen.
QString labelText(const QWidget* box)
{
    // Looks for the label in three steps: one tied to the box as its buddy, anywhere in the
    // window; then the nearest one to its left on the same line; then the nearest one above it.
    // The last two look only among widgets with the same parent, since their positions can be
    // compared directly.
    const QWidget* window = box->window();
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == box)
            return label->text();
    const QWidget* parent = box->parentWidget();
    if (!parent)
        return {};
    const QRect at = box->geometry();
    // Seen beside the box wherever it stands: a box on a tab not shown is named by its label too.
    const auto shown = [parent](const QWidget* w) { return w->isVisibleTo(parent); };
    // A label is on the line when its vertical middle lies within the height of the box, so the
    // two need not have the same top or height.
    const auto onLine = [&at](const QRect& r) { return r.center().y() >= at.top() && r.center().y() <= at.bottom(); };
    const QList<QWidget*> siblings = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Before it on its line: the nearest label whose right end is left of the box.
    const QLabel* before = nullptr;
    const QLabel* above = nullptr;
    for (QWidget* w : siblings) {
        const auto* label = qobject_cast<const QLabel*>(w);
        if (!label || !shown(label) || label->text().isEmpty())
            continue;
        const QRect r = label->geometry();
        // An overlap of up to 3 pixels still counts as left of the box. The label reaching
        // furthest right is the nearest.
        if (onLine(r) && r.right() < at.left() + 4 && (!before || r.right() > before->geometry().right()))
            before = label;
        // Must overlap the box sideways and may reach up to 4 pixels below its top edge; of
        // several, the lowest is the nearest.
        if (r.bottom() <= at.top() + 4 && r.left() < at.right() && r.right() > at.left() &&
            (!above || r.bottom() > above->geometry().bottom()))
            above = label;
    }
    if (before) {
        // The boxes it stands before, up to the next label on the line.
        const int from = before->geometry().right();
        // INT_MAX stands for no further label on the line: all boxes to the right then belong to
        // this one.
        int to = INT_MAX;
        for (QWidget* w : siblings)
            if (qobject_cast<QLabel*>(w) && w != before && shown(w) && onLine(w->geometry()) && w->geometry().left() > from)
                to = std::min(to, w->geometry().left());
        int boxes = 0;
        for (QWidget* w : siblings)
            if (!qobject_cast<QLabel*>(w) && shown(w) && w->focusPolicy() != Qt::NoFocus && onLine(w->geometry()) &&
                w->geometry().left() > from && w->geometry().left() < to)
                ++boxes;
        // With two boxes after one label, the label's text would not say which is meant, so the
        // tool tip is preferred if there is one.
        if (boxes > 1 && !box->toolTip().isEmpty())
            return box->toolTip();
        return before->text();
    }
    return above ? above->text() : QString();
}

} // namespace

// Cleans the label's text for use in a sentence: "* Name:" becomes "Name". If the box has no label
// its tool tip is used, and if nothing remains after cleaning, its DataField, which may be empty
// as well.
QString gsControl_Caption(const QWidget* box)
{
    if (!box)
        return {};
    QString caption = labelText(box);
    if (caption.isEmpty())
        caption = box->toolTip();
    caption = ui::shownCaption(caption).trimmed();
    // Needs the trim just before it, as a blank after the colon would hide it. The second trim
    // removes what stood between the text and the colon.
    if (caption.endsWith(u':'))
        caption.chop(1);
    if (caption.startsWith(QStringLiteral("* ")))
        caption.remove(0, 2);
    caption = caption.trimmed();
    return caption.isEmpty() ? box->property("DataField").toString() : caption;
}

namespace {

bool mbText_HoldsRefused(const QString& text, QString& named)
{
    const qsizetype at = rt::glText_FirstRefused(text, rt::TextUse::Stored);
    if (at < 0)
        return false;
    named = rt::gsText_CharacterAt(text, at);
    return true;
}

// Never empty, so that a refusal found is never taken for none.
QString mBox_Named(const QWidget* box)
{
    const QString caption = gsControl_Caption(box);
    return caption.isEmpty() ? box->objectName() : caption;
}

} // namespace

QString gsBound_FindRefusedCharacter(ui::DataControl* dat, QString& named)
{
    if (!dat)
        return {};
    for (QWidget* box : dat->boundWidgets()) {
        // Only what changed was written.
        if (!dat->boundChanged(box))
            continue;
        const QVariant value = dat->boundValue(box);
        // Only texts can hold a refused character, so numbers, dates and Null are passed over.
        if (value.typeId() == QMetaType::QString && mbText_HoldsRefused(value.toString(), named))
            return mBox_Named(box);
    }
    return {};
}

QString gsBoxes_FindRefusedCharacter(const QList<const QLineEdit*>& boxes, QString& named)
{
    // Null entries are allowed in the list and skipped.
    for (const QLineEdit* box : boxes)
        if (box && mbText_HoldsRefused(box->text(), named))
            return mBox_Named(box);
    return {};
}

// One box at a time: hooking a second one ends the first, because Qt drops an event filter when
// the filter object is destroyed. The new hook is a child of its box and goes with it.
void gSubclass_QualsUpdated_Hook(QWidget* box)
{
    if (!box)
        return;
    delete gQualsHook.data();
    gQualsHook = new QualsUpdatedHook(box);
    box->installEventFilter(gQualsHook);
}

void gSubclass_QualsUpdated_Unhook(QWidget* box)
{
    if (gQualsHook && box)
        box->removeEventFilter(gQualsHook);
    // Done whichever box is passed, null included: after this call no box is hooked.
    delete gQualsHook.data();
}

// Lets the user pick a date for a masked box; with readOnly the panel is told that Done is not
// available. The title is the label without its marks, "&Date:" giving "Date", and empty without a
// label.
void gDatePanel_ForMaskedBox(ui::MaskedEdit* box, QLabel* label, bool readOnly)
{
    box->setEnabled(false);
    const QString title = gsStr_RemoveEach(label ? label->text() : QString(), {QStringLiteral("&"), QStringLiteral(":")});
    const QString before = box->maskedText();
    const QString picked = gsDatePanel_Show(before, QString(), title, !readOnly);
    if (picked != before)
        box->setMaskedText(picked);
    // Has to come before setFocus, since a disabled widget cannot take the focus. The box ends up
    // enabled whatever its state was before the call.
    box->setEnabled(true);
    box->setFocus();
}

} // namespace zefra
