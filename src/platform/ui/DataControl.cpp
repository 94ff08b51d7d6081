#include "platform/ui/DataControl.h"

#include "platform/engine/DBEngine.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/TextRules.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/BoxText.h"
#include "platform/ui/GridPosition.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/Prompts.h"

#include <QFileInfo>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <QStyle>
#include <QToolButton>

namespace platform::ui {

namespace eng = platform::engine;

// A simple control bound to one field: its user property carries the value, its notify signal the
// changes (those made while the data control fills it do not count).
struct DataControl::Binding {
    QPointer<QWidget> widget;
    QString field;
    int box = 0; // its number in the row edit
    QMetaProperty property;
    QMetaObject::Connection connection;
    QPointer<QObject> relay;
};

// Carries a notify signal of any signature to a function.
class BindingRelay : public QObject {
    Q_OBJECT
public:
    BindingRelay(QObject* parent, std::function<void()> fn) : QObject(parent), mFn(std::move(fn)) {}
public slots:
    void fire() { mFn(); }

private:
    std::function<void()> mFn;
};

namespace {

// A line edit's own length limit may split a character; its lone half is never written.
QVariant wholeCharacters(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return value;
    return platform::runtime::gsText_WithoutSplitHalves(value.toString());
}

QVariant shownValue(const QVariant& value, const QMetaProperty& property)
{
    if (property.metaType().id() == QMetaType::Bool)
        return value.isNull() ? false : value.toBool();
    if (value.isNull())
        return QString();
    if (value.metaType().id() == QMetaType::QDate)
        return runtime::format(value, QStringLiteral("mm/dd/yyyy"));
    return runtime::format(value);
}

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a);
    const QFileInfo fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}

eng::RaisedError noRecordset()
{
    eng::setCurrentError(91, QStringLiteral("DataControl"), QStringLiteral("Object variable or With block variable not set"));
    return eng::RaisedError(91, QStringLiteral("Object variable or With block variable not set"), QStringLiteral("DataControl"));
}

} // namespace

DataControl::DataControl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto button = [this, layout](const char* name, QStyle::StandardPixmap icon, auto handler) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, [this, handler] { runForUser([this, handler] { (this->*handler)(); }); });
        b->installEventFilter(this);
        layout->addWidget(b);
        return b;
    };
    mFirst = button("cmdFirst", QStyle::SP_MediaSkipBackward, &DataControl::moveFirst);
    mPrevious = button("cmdPrevious", QStyle::SP_MediaSeekBackward, &DataControl::movePrevious);
    mCaption = new QLabel(this);
    mCaption->setAlignment(Qt::AlignCenter);
    layout->addWidget(mCaption, 1);
    mNext = button("cmdNext", QStyle::SP_MediaSeekForward, &DataControl::moveNext);
    mLast = button("cmdLast", QStyle::SP_MediaSkipForward, &DataControl::moveLast);
    updateButtons();
    connect(&mRow, &RowEdit::cellSet, this, &DataControl::showCellInBoxes);
}

DataControl::~DataControl()
{
    for (const auto& b : mBindings) {
        QObject::disconnect(b->connection);
        delete b->relay.data();
    }
}

QString DataControl::caption() const { return mCaption->text(); }
void DataControl::setCaption(const QString& caption) { mCaption->setText(caption); }

void DataControl::makeCompact()
{
    for (QToolButton* b : {mFirst, mPrevious, mNext, mLast})
        b->setFixedSize(b->iconSize() + QSize(4, 4));
    mCaption->setMargin(2);
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
}

void DataControl::setReadOnly(bool readOnly)
{
    if (mReadOnly == readOnly)
        return;
    mReadOnly = readOnly;
    emit readOnlyChanged(readOnly);
}

void DataControl::setDatabase(const eng::Database& db)
{
    mDatabase = db;
    mDatabaseName = db.isOpen() ? db.name() : QString();
}

void DataControl::setDatabaseName(const QString& path)
{
    mDatabaseName = path;
    if (mDatabase.isOpen() && !sameFile(mDatabase.name(), path))
        mDatabase = eng::Database();
}

// One connection per file and workspace: a second connection to the application database would
// stand outside its transactions and wait on its locks.
void DataControl::openDatabaseByName()
{
    if (mDatabase.isOpen() || mDatabaseName.trimmed().isEmpty())
        return;
    eng::Workspace workspace = eng::DBEngine::instance().defaultWorkspace();
    for (const eng::Database& open : workspace.databases()) {
        if (sameFile(open.name(), mDatabaseName)) {
            mDatabase = open;
            return;
        }
    }
    mDatabase = workspace.openDatabase(mDatabaseName);
}

void DataControl::rereadRows(const QList<int>& positions)
{
    if (!mRs)
        return;
    mRs->dropFetched();
    for (int position : positions)
        emit rowUpdated(position);
}

void DataControl::keepRowsAsShown(const QList<eng::Bookmark>& rows)
{
    if (!mRs || mMirrorOf || mRs->type() == eng::dbOpenForwardOnly || !mRs->updatable())
        return;
    try {
        mRs->keepAsShown(rows);
    } catch (const eng::RaisedError&) {
        // A row that cannot be read now is judged as its write reads it.
    }
}

void DataControl::refresh() { refreshAt(0); }

void DataControl::refreshInPlace() { refreshAt(mRs ? mRs->absolutePosition() : 0); }

void DataControl::refreshKeepingRecord()
{
    eng::Bookmark keep;
    int place = 0;
    if (mRs && mRs->type() != eng::dbOpenForwardOnly && mRs->absolutePosition() >= 0) {
        place = mRs->absolutePosition();
        // A record being added is stored nowhere: its place is all there is to keep.
        if (!mNewRowShown && mRs->editMode() != eng::dbEditAdd)
            keep = mRs->bookmark();
    }
    refreshAt(place, keep);
}

bool DataControl::recordDeleted() const
{
    if (!mRs || mNewRowShown || mRs->editMode() == eng::dbEditAdd || mRs->bof() || mRs->eof())
        return false;
    try {
        return mRs->currentDeleted();
    } catch (const eng::RaisedError&) {
        return false;
    }
}

void DataControl::requireRecordStored() const
{
    if (recordDeleted())
        eng::raiseEngineError(eng::err::RecordDeleted, eng::standardDescription(eng::err::RecordDeleted), QStringLiteral("Recordset.Edit"));
}

bool DataControl::refreshIfDeleted()
{
    if (!recordDeleted())
        return false;
    refreshInPlace();
    return true;
}

void DataControl::refreshAt(int place, const eng::Bookmark& keep)
{
    discardAll();
    takeRows({});
    if (mMirrorOf) {
        if (mMirrorOf->hasRecordset()) {
            takeRows(mMirrorOf->mRs->clone());
            if (mRs->recordCount() > 0)
                mRs->moveFirst();
        }
    } else if (!mSource.isEmpty()) {
        try {
            openDatabaseByName();
            takeRows(mDatabase.openRecordset(mSource, mType, mReadOnly ? eng::dbReadOnly : 0));
            if (const int n = mRs->recordCount(); n > 0) {
                if (const int kept = mRs->positionOf(keep); kept >= 0)
                    mRs->setAbsolutePosition(kept);
                else if (place > 0)
                    mRs->setAbsolutePosition(std::min(place, n - 1));
            }
        } catch (const eng::RaisedError& e) {
            eng::setCurrentError(e);
            emit recordsetReplaced();
            showAll();
            throw;
        }
    }
    emit recordsetReplaced();
    showAll();
    emit reposition();
}

void DataControl::setMirrorOf(DataControl* source)
{
    if (mMirrorOf)
        disconnect(mMirrorOf, nullptr, this, nullptr);
    mMirrorOf = source;
    setReadOnly(source != nullptr);
    if (!source)
        return;
    connect(source, &DataControl::recordsetReplaced, this, &DataControl::refreshMirror);
    connect(source, &DataControl::rowInserted, this, &DataControl::refreshMirror);
    connect(source, &DataControl::rowRemoved, this, &DataControl::refreshMirror);
    connect(source, &DataControl::rowUpdated, this, &DataControl::rowUpdated);
    refreshMirror();
}

void DataControl::refreshMirror()
{
    try {
        refresh();
    } catch (const eng::RaisedError& e) {
        reportError(e);
    }
}

void DataControl::close()
{
    discardAll();
    takeRows({});
    emit recordsetReplaced();
    showAll();
}

void DataControl::takeRows(std::optional<eng::Recordset> rows)
{
    mRs = nullptr;
    mRead = rows ? std::make_unique<eng::ReadRecordset>(std::move(*rows), mRs) : nullptr;
    declareShownFields();
}

void DataControl::declareShownFields()
{
    if (!mRs || mMirrorOf || mRs->type() == eng::dbOpenForwardOnly)
        return;
    QList<int> fields;
    try {
        for (const auto& b : mBindings) {
            if (b->widget && !b->field.isEmpty())
                fields.append(mRs->fieldIndex(b->field));
        }
    } catch (const eng::RaisedError&) {
        // A field the rows lack: its box shows nothing of them.
    }
    try {
        mRs->showFields(this, fields);
    } catch (const eng::RaisedError&) {
        // Rows closed meanwhile: nothing to judge.
    }
}

bool DataControl::boxInSight(const QWidget* box)
{
    return box && box->isVisible() && !box->visibleRegion().isEmpty() && !box->window()->isMinimized();
}

void DataControl::boxesShown(const QList<const QWidget*>& boxes)
{
    if (!mRs || mMirrorOf || mNewRowShown || mRs->type() == eng::dbOpenForwardOnly || mRs->editMode() != eng::dbEditNone ||
        mRs->bof() || mRs->eof())
        return;
    QList<int> fields;
    try {
        for (const auto& b : mBindings) {
            if (b->widget && !b->field.isEmpty() && boxes.contains(b->widget) && boxInSight(b->widget) && !mRow.boxChanged(b->box))
                fields.append(mRs->fieldIndex(b->field));
        }
        if (!fields.isEmpty())
            mRs->shownAgain(fields);
    } catch (const eng::RaisedError&) {
        // A row deleted elsewhere shows empty; its write reports it.
    }
}

const eng::ReadRecordset& DataControl::recordset() const
{
    if (!mRead)
        throw noRecordset();
    return *mRead;
}

bool DataControl::currentAsRead() const
{
    try {
        recordset().checkUnchanged();
        return true;
    } catch (const eng::RaisedError&) {
        return false;
    }
}

void DataControl::checkField(const QString& field, const QVariant& value) const
{
    recordset().checkValue(field, value);
}

eng::ReadRecordset DataControl::cloneRecordset() const
{
    if (!mRead)
        throw noRecordset();
    return mRead->clone();
}

int DataControl::recordCount() const { return mRs ? mRs->recordCount() : 0; }
int DataControl::position() const { return mRs ? mRs->absolutePosition() : -1; }
bool DataControl::bof() const { return !mRs || mRs->bof(); }
bool DataControl::eof() const { return !mRs || mRs->eof(); }

int DataControl::editMode() const
{
    if (!mRs)
        return eng::dbEditNone;
    const int mode = mRs->editMode();
    if (mode == eng::dbEditNone && dataChanged())
        return eng::dbEditInProgress;
    return mode;
}

bool DataControl::boxesChanged() const
{
    for (const auto& b : mBindings) {
        if (b->widget && mRow.boxChanged(b->box))
            return true;
    }
    return false;
}

bool DataControl::dataChanged() const { return boxesChanged() || mRow.cellsChanged(); }

bool DataControl::recordIsNew() const { return mRs && (mRs->editMode() == eng::dbEditAdd || mNewRowShown); }

void DataControl::requireWritable(const char* operation) const
{
    if (!mRs)
        throw noRecordset();
    if (mReadOnly) {
        const QString source = QStringLiteral("DataControl.") + QLatin1String(operation);
        eng::setCurrentError(eng::err::ReadOnly, source, eng::standardDescription(eng::err::ReadOnly));
        eng::raiseEngineError(eng::err::ReadOnly, eng::standardDescription(eng::err::ReadOnly), source);
    }
}

void DataControl::noteChangeStarted(bool adding)
{
    if (!mRs || mReadOnly || mRs->editMode() != eng::dbEditNone)
        return;
    try {
        if (adding) {
            mRs->addNew();
            // The new record shows in the bound controls as AddNew shows it: empty.
            for (const auto& b : mBindings)
                if (!mRow.boxChanged(b->box))
                    fillBinding(*b);
        } else if (!mRs->bof() && !mRs->eof()) {
            mRs->edit();
        }
    } catch (const eng::RaisedError&) {
        // The write reports it; the edit mode only mirrors the pending change.
    }
}

void DataControl::noteChangeDropped()
{
    if (mRs && mRs->editMode() != eng::dbEditNone && !dataChanged()) {
        mRs->cancelUpdate();
        RowRecord::dropFields();
    }
}

// False when there was nothing to write; recordWritten once the record itself is (its unit may
// still roll back).
bool DataControl::write(bool& recordWritten)
{
    requireWritable("Update");
    eng::Recordset& rs = *mRs;
    const bool adding = rs.editMode() == eng::dbEditAdd || mRow.isAdding();
    const int before = rs.recordCount();
    const int modeBefore = rs.editMode();
    bool unchanged = false;
    try {
        if (rs.editMode() == eng::dbEditNone) {
            if (mRow.isAdding())
                rs.addNew();
            else
                rs.edit();
        }
        RowRecord::writeFields(rs);
        for (const auto& b : mBindings) {
            if (b->widget && !b->field.isEmpty() && mRow.boxChanged(b->box))
                rs.setValue(b->field, wholeCharacters(b->property.read(b->widget)));
        }
        RowRecord::writeCells(rs);
        // No change, no write: what was typed or set equals the record as stored.
        unchanged = !adding && !rs.editChanged();
        if (!unchanged)
            rs.update();
    } catch (...) {
        // A refused write leaves the record as it was: what is typed stays pending in the row edit
        // alone, so a retry, an Undo or a move reads the record as stored (a new one as nothing).
        editAgain(modeBefore);
        throw;
    }
    if (unchanged) {
        discardAll();
        showAll();
        return false;
    }
    recordWritten = true;
    RowRecord::boxesWritten();
    for (const auto& b : mBindings) {
        if (b->widget)
            b->widget->setProperty("DataChanged", false);
    }
    if (adding && rs.recordCount() > before)
        emit rowInserted(rs.recordCount() - 1);
    else if (!adding && rs.absolutePosition() >= 0)
        emit rowUpdated(rs.absolutePosition());
    RowRecord::written();
    return true;
}

// Nobody answering: every operation goes on as it was asked, every failure with its message.
Validation DataEvents::validate(DataControl&, int action, bool save) { return {action, save}; }
int DataEvents::dataError(DataControl&, int) { return kDataErrDisplay; }
void DataEvents::writeWithRecord(DataControl&, WriteUnit&) {}
void DataEvents::deleteWithRecord(DataControl&, WriteUnit&) {}

DataEvents& DataControl::answerer() const
{
    struct Nobody final : DataEvents {};
    static Nobody nobody;
    return mEvents ? *mEvents : nobody;
}

struct WriteUnit::State {
    eng::Database db;
    bool open = true;
};

WriteUnit::WriteUnit(const eng::Database& db) : mState(std::make_shared<State>(State{db})) {}

WriteUnit::WriteUnit(const WriteUnit& other) : mState(other.mState), mOwner(false) {}

WriteUnit::~WriteUnit()
{
    if (mOwner)
        mState->open = false;
}

bool WriteUnit::isOpen() const { return mState->open && mState->db.workspace().transactionLevel() > 0; }

eng::Database& WriteUnit::database() const
{
    if (!isOpen())
        throw eng::RaisedError(eng::err::NoTransaction, eng::standardDescription(eng::err::NoTransaction), QStringLiteral("WriteUnit"));
    return mState->db;
}

bool DataControl::holdsChange() const
{
    if (!mRs)
        return false;
    if (mRs->editMode() == eng::dbEditAdd || mRow.isAdding())
        return true;
    if (mRs->editMode() == eng::dbEditInProgress && mRs->editChanged())
        return true;
    for (const auto& b : mBindings) {
        if (b->widget && !b->field.isEmpty() && mRow.boxChanged(b->box) &&
            mRs->wouldChange(b->field, wholeCharacters(b->property.read(b->widget))))
            return true;
    }
    return mRow.holdsChange(*mRs);
}

void DataControl::updateRecord()
{
    bool written = false;
    bool recordWritten = false;
    try {
        if (!mWriteInTransaction) {
            written = write(recordWritten);
        } else {
            // A unit that rolls back leaves a stored record's edit pending again; not a new
            // record's (its recordset has counted the row it added).
            const RowEdit::Held before = RowRecord::held();
            const bool storedRecord = mRs->editMode() != eng::dbEditAdd && !mRow.isAdding();
            try {
                eng::Transaction tx(mDatabase.workspace());
                written = write(recordWritten);
                if (written) {
                    WriteUnit unit(mDatabase);
                    answerer().writeWithRecord(*this, unit);
                }
                tx.commit();
            } catch (...) {
                if (recordWritten && storedRecord)
                    pendingAgain(before);
                else if (recordWritten)
                    addPendingAgain(before);
                throw;
            }
        }
    } catch (const eng::RaisedError& e) {
        eng::setCurrentError(e);
        throw;
    }
    if (written)
        emit writeCommitted();
}

void DataControl::pendingAgain(const RowEdit::Held& before)
{
    // What the unit read of the record is no longer what is stored.
    mRs->dropFetched();
    RowRecord::restore(before);
    for (const auto& b : mBindings) {
        if (b->widget && mRow.boxChanged(b->box))
            b->widget->setProperty("DataChanged", true);
    }
    noteChangeStarted(false);
    if (mRs->absolutePosition() >= 0)
        emit rowUpdated(mRs->absolutePosition());
}

void DataControl::addPendingAgain(const RowEdit::Held& before)
{
    // The row the write added went with its unit; it was the last of the rows.
    const int at = mRs->recordCount() - 1;
    mRs->forgetRow(mRs->lastModified());
    if (at >= 0 && mRs->recordCount() == at)
        emit rowRemoved(at);
    RowRecord::restore(before);
    for (const auto& b : mBindings) {
        if (b->widget && mRow.boxChanged(b->box))
            b->widget->setProperty("DataChanged", true);
    }
    editAgain(eng::dbEditAdd);
}

void DataControl::editAgain(int mode)
{
    if (mRs->editMode() != eng::dbEditNone)
        mRs->cancelUpdate();
    try {
        if (mode == eng::dbEditAdd)
            mRs->addNew();
        else if (mode == eng::dbEditInProgress && !mRs->bof() && !mRs->eof())
            mRs->edit();
    } catch (const eng::RaisedError&) {
        // The edit mode only mirrors the pending change; the next write reports the failure.
    }
}

// Validate, then the write of what is pending, after the row edit's own checks (RowEdit::commit).
// A row that Validate does not save is dropped, the program's defaults in it too. False when
// cancelled.
struct DataControl::PositionHolds {
    std::vector<GridPosition::Hold> holds;
    // The record moved: each grid ends on the column the user stood on.
    void moved()
    {
        for (GridPosition::Hold& hold : holds)
            hold.moved();
    }
};

void DataControl::holdPosition(GridPosition* position)
{
    if (!mPositions.contains(position))
        mPositions.append(position);
}

void DataControl::forgetPosition(GridPosition* position) { mPositions.removeAll(position); }

DataControl::PositionHolds DataControl::holdPositions()
{
    PositionHolds held;
    held.holds.reserve(static_cast<size_t>(mPositions.size()));
    for (GridPosition* position : std::as_const(mPositions))
        held.holds.push_back(position->hold());
    return held;
}

bool DataControl::commitPending(int action)
{
    // The cells of a record another workstation deleted read blank: its checks would refuse what
    // was never typed. Refused as its write is.
    if (mRow.holdsUserChange())
        requireRecordStored();
    return mRow.commit(action);
}

bool DataControl::writeRow(int action, bool save)
{
    if (!mRs)
        return true;
    // What the write does on the way (a check making its column current, a question) scrolls no
    // grid sideways; it ends on the cell its checks left current.
    const PositionHolds held = holdPositions();
    const Validation answer = answerer().validate(*this, action, save);
    if (answer.action == DataActionCancel) {
        emit actionCancelled();
        return false;
    }
    if (!answer.save) {
        if (mRs->editMode() != eng::dbEditNone || mRow.pending() != RowEdit::Pending::Nothing)
            discardAll();
        return true;
    }
    if (!dataChanged() && mRs->editMode() == eng::dbEditNone)
        return true;
    updateRecord();
    return true;
}

void DataControl::discardAll()
{
    if (mRs && mRs->editMode() != eng::dbEditNone)
        mRs->cancelUpdate();
    RowRecord::dropAll();
    for (const auto& b : mBindings)
        fillBinding(*b);
}

void DataControl::updateControls() { mRow.takeBackRecord(RowEdit::Show::Current); }

void DataControl::showStoredRecord()
{
    // What is taken back is never written, and the rows are read again only without an edit.
    if (mRs && mRs->editMode() != eng::dbEditNone)
        mRs->cancelUpdate();
    if (mRs)
        mRs->dropFetched();
    mRow.takeBackRecord(RowEdit::Show::Current);
    if (mRs && mRs->absolutePosition() >= 0)
        emit rowUpdated(mRs->absolutePosition());
}

void DataControl::rowTakenBack(bool showCurrent)
{
    if (mRs && mRs->editMode() != eng::dbEditNone)
        mRs->cancelUpdate();
    // A record another workstation deleted is not shown again, blank: the rows as stored are.
    if (refreshIfDeleted())
        return;
    for (const auto& b : mBindings)
        fillBinding(*b);
    if (!showCurrent) {
        updateButtons();
        return;
    }
    // Leaving the row for adding is a reposition, as entering it was: what follows the current
    // record (a detail list) shows the record's again, not the new row's.
    const bool leftNewRow = mNewRowShown;
    showAll();
    if (leftNewRow)
        emit reposition();
}

void DataControl::showUnchangedBoxes()
{
    if (!mRs || mNewRowShown || mRs->editMode() == eng::dbEditAdd)
        return;
    for (const auto& b : mBindings) {
        if (b->widget && !b->field.isEmpty() && !mRow.boxChanged(b->box))
            fillBinding(*b);
    }
    if (mRs->absolutePosition() >= 0)
        emit rowUpdated(mRs->absolutePosition());
}

void DataControl::showNewRow()
{
    mNewRowShown = true;
    for (const auto& b : mBindings)
        fillBinding(*b);
    updateButtons();
    emit reposition();
}

void DataControl::showAll()
{
    mNewRowShown = false;
    for (const auto& b : mBindings)
        fillBinding(*b);
    // The record shown is held as it was read, as a grid bound here painted it (its clone holds it
    // until the grid reads its rows anew): its edit and delete compare with what the user saw.
    // Shown in bound boxes the user sees, it is what the user saw of it from now on, box by box
    // (a record read again after the multi-user message, then saved again, is judged by what shows
    // now); a box on a page not shown keeps what was shown or written before, until it is shown.
    if (mRs && mRs->editMode() == eng::dbEditNone && !mRs->bof() && !mRs->eof() && mRs->fieldCount() > 0) {
        try {
            mRs->value(0);
            QList<const QWidget*> boxes;
            for (const auto& b : mBindings)
                boxes.append(b->widget);
            boxesShown(boxes);
        } catch (const eng::RaisedError&) {
            // A row deleted elsewhere shows empty; its write reports it.
        }
    }
    mRow.showCurrent();
    updateButtons();
}

bool DataControl::moveBy(int action, const std::function<void()>& move)
{
    if (!mRs)
        throw noRecordset();
    // The grids stand still sideways while the record is left and written; moved, they end on the
    // column the user stood on, and refused, on the cell the checks made current.
    PositionHolds held = holdPositions();
    if (!commitPending(action))
        return false;
    move();
    showAll();
    held.moved();
    emit reposition();
    return true;
}

bool DataControl::moveFirst()
{
    return moveBy(DataActionMoveFirst, [this] { mRs->moveFirst(); });
}

bool DataControl::movePrevious()
{
    return moveBy(DataActionMovePrevious, [this] {
        if (!mRs->bof())
            mRs->movePrevious();
        if (mRs->bof() && mRs->recordCount() > 0)
            mRs->moveFirst();
    });
}

bool DataControl::moveNext()
{
    return moveBy(DataActionMoveNext, [this] {
        if (!mRs->eof())
            mRs->moveNext();
        if (mRs->eof() && mRs->recordCount() > 0)
            mRs->moveLast();
    });
}

bool DataControl::moveLast()
{
    return moveBy(DataActionMoveLast, [this] { mRs->moveLast(); });
}

bool DataControl::moveTo(int position, int action)
{
    return moveBy(action, [this, position] { mRs->setAbsolutePosition(position); });
}

bool DataControl::moveToBookmark(const eng::Bookmark& bookmark)
{
    return moveBy(DataActionBookmark, [this, bookmark] { mRs->setBookmark(bookmark); });
}

bool DataControl::addNew()
{
    if (!mRs)
        throw noRecordset();
    if (!commitPending(DataActionAddNew))
        return false;
    requireWritable("AddNew");
    mRs->addNew();
    for (const auto& b : mBindings)
        fillBinding(*b);
    updateButtons();
    return true;
}

bool DataControl::update()
{
    if (!mRs)
        throw noRecordset();
    if (!dataChanged() && mRs->editMode() == eng::dbEditNone)
        return true;
    // A new record written becomes the current one: the grids stand still sideways meanwhile.
    const PositionHolds held = holdPositions();
    const int mode = mRs->editMode();
    if (!commitPending(DataActionUpdate))
        return false;
    // A new record becomes the current one, as the grid shows it.
    if (mode == eng::dbEditAdd && mRs->lastModified().valid) {
        mRs->setBookmark(mRs->lastModified());
        showAll();
        emit reposition();
    }
    return true;
}

bool DataControl::deleteRecords(const QList<eng::Bookmark>& rows)
{
    if (rows.isEmpty())
        return deleteCurrent();
    // A row of several selected: what is pending on the current one goes first.
    if (mRow.cellsChanged() || editMode() != eng::dbEditNone)
        updateControls();
    if (!mRs)
        throw noRecordset();
    if (rows.size() == 1) {
        mRs->setBookmark(rows.first());
        return deleteCurrent();
    }
    // Several: each asked, then all of them in one delete, or none.
    QList<int> positions;
    for (const eng::Bookmark& at : rows) {
        mRs->setBookmark(at);
        if (!deleteValidated())
            return false;
        positions.append(mRs->absolutePosition());
    }
    // The last one's place once the rows before it had gone, as one delete after the other leaves it.
    const int last = positions.last();
    const int at = last - static_cast<int>(std::count_if(positions.cbegin(), positions.cend() - 1, [last](int p) { return p < last; }));
    return removeRows([this, &rows] { mRs->deleteRecords(rows); }, positions, at);
}

bool DataControl::deleteValidated()
{
    if (answerer().validate(*this, DataActionDelete, dataChanged()).action == DataActionCancel) {
        emit actionCancelled();
        return false;
    }
    return true;
}

bool DataControl::deleteCurrent()
{
    if (!mRs)
        throw noRecordset();
    if (!deleteValidated())
        return false;
    const int pos = mRs->absolutePosition();
    return removeRows([this] { mRs->deleteRecord(); }, {pos}, pos);
}

bool DataControl::removeRows(const std::function<void()>& remove, QList<int> positions, int at)
{
    requireWritable("Delete");
    if (mRs->editMode() != eng::dbEditNone || mRow.pending() != RowEdit::Pending::Nothing)
        discardAll();
    bool removed = false;
    try {
        if (!mWriteInTransaction) {
            remove();
        } else {
            // What goes with the rows is written first: the rows leave the recordset only once the
            // rest of the unit stands.
            eng::Transaction tx(mDatabase.workspace());
            {
                WriteUnit unit(mDatabase);
                answerer().deleteWithRecord(*this, unit);
            }
            remove();
            removed = true;
            tx.commit();
        }
    } catch (const eng::RaisedError& e) {
        // Rows gone from the recordset whose unit then rolled back are stored still: read them again.
        if (removed) {
            try {
                refreshInPlace();
            } catch (const eng::RaisedError&) {
                // The failure of the delete is the one reported.
            }
        }
        eng::setCurrentError(e);
        throw;
    }
    std::sort(positions.begin(), positions.end(), std::greater<>());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    for (int p : positions)
        emit rowRemoved(p);
    const int n = mRs->recordCount();
    if (n > 0)
        mRs->setAbsolutePosition(std::min(at, n - 1));
    showAll();
    emit reposition();
    return true;
}

bool DataControl::validateForClose()
{
    return commitPending(DataActionUnload);
}

bool DataControl::runForUser(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const eng::RaisedError& e) {
        reportError(e);
        return false;
    }
}

bool DataControl::showsOwnMessage(int dataErr)
{
    if (mMirrorOf)
        return mMirrorOf->showsOwnMessage(dataErr);
    return answerer().dataError(*this, dataErr) != kDataErrContinue;
}

void DataControl::reportError(const eng::RaisedError& e)
{
    // A mirror reads its source's rows: a failure of its reading is the source's.
    if (mMirrorOf) {
        mMirrorOf->reportError(e);
        return;
    }
    eng::setCurrentError(e);
    // Failures of engine writes stand in the engine's collection: reported as the bound controls do.
    const bool engineFailure = dynamic_cast<const eng::EngineError*>(&e) != nullptr;
    const int dataErr = engineFailure ? kDataErrDataControl : e.number();
    if (answerer().dataError(*this, dataErr) != kDataErrContinue) {
        msgBox(e.description(), Exclamation, objectName());
        eng::clearCurrentError();
    }
    // Reported, a record another workstation deleted leaves no blank row behind (where the handler
    // has not shown the rows as stored already).
    if (e.number() == eng::err::RecordDeleted)
        runForUser([this] { refreshIfDeleted(); });
}

namespace {

// A box shows a new record from its start, a multi-line one from its first line: the box keeps its caret and scroll
// position across texts, and a text put in before the box is laid out leaves it on its last line.
void showFromTheTop(QWidget* widget)
{
    QAbstractScrollArea* box = nullptr;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        plain->moveCursor(QTextCursor::Start);
        box = plain;
    } else if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        rich->moveCursor(QTextCursor::Start);
        box = rich;
    }
    if (auto* line = qobject_cast<QLineEdit*>(widget); line && !qobject_cast<MaskedEdit*>(line))
        line->setCursorPosition(0); // a record shown shows each text from its start, focus or not
    if (box) {
        box->verticalScrollBar()->setValue(box->verticalScrollBar()->minimum());
        box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->minimum());
    }
}

} // namespace

void DataControl::fillBinding(Binding& b)
{
    if (!b.widget)
        return;
    if (b.field.isEmpty()) {
        // A box that edits the record without a field of it: the screen shows it; nothing changed.
        RowRecord::setBoxChanged(b.box, false);
        b.widget->setProperty("DataChanged", false);
        return;
    }
    QVariant value;
    if (mRs && !mNewRowShown && mRs->editMode() != eng::dbEditAdd && !mRs->bof() && !mRs->eof()) {
        try {
            value = mRs->value(b.field);
        } catch (const eng::RaisedError&) {
            value = QVariant(); // a field the record source lacks shows empty
        }
    }
    {
        const QScopedValueRollback filling(mFilling, true);
        b.property.write(b.widget, shownValue(value, b.property));
        showFromTheTop(b.widget);
    }
    RowRecord::setBoxChanged(b.box, false);
    b.widget->setProperty("DataChanged", false);
}

void DataControl::bindingChanged(Binding& b)
{
    if (mFilling)
        return;
    // A viewer's pick in a box without a field changes nothing.
    if (b.field.isEmpty() && mReadOnly)
        return;
    if (!mRow.boxChanged(b.box)) {
        if (b.widget)
            b.widget->setProperty("DataChanged", true);
        mRow.changeBox(b.box);
    }
    showBoxInCell(b);
}

// The field shown twice, in a cell of the grid and in a box: the box changed last, the cell shows
// what it holds.
void DataControl::showBoxInCell(Binding& b)
{
    const RowColumns* columns = mRow.columns();
    if (!b.widget || b.field.isEmpty() || !columns)
        return;
    const int col = columns->cellOfField(b.field);
    if (col < 0)
        return;
    const QVariant value = wholeCharacters(b.property.read(b.widget));
    RowRecord::showBoxInCell(col, value.typeId() == QMetaType::QString ? columns->cellValueOfText(col, value.toString()) : value);
}

// The cell changed last: each box of its field shows its value and holds no change of its own.
void DataControl::showCellInBoxes(int col)
{
    const RowColumns* columns = mRow.columns();
    if (mWritingBoundAs || !columns)
        return;
    const QString field = columns->cellField(col);
    if (field.isEmpty())
        return;
    for (const auto& b : mBindings) {
        if (!b->widget || b->field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        {
            const QScopedValueRollback filling(mFilling, true);
            b->property.write(b->widget, shownValue(mRow.cell(col), b->property));
        }
        RowRecord::setBoxChanged(b->box, false);
        b->widget->setProperty("DataChanged", false);
    }
}

void DataControl::bindField(QWidget* widget, const QString& field)
{
    unbindField(widget);
    auto b = std::make_shared<Binding>();
    b->widget = widget;
    b->field = field;
    b->box = mNextBox++;
    b->property = widget->metaObject()->userProperty();
    if (qobject_cast<QLabel*>(widget))
        b->property = widget->metaObject()->property(widget->metaObject()->indexOfProperty("text"));
    watchChanges(*b);
    widget->setProperty("DataField", field);
    widget->setProperty("DataChanged", false);
    if (auto* box = qobject_cast<QLineEdit*>(widget))
        showSetTextFromStart(box);
    // A box that goes holds nothing pending.
    connect(widget, &QObject::destroyed, this, [this, box = b->box] { RowRecord::setBoxChanged(box, false); });
    mBindings.append(b);
    takeBackOnEscIn(widget);
    fillBinding(*b);
    // A box coming into sight (its page shown) shows the record's value from then on.
    if (!mSightWatched.contains(widget)) {
        mSightWatched.insert(widget);
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, [this, widget] { mSightWatched.remove(widget); });
    }
    declareShownFields();
}

// Any change of the value counts, typed or assigned by code, except the control's own filling and
// what the program shows through showUnchanged.
void DataControl::watchChanges(Binding& b)
{
    if (!b.property.hasNotifySignal())
        return;
    Binding* raw = &b;
    auto* relay = new BindingRelay(b.widget, [this, raw] { bindingChanged(*raw); });
    b.relay = relay;
    b.connection = QObject::connect(b.widget, b.property.notifySignal(), relay,
                                    relay->metaObject()->method(relay->metaObject()->indexOfSlot("fire()")));
}

void DataControl::showUnchanged(const std::function<void()>& show)
{
    const QScopedValueRollback filling(mFilling, true);
    show();
}

void DataControl::writeBoundAs(QWidget* box, const QVariant& value)
{
    for (const auto& b : mBindings) {
        if (b->widget != box || b->field.isEmpty())
            continue;
        RowRecord::setBoxChanged(b->box, false);
        box->setProperty("DataChanged", false);
        // The box keeps its text; the value is its own in another form.
        const QScopedValueRollback writing(mWritingBoundAs, true);
        mRow.setField(b->field, value);
        return;
    }
}

void DataControl::unbindField(QWidget* widget)
{
    for (qsizetype i = 0; i < mBindings.size(); ++i) {
        if (mBindings[i]->widget == widget) {
            QObject::disconnect(mBindings[i]->connection);
            delete mBindings[i]->relay.data();
            RowRecord::setBoxChanged(mBindings[i]->box, false);
            mBindings.removeAt(i);
            declareShownFields();
            for (auto it = mEscBoxes.begin(); it != mEscBoxes.end(); ++it) {
                if (*it == widget) {
                    it.key()->removeEventFilter(this);
                    mEscBoxes.erase(it);
                    break;
                }
            }
            return;
        }
    }
}

QString DataControl::boundField(const QWidget* widget) const
{
    for (const auto& b : mBindings) {
        if (b->widget == widget)
            return b->field;
    }
    return {};
}

QVariant DataControl::boundValue(const QWidget* widget) const
{
    for (const auto& b : mBindings) {
        if (b->widget == widget)
            return wholeCharacters(b->property.read(b->widget));
    }
    return {};
}

bool DataControl::boundChanged(const QWidget* widget) const
{
    for (const auto& b : mBindings) {
        if (b->widget == widget)
            return mRow.boxChanged(b->box);
    }
    return false;
}

void DataControl::takeBackOnEscIn(QWidget* box)
{
    // Its changed flag is the row edit's, as a bound box's is.
    if (!std::any_of(mBindings.cbegin(), mBindings.cend(), [box](const auto& b) { return b->widget == box; })) {
        auto b = std::make_shared<Binding>();
        b->widget = box;
        b->box = mNextBox++;
        b->property = box->metaObject()->userProperty();
        watchChanges(*b);
        connect(box, &QObject::destroyed, this, [this, n = b->box] { RowRecord::setBoxChanged(n, false); });
        mBindings.append(b);
    }
    // A data combo's keys reach its text box (its focus proxy), ahead of the combo's own handling,
    // which opens the list.
    QWidget* keys = box->focusProxy() ? box->focusProxy() : box;
    if (mEscBoxes.contains(keys))
        return;
    mEscBoxes.insert(keys, box);
    keys->installEventFilter(this);
    connect(keys, &QObject::destroyed, this, [this, keys] { mEscBoxes.remove(keys); });
}

// Esc in a box that edits the record takes the record back. A combo's open list is a popup: it
// closes on the Esc, which reaches the box only when no popup is shown.
bool DataControl::escapeIn()
{
    if (QApplication::activePopupWidget())
        return false;
    runForUser([this] { mRow.escapeInBox(); });
    return true;
}

QList<QWidget*> DataControl::boundWidgets() const
{
    QList<QWidget*> list;
    for (const auto& b : mBindings) {
        if (b->widget && !b->field.isEmpty())
            list.append(b->widget);
    }
    return list;
}

// A box that edits the record gives its Esc here first. An arrow takes its press, disabled too (a
// button lets no click through); a press on the caption or between the arrows comes on to the bar
// itself.
bool DataControl::eventFilter(QObject* watched, QEvent* event)
{
    const bool bound = mSightWatched.contains(watched);
    if (bound && event->type() == QEvent::Show)
        boxComesIntoSight(static_cast<QWidget*>(watched));
    if (const auto box = mEscBoxes.constFind(watched); box != mEscBoxes.constEnd()) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && *box)
            return escapeIn();
        return QWidget::eventFilter(watched, event);
    }
    if (!bound && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        pressedAt(static_cast<QMouseEvent*>(event), static_cast<QWidget*>(watched));
    return QWidget::eventFilter(watched, event);
}

void DataControl::boxComesIntoSight(QWidget* box)
{
    for (const auto& b : mBindings) {
        if (b->widget != box || b->field.isEmpty() || mRow.boxChanged(b->box) || !mRs || mNewRowShown || mRs->editMode() != eng::dbEditNone ||
            mRs->bof() || mRs->eof())
            continue;
        // The user reads the field only where the box shows the record as it is held now (a box
        // the program filled otherwise, or a record read again since, shows no field of it).
        try {
            if (b->property.read(b->widget) == shownValue(mRs->value(b->field), b->property))
                boxesShown({box});
        } catch (const eng::RaisedError&) {
            // A row deleted elsewhere shows nothing of it.
        }
    }
}

void DataControl::mousePressEvent(QMouseEvent* event)
{
    pressedAt(event, this);
    QWidget::mousePressEvent(event);
}

void DataControl::pressedAt(const QMouseEvent* event, const QWidget* on)
{
    const Qt::KeyboardModifiers m = event->modifiers();
    const int shift = (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
    const Qt::MouseButton b = event->button();
    const int button = b == Qt::LeftButton ? 1 : b == Qt::RightButton ? 2 : b == Qt::MiddleButton ? 4 : 0;
    const QPoint at = on->mapTo(this, event->position().toPoint());
    emit mouseDown(button, shift, pixelsToTwips(at.x()), pixelsToTwips(at.y()));
}

void DataControl::updateButtons()
{
    const bool rows = mRs && mRs->recordCount() > 0;
    for (QToolButton* b : {mFirst, mPrevious, mNext, mLast})
        b->setEnabled(rows);
}

} // namespace platform::ui

#include "DataControl.moc"
