#include "platform/ui/RecordGrid.h"

#include "platform/runtime/DateParse.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/TextRules.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/CaptionBar.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/GridCellButton.h"
#include "platform/ui/GridCellStyle.h"
#include "platform/ui/GridModel.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPoint>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace platform::ui {

namespace eng = platform::engine;

namespace {

// A long list is measured on its first rows, so that it shows at once.
constexpr int kRowsMeasured = 100;

int shiftOf(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int buttonOf(Qt::MouseButton b)
{
    return b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
}

// Headings wrap on blanks when they do not fit their column (as a two-line heading band does),
// and the band grows to the tallest heading; nothing is cut or elided. A grid of two heading lines
// has a band two lines high whatever its captions.
class GridHeader : public QHeaderView {
public:
    explicit GridHeader(RecordGrid* grid) : QHeaderView(Qt::Horizontal, grid), mGrid(grid)
    {
        setDefaultAlignment(Qt::Alignment::fromInt(Qt::AlignCenter | Qt::TextWordWrap));
        setTextElideMode(Qt::ElideNone);
    }

protected:
    QSize sectionSizeFromContents(int logical) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(logical);
        if (!model())
            return size;
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        const int width = sectionSize(logical) - 2 * margin;
        if (width <= 0)
            return size;
        const QString text = model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        const QRect wrapped = fontMetrics().boundingRect(QRect(0, 0, width, 10000), Qt::AlignCenter | Qt::TextWordWrap, text);
        int lines = wrapped.height();
        if (mGrid->columns().headLines() > 1)
            lines = std::max(lines, fontMetrics().lineSpacing() + fontMetrics().height());
        size.setHeight(std::max(size.height(), lines + 2 * margin));
        return size;
    }

private:
    const RecordGrid* mGrid;
};

// A press and its release on a widget, told as they happen (before the widget handles them).
class PressWatch : public QObject {
public:
    PressWatch(QObject* parent, std::function<void(bool pressed)> told) : QObject(parent), mTold(std::move(told)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            mTold(true);
        else if (event->type() == QEvent::MouseButtonRelease)
            mTold(false);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(bool)> mTold;
};

std::function<void()>& refusalSound()
{
    static std::function<void()> sound;
    return sound;
}

void soundRefusal()
{
    if (refusalSound())
        refusalSound()();
    else
        beep();
}

// The grid's columns as the keys that move along its row read them.
GridKeys::Along keyRow(const RecordGrid& grid)
{
    return {grid.columnCount(), [&grid](int c) { return grid.canEditCell(c); }, [&grid](int c) { return grid.column(c)->visible(); }};
}

bool sameSource(const eng::SqlFragment& a, const eng::SqlFragment& b) { return a.text() == b.text() && a.values() == b.values(); }

} // namespace

// The cells' editors (GridDelegate, RecordGrid.h).

GridDelegate::GridDelegate(RecordGrid* grid) : QStyledItemDelegate(grid), mGrid(grid) {}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const GridColumn* c = mGrid->column(index.column());
    QLineEdit* editor = nullptr;
    if (!c->editMask().isEmpty()) {
        auto* masked = new MaskedEdit(parent);
        masked->setPromptChar(QLatin1Char(' '));
        masked->setMask(c->editMask());
        connect(masked, &MaskedEdit::maskedTextChanged, mGrid, [this](const QString& t) {
            if (!mFilling)
                mGrid->setEditText(t);
        });
        editor = masked;
    } else {
        editor = new QLineEdit(parent);
        if (c->dataWidth() > 0)
            editor->setMaxLength(c->dataWidth());
        connect(editor, &QLineEdit::textChanged, mGrid, [this](const QString& t) {
            if (!mFilling)
                mGrid->setEditText(t);
        });
        // Typed into the open cell (its list closed by Esc or by an Enter that picked nothing):
        // the list opens again and follows, as for the key that opened the cell.
        connect(editor, &QLineEdit::textEdited, mGrid, [this](const QString& t) {
            if (mFilling)
                return;
            mGrid->setEditText(t);
            mGrid->mCellEditor.listFollowsTyping();
        });
    }
    editor->setFrame(false);
    mEditor = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex&) const
{
    mFilling = true;
    if (auto* masked = qobject_cast<MaskedEdit*>(editor))
        masked->setMaskedText(mGrid->cellEdit().text());
    else if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(mGrid->cellEdit().text());
    mFilling = false;
}

void GridDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridColumn* c = mGrid->column(index.column());
    if (c->checkBox() && !c->tickedValues().isEmpty()) {
        paintTick(painter, option, index, *c);
    } else {
        QStyledItemDelegate::paint(painter, option, index);
        if (c->button() && index.row() == mGrid->row() && index.column() == mGrid->col())
            paintGridCellButton(painter, option.rect);
    }
    // A cell painted whole in sight is what the user read of it, as the cell just painted read it
    // (told at once: the rows read for the next cells may move the window that holds it).
    if (mGrid->cellReadable(option.rect))
        mGrid->mModel->cellShown(index.row(), index.column());
}

// A column of coded values that mean met (GridColumn::setTickedValues): the cell's ground, then
// the box, ticked for those values.
void GridDelegate::paintTick(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                             const GridColumn& column) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    const QWidget* view = option.widget;
    (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
    if (index.row() >= mGrid->dataRowCount())
        return;
    const QVariant value = mGrid->mModel->storedValue(index.row(), index.column());
    bool number = false;
    const int check = value.toInt(&number);
    const QRect box(option.rect.center().x() - 5, option.rect.center().y() - 5, 11, 11);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QColor(0x80, 0x80, 0x80));
    painter->setBrush(Qt::white);
    painter->drawRect(box.adjusted(0, 0, -1, -1));
    if (!value.isNull() && number && column.tickedValues().contains(check)) {
        painter->setPen(QPen(Qt::black, 2));
        const QPoint tick[] = {box.topLeft() + QPoint(2, 5), box.topLeft() + QPoint(4, 7), box.topLeft() + QPoint(8, 3)};
        painter->drawPolyline(tick, 3);
    }
    painter->restore();
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QSize hint = QStyledItemDelegate::sizeHint(option, index);
    const GridColumn* c = mGrid->column(index.column());
    return c && c->checkBox() && !c->tickedValues().isEmpty() ? hint.expandedTo(QSize(15, 15)) : hint;
}

// Keys typed in an open editor reach the grid's KeyDown and KeyPress first.
bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The grid taking the focus from its own open editor (a refused verb putting the user back
    // in the grid, a press on the grid) does not leave the cell: the editor keeps the focus, and
    // the cell is not checked again, which would repeat the refusal's message.
    // The cell is still open while its checks run: a box they show must not close it, nor hand
    // the window's focus to the grid, where the correction typed after the box would be lost.
    if (event->type() == QEvent::FocusOut && object == mEditor.data() &&
        (mGrid->cellEdit().active() || (mGrid->rowEdit() && mGrid->rowEdit()->cellChecking()))) {
        QWidget* now = QApplication::focusWidget();
        if (now && (now == mGrid || now == mGrid->viewport())) {
            static_cast<QWidget*>(object)->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // Nor does a box, a menu or another window coming to the front: the editor gets the
        // focus back when they close. Checking the cell here would repeat a refusal's message
        // (a box shown by the check itself or by a verb) and check a cell the user has not left.
        // A menu opened by its key (Alt and its letter) takes the focus to the menu bar while it
        // is open, and the menu bar gives it back to this editor as it closes: ended here, the
        // cell would hand the focus back to an editor gone, and the keyboard to nothing.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (focusCrossesWindows(static_cast<QWidget*>(object), reason))
            return false;
        // A grid holding the focus takes it back before anything of the cell is ended.
        if (now && !mGrid->isAncestorOf(now) && mGrid->holdsFocusFrom(now)) {
            static_cast<QWidget*>(object)->setFocus(Qt::OtherFocusReason);
            return true;
        }
        // Another control of the window taking the focus from the open editor leaves the grid:
        // the cell is ended first, and a refused cell keeps the editor (and the focus).
        if (now && !mGrid->isAncestorOf(now) && mGrid->cellEdit().active()) {
            QStyledItemDelegate::eventFilter(object, event);
            if (!mGrid->cellEdit().active())
                mGrid->leave(static_cast<QFocusEvent*>(event)->reason());
            // Refused, the cell gave its plain editor the focus back: the editor was never left, and
            // keeps the text as the refusal selected it (a masked one sees to this itself).
            auto* editor = static_cast<QWidget*>(object);
            return mGrid->cellEdit().active() && editor->window()->focusWidget() == editor && !qobject_cast<MaskedEdit*>(editor);
        }
    }
    // The open editor lies on its cell: a double-click in it is the grid's DblClick, as on any
    // cell (the screens' double-click commands work again on the cell they just opened).
    if (event->type() == QEvent::MouseButtonDblClick && object == mEditor.data()) {
        emit mGrid->doubleClicked(mGrid->currentIndex());
        return true;
    }
    // A key typed in the open editor is the grid's first (its key table); the editor keeps what
    // the grid leaves it: its text and its caret.
    if (event->type() == QEvent::KeyPress && object == mEditor.data()) {
        if (mGrid->mCellEditor.passing())
            return false;
        auto* k = static_cast<QKeyEvent*>(event);
        return mGrid->takeKey(k->key(), k->modifiers(), k->text(), true);
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// The view has released the editor: it is no longer the open one, though its deletion waits
// for the event loop (closing it again would hand the view an editor it no longer knows).
void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    if (mEditor == editor)
        mEditor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

// The columns' rules for the grid's current row (GridRowColumns, RecordGrid.h).

bool GridRowColumns::onNewRow() const { return mGrid->onAddNewRow(); }

bool GridRowColumns::cellShown(int col) const
{
    return mGrid->column(col) && (!mGrid->onAddNewRow() || mGrid->mModel->hasAddNewRow());
}

QVariant GridRowColumns::storedCell(int col) const
{
    if (mGrid->onAddNewRow())
        return {};
    return mGrid->mModel->storedValue(mGrid->mPosition.row(), col);
}

bool GridRowColumns::cellEditable(int col) const { return mGrid->canEditCell(col); }

QString GridRowColumns::cellEditText(int col, const QVariant& value) const
{
    const GridColumn* c = mGrid->column(col);
    const QString text = mGrid->valueText(col, value);
    if (c->editMask().isEmpty())
        return text;
    const InputMask mask(c->editMask(), QLatin1Char(' '));
    return text.isEmpty() ? mask.emptyText() : mask.apply(text);
}

QString GridRowColumns::cellTyped(int col, const QString& text) const
{
    const GridColumn* c = mGrid->column(col);
    if (!c->editMask().isEmpty())
        return InputMask(c->editMask(), QLatin1Char(' ')).apply(text);
    if (c->dataWidth() > 0 && text.size() > c->dataWidth())
        return runtime::gsText_CutToWidth(text, c->dataWidth());
    return runtime::gsText_WithoutSplitHalves(text);
}

// A typed date is taken whole, as the date boxes take it (a year left out is this year's): the
// checks and the write read the same day, and the engine gets a form it stores.
QString GridRowColumns::cellTaken(int col, const QString& text) const
{
    if (mGrid->mModel->fieldType(col) != eng::dbDate)
        return text;
    return runtime::completeTypedDate(text);
}

QVariant GridRowColumns::cellValueOfText(int col, const QString& text) const { return mGrid->column(col)->valueOfText(text); }

QString GridRowColumns::cellField(int col) const
{
    return mGrid->mModel->isBound(col) ? mGrid->column(col)->dataField().trimmed() : QString();
}

QVariant GridRowColumns::cellStoredForm(int col, const QVariant& value) const
{
    if (mGrid->column(col)->checkBox() && !value.isNull())
        return gridValueIsTrue(value);
    // The date the cell shows and its check read; a text that reads as none goes to the engine as it
    // is, which refuses it.
    if (value.typeId() == QMetaType::QString && mGrid->mModel->fieldType(col) == eng::dbDate)
        if (const std::optional<QDate> day = runtime::parseTypedDate(value.toString()))
            return *day;
    return value;
}

int GridRowColumns::cellOfField(const QString& field) const
{
    const GridColumn* c = mGrid->columns().byField(field);
    return c ? c->index() : -1;
}

// The row events are the grid's, answered by its window.
bool GridRowColumns::cellEditBegins(int col, int keyAscii)
{
    return mGrid->answerer().beforeColEdit(*mGrid, col, keyAscii) == Answer::GoOn;
}

bool GridRowColumns::addBegins() { return mGrid->answerer().beforeInsert(*mGrid) == Answer::GoOn; }

bool GridRowColumns::cellValueTaken(int col, const QVariant& oldValue) { return mGrid->cellValueTaken(col, oldValue); }

bool GridRowColumns::rowWriteBegins() { return mGrid->answerer().beforeUpdate(*mGrid) == Answer::GoOn; }

// The grid.

RecordGrid::RecordGrid(QWidget* parent) : QTableView(parent), mRowColumns(new GridRowColumns(this))
{
    // The grid's own delegate, kept: its editors are the row edit's, and no other draws or edits a cell.
    mDelegate = new GridDelegate(this);
    setStyle(gridCellStyle());
    // A cell shows its text on one line (an id or a code never breaks at its dash).
    setWordWrap(false);
    setHorizontalHeader(new GridHeader(this));
    mModel = new GridModel(this, *mColumns, mFetches, *mPermissions, this);
    setModel(mModel);
    QTableView::setItemDelegate(mDelegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows as close as the original grid's (a line of text and a little room): a small grid shows
    // the rows its size was made for.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionsClickable(true);
    verticalHeader()->setFixedWidth(22);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // A heading click is the window's HeadClick alone: the view's own column selection would make
    // the cell of the top row shown current (a row change) and scroll to it.
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);
    disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) { emit headClick(col); });
    // The item view's own signals, as code or a test driver raises them (the mouse handlers below
    // raise the events themselves).
    connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        const QPoint at = visualRect(index).center();
        emit mouseDown(1, shiftOf(QApplication::keyboardModifiers()), pixelsToTwips(at.x()), pixelsToTwips(at.y()));
    });
    connect(this, &QAbstractItemView::clicked, this, [this] { emit click(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit dblClick(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { viewSelectionChanged(); });
    connect(mModel, &QAbstractItemModel::modelReset, this, [this] {
        if (!mSelection.isEmpty())
            syncViewSelection();
    });
    connect(verticalHeader(), &QHeaderView::sectionPressed, this,
            [this](int row) { mSelection.pressSelector(row, QApplication::keyboardModifiers()); });
    // The view makes a pressed selector's row current before the selector selects it: the highlight
    // waits for the selector instead of following that move.
    verticalHeader()->viewport()->installEventFilter(new PressWatch(this, [this](bool pressed) { mSelection.setSelectorHeld(pressed); }));
}

RecordGrid::~RecordGrid()
{
    if (mData)
        mData->forgetPosition(&mPosition);
    if (RowEdit* edit = rowEdit(); edit && edit->columns() == mRowColumns.get())
        edit->setColumns(nullptr);
}

void RecordGrid::setDataControl(DataControl* dataControl)
{
    if (mData) {
        if (rowEdit()->columns() == mRowColumns.get())
            rowEdit()->setColumns(nullptr);
        disconnect(rowEdit(), nullptr, this, nullptr);
        disconnect(mData, nullptr, this, nullptr);
    }
    if (mData)
        mData->forgetPosition(&mPosition);
    mData = dataControl;
    if (mData) {
        // The data control's moves and writes hold the grid's position (GridPosition::Hold).
        mData->holdPosition(&mPosition);
        rowEdit()->setColumns(mRowColumns.get());
        observe(rowEdit());
        connect(mData, &DataControl::recordsetReplaced, this, &RecordGrid::resetAll);
        connect(mData, &DataControl::readOnlyChanged, this, &RecordGrid::resetAll);
        // Rows coming and going move the view's selection with them; that is no selection change.
        connect(mData, &DataControl::rowInserted, this, [this](int pos) {
            const QScopedValueRollback guard(mSyncingSelection, true);
            mModel->rowInserted(pos);
        });
        connect(mData, &DataControl::rowUpdated, this, [this](int pos) { mModel->rowChanged(pos); });
        connect(mData, &DataControl::rowRemoved, this, [this](int pos) {
            {
                // The view moves its current cell off the removed row; that is no move of the user's.
                const QScopedValueRollback guard(mSyncingSelection, true);
                const QScopedValueRollback syncing(mSyncing, true);
                mModel->rowRemoved(pos);
            }
            mSelection.dropGone();
        });
    }
    resetAll();
}

void RecordGrid::resetAll()
{
    if (RowEdit* edit = rowEdit())
        edit->resetCells();
    // The same rows read again (after a write of the program's own) keep a highlight that follows
    // the current row; other rows start without one.
    const eng::SqlFragment source = mData ? mData->recordSource() : eng::SqlFragment();
    const bool reread = mPosition.highlightFollowing() && sameSource(source, mRowsRead);
    mRowsRead = source;
    mSelection.forget();
    if (mData)
        mData->keepRowsAsShown({});
    mPosition.keepHighlight(reread);
    mModel->reset();
    const int pos = mData ? mData->position() : -1;
    mPosition.setRow(pos >= 0 ? pos : (mModel->hasAddNewRow() ? mModel->dataRows() : 0));
    mPosition.setCol(std::clamp(mPosition.col(), 0, std::max(0, columnCount() - 1)));
    applyColumnWidths();
    showCurrent();
    followCurrentRow();
}

// The columns laid out anew: the rows read for their fields, their widths, the heading band.
void RecordGrid::columnsChanged(GridColumns::View::Change change)
{
    switch (change) {
    case GridColumns::View::Change::Added:
        mModel->columnsChanged();
        applyColumnWidths();
        break;
    case GridColumns::View::Change::Removed:
    case GridColumns::View::Change::Cleared:
        mRowColumns->forgetCells();
        mModel->columnsChanged();
        if (change == GridColumns::View::Change::Removed)
            applyColumnWidths();
        break;
    case GridColumns::View::Change::Field: mModel->columnsChanged(); break;
    case GridColumns::View::Change::Look:
        applyColumnWidths();
        mModel->declareShownFields(); // a column shown or hidden
        mModel->headerChanged();
        viewport()->update();
        break;
    case GridColumns::View::Change::Heading: mModel->headerChanged(); break;
    }
}

QVariant RecordGrid::currentValue(int col) const
{
    if (const RowEdit* edit = rowEdit())
        return edit->cell(col);
    return mRowColumns->storedCell(col);
}

QString RecordGrid::currentText(int col) const
{
    if (const RowEdit* edit = rowEdit(); edit && edit->editCol() == col)
        return edit->editText();
    return valueText(col, currentValue(col));
}

QString RecordGrid::valueText(int col, const QVariant& value) const
{
    const GridColumn* c = column(col);
    if (value.typeId() == QMetaType::QString && mModel->fieldType(col) == eng::dbDate) {
        // Never a day other than the one the write stores (the runtime's wider reading would show
        // "01/45/" as 01/01/2045).
        const std::optional<QDate> day = runtime::parseTypedDate(value.toString());
        return day ? c->displayText(*day) : value.toString();
    }
    return c->displayText(value);
}

QVariant RecordGrid::valueAt(int col, const eng::Bookmark& bookmark) const
{
    if (bookmark == this->bookmark() && bookmark.valid)
        return currentValue(col);
    const int row = mModel->rowOfBookmark(bookmark);
    return row < 0 ? QVariant() : mModel->storedValue(row, col);
}

void RecordGrid::applyColumnWidths()
{
    const int measured = std::min(mModel->rowCount(), kRowsMeasured);
    mNaturalWidths.clear();
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn* c = column(i);
        setColumnHidden(i, !c->visible());
        setColumnWidth(i, std::max(8, twipsToPixels(c->width())));
        if (c->growsToData() && c->visible()) {
            int need = columnWidth(i);
            for (int row = 0; row < measured; ++row)
                need = std::max(need, gridCellNeed(this, mModel->index(row, i)));
            setColumnWidth(i, need);
        }
        mNaturalWidths[i] = columnWidth(i);
    }
    mFittedWidth = -1;
    mFitRows = -1;
    fitLastColumn();
    mModel->headerChanged(); // a narrower column may wrap its heading: the band's height follows
}

// Columns that overflow the rows area by no more than a vertical scroll bar's width (the bar coming
// up in a narrow grid) are fitted by narrowing the last column, never below what its heading and its
// first rows show, so that no horizontal bar takes the height of the rows. A width the user gave the
// column by dragging stays.
void RecordGrid::fitLastColumn()
{
    if (mFitting)
        return;
    int last = -1;
    int others = 0;
    for (int i = columnCount() - 1; i >= 0; --i) {
        if (isColumnHidden(i))
            continue;
        if (last < 0)
            last = i;
        else
            others += columnWidth(i);
    }
    if (last < 0 || !mNaturalWidths.contains(last))
        return;
    const int natural = mNaturalWidths.value(last);
    const int current = columnWidth(last);
    if (current != natural && current != mFittedWidth)
        return;
    int wanted = natural;
    const int overflow = others + natural - viewport()->width();
    // Every layout pass comes here: measure again only when the room or the rows changed.
    if (overflow == mFitOverflow && mModel->rowCount() == mFitRows)
        return;
    mFitOverflow = overflow;
    mFitRows = mModel->rowCount();
    const int barWidth = QWidget::style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    if (overflow > 0 && overflow <= barWidth && natural - overflow >= 8) {
        int need = gridHeadingNeed(this, last);
        const int measured = std::min(mModel->rowCount(), kRowsMeasured);
        for (int row = 0; row < measured && need <= natural - overflow; ++row)
            need = std::max(need, gridCellNeed(this, mModel->index(row, last)));
        if (need <= natural - overflow)
            wanted = natural - overflow;
    }
    mFittedWidth = wanted == natural ? -1 : wanted;
    if (wanted != current) {
        const QScopedValueRollback guard(mFitting, true);
        setColumnWidth(last, wanted);
    }
}

void RecordGrid::setCaption(const QString& caption)
{
    mCaption = caption;
    mCaptionBar = gridCaptionBar(this, mCaptionBar, caption);
    updateGeometries();
}

void RecordGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeGridCaptionBar(this, mCaptionBar, [this](int top) {
        if (const QMargins m = viewportMargins(); m.top() != top)
            setViewportMargins(m.left(), top, m.right(), m.bottom());
    });
    fitLastColumn();
}

int RecordGrid::dataRowCount() const { return mModel->dataRows(); }

eng::Bookmark RecordGrid::bookmark() const
{
    if (onAddNewRow())
        return {};
    return mModel->bookmarkAt(mPosition.row());
}

bool RecordGrid::showsAddNewRow() const { return mModel->hasAddNewRow(); }

void RecordGrid::setRefusalSound(std::function<void()> sound) { refusalSound() = std::move(sound); }

bool RecordGrid::canEditCell(int col) const
{
    const GridColumn* c = column(col);
    if (!c || !c->visible() || c->locked() || !mData || !mData->hasRecordset() || mData->readOnly())
        return false;
    if (!mData->recordset().updatable())
        return false;
    if (onAddNewRow())
        return mPermissions->allowAddNew() && mModel->hasAddNewRow();
    return mPermissions->allowUpdate() && mPosition.row() < dataRowCount();
}

// Cell editing: the row edit keeps it; the cell editor shows it (GridCellEditor).

bool RecordGrid::recordStored()
{
    return runForUser([this] {
        mData->requireRecordStored();
        return true;
    });
}

QWidget* RecordGrid::editorWidget() const { return mDelegate->editor(); }

bool RecordGrid::openEditorWidget()
{
    if (!isVisible())
        return false;
    QTableView::edit(mModel->index(mPosition.row(), mPosition.col()));
    return true;
}

void RecordGrid::cellChanged() { mModel->rowChanged(mPosition.row()); }

void RecordGrid::placeDropDown(CellList& list, int col)
{
    const QRect cell = visualRect(mModel->index(mPosition.row(), col));
    list.openFor(this, col, QRect(viewport()->mapToGlobal(cell.topLeft()), cell.size()));
}

// Closes the open editor widget, if any, without running the grid's end-of-edit logic again.
QAbstractItemDelegate* RecordGrid::itemDelegateForIndex(const QModelIndex&) const { return mDelegate; }

void RecordGrid::doItemsLayout()
{
    if (mDelegate && QTableView::itemDelegate() != mDelegate)
        QTableView::setItemDelegate(mDelegate);
    QTableView::doItemsLayout();
}

void RecordGrid::closeEditorWidget(QAbstractItemDelegate::EndEditHint hint)
{
    if (QWidget* editor = mDelegate->editor()) {
        mSyncing = true;
        QTableView::closeEditor(editor, hint);
        mSyncing = false;
    }
}

// The row edit observed: the view follows it.

void RecordGrid::observe(RowEdit* edit)
{
    // Only while its cells are this grid's (another grid on the data control shows its own).
    auto mine = [this, edit] { return edit->columns() == mRowColumns.get(); };
    // Its column and row notices are the grid's (its questions it asks the grid: GridRowColumns).
    connect(edit, &RowEdit::afterColUpdate, this, [this, mine](int col) {
        if (mine())
            emit afterColUpdate(col);
    });
    connect(edit, &RowEdit::afterUpdate, this, [this, mine] {
        if (mine())
            emit afterUpdate();
    });
    // The view follows it.
    connect(edit, &RowEdit::cellEditClosed, this, [this, mine](bool revert) {
        if (mine())
            closeEditorWidget(revert ? QAbstractItemDelegate::RevertModelCache : QAbstractItemDelegate::NoHint);
    });
    connect(edit, &RowEdit::cellEditRefused, this, [this, mine](int col) {
        if (!mine())
            return;
        mPosition.setCol(col);
        mCellEditor.refused();
    });
    connect(edit, &RowEdit::editTextSet, this, [this, mine](const QString& text, bool whole) {
        if (mine())
            mCellEditor.show(text, whole);
    });
    connect(edit, &RowEdit::rowChanged, this, [this, mine] {
        if (mine())
            mModel->rowChanged(mPosition.row());
    });
    connect(edit, &RowEdit::rowWritten, this, [this, mine] {
        if (mine())
            mModel->dropCache();
    });
    connect(edit, &RowEdit::recordShown, this, [this, mine] {
        if (mine())
            recordShown();
    });
    connect(edit, &RowEdit::saved, this, [this, mine] {
        if (mine())
            mSelection.followSaved();
    });
}

GridEvents& RecordGrid::answerer() const
{
    struct Nobody final : GridEvents {};
    static Nobody nobody;
    return mEvents ? *mEvents : nobody;
}

// A cell's checks may show a message about it: the cell shows with it, though the user scrolled it
// out of view (a move under way holds the grid where it stood); passed, the grid stands where it
// stood.
bool RecordGrid::cellValueTaken(int col, const QVariant& oldValue)
{
    const QPoint stood(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (isVisible())
        scrollTo(mModel->index(mPosition.row(), col));
    const QPoint shown(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const bool taken = answerer().beforeColUpdate(*this, col, oldValue) == Answer::GoOn;
    if (taken && QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()) == shown) {
        horizontalScrollBar()->setValue(stood.x());
        verticalScrollBar()->setValue(stood.y());
    }
    return taken;
}

void RecordGrid::recordShown()
{
    mModel->dropCache();
    if (mData) {
        const int pos = mData->position();
        if (pos >= 0)
            mPosition.setRow(pos);
        else if (mPosition.row() > dataRowCount())
            mPosition.setRow(dataRowCount());
    }
    showCurrent();
    mModel->rowChanged(mPosition.row());
    followCurrentRow();
}

// Rows.

bool RecordGrid::moveTo(int row, int col)
{
    col = std::clamp(col, 0, std::max(0, columnCount() - 1));
    const eng::Bookmark lastRow = bookmark();
    const int lastCol = mPosition.col();
    // Leaving the cell closes its list before the cell's checks run: a refusal's box must not leave
    // it open, taking the keys, and a pick in it could only write into another cell.
    if (row != mPosition.row() || col != mPosition.col()) {
        if (CellList* dd = openDropDown())
            dd->close();
    }
    if (row == mPosition.row()) {
        if (col != mPosition.col()) {
            if (!mCellEditor.end())
                return false;
            mPosition.setCol(col);
            showCurrent();
            emit rowColChange(lastRow, lastCol);
        }
        return true;
    }
    if (!mCellEditor.end())
        return false;
    if (!mData || !mData->hasRecordset())
        return false;
    // What the row's write does on the way scrolls nothing sideways; refused, the cell its checks
    // made current comes into view.
    GridPosition::Hold hold = mPosition.hold();
    const int n = dataRowCount();
    if (row >= n) {
        if (!mModel->hasAddNewRow())
            return false;
        if (!mData->commitPending(DataActionAddNew))
            return false;
        mPosition.setRow(dataRowCount());
        rowEdit()->newRowEntered();
    } else {
        if (row < 0)
            return false;
        if (!mData->moveTo(row))
            return false;
        mPosition.setRow(row);
    }
    // The move ends on the cell asked for, from where the grid stood.
    hold.endOn(col);
    // The new row is a reposition of the data control too: its bound boxes and what follows its
    // current record (detail lists, pick lists) show the new row's, not the last row's.
    if (onAddNewRow())
        mData->showNewRow();
    followCurrentRow();
    emit rowColChange(lastRow, lastCol);
    return true;
}

bool RecordGrid::setCurrentCell(int row, int col) { return moveTo(row, col); }

bool RecordGrid::setRefusedCol(int col)
{
    const bool moved = setCol(col);
    // A row's check refusing the text in edit there leaves it as the cell's own check does.
    if (mCellEditor.active() && mPosition.col() == col)
        mCellEditor.refused();
    // The sideways scroll is the grid's: the refused cell shows with its message now.
    if (isVisible())
        scrollTo(mModel->index(mPosition.row(), mPosition.col()));
    return moved;
}

int RecordGrid::across() const { return horizontalScrollBar()->value(); }

void RecordGrid::setAcross(int across) { horizontalScrollBar()->setValue(across); }

bool RecordGrid::tabAlong(bool forward)
{
    if (CellList* dd = openDropDown())
        dd->close(); // even in the last column, where Tab moves nowhere
    if (!mCellEditor.end())
        return false;
    const int to = GridKeys::tabColumn(keyRow(*this), mPosition.col(), forward);
    return to == mPosition.col() || moveTo(mPosition.row(), to);
}

void RecordGrid::pressTab(bool forward)
{
    if (runForUser([&] { return tabAlong(forward); }))
        return;
    // A refused cell keeps its editor, and the correction typed next goes there.
    if (QWidget* editor = mDelegate->editor())
        editor->setFocus();
}

bool RecordGrid::setBookmark(const eng::Bookmark& bookmark)
{
    const int row = mModel->rowOfBookmark(bookmark);
    if (row < 0) {
        eng::setCurrentError(eng::err::NotValidBookmark, QStringLiteral("RecordGrid.Bookmark"),
                             eng::standardDescription(eng::err::NotValidBookmark));
        throw eng::RaisedError(eng::err::NotValidBookmark, eng::standardDescription(eng::err::NotValidBookmark),
                               QStringLiteral("RecordGrid.Bookmark"));
    }
    return moveTo(row, mPosition.col());
}

bool RecordGrid::goToAddNewRow()
{
    if (onAddNewRow())
        return true;
    return moveTo(dataRowCount(), mPosition.col());
}

void RecordGrid::showCurrent()
{
    if (!selectionModel())
        return;
    mSyncing = true;
    const QModelIndex index = mModel->index(mPosition.row(), mPosition.col());
    if (index.isValid()) {
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        if (isVisible())
            scrollTo(index);
        // A move or a write under way holds the grid where it stood sideways (the view scrolls to a
        // cell becoming current on its own too).
        if (mPosition.held())
            horizontalScrollBar()->setValue(mPosition.heldAcross());
    }
    mSyncing = false;
    viewport()->update();
    verticalHeader()->viewport()->update();
}

void RecordGrid::refetch()
{
    if (mData)
        mData->rereadRows({});
    mModel->dropCache();
    if (std::ranges::any_of(mColumns->all(), [](const GridColumn* c) { return c->growsToData(); }))
        applyColumnWidths(); // unbound texts read anew may be wider
    viewport()->update();
}

void RecordGrid::refetchRow(int row)
{
    mModel->rowChanged(row);
}

// Selection and deletion.

void RecordGrid::setHighlightsCurrentRow(bool on)
{
    mHighlightsCurrentRow = on;
    viewport()->update();
}

bool RecordGrid::rowHighlighted(int row) const { return (mHighlightsCurrentRow && row == mPosition.row()) || mSelection.contains(row); }

// The rows selected and the current row stand as shown until they leave the selection or the
// current row moves, in sight or not: a re-read takes no other workstation's change into them.
void RecordGrid::keepShownRows()
{
    if (!mData)
        return;
    QList<eng::Bookmark> rows = mSelection.bookmarks();
    if (const eng::Bookmark current = bookmark(); current.valid && !rows.contains(current))
        rows.append(current);
    mData->keepRowsAsShown(rows);
}

// A highlight that moved has kept the rows as shown already (showSelection).
void RecordGrid::followCurrentRow()
{
    if (!mSelection.followCurrent())
        keepShownRows();
}

void RecordGrid::showSelection()
{
    keepShownRows();
    syncViewSelection();
}

// The selected bookmarks shown in the view's selection model, whole rows.
void RecordGrid::syncViewSelection()
{
    QItemSelection selection;
    const int last = columnCount() - 1;
    if (last >= 0) {
        QList<int> rows;
        for (const eng::Bookmark& b : mSelection.bookmarks()) {
            if (const int r = mModel->rowOfBookmark(b); r >= 0)
                rows.append(r);
        }
        // Neighbouring rows as one range: the view asks every range at each paint, and a crew of
        // thousands selected row by row would make each paint take seconds.
        std::sort(rows.begin(), rows.end());
        for (qsizetype i = 0; i < rows.size();) {
            qsizetype j = i;
            while (j + 1 < rows.size() && rows[j + 1] <= rows[j] + 1)
                ++j;
            selection.select(mModel->index(rows[i], 0), mModel->index(rows[j], last));
            i = j + 1;
        }
    }
    mSyncingSelection = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    mSyncingSelection = false;
    viewport()->update();
}

// Rows selected through the selection model; SelChange may refuse or reduce them, and the view
// then shows what stands.
void RecordGrid::viewSelectionChanged()
{
    if (mSyncingSelection)
        return;
    QSet<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom() && r < dataRowCount(); ++r)
            rows.insert(r);
    }
    mSelection.takeRows(rows);
}

eng::Bookmark RecordGrid::bookmarkAt(int row) const { return mModel->bookmarkAt(row); }

int RecordGrid::rowOfBookmark(const eng::Bookmark& bookmark) const { return mModel->rowOfBookmark(bookmark); }

bool RecordGrid::selectionAccepted()
{
    if (answerer().selChange(*this) != Answer::Cancel)
        return true;
    if (mData)
        emit mData->actionCancelled();
    return false;
}

bool RecordGrid::deleteSelected(RowEdit::DeleteSteps steps)
{
    if (!mData || !mData->hasRecordset())
        return false;
    if (answerer().beforeDelete(*this) == Answer::Cancel) {
        emit mData->actionCancelled();
        return false;
    }
    // What BeforeDelete let through, the row edit still judges: from the new row nothing stored.
    steps.rows = mSelection.bookmarks();
    if (!rowEdit()->deleteRow(steps))
        return false;
    mSelection.clear();
    emit afterDelete();
    return true;
}

// Errors.

void RecordGrid::reportError(const eng::RaisedError& e)
{
    mErrorText = e.description();
    eng::setCurrentError(e);
    const bool engineFailure = dynamic_cast<const eng::EngineError*>(&e) != nullptr;
    if (answerer().error(*this, engineFailure ? kDataErrGrid : e.number()) != kDataErrContinue) {
        msgBox(mErrorText, Exclamation, objectName());
        eng::clearCurrentError();
    }
    // Reported, a row another workstation deleted leaves no blank row behind (where the handler has
    // not shown the rows as stored already).
    if (e.number() == eng::err::RecordDeleted && mData)
        mData->runForUser([this] { mData->refreshIfDeleted(); });
}

bool RecordGrid::runForUser(const std::function<bool()>& step)
{
    try {
        return step();
    } catch (const eng::RaisedError& e) {
        reportError(e);
        showCurrent();
        return false;
    }
}

// Drop-down lists.

CellList* RecordGrid::openDropDown() const
{
    const GridColumn* c = column(mPosition.col());
    return c && c->dropDown() && c->dropDown()->isOpen() && c->dropDown()->owner() == this ? c->dropDown() : nullptr;
}

// Check boxes and keys.

bool RecordGrid::setCellChecked(int row, int col, bool checked)
{
    const GridColumn* c = column(col);
    if (!c || !c->checkBox())
        return false;
    if ((row != mPosition.row() || col != mPosition.col()) && !runForUser([&] { return moveTo(row, col); }))
        return false;
    auto reads = [this]() -> std::optional<bool> {
        const QVariant state = mModel->data(mModel->index(mPosition.row(), mPosition.col()), Qt::CheckStateRole);
        return state.isValid() ? std::optional<bool>(state.toInt() == Qt::Checked) : std::nullopt;
    };
    for (int clicks = 0; clicks < 2 && reads() != checked; ++clicks) {
        const std::optional<bool> before = reads();
        mCellEditor.toggleCheck();
        if (mCellEditor.active() || reads() == before)
            break; // refused
    }
    return !mCellEditor.active() && reads() == checked;
}

// The keys: the window's KeyDown and KeyPress, then the key table.

GridKeys::State RecordGrid::keyState(bool inEditor) const
{
    GridKeys::State state;
    const GridColumn* c = column(mPosition.col());
    state.inEditor = inEditor;
    state.cellOpen = mCellEditor.active();
    state.listOpen = openDropDown() != nullptr;
    state.noCell = c == nullptr;
    state.locked = c && !canEditCell(mPosition.col());
    state.checkBox = c && c->checkBox();
    state.rowsPointed = !mSelection.isEmpty() || mSelection.highlightOnNewRow() || (onAddNewRow() && mPermissions->allowDelete());
    state.readOnly = !mData || !mData->hasRecordset() ||
                     (!mPermissions->lockKeepsDeleteKey() && (!mPermissions->allowDelete() || mData->readOnly() || !mData->recordset().updatable()));
    return state;
}

bool RecordGrid::takeKey(int key, Qt::KeyboardModifiers modifiers, QString text, bool inEditor)
{
    // The window may swallow the key (0) or change it: a key changed is no longer the one whose
    // character was typed.
    const int down = answerer().keyDown(*this, key, shiftOf(modifiers));
    if (down == 0)
        return true;
    if (down != key) {
        key = down;
        text.clear();
    }
    int ascii = GridKeys::keyAscii(key, modifiers, text);
    auto typed = [&ascii] { return ascii >= 32 ? QChar(ascii) : QChar(); };
    GridKeys::Action action = GridKeys::action(key, modifiers, typed(), keyState(inEditor));
    if (action == GridKeys::Action::OpenList)
        return doKey(action, QChar());
    bool changed = false;
    if (ascii != 0) {
        const int pressed = answerer().keyPress(*this, ascii);
        if (pressed == 0)
            return true;
        if (pressed != ascii) {
            ascii = pressed;
            changed = true;
            action = GridKeys::action(key, modifiers, typed(), keyState(inEditor));
        }
    }
    if (action != GridKeys::Action::EditorKeeps)
        return doKey(action, typed());
    if (!changed)
        return false;
    // The window changed the character: the open editor types that one instead.
    mCellEditor.retype(typed(), modifiers);
    return true;
}

bool RecordGrid::doKey(GridKeys::Action action, QChar typed)
{
    using Action = GridKeys::Action;
    const int row = mPosition.row();
    const int col = mPosition.col();
    switch (action) {
    case Action::EditorKeeps: return false;
    case Action::Nothing: break;
    case Action::OpenList: mCellEditor.openList(col); break;
    case Action::Enter: mCellEditor.pressEnter(); break;
    case Action::Escape: mCellEditor.pressEscape(); break;
    case Action::TabOn: pressTab(true); break;
    case Action::TabBack: pressTab(false); break;
    case Action::ListUp: openDropDown()->moveBy(-1); break;
    case Action::ListDown: openDropDown()->moveBy(1); break;
    case Action::RowUp: runForUser([this, row, col] { return moveTo(std::max(0, row - 1), col); }); break;
    case Action::RowDown: runForUser([this, row, col] { return moveTo(row + 1, col); }); break;
    case Action::ColLeft:
    case Action::ColRight: {
        // An arrow steps over the columns that do not show; past the last one shown it stays.
        const int to = GridKeys::arrowColumn(keyRow(*this), col, action == Action::ColRight);
        runForUser([this, row, to] { return moveTo(row, to); });
        break;
    }
    case Action::BeginEdit: mCellEditor.begin(0); break;
    case Action::ClearCell: mCellEditor.setText(QString()); break;
    case Action::EraseChar: mCellEditor.erase(); break;
    case Action::DeleteRows: runForUser([this] { return deleteSelected(mDeleteSteps ? mDeleteSteps() : RowEdit::DeleteSteps{}); }); break;
    case Action::RefuseDelete: beep(); break;
    case Action::ToggleCheck: mCellEditor.toggleCheck(); break;
    case Action::Type: mCellEditor.type(typed); break;
    // A cell that takes no typing (locked, or the grid read-only) says so: no key is lost unseen.
    case Action::RefuseTyping: soundRefusal(); break;
    }
    return true;
}

QString RecordGrid::cellText(int row, const QString& caption) const
{
    const int col = mColumns->indexOf(caption);
    if (col < 0)
        return QString();
    if (row == mPosition.row())
        return column(col)->text();
    return row < dataRowCount() ? column(col)->displayText(mModel->storedValue(row, col)) : QString();
}

QVariant RecordGrid::cellValue(int row, const QString& caption) const
{
    const int col = mColumns->indexOf(caption);
    if (col < 0)
        return {};
    if (row == mPosition.row())
        return column(col)->value();
    return row < dataRowCount() ? mModel->storedValue(row, col) : QVariant();
}

// Qt events.

void RecordGrid::keyPressEvent(QKeyEvent* event)
{
    takeKey(event->key(), event->modifiers(), event->text(), false);
}

void RecordGrid::paintEvent(QPaintEvent* event)
{
    // What the user sees: the rows area of a shown window, where no parent cuts it off.
    const QRegion sight = window()->isMinimized() ? QRegion() : viewport()->visibleRegion();
    const QScopedValueRollback inSight(mPaintingInSight, sight);
    QTableView::paintEvent(event);
}

bool RecordGrid::cellReadable(const QRect& cell) const
{
    if (cell.isEmpty() || mPaintingInSight.isEmpty())
        return false;
    QRect read = cell;
    const QRect area = viewport()->rect();
    if (cell.width() > area.width()) {
        read = cell.intersected(QRect(area.left(), cell.top(), area.width(), cell.height()));
        if (read.width() != area.width() || read.height() != cell.height())
            return false;
    }
    if (mPaintingInSight.rectCount() == 1)
        return mPaintingInSight.boundingRect().contains(read);
    return QRegion(read).subtracted(mPaintingInSight).isEmpty();
}

bool RecordGrid::viewportEvent(QEvent* event)
{
    // A key the open editor kept and did nothing with comes up to the viewport: the key table has
    // had it once already.
    if (event->type() == QEvent::KeyPress) {
        event->accept();
        return true;
    }
    return QTableView::viewportEvent(event);
}

void RecordGrid::mousePressEvent(QMouseEvent* event)
{
    // A drop-down's list takes no focus: the box or cell it serves keeps its edit and the keys.
    // A press from the window system was given the focus on its way here; asking again would run the
    // leave check of the control left (and its refusal) a second time.
    if (focusPolicy() != Qt::NoFocus && !event->spontaneous())
        setFocus(Qt::MouseFocusReason);
    // The control left refused to be left: the press does nothing more.
    if (QWidget* focus = window()->focusWidget();
        focusPolicy() != Qt::NoFocus && focus && focus != this && !isAncestorOf(focus))
        return;
    const QPoint pos = event->position().toPoint();
    emit mouseDown(buttonOf(event->button()), shiftOf(event->modifiers()), pixelsToTwips(pos.x()), pixelsToTwips(pos.y()));
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    const GridColumn* c = column(index.column());
    if (index.row() == mPosition.row() && index.column() == mPosition.col()) {
        if (c->button() && gridCellButtonRect(visualRect(index)).contains(pos)) {
            emit buttonClick(mPosition.col());
            return;
        }
        if (c->checkBox())
            mCellEditor.toggleCheck();
    } else {
        moveToInSight(index);
    }
    emit click();
}

void RecordGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        emit doubleClicked(index); // raises DblClick
    else
        emit dblClick();
    if (index.isValid() && index.row() == mPosition.row() && index.column() == mPosition.col() && !column(mPosition.col())->checkBox())
        QTableView::edit(index);
}

void RecordGrid::leave(Qt::FocusReason reason)
{
    mLostFocusReason = reason;
    emit lostFocus();
}

void RecordGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // Given the focus while its open editor holds a refused code (a click elsewhere left the grid,
    // and the refusal brought the user back), the grid takes the keys and the code typed next
    // replaces it: the editor shows it selected once the window system is through with the change.
    if (mCellEditor.textWhole() && mDelegate->editor())
        QTimer::singleShot(0, this, [this] { mCellEditor.selectWhole(); });
    if (event->reason() != Qt::PopupFocusReason)
        emit gotFocus();
}

void RecordGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason)
        return;
    QWidget* now = QApplication::focusWidget();
    if (now && (isAncestorOf(now) || now == this))
        return;
    if (!focusCrossesWindows(this, event->reason()) && holdsFocusFrom(now)) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    leave(event->reason());
}

void RecordGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (mSyncing || !current.isValid()) {
        QTableView::currentChanged(current, previous);
        return;
    }
    if (current.row() == mPosition.row() && current.column() == mPosition.col()) {
        QTableView::currentChanged(current, previous);
        return;
    }
    const bool ok = moveToInSight(current);
    if (ok && current.row() == mPosition.row() && current.column() == mPosition.col())
        QTableView::currentChanged(current, previous);
    else
        showCurrent();
}

// A cell the user clicked in sight stays where it stands: writing the row left shows that row for a
// moment, which would scroll the rows under the user's next click.
bool RecordGrid::moveToInSight(const QModelIndex& index)
{
    const int stood = verticalScrollBar()->value();
    // In sight from top to bottom; a column cut off at the side scrolls sideways only.
    const QRect cell = visualRect(index);
    const bool inSight = cell.top() >= 0 && cell.bottom() < viewport()->height();
    const bool moved = runForUser([&] { return moveTo(index.row(), index.column()); });
    if (moved && inSight && index.row() == mPosition.row())
        verticalScrollBar()->setValue(stood);
    return moved;
}

bool RecordGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (mSyncing || !index.isValid())
        return QTableView::edit(index, trigger, event);
    // Only what the edit triggers name opens the cell: moving the current cell does not.
    if (trigger != AllEditTriggers && !(editTriggers() & trigger))
        return false;
    if ((index.row() != mPosition.row() || index.column() != mPosition.col()) && !runForUser([&] { return moveTo(index.row(), index.column()); }))
        return false;
    if (column(mPosition.col())->checkBox() || !canEditCell(mPosition.col()))
        return false;
    if (!mCellEditor.active() && !mCellEditor.begin(0))
        return false;
    return QTableView::edit(index, trigger, event);
}

void RecordGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (mSyncing) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        mCellEditor.cancel();
        return;
    }
    // The editor left for another control (its keys are the key table's, Tab and Enter too).
    if (!mCellEditor.end())
        editor->setFocus();
}

} // namespace platform::ui
