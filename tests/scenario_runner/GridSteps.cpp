// Steps on grids: any item view with a table model. Columns are found by their heading caption;
// a grid whose property "addNewRow" is true shows the row being added as its model's last row.
#include "scenario_runner/ControlActions.h"
#include "scenario_runner/RunnerContext.h"

#include "platform/ui/MaskedEdit.h"
#include "platform/ui/RecordGrid.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelection>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace zefra::scenario {

namespace {

bool hasAddNewRow(const QAbstractItemView* view) { return view->property("addNewRow").toBool(); }

} // namespace

int dataRowCount(const QAbstractItemView* view)
{
    if (!view->model())
        return 0;
    const int rows = view->model()->rowCount();
    return hasAddNewRow(view) && rows > 0 ? rows - 1 : rows;
}

namespace {

QAbstractItemView* requireGrid(Runner& r, const Step& s)
{
    QObject* o = requireControl(r.text(s, 0));
    auto* view = qobject_cast<QAbstractItemView*>(o);
    if (!view) {
        if (auto* w = qobject_cast<QWidget*>(o))
            view = w->findChild<QAbstractItemView*>();
    }
    if (!view || !view->model())
        Runner::fail(QStringLiteral("a grid"), describe(o));
    return view;
}

int rowOf(Runner& r, const Step& s, int i, QAbstractItemView* view)
{
    const int rows = view->model()->rowCount();
    if (r.isWord(s, i, "new")) {
        if (!hasAddNewRow(view) || rows == 0)
            Runner::fail(QStringLiteral("a grid with a row for adding"), describe(view));
        return rows - 1;
    }
    bool ok = false;
    const int row = r.text(s, i).toInt(&ok);
    if (!ok || row < 1 || row > dataRowCount(view))
        Runner::fail(QStringLiteral("row %1 of %2 (rows 1 to %3, or new)").arg(r.text(s, i), describe(view)).arg(dataRowCount(view)),
                     QStringLiteral("no such row"));
    return row - 1;
}

int columnOf(QAbstractItemView* view, const QString& caption)
{
    QAbstractItemModel* model = view->model();
    auto* table = qobject_cast<QTableView*>(view);
    QStringList captions;
    int hidden = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString head = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const bool isHidden = table && table->isColumnHidden(c);
        if (!isHidden)
            captions << stripAccessKeys(head);
        if (sameCaption(head, caption)) {
            if (!isHidden)
                return c;
            if (hidden < 0)
                hidden = c;
        }
    }
    if (hidden >= 0)
        Runner::fail(QStringLiteral("a visible column \"%1\"").arg(caption), QStringLiteral("the column is hidden"));
    Runner::fail(QStringLiteral("a column \"%1\"").arg(caption), QStringLiteral("columns: ") + captions.join(QStringLiteral(", ")));
}

QString cellText(const QModelIndex& index)
{
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid())
        return check.toInt() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
    const QVariant value = index.data(Qt::DisplayRole);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

void makeCurrent(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

QString cellName(const QAbstractItemView* view, const QModelIndex& index)
{
    return QStringLiteral("row %1 \"%2\" of %3")
        .arg(index.row() + 1)
        .arg(stripAccessKeys(view->model()->headerData(index.column(), Qt::Horizontal).toString()), describe(view));
}

// A cell a person works on shows in the rows area (scrolled into it), and nothing lies over it.
void requireCellSeen(QAbstractItemView* view, const QModelIndex& index)
{
    QWidget* rows = view->viewport();
    const QRect cell = view->visualRect(index).intersected(rows->rect());
    if (cell.isEmpty())
        Runner::fail(cellName(view, index) + QStringLiteral(" visible"),
                     QStringLiteral("it lies outside the rows area (%1x%2)").arg(rows->width()).arg(rows->height()));
    requireSeen(rows, cell.center());
}

// A cell read is one a person could scroll to: the rows area has room for the row, its column is
// not empty, and the area shows.
void requireCellVisible(QAbstractItemView* view, const QModelIndex& index)
{
    QWidget* rows = view->viewport();
    const QRect cell = view->visualRect(index);
    if (!view->isVisible())
        Runner::fail(cellName(view, index) + QStringLiteral(" visible"), QStringLiteral("the grid is hidden"));
    if (rows->height() <= 0 || cell.width() <= 0 || cell.height() <= 0)
        Runner::fail(cellName(view, index) + QStringLiteral(" visible"),
                     QStringLiteral("the rows area (%1x%2) cannot show it").arg(rows->width()).arg(rows->height()));
    requireSeen(rows, rows->rect().center());
}

void putEditorText(QWidget* editor, const QString& text)
{
    // A masked cell takes its text as typed keys: its literals are skipped, its slots filled.
    if (auto* m = qobject_cast<platform::ui::MaskedEdit*>(editor)) {
        m->selectAll();
        m->typeText(text);
    } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
        e->selectAll();
        e->del();
        e->insert(text);
    } else if (auto* c = qobject_cast<QComboBox*>(editor)) {
        if (c->isEditable())
            c->setEditText(text);
        else
            chooseItem(c, text);
    } else if (auto* b = qobject_cast<QCheckBox*>(editor)) {
        const std::optional<bool> on = parseBool(text);
        if (!on)
            Runner::fail(QStringLiteral("True or False"), text);
        b->setChecked(*on);
    } else if (auto* sp = qobject_cast<QAbstractSpinBox*>(editor)) {
        sp->selectAll();
        QTest::keyClick(sp, Qt::Key_Delete);
        QTest::keyClicks(sp, text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(editor)) {
        p->setPlainText(text);
    } else {
        Runner::fail(QStringLiteral("a cell editor that takes text"), describe(editor));
    }
}

// A grid step must change the cell or be refused with a message: a silent no-op never passes.
class EditOutcome {
public:
    EditOutcome(Runner& r, QAbstractItemView* view, int row, int column, const QString& caption)
        : m_runner(r), m_view(view), m_row(row), m_column(column), m_caption(caption),
          m_messages(r.recorder().records().size()), m_before(cellText(view->model()->index(row, column)))
    {
    }
    bool refusedWithMessage() const { return m_runner.recorder().records().size() > m_messages; }
    // The cell reads the text or anything else than before (a handler may reshape what was typed).
    void requireTakenEffect(const QString& wanted) const
    {
        if (refusedWithMessage())
            return;
        const QModelIndex index = m_view->model()->index(m_row, m_column);
        if (!index.isValid())
            return; // the rows were read again: the edit went somewhere
        const QString after = cellText(index);
        if (normalizeBreaks(after) == normalizeBreaks(wanted) || after != m_before)
            return;
        Runner::fail(QStringLiteral("the cell under \"%1\" to read \"%2\", or a message refusing it").arg(m_caption, wanted),
                     QStringLiteral("\"%1\": the edit did not take effect and no message was shown").arg(after));
    }
    void requireOpened() const
    {
        if (!refusedWithMessage())
            Runner::fail(QStringLiteral("the cell under \"%1\" editable").arg(m_caption), QStringLiteral("it is locked"));
    }

private:
    Runner& m_runner;
    QAbstractItemView* m_view;
    int m_row;
    int m_column;
    QString m_caption;
    qsizetype m_messages;
    QString m_before;
};

// A check box is set as a click or the space bar sets it: through the model's check state.
void setCheckCell(QAbstractItemView* view, const QModelIndex& index, const QString& text, const EditOutcome& outcome)
{
    const std::optional<bool> on = parseBool(text);
    if (!on)
        Runner::fail(QStringLiteral("True or False for a check-box column"), text);
    if (!(index.flags() & Qt::ItemIsUserCheckable)) {
        outcome.requireOpened();
        return;
    }
    view->model()->setData(index, *on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    outcome.requireTakenEffect(*on ? QStringLiteral("True") : QStringLiteral("False"));
}

void gridEdit(Runner& r, const Step& s)
{
    QAbstractItemView* view = requireGrid(r, s);
    requireReachable(view);
    const int row = rowOf(r, s, 1, view);
    const QString caption = r.text(s, 2);
    const int column = columnOf(view, caption);
    const QString text = r.text(s, 3);
    const EditOutcome outcome(r, view, row, column, caption);
    const QModelIndex index = view->model()->index(row, column);
    // After a refused value its editor is still open on the cell: the user types into it again.
    // Leaving it first would commit the refused text once more.
    auto* grid = qobject_cast<platform::ui::RecordGrid*>(view);
    const bool stillEditing = grid && grid->cellEdit().active() && view->currentIndex() == index && view->indexWidget(index);
    if (!stillEditing) {
        focusControl(view);
        makeCurrent(view, index);
    }
    if (outcome.refusedWithMessage())
        return; // the row left would not commit
    requireCellSeen(view, index);
    // A check-box cell shows a check state, or (an empty one) takes one and no text.
    const Qt::ItemFlags flags = index.flags();
    if (index.data(Qt::CheckStateRole).isValid() || ((flags & Qt::ItemIsUserCheckable) && !(flags & Qt::ItemIsEditable))) {
        setCheckCell(view, index, text, outcome);
        return;
    }
    // An editor open before the step is a persistent one: it stays open by design.
    const bool persistent = !stillEditing && view->indexWidget(index) != nullptr;
    if (!persistent)
        view->edit(index);
    QWidget* editor = view->indexWidget(index);
    if (!editor) {
        outcome.requireOpened();
        return;
    }
    putEditorText(editor, text);
    // Ending the cell edit inside the grid, as Enter does: the value goes to the row, not the table.
    QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index);
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (!persistent && view->indexWidget(index) == editor && !outcome.refusedWithMessage())
        Runner::fail(QStringLiteral("the edit of the cell under \"%1\" ended, or a message refusing it").arg(caption),
                     QStringLiteral("the cell stays in edit and no message was shown"));
    outcome.requireTakenEffect(text);
}

void gridSelect(Runner& r, const Step& s)
{
    QAbstractItemView* view = requireGrid(r, s);
    requireReachable(view);
    QItemSelection selection;
    const int lastColumn = view->model()->columnCount() - 1;
    for (int i = 1; i < s.args.size(); ++i) {
        const int row = rowOf(r, s, i, view);
        selection.select(view->model()->index(row, 0), view->model()->index(row, lastColumn));
    }
    view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QModelIndex cellOf(Runner& r, const Step& s, QAbstractItemView* view)
{
    const int row = rowOf(r, s, 1, view);
    return view->model()->index(row, columnOf(view, r.text(s, 2)));
}

// The middle of the cell a click lands on: scrolled into the rows area (the current cell stays
// where it is until the click moves it), and seen there.
std::pair<QAbstractItemView*, QPoint> clickedCell(Runner& r, const Step& s)
{
    QAbstractItemView* view = requireGrid(r, s);
    requireReachable(view);
    const QModelIndex index = cellOf(r, s, view);
    view->scrollTo(index);
    requireCellSeen(view, index);
    closePopupsOutside(view);
    return {view, view->visualRect(index).intersected(view->viewport()->rect()).center()};
}

void gridClick(Runner& r, const Step& s)
{
    const auto [view, at] = clickedCell(r, s);
    clickAt(view->viewport(), at, modifiersFrom(r, s, 3));
}

void gridDblclick(Runner& r, const Step& s)
{
    const auto [view, at] = clickedCell(r, s);
    doubleClickAt(view->viewport(), at, Qt::NoModifier);
}

// A click on a row's selector (the row head at its left), as rows are selected.
void gridRowhead(Runner& r, const Step& s)
{
    QAbstractItemView* view = requireGrid(r, s);
    requireReachable(view);
    auto* table = qobject_cast<QTableView*>(view);
    if (!table)
        Runner::fail(QStringLiteral("a grid with row selectors"), describe(view));
    const int row = rowOf(r, s, 1, view);
    QHeaderView* heads = table->verticalHeader();
    if (!heads->isVisible())
        Runner::fail(describe(view) + QStringLiteral(" with row selectors"), QStringLiteral("it shows none"));
    table->scrollTo(view->model()->index(row, 0));
    const int y = heads->sectionViewportPosition(row) + heads->sectionSize(row) / 2;
    const QPoint at(heads->width() / 2, y);
    if (!heads->viewport()->rect().contains(at))
        Runner::fail(QStringLiteral("row %1's selector visible").arg(row + 1), QStringLiteral("it lies outside the rows area"));
    requireSeen(heads->viewport(), at);
    closePopupsOutside(view);
    clickAt(heads->viewport(), at, modifiersFrom(r, s, 2));
}

// The rows scrolled with the grid's scroll bar until the row is the top one shown (as far as the
// bar goes): the current cell and the selection stay, and no event of the grid's runs.
void gridScroll(Runner& r, const Step& s)
{
    QAbstractItemView* view = requireGrid(r, s);
    requireReachable(view);
    const int row = rowOf(r, s, 1, view);
    QScrollBar* bar = view->verticalScrollBar();
    if (!bar->isVisible())
        Runner::fail(describe(view) + QStringLiteral(" with a vertical scroll bar"), QStringLiteral("it shows none"));
    while (view->indexAt(QPoint(1, 1)).row() != row) {
        const int was = bar->value();
        bar->triggerAction(view->indexAt(QPoint(1, 1)).row() < row ? QAbstractSlider::SliderSingleStepAdd
                                                                   : QAbstractSlider::SliderSingleStepSub);
        if (bar->value() == was)
            break;
    }
}

// With "keep" the current cell stays where it was, so a right click on another cell can be tried.
void gridRightclick(Runner& r, const Step& s)
{
    const bool keep = s.args.size() > 3;
    if (keep && r.text(s, 3) != u"keep")
        Runner::fail(QStringLiteral("\"keep\" or nothing after the caption"), r.text(s, 3));
    QAbstractItemView* view = requireGrid(r, s);
    requireReachable(view);
    const QModelIndex index = cellOf(r, s, view);
    if (!keep)
        makeCurrent(view, index);
    else
        view->scrollTo(index);
    requireCellSeen(view, index);
    rightClickAt(view->viewport(), view->visualRect(index).center(), Qt::NoModifier);
}

void gridHead(Runner& r, const Step& s)
{
    QAbstractItemView* view = requireGrid(r, s);
    requireReachable(view);
    const int column = columnOf(view, r.text(s, 1));
    auto* table = qobject_cast<QTableView*>(view);
    if (!table)
        Runner::fail(QStringLiteral("a grid with column headings"), describe(view));
    QHeaderView* header = table->horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    if (header->isVisible() && header->sectionSize(column) > 0) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    } else {
        emit header->sectionPressed(column);
        emit header->sectionClicked(column);
    }
}

// The divider at the right of the column's heading double-clicked, as a person fits the column to
// what it shows (the view measures its rows).
void gridHeadFit(Runner& r, const Step& s)
{
    QAbstractItemView* view = requireGrid(r, s);
    requireReachable(view);
    const int column = columnOf(view, r.text(s, 1));
    auto* table = qobject_cast<QTableView*>(view);
    if (!table || !table->horizontalHeader()->isVisible())
        Runner::fail(QStringLiteral("a grid with column headings shown"), describe(view));
    QHeaderView* header = table->horizontalHeader();
    if (header->sectionSize(column) <= 0 || header->sectionResizeMode(column) != QHeaderView::Interactive)
        Runner::fail(QStringLiteral("a column the user can size"), QStringLiteral("column %1").arg(r.text(s, 1)));
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void expectGrid(Runner& r, const Step& s)
{
    QAbstractItemView* view = requireGrid(r, s);
    const QModelIndex index = cellOf(r, s, view);
    requireCellVisible(view, index);
    const QString seen = cellText(index);
    if (normalizeBreaks(seen) != normalizeBreaks(r.text(s, 3)))
        Runner::fail(QStringLiteral("row %1 \"%2\" = \"%3\"").arg(r.text(s, 1), r.text(s, 2), r.text(s, 3)), u'"' + seen + u'"');
}

// Queued like an answer: the cell as the grid paints it while the next message or input box is open
// (what the user sees behind the box).
void expectGridWhileAsked(Runner& r, const Step& s)
{
    r.recorder().whileNextBoxOpen([&r, s]() -> QString {
        try {
            expectGrid(r, s);
            return QString();
        } catch (const StepFailure& f) {
            return QStringLiteral("expected %1, seen %2").arg(f.expected, f.seen);
        }
    });
}

// The cell's tip as the grid gives it (its tool-tip role); "" when it gives none.
void expectGridTip(Runner& r, const Step& s)
{
    QAbstractItemView* view = requireGrid(r, s);
    const QString seen = cellOf(r, s, view).data(Qt::ToolTipRole).toString();
    if (normalizeBreaks(seen) != normalizeBreaks(r.text(s, 3)))
        Runner::fail(QStringLiteral("row %1 \"%2\" tip \"%3\"").arg(r.text(s, 1), r.text(s, 2), r.text(s, 3)), u'"' + seen + u'"');
}

void expectRows(Runner& r, const Step& s)
{
    QAbstractItemView* view = requireGrid(r, s);
    const int seen = dataRowCount(view);
    if (QString::number(seen) != r.text(s, 1))
        Runner::fail(QStringLiteral("%1 row(s)").arg(r.text(s, 1)), QStringLiteral("%1 row(s)").arg(seen));
}

} // namespace

void addGridSteps(QList<StepDef>& steps)
{
    steps << StepDef{"grid", 4, 4, gridEdit, "grid W.G ROW \"CAPTION\" \"TEXT\""}
          << StepDef{"grid-select", 2, -1, gridSelect, "grid-select W.G ROW..."}
          << StepDef{"grid-click", 3, 4, gridClick, "grid-click W.G ROW \"CAPTION\" [Shift|Ctrl|Alt]"}
          << StepDef{"grid-rowhead", 2, 3, gridRowhead, "grid-rowhead W.G ROW [Shift|Ctrl|Alt]"}
          << StepDef{"grid-scroll", 2, 2, gridScroll, "grid-scroll W.G ROW"}
          << StepDef{"grid-dblclick", 3, 3, gridDblclick, "grid-dblclick W.G ROW \"CAPTION\""}
          << StepDef{"grid-rightclick", 3, 4, gridRightclick, "grid-rightclick W.G ROW \"CAPTION\" [keep]"}
          << StepDef{"grid-head", 2, 2, gridHead, "grid-head W.G \"CAPTION\""}
          << StepDef{"grid-head-fit", 2, 2, gridHeadFit, "grid-head-fit W.G \"CAPTION\""}
          << StepDef{"expect-grid", 4, 4, expectGrid, "expect-grid W.G ROW \"CAPTION\" \"TEXT\""}
          << StepDef{"expect-grid-while-asked", 4, 4, expectGridWhileAsked,
                     "expect-grid-while-asked W.G ROW \"CAPTION\" \"TEXT\""}
          << StepDef{"expect-rows", 2, 2, expectRows, "expect-rows W.G N"}
          << StepDef{"expect-grid-tip", 4, 4, expectGridTip, "expect-grid-tip W.G ROW \"CAPTION\" \"TIP\""};
}

} // namespace zefra::scenario
