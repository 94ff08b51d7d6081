#pragma once

#include "platform/engine/Database.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/engine/SqlFragment.h"
#include "platform/ui/RowEdit.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QToolButton;

namespace platform::ui {

class GridPosition;

// The Action of the data control's Validate event: what is about to happen. Setting it to
// DataActionCancel in the event cancels that operation.
enum DataAction {
    DataActionCancel = 0,
    DataActionMoveFirst = 1,
    DataActionMovePrevious = 2,
    DataActionMoveNext = 3,
    DataActionMoveLast = 4,
    DataActionAddNew = 5,
    DataActionUpdate = 6,
    DataActionDelete = 7,
    DataActionFind = 8,
    DataActionBookmark = 9,
    DataActionClose = 10,
    DataActionUnload = 11,
};

// The numbers under which the data control and the grid report a failed database operation whose
// cause stands in the engine's error collection (and in the current error).
inline constexpr int kDataErrDataControl = 6160;
inline constexpr int kDataErrGrid = 16389;
// The response of an Error event: 0 continues silently, 1 (the default) shows the control's message.
inline constexpr int kDataErrContinue = 0;
inline constexpr int kDataErrDisplay = 1;

class DataControl;

// What Validate answers: the operation goes on as `action` (DataActionCancel cancels it), and the
// pending changes are written or, `save` false, dropped.
struct Validation {
    int action;
    bool save;
};

// A record's write unit as the rows written with the record see it: the database to write them on
// while the unit is open. Every copy ends with the one the data control holds, so a write kept for
// later (a queued step, a notice after the commit) is refused instead of landing outside the unit.
class WriteUnit {
public:
    explicit WriteUnit(const engine::Database& db);
    // A copy is no owner: the unit ends with the data control's own.
    WriteUnit(const WriteUnit& other);
    WriteUnit& operator=(const WriteUnit&) = delete;
    ~WriteUnit();
    // Error 3034 ("You tried to commit or rollback without first beginning a transaction.") once the
    // unit has ended, or when no transaction is open on its database.
    engine::Database& database() const;
    bool isOpen() const;

private:
    struct State;
    std::shared_ptr<State> mState;
    bool mOwner = true;
};

// What a data control asks the window that owns it, each answered by what the function returns:
// Validate before every operation that leaves or writes the current record, given what is about to
// happen and whether changes are pending; Error for a failure of an operation the user started
// (kDataErrDisplay shows the control's own message, kDataErrContinue once the window has reported
// it). A control has one answerer (DataControl::setEvents); where a window and its base both answer,
// the window's override asks the base's first.
class DataEvents {
public:
    virtual Validation validate(DataControl& dat, int action, bool save);
    virtual int dataError(DataControl& dat, int dataErr);
    // A step of the record's write unit (DataControl::setWriteInTransaction): after the record is
    // written, before the unit commits, the rows that go with it are written through the unit. It
    // asks nothing (what it needs to know was asked in Validate, before the unit opened); a failure
    // it lets out rolls the record back with them.
    virtual void writeWithRecord(DataControl& dat, WriteUnit& unit);
    // The same step for a delete (DataControl::setWriteInTransaction): before the rows go, in the
    // delete's unit, what changes with them is written through the unit. It asks nothing (what it
    // needs to know was asked before the delete); a failure it lets out leaves the rows stored.
    virtual void deleteWithRecord(DataControl& dat, WriteUnit& unit);

protected:
    ~DataEvents() = default;
};

// The data control: a record source (a table name or a SELECT with bound values) on a database,
// opened by Refresh as a keyset dynaset; the current record shown by its bound controls; the
// Validate event before every operation that leaves or writes the current record; Reposition after
// each move; Error for failures of operations the user started (navigation buttons, the grid's own
// commits). Operations called from code throw engine::RaisedError instead (its number is the
// engine's; the engine's error collection and the current error hold the cause).
//
// Validate and Error are asked of the control's answerer (DataEvents); the other events are signals.
// A cancelled operation (Validate's action set to cancel, a grid's BeforeUpdate cancelled) raises no
// error at all: the caller sees the result false.
class DataControl : public QWidget, private RowRecord {
    Q_OBJECT
    // The database file by name, as a window sets it at load; opened by the next refresh.
    Q_PROPERTY(QString DatabaseName READ databaseName WRITE setDatabaseName)
public:
    explicit DataControl(QWidget* parent = nullptr);
    ~DataControl() override;

    void setDatabase(const engine::Database& db);
    // The database the next refresh reads; not yet open when it was set by name only.
    engine::Database database() const { return mDatabase; }
    // The file of the database. Setting another file takes effect at the next refresh, which opens
    // it through the engine's default workspace, sharing a database already open there on that file.
    QString databaseName() const { return mDatabaseName; }
    void setDatabaseName(const QString& path);
    const engine::SqlFragment& recordSource() const { return mSource; }
    void setRecordSource(const engine::SqlFragment& source) { mSource = source; }
    int recordsetType() const { return mType; }
    void setRecordsetType(int type) { mType = type; }
    QString caption() const;
    void setCaption(const QString& caption);
    // Arrows as small as their images and the caption as wide as its text, with a little room
    // either side (in a record toolbar, where every pixel counts).
    void makeCompact();

    // A read-only data control refuses every write (edit, add, update, delete) with error 3027.
    bool readOnly() const { return mReadOnly; }
    void setReadOnly(bool readOnly);

    // Opens the record source afresh (an empty source leaves no recordset) and shows the first row.
    // Pending changes are dropped.
    void refresh();
    // Opens the record source afresh and stands on the row at the place of the current one (the
    // last row when fewer are left): what is stored, a row another workstation deleted gone.
    void refreshInPlace();
    // Opens the record source afresh and stands on the current record again, found by its key (the
    // row at its place when it is stored no more): after a refused write, the row the user acted on
    // stays the one acted on next.
    void refreshKeepingRecord();
    // The current record, as stored, is gone: another workstation deleted it since it was read
    // (asks the database; false on a new record, without a current one, and while the database
    // cannot answer: the write finds out then).
    bool recordDeleted() const;
    // The same as a failure: 3167 ("Record is deleted."), as the engine refuses its edit.
    void requireRecordStored() const;
    // When the current record is one another workstation deleted: refreshInPlace, so that no blank
    // row stands for it. True when it did.
    bool refreshIfDeleted();
    // Shows again, in place, rows that a statement changed: no re-query, so the rows, the position
    // and a grid's selection stay.
    void rereadRows(const QList<int>& positions);
    // Shows the current record again in the bound boxes that hold no change, as the program's own
    // change left it (a code renamed through a reference editor, which the engine took in): what
    // was typed, the position and a pending add stay.
    void showUnchangedBoxes();
    // The rows a grid keeps selected: judged by the values they were shown with however the grid
    // scrolls, until they leave the selection (Recordset::keepAsShown).
    void keepRowsAsShown(const QList<engine::Bookmark>& rows);
    void close();
    bool hasRecordset() const { return mRs != nullptr; }

    // Shows the rows of another data control without ever moving it: the recordset is a clone of
    // the source's, so its bookmarks are the source's, taken again whenever the source opens,
    // closes, adds or removes rows (refresh takes it too). Writes are refused (read-only).
    void setMirrorOf(DataControl* source);
    DataControl* mirrorOf() const { return mMirrorOf; }
    // The open recordset, to read; error 91 when there is none. Every write goes through the row
    // edit (rowEdit()) and the moves here.
    const engine::ReadRecordset& recordset() const;
    // A clone for reading other rows without moving the current record.
    engine::ReadRecordset cloneRecordset() const;
    // Whether the current record is still stored as it was read: false when another workstation
    // changed or deleted it since, or when that cannot be told (the write would meet the same).
    bool currentAsRead() const;
    int recordCount() const;
    // Position of the current record, -1 before the first / after the last / without a recordset.
    int position() const;
    bool bof() const;
    bool eof() const;

    // The recordset's edit mode, or editing when a bound control has unwritten changes.
    int editMode() const;
    // Whether any bound control holds unwritten changes.
    bool dataChanged() const;
    // Whether a bound box (not a bound grid) holds unwritten changes.
    bool boxesChanged() const;
    // The edit of the current record: what its grid's cells and its bound boxes hold until it is
    // written or taken back.
    RowEdit* rowEdit() { return &mRow; }
    const RowEdit* rowEdit() const { return &mRow; }

    // Shows the current record again in the bound controls, dropping pending edits and a pending add
    // (the record taken back, RowEdit::takenBack); from the row for adding, a reposition too.
    void updateControls();
    // The same, with the rows read again as they are stored now, here and in the grids shown here
    // (what another workstation saved shows): the re-read after a multi-user conflict's message.
    void showStoredRecord();
    // A grid bound here stands on its row for adding (a reposition too): the bound controls show
    // the new record, empty, and what is typed into them starts that record, never an edit of the
    // current one. It lasts until the next move, refresh or re-show of the current record.
    void showNewRow();

    // Moves (each runs Validate, writes pending changes, then Reposition); false when cancelled.
    bool moveFirst();
    bool movePrevious();
    bool moveNext();
    bool moveLast();
    bool moveTo(int position, int action = DataActionBookmark);
    bool moveToBookmark(const engine::Bookmark& bookmark);
    // Starts a new record (bound controls empty); false when the pending write was cancelled.
    bool addNew();
    // Writes the pending changes (Validate with DataActionUpdate); false when cancelled.
    bool update();
    // Validate with DataActionUnload (for a closing screen); false when cancelled.
    bool validateForClose();

    // Bound controls: QLineEdit, MaskedEdit, QPlainTextEdit, QTextEdit, QComboBox, QCheckBox, DataCombo,
    // QLabel. Each gets the dynamic properties "DataField" and "DataChanged" (kept current).
    void bindField(QWidget* widget, const QString& field);
    void unbindField(QWidget* widget);
    QString boundField(const QWidget* widget) const;
    // The value a bound control would write (null when the control is not bound here).
    QVariant boundValue(const QWidget* widget) const;
    bool boundChanged(const QWidget* widget) const;
    QList<QWidget*> boundWidgets() const;
    // What the program shows in the boxes within `show` (a value it fills from the record, a format
    // it puts on a code) is no change of the record: it marks no box changed and begins no edit; a
    // box changed before stays changed.
    void showUnchanged(const std::function<void()>& show);
    // A changed bound box is written as the value given (the form its field stores: an id without
    // its dashes, an empty text as Null): the value is pending in the row edit for the box's field
    // (in its cell when the grid shows the field, RowEdit::setField) and the box counts as changed
    // no more. A value the field cannot take fails at once (the engine's error).
    void writeBoundAs(QWidget* box, const QVariant& value);
    // Esc in a bound box takes back the record as Esc on its grid's row does (a drop-down list open
    // in it only closes). A box that edits the record without being bound to one of its fields (a
    // pick that writes a grid cell) is named here to do the same; its changed flag is then the row
    // edit's too (boundChanged): a change of its value marks it as a bound box's does (not what the
    // program shows through showUnchanged, and nothing on a read-only data control: a viewer's pick
    // changes nothing), and it goes when the record shows anew. Nothing is written from it.
    void takeBackOnEscIn(QWidget* box);

    // Validate (action) and write what is pending, as a move does before it moves: the row edit's
    // commit (RowEdit::commit). False when cancelled; an engine failure throws, and so does a
    // change to a record another workstation deleted (3167), before any check of the row.
    bool commitPending(int action);
    // Whether what is pending would change the record: a new record, or a field set from code, a
    // changed bound control or a grid cell whose value differs from the one stored.
    // A write with none is no write (its edits are dropped), so a screen stamps its audit columns
    // only when this holds.
    bool holdsChange() const;
    // The write of a record and what its clients do after it (a grid's AfterUpdate) as one engine
    // transaction, begun once Validate has let the write go. Other workstations see all of it or
    // none of it; a failure of the write, or one a client lets out of its AfterUpdate, leaves none of
    // it written and a stored record's edit pending as it was before the write, while what a client
    // writes and then traps its own failure for stays in the unit and is committed with the record.
    // The unit holds the write lock: nothing in it may wait for a person.
    // What a client has to tell the user goes on the unit (engine::afterTransaction; a notice box
    // met in it waits there by itself) and is shown once the unit has committed or rolled back,
    // before writeCommitted.
    // The rows a client writes with the record go in its answerer's writeWithRecord, inside the unit;
    // a delete is a unit as well, with its answerer's deleteWithRecord.
    bool writeInTransaction() const { return mWriteInTransaction; }
    void setWriteInTransaction(bool on) { mWriteInTransaction = on; }

    // Runs an operation the user started: a failure goes to the Error event instead of the caller.
    // Returns false when it failed.
    bool runForUser(const std::function<void()>& operation);
    // Reports a failure through the Error event (the control's own message when the response stays 1).
    void reportError(const engine::RaisedError& error);
    // A failure (the current error) asked of the Error event: false when the window reported it.
    bool showsOwnMessage(int dataErr);

    // The window that answers Validate and Error (none: every operation goes on, every failure with
    // the control's message).
    void setEvents(DataEvents* events) { mEvents = events; }
    DataEvents* events() const { return mEvents; }

signals:
    void reposition();
    // A mouse button pressed on the navigation bar (an arrow, enabled or not, or the caption), before
    // an arrow moves: button 1 left, 2 right, 4 middle; shift as the grid's; x and y in twips.
    void mouseDown(int button, int shift, int x, int y);
    // The recordset was opened, closed or re-read: every row may differ.
    void recordsetReplaced();
    void rowInserted(int position);
    void rowRemoved(int position);
    void rowUpdated(int position);
    void readOnlyChanged(bool readOnly);
    // A record was written and its write unit committed (at once without one): the lock is let go,
    // so what is to be done or asked after the write goes here. A write inside a transaction of the
    // caller's own is committed by that caller.
    void writeCommitted();
    // A write was cancelled (Validate set its action to cancel, or a grid's BeforeUpdate refused it).
    // The original control raised an error after such a cancel; this is where a screen consumes a
    // skip-once flag it set for that error.
    void actionCancelled();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // The grids shown here: each move and each write holds their position for its length
    // (GridPosition::Hold), so what the write does on the way scrolls no grid sideways, and a
    // move ends on the column the user stood on. A grid forgets its position here before it goes.
    void holdPosition(GridPosition* position);
    void forgetPosition(GridPosition* position);

private:
    struct PositionHolds;
    PositionHolds holdPositions();
    // What a grid's columns laid out anew tell the row edit they are set on (RowColumns).
    void forgetCells() = delete; // instead: rowEdit()->dropCells()

    struct Binding;
    // RowRecord
    bool recordIsNew() const override;
    bool recordEditing() const override { return mRs && mRs->editMode() != engine::dbEditNone; }
    void rowEditStarted(bool adding) override { noteChangeStarted(adding); }
    void rowEditDropped() override { noteChangeDropped(); }
    void rowRefused() override { emit actionCancelled(); }
    void checkField(const QString& field, const QVariant& value) const override;
    void rowTakenBack(bool showCurrent) override;
    bool writeRow(int action, bool save) override;
    bool commitRow() override { return update(); }
    bool deleteRecords(const QList<engine::Bookmark>& rows) override;
    // Deletes the current record and shows the next (the last when it was the last): only through
    // the row edit's delete (RowEdit::deleteRow), which judges the row first.
    bool deleteCurrent();
    // Validate before a delete of the current record; false when cancelled.
    bool deleteValidated();
    // The rows at the positions go by the delete given (nothing when it fails), then the record at
    // the place given shows (the last one when none is left there).
    bool removeRows(const std::function<void()>& remove, QList<int> positions, int at);
    // Starts the recordset's edit (or add) when the first change is made in a bound control or grid,
    // and ends it when the last pending change was dropped: the row edit's alone.
    void noteChangeStarted(bool adding);
    void noteChangeDropped();

    void pressedAt(const QMouseEvent* event, const QWidget* on);
    bool escapeIn();
    bool write(bool& recordWritten);
    // The write of what is pending, in its unit when it has one; no Validate: only writeRow, after
    // it, reaches it. A failure becomes the current error and is thrown.
    void updateRecord();
    // The unit rolled back after the record's write: the edit is pending again as it was, and the
    // row shows what is stored.
    void pendingAgain(const RowEdit::Held& before);
    // The same for a new record: the row it added goes, and the record is being added again.
    void addPendingAgain(const RowEdit::Held& before);
    // After a refused write the recordset holds nothing of it: its edit begun again as it was before
    // the write (mode: an edit, an add or none), reading what is stored.
    void editAgain(int mode);
    void discardAll();
    void showAll();
    // The fields of the bound boxes, told to the rows: only those are judged against what the boxes
    // showed (Recordset::showFields).
    void declareShownFields();
    // The current record shown in these boxes: those in sight, holding no change, show their fields.
    void boxesShown(const QList<const QWidget*>& boxes);
    static bool boxInSight(const QWidget* box);
    void boxComesIntoSight(QWidget* box);
    QSet<QObject*> mSightWatched; // bound boxes watched for coming into sight
    bool moveBy(int action, const std::function<void()>& move);
    void requireWritable(const char* operation) const;
    void updateButtons();
    void bindingChanged(Binding& b);
    void showBoxInCell(Binding& b);
    void showCellInBoxes(int col);
    void watchChanges(Binding& b);
    void fillBinding(Binding& b);
    void openDatabaseByName();
    void refreshMirror();
    void refreshAt(int place, const engine::Bookmark& keep = {});

    QPointer<DataControl> mMirrorOf;
    engine::Database mDatabase;
    QString mDatabaseName;
    engine::SqlFragment mSource;
    int mType = engine::dbOpenDynaset;
    bool mReadOnly = false;
    bool mWriteInTransaction = false;
    DataEvents* mEvents = nullptr;
    DataEvents& answerer() const;
    // The rows (none: no recordset) become the data control's.
    void takeRows(std::optional<engine::Recordset> rows);
    // The rows, as code outside reads them, and the same rows as the row edit's write writes them.
    std::unique_ptr<engine::ReadRecordset> mRead;
    engine::Recordset* mRs = nullptr;
    RowEdit mRow{this};
    QList<std::shared_ptr<Binding>> mBindings;
    QList<GridPosition*> mPositions;
    QHash<QObject*, QPointer<QWidget>> mEscBoxes; // the widget taking the keys -> its box
    int mNextBox = 0;
    bool mFilling = false;
    bool mWritingBoundAs = false;
    bool mNewRowShown = false;
    QLabel* mCaption = nullptr;
    QToolButton* mFirst = nullptr;
    QToolButton* mPrevious = nullptr;
    QToolButton* mNext = nullptr;
    QToolButton* mLast = nullptr;
};

} // namespace platform::ui
