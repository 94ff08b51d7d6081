#include "platform/ui/DropDownGrid.h"

#include "platform/engine/EngineError.h"
#include "platform/engine/SqlFragment.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/GridCellStyle.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace platform::ui {

namespace eng = platform::engine;

class DropDownGrid::ListEvents final : public GridEvents {
public:
    explicit ListEvents(DropDownGrid* list) : mListGrid(list) {}

    // The list's failure is the list's: its window answers whether the grid's message shows.
    int error(RecordGrid&, int dataError) override { return mListGrid->showsOwnMessage(dataError) ? kDataErrDisplay : kDataErrContinue; }

private:
    DropDownGrid* mListGrid;
};

DropDownGrid::DropDownGrid(QWidget* parent) : QFrame(parent, Qt::Popup), mListEvents(std::make_unique<ListEvents>(this))
{
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    mList = new RecordGrid(this);
    mList->setObjectName(QStringLiteral("list"));
    mList->permissions().setAllowAddNew(false);
    mList->permissions().setAllowUpdate(false);
    mList->permissions().setAllowDelete(false);
    mList->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(mList);
    mMirror = new DataControl(this);
    mMirror->setObjectName(QStringLiteral("listRows"));
    mMirror->setVisible(false);
    mMirror->setReadOnly(true);
    // Its navigation arrows are never shown: they must not answer to the names of the window's own.
    for (QToolButton* arrow : mMirror->findChildren<QToolButton*>())
        arrow->setObjectName(QString());
    mList->setDataControl(mMirror);
    // The row Enter takes shows highlighted, wherever the list's row moves (showRowMeant).
    mList->selection().setFollowsRow(true);
    showHeadings();
    connect(mList, &RecordGrid::click, this, [this] { pickCurrent(); });
    mList->setEvents(mListEvents.get());
    resize(320, 180);
}

DropDownGrid::~DropDownGrid() { mList->setEvents(nullptr); }

QVariant ListRow::value(const QString& field) const
{
    for (const auto& [name, value] : mValues) {
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

DropDownGrid* DropDownGrid::of(CellList* list) { return list ? qobject_cast<DropDownGrid*>(list->listWidget()) : nullptr; }

void DropDownGrid::setDataControl(DataControl* dataControl) { mMirror->setMirrorOf(dataControl); }
DataControl* DropDownGrid::sourceDataControl() const { return mMirror->mirrorOf(); }
RecordGrid* DropDownGrid::owner() const { return mOwner; }

int DropDownEvents::listError(DropDownGrid&, int) { return kDataErrDisplay; }

bool DropDownGrid::showsOwnMessage(int dataErr)
{
    if (DataControl* source = sourceDataControl(); source && mFailuresAreTheSources)
        return source->showsOwnMessage(dataErr);
    if (!mEvents)
        return true;
    return mEvents->listError(*this, dataErr) != kDataErrContinue;
}

void DropDownGrid::raiseError(const eng::RaisedError& e)
{
    if (DataControl* source = sourceDataControl(); source && mFailuresAreTheSources) {
        source->reportError(e);
        return;
    }
    eng::setCurrentError(e);
    if (showsOwnMessage(e.number())) {
        msgBox(e.description(), Exclamation, objectName());
        eng::clearCurrentError();
    }
}

GridColumn* DropDownGrid::addColumn(const QString& caption, const QString& dataField, int widthTwips)
{
    GridColumn* column = mList->columns().add(caption, dataField, widthTwips);
    showHeadings();
    return column;
}

void DropDownGrid::setColumnHeaders(bool shown)
{
    mColumnHeaders = shown;
    showHeadings();
}

void DropDownGrid::showHeadings()
{
    const QList<GridColumn*> columns = mList->columns().all();
    const bool headed = std::any_of(columns.begin(), columns.end(), [](const GridColumn* c) { return !c->caption().isEmpty(); });
    mList->horizontalHeader()->setVisible(mColumnHeaders.value_or(headed));
}

QString DropDownGrid::listField() const
{
    if (!mListField.isEmpty())
        return mListField;
    return mList->columnCount() > 0 ? mList->column(0)->dataField() : QString();
}

void DropDownGrid::showAt(const QRect& anchor)
{
    // Each column as wide as its heading and its widest row (never narrower than it was made), the
    // list as wide as its columns within the screen. A long list (every person) is measured on its
    // first rows only, so that it opens at once.
    constexpr int kRowsMeasured = 500;
    showHeadings();
    const QAbstractItemModel* model = mList->model();
    const int measured = std::min(model->rowCount(), kRowsMeasured);
    int width = mList->verticalHeader()->width() + 2 * frameWidth() + 4;
    for (int i = 0; i < mList->columnCount(); ++i) {
        if (mList->isColumnHidden(i))
            continue;
        int need = std::max(8, twipsToPixels(mList->column(i)->width()));
        need = std::max(need, gridHeadingNeed(mList, i));
        for (int row = 0; row < measured; ++row)
            need = std::max(need, gridCellNeed(mList, model->index(row, i)));
        mList->setColumnWidth(i, need);
        width += need;
    }
    if (model->rowCount() * mList->verticalHeader()->defaultSectionSize() > mList->viewport()->height())
        width += mList->verticalScrollBar()->sizeHint().width();
    QPoint at(anchor.left(), anchor.bottom() + 1);
    width = std::max(width, anchor.width());
    if (const QScreen* screen = QGuiApplication::screenAt(anchor.center())) {
        const QRect room = screen->availableGeometry();
        width = std::min(width, room.width());
        at.setX(std::clamp(at.x(), room.left(), room.right() + 1 - width));
        if (at.y() + height() > room.bottom() + 1)
            at.setY(anchor.top() - height() >= room.top() ? anchor.top() - height()
                                                          : std::max(room.top(), room.bottom() + 1 - height()));
    }
    resize(width, height());
    move(at);
    mOpen = true;
    show();
    emit dropDownOpen();
}

void DropDownGrid::openFor(RecordGrid* grid, int col, const QRect& cell)
{
    mAnchor = nullptr;
    mOwner = grid;
    mOwnerKey.reset();
    grid->cellEdit().handCellKey(*this, col);
    mOwnerRow = grid->row();
    mOwnerCol = col;
    mTypeAhead.opened(mList->row());
    showAt(cell);
    if (grid->cellEdit().textWhole())
        standOn(grid->cellEdit().text().trimmed());
    else if (grid->cellEdit().active())
        search(grid->cellEdit().text().trimmed());
    showRowMeant();
}

void DropDownGrid::takeCellKey(const CellListKey& key) { mOwnerKey = std::make_unique<CellListKey>(key); }

void DropDownGrid::openUnder(QWidget* anchor)
{
    mOwner = nullptr;
    mOwnerKey.reset();
    mOwnerRow = -1;
    mOwnerCol = -1;
    mAnchor = anchor;
    mTypeAhead.opened(mList->row());
    showAt(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()));
    showRowMeant();
}

void DropDownGrid::showRowMeant()
{
    mList->selection().clear();
    if (mTypeAhead.rowMeant() && mList->row() < mList->dataRowCount())
        mList->selection().add(mList->bookmark());
}

void DropDownGrid::close()
{
    if (!mOpen)
        return;
    mOpen = false;
    hide();
    emit dropDownClose();
}

bool DropDownGrid::forwardToAnchor(QKeyEvent* event)
{
    if (!mAnchor)
        return false;
    QWidget* box = mAnchor->focusProxy() ? mAnchor->focusProxy() : mAnchor.data();
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<quint16>(event->count()));
    QApplication::sendEvent(box, &copy);
    return true;
}

bool DropDownGrid::passAccessKey(QKeyEvent* event)
{
    const int key = event->key();
    const bool letterOrDigit = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    const Qt::KeyboardModifiers held = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (!letterOrDigit || held != Qt::AltModifier)
        return false;
    QWidget* opener = mAnchor ? (mAnchor->focusProxy() ? mAnchor->focusProxy() : mAnchor.data()) : mOwner.data();
    if (!opener)
        return false;
    // While a popup is open the window's shortcuts do not answer; closed, the key sent on (not
    // spontaneous) is matched against them before the control gets it, as with no list open.
    close();
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus && focus->window() == opener->window() ? focus : opener;
    QKeyEvent copy(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<quint16>(event->count()));
    QApplication::sendEvent(target, &copy);
    return true;
}

void DropDownGrid::keyReleaseEvent(QKeyEvent* event)
{
    if (forwardToAnchor(event))
        return;
    QFrame::keyReleaseEvent(event);
}

void DropDownGrid::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (mOpen) {
        mOpen = false;
        emit dropDownClose();
    }
}

namespace {

// Takes the next release of a button, wherever the window system sends it, to the given window, once;
// a press coming first means that release was lost, and ends the wait.
class ReleaseFollowsPress final : public QObject {
public:
    ReleaseFollowsPress(QWindow* window, Qt::MouseButton button) : mWindow(window), mButton(button)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            deleteLater();
            qApp->removeEventFilter(this);
            return false;
        }
        if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != mButton)
            return false;
        qApp->removeEventFilter(this);
        deleteLater();
        if (!mWindow)
            return false;
        const auto* real = static_cast<QMouseEvent*>(event);
        const QPointF local = mWindow->mapFromGlobal(real->globalPosition());
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, real->globalPosition(), mButton, real->buttons(),
                            real->modifiers());
        QCoreApplication::sendEvent(mWindow, &release);
        return true;
    }

private:
    QPointer<QWindow> mWindow;
    Qt::MouseButton mButton;
};

} // namespace

void DropDownGrid::mousePressEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint())) {
        QFrame::mousePressEvent(event);
        return;
    }
    // A press outside the list closes it and still reaches what it was aimed at (a search box, a
    // button, another cell), as with no list open: the window system does not hand it on here. The
    // button of the box the list hangs under is its open/close toggle: that press only closes it.
    setAttribute(Qt::WA_NoMouseReplay); // where Qt replays the press itself, it would come twice
    const QPointF global = event->globalPosition();
    close();
    QWidget* under = QApplication::widgetAt(global.toPoint());
    if (!under || (mAnchor && mAnchor->isAncestorOf(under) && qobject_cast<QAbstractButton*>(under)))
        return;
    QWindow* window = under->window()->windowHandle();
    if (!window)
        return;
    // Handed on once this press is done with (the list's own press handling is not re-entered by
    // whatever the press starts there, a leave check's message box for one). A quick click's release
    // may have come by then and gone nowhere: it follows the press.
    const Qt::MouseButton button = event->button();
    const Qt::MouseButtons buttons = event->buttons();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    QTimer::singleShot(0, window, [window, global, button, buttons, modifiers] {
        const QPointF local = window->mapFromGlobal(global);
        const bool released = !(QGuiApplication::mouseButtons() & button);
        QMouseEvent press(QEvent::MouseButtonPress, local, local, global, button, buttons, modifiers);
        QCoreApplication::sendEvent(window, &press);
        if (!released) {
            // The release still to come was aimed, with the press, at the list's window: it goes
            // where the press went instead.
            new ReleaseFollowsPress(window, button);
            return;
        }
        // Released already: the release goes where the press went (the window's own dispatch may have
        // handed the real release to the control already, which then never sees this one).
        QWidget* pressed = QApplication::widgetAt(global.toPoint());
        if (!pressed) {
            QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, button, buttons & ~button, modifiers);
            QCoreApplication::sendEvent(window, &release);
            return;
        }
        const QPointF at = pressed->mapFromGlobal(global);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, button, buttons & ~button, modifiers);
        QCoreApplication::sendEvent(pressed, &release);
    });
}

int DropDownGrid::findRow(const QString& field, const QString& text) const
{
    DataControl* dc = dataControl();
    if (!dc || !dc->hasRecordset() || field.isEmpty())
        return -1;
    try {
        eng::ReadRecordset rs = dc->cloneRecordset();
        if (!rs.findFirst(eng::Criteria::equal(field, text)))
            return -1;
        return rs.absolutePosition();
    } catch (const eng::RaisedError&) {
        return -1;
    }
}

bool DropDownGrid::search(const QString& text)
{
    // The first row the text begins, where the list stands (a row it cannot stand on begins none).
    int first = -1;
    DataControl* dc = dataControl();
    if (dc && dc->hasRecordset() && !text.isEmpty()) {
        try {
            eng::ReadRecordset rs = dc->cloneRecordset();
            if (rs.findFirst(eng::Criteria(listField(), eng::Criteria::Like, eng::jetLikeEscape(text) + QLatin1Char('*'))) &&
                mList->setCurrentCell(rs.absolutePosition(), mList->col()))
                first = mList->row();
        } catch (const eng::RaisedError& e) {
            raiseError(e);
        }
    }
    mTypeAhead.typed(text, first);
    showRowMeant();
    return first >= 0;
}

bool DropDownGrid::standOn(const QString& value)
{
    const int row = value.isEmpty() ? -1 : findRow(listField(), value);
    try {
        if (row >= 0 && mList->setCurrentCell(row, mList->col())) {
            mTypeAhead.opened(mList->row());
            showRowMeant();
            return true;
        }
    } catch (const eng::RaisedError& e) {
        raiseError(e);
        return false;
    }
    return search(value);
}

bool DropDownGrid::moveBy(int rows)
{
    const int count = mList->dataRowCount();
    if (count == 0)
        return false;
    const int row = std::clamp(mList->row() + rows, 0, count - 1);
    try {
        if (!mList->setCurrentCell(row, mList->col()))
            return false;
    } catch (const eng::RaisedError&) {
        return false; // a list that cannot be read stays where it is
    }
    mTypeAhead.movedTo(mList->row());
    showRowMeant();
    return true;
}

QVariant DropDownGrid::valueAt(int row) const
{
    const GridColumn* c = mList->columns().byField(listField());
    if (c)
        return mList->cellValue(row, c->caption());
    DataControl* dc = dataControl();
    if (!dc || !dc->hasRecordset())
        return {};
    try {
        eng::ReadRecordset rs = dc->cloneRecordset();
        rs.setAbsolutePosition(row);
        return rs.value(listField());
    } catch (const eng::RaisedError&) {
        return {};
    }
}

ListRow DropDownGrid::rowValues(int row) const
{
    ListRow out;
    if (row < 0 || !mMirror->hasRecordset())
        return out;
    try {
        eng::ReadRecordset rs = mMirror->cloneRecordset();
        if (row >= rs.recordCount())
            return out;
        rs.setAbsolutePosition(row);
        for (int i = 0; i < rs.fieldCount(); ++i)
            out.mValues.append({rs.fieldName(i), rs.value(i)});
        out.mBookmark = rs.bookmark();
        out.mRow = row;
    } catch (const eng::RaisedError&) {
        return {};
    }
    return out;
}

ListRow DropDownGrid::currentRow() const { return mTypeAhead.rowMeant() ? rowValues(mList->row()) : ListRow(); }

bool DropDownGrid::chooseRow(int row)
{
    if (row < 0 || row >= mList->dataRowCount())
        return false;
    if (mOwner && (mOwner->row() != mOwnerRow || mOwner->col() != mOwnerCol)) {
        close();
        return false;
    }
    try {
        if (!mList->setCurrentCell(row, mList->col()))
            return false;
    } catch (const eng::RaisedError& e) {
        raiseError(e);
        return false;
    }
    const QVariant value = valueAt(row);
    const QString text = value.isNull() ? QString() : value.toString();
    if (mOwner && mOwnerCol >= 0 && mOwnerKey) {
        GridColumn* c = mOwner->column(mOwnerCol);
        if (!mOwner->cellEdit().active())
            mOwner->cellEdit().listBeginsEdit(*mOwnerKey);
        mOwner->cellEdit().listSetsText(*mOwnerKey, c ? c->displayText(value) : text);
    }
    const ListRow values = rowValues(row);
    mClosingOnPick = true;
    close();
    mClosingOnPick = false;
    emit valuePicked(text, mList->bookmark());
    emit picked(values);
    // The pick ends the cell's edit (its column checks run now), so a key typed next starts anew
    // instead of being added to the picked code.
    if (mOwner && mOwner->cellEdit().active())
        mOwner->cellEdit().end();
    return true;
}

bool DropDownGrid::chooseByFirstColumn(const QString& text)
{
    if (mList->columnCount() == 0)
        return false;
    return chooseRow(findRow(mList->column(0)->dataField(), text));
}

bool DropDownGrid::pickCurrent() { return chooseRow(mList->row()); }

bool DropDownGrid::pickOnEnter()
{
    // The list's own current row is the row it stands on (a bookmark the combo follows moves it too).
    if (mTypeAhead.rowMeant())
        return pickCurrent();
    close();
    return false;
}

void DropDownGrid::keyPressEvent(QKeyEvent* event)
{
    // The open list holds the keyboard, but typing belongs to the box it hangs under: every key
    // goes there (its key events, its text and the search, Enter picking, Esc closing).
    if (passAccessKey(event) || forwardToAnchor(event))
        return;
    switch (event->key()) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Up: moveBy(-1); return;
    case Qt::Key_Down: moveBy(1); return;
    default: break;
    }
    // Typing goes on in the owner's cell, and the list follows it; Enter and Tab are the cell's
    // keys as well (its key events run, and leaving the cell closes the list).
    const bool cellKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab ||
                         event->key() == Qt::Key_Backtab;
    if (mOwner && mOwnerKey && (cellKey || !event->text().isEmpty())) {
        mOwner->cellEdit().listTypes(*mOwnerKey, event->key(), event->modifiers(), event->text());
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pickOnEnter();
        return;
    }
    QFrame::keyPressEvent(event);
}

} // namespace platform::ui
