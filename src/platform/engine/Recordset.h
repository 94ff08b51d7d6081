#pragma once

#include "platform/engine/FieldTypes.h"
#include "platform/engine/SqlFragment.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

namespace platform::engine {

namespace detail {
class Connection;
struct Plan;
} // namespace detail

enum RecordsetType { dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4, dbOpenForwardOnly = 8 };
enum RecordsetOption { dbDenyWrite = 1, dbDenyRead = 2, dbReadOnly = 4, dbAppendOnly = 8, dbSeeChanges = 512 };
enum LockType { dbPessimistic = 2, dbOptimistic = 3 };
enum EditMode { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

// A row's place in a recordset and in its clones.
struct Bookmark {
    qint64 key = 0;
    bool valid = false;
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// A search condition: (field, operator, value) terms joined with AND and OR. Text compares without
// regard to case; Like takes a Jet pattern (see jetLikeMatch).
class Criteria {
public:
    enum Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Like, IsNull, IsNotNull };

    Criteria(const QString& field, Op op, const QVariant& value = {});
    static Criteria equal(const QString& field, const QVariant& value) { return Criteria(field, Equal, value); }

    friend Criteria operator&&(const Criteria& a, const Criteria& b) { return Criteria(a, b, true); }
    friend Criteria operator||(const Criteria& a, const Criteria& b) { return Criteria(a, b, false); }

    // The condition as SQL; fieldSql gives the SQL of a field name (and refuses unknown names);
    // textField, when given, tells the text fields (a pattern's literal start then bounds them).
    SqlFragment toSql(const std::function<QString(const QString& field)>& fieldSql,
                      const std::function<bool(const QString& field)>& textField = {}) const;

    struct Node;

private:
    Criteria(const Criteria& a, const Criteria& b, bool conjunction);
    std::shared_ptr<const Node> mNode;
};

class Recordset;

// One field of the current record: a view into its recordset.
class Field {
public:
    QString name() const;
    // The current record's value (the edit buffer's while editing); Null is a null QVariant.
    QVariant value() const;
    // Writes into the edit buffer: 3020 outside Edit/AddNew, 3164 for a field that cannot be
    // updated, 3421 for a value that does not fit the type, 3163 for text longer than the field.
    void setValue(const QVariant& value);
    Field& operator=(const QVariant& value)
    {
        setValue(value);
        return *this;
    }
    bool isNull() const { return value().isNull(); }
    int type() const;  // DataType
    int size() const;
    QString sourceTable() const;
    QString sourceField() const;
    bool updatable() const;

private:
    friend class Recordset;
    Field(Recordset* rs, int index) : mRs(rs), mIndex(index) {}
    Recordset* mRs;
    int mIndex;
};

// Rows of a table or SELECT. Dynasets, snapshots and table-type recordsets read the keys of their
// rows when they open and fetch the rows by key in short statements as they are read; no statement
// stays open between calls. Forward-only recordsets stream and should be closed promptly.
class Recordset {
public:
    Recordset();
    Recordset(Recordset&& other) noexcept;
    Recordset& operator=(Recordset&& other) noexcept;
    ~Recordset();

    bool isOpen() const;
    void close();
    int type() const;
    bool updatable() const;

    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int rows);
    int absolutePosition() const; // -1 without a current record
    void setAbsolutePosition(int position);
    int recordCount() const;

    int fieldCount() const;
    int fieldIndex(const QString& name) const; // without regard to case; 3265 when missing
    Field field(int index);
    Field field(const QString& name);
    // A field's name and type (DataType; a field without a declared type: its current value's), as
    // its Field says them, read without a way to write.
    QString fieldName(int index) const;
    int fieldType(int index) const;
    QVariant value(const QString& name) const;
    QVariant value(int index) const;
    void setValue(const QString& name, const QVariant& value);
    // Fails as setValue would for the value (no such field, a field that cannot be updated, a value
    // it cannot hold), outside an edit too; writes nothing.
    void checkValue(const QString& name, const QVariant& value) const;

    bool findFirst(const Criteria& criteria);
    bool findNext(const Criteria& criteria);
    bool findLast(const Criteria& criteria);
    bool findPrevious(const Criteria& criteria);
    bool noMatch() const;

    Bookmark bookmark() const;
    void setBookmark(const Bookmark& bookmark);
    // The position of the row a bookmark names, -1 when it is not among these rows. A bookmark of
    // another recordset on the same table's rows (before a re-read) names the same row; rows copied
    // from a join are keyed anew at each read, so theirs name none.
    int positionOf(const Bookmark& bookmark) const;
    Recordset clone() const;
    // Reads the keys and the rows afresh. What this workstation showed or wrote of a row still
    // among them stays what its write is judged by (see keepAsShown); the rows of a write or check
    // refused since the last re-read take what is stored now.
    void requery();
    // Forgets the rows fetched so far, keeping the rows and the position: the next read shows what
    // the database holds now (rows written by a statement). A row shown or written here stays
    // judged by what this workstation last showed or wrote of it, not by what is read now: only
    // showing it again (shownAgain) or writing it changes that; the rows of a write or check refused
    // since the last re-read (3197) take what is stored now, so that the next try goes. Ignored
    // while an edit is pending.
    void dropFetched();

    void edit();
    void addNew();
    void update();
    void cancelUpdate();
    void deleteRecord();
    // Deletes the rows, each only when it still holds the values read (by this recordset, or by a
    // clone that holds it, as a grid shows it; a row none of them holds is read first) and its
    // base: all of them or none, in one unit. A row changed or deleted since it was read: 3197,
    // nothing deleted; a row stored no more when it is first read: 3167. The current record, when
    // it went, is deleted as deleteRecord leaves it.
    void deleteRecords(const QList<Bookmark>& rows);
    // The current record still holds every value read (by this recordset, or by a clone that holds
    // it), checked within the caller's transaction before rows go by statement: 3197 otherwise, the
    // row then read again (3167 when it was stored no more when first read). Writes nothing.
    void checkUnchanged() const;
    // The rows checked so, each as checkUnchanged checks the current one (before a statement
    // writes them, within the caller's transaction): 3159 for a bookmark of no row here.
    void checkUnchanged(const QList<Bookmark>& rows) const;
    // The rows a grid has selected (and its current row) joined the selection. A row's base is,
    // cell by cell, what this workstation last showed of it (shownAgain) or wrote, whichever came
    // last; a cell never shown nor written when its row joins takes the value stored then (not a
    // window's copy nobody read). A row is judged by its base for as long as the rows are open,
    // whether or not a window still holds it; a re-read (dropFetched, requery) changes no base. A
    // row changed elsewhere then meets 3197 at its write, delete or check, even when a window
    // fetched it again meanwhile; the program's own statements are carried into the bases, never a
    // conflict.
    void keepAsShown(const QList<Bookmark>& rows);
    // The current row was shown to the user (a grid painted its cells readably, bound boxes in
    // sight showed it) as this recordset holds it: the cells of the fields given (none given: every
    // field) are judged by these values from now on. Reading a row for any other use (a measure,
    // the program's own reads) is no showing.
    void shownAgain();
    void shownAgain(const QList<int>& fields);
    // The fields a viewer (a grid's visible columns, bound boxes) shows of these rows, by index; an
    // empty list: it shows none any more. Only fields some viewer shows are judged against a base
    // (the stamps every save writes, a hidden column are judged by the write's own comparison with
    // the row as read); while no viewer has said, every field is. Shared by the clones.
    void showFields(const void* viewer, const QList<int>& fields);
    // A row this recordset added whose transaction then rolled back is stored no more: it leaves the
    // rows, here and in the clones, as a deleted row does, without a statement. A bookmark of no
    // row here changes nothing.
    void forgetRow(const Bookmark& row);
    int editMode() const;
    // While editing: whether a value set differs from the row as read (Update would write it); a
    // new record always counts as changed.
    bool editChanged() const;
    // Whether setting the field to the value would change the current record as read (as the field
    // stores it: 2 and "2" in a number field are the same); a value the field cannot take counts as
    // a change (the write reports it), and so does anything on a new record.
    bool wouldChange(const QString& name, const QVariant& value) const;
    Bookmark lastModified() const;
    // The current row is stored no more: a statement here or another connection deleted it since
    // the rows were read. Asks the database, whatever was fetched; false without a current row and
    // for rows copied from a join (nothing to ask).
    bool currentDeleted() const;

    struct Impl;

private:
    friend class Field;
    friend class Database;
    explicit Recordset(std::unique_ptr<Impl> impl);
    // Opens the rows the plan reads (Database works the plan out): reads the keys, or starts the
    // stream of a forward-only recordset.
    static Recordset open(std::shared_ptr<detail::Connection> conn, std::shared_ptr<detail::Plan> plan);
    Impl& impl(const char* operation) const;
    std::unique_ptr<Impl> d;
};

// Rows that are read and not written: moved through, searched and read like any recordset, with
// no edit, no write and no field to write through. What code outside the platform gets of a data
// control's rows (DataControl::recordset(), cloneRecordset()); the data control's row edit writes
// them. It holds the rows rather than being them, so no cast of it (static or C-style) reaches a
// recordset that writes. The members it does not have say what to call instead.
class ReadRecordset {
public:
    explicit ReadRecordset(Recordset&& rows) : mRows(std::make_unique<Recordset>(std::move(rows))) {}
    // The rows, read-only, and to the one who hands them over (who could write them already) the
    // same rows to write, kept where this stays (the data control's row edit writes through them):
    // what holds only these read-only rows never gets them.
    ReadRecordset(Recordset&& rows, Recordset*& writer) : ReadRecordset(std::move(rows)) { writer = mRows.get(); }
    ReadRecordset(ReadRecordset&&) noexcept = default;
    ReadRecordset& operator=(ReadRecordset&&) noexcept = default;
    ~ReadRecordset() = default;

    bool isOpen() const { return rows().isOpen(); }
    int type() const { return rows().type(); }
    bool updatable() const { return rows().updatable(); }
    bool bof() const { return rows().bof(); }
    bool eof() const { return rows().eof(); }
    void moveFirst() { rows().moveFirst(); }
    void moveLast() { rows().moveLast(); }
    void moveNext() { rows().moveNext(); }
    void movePrevious() { rows().movePrevious(); }
    void move(int count) { rows().move(count); }
    int absolutePosition() const { return rows().absolutePosition(); }
    void setAbsolutePosition(int position) { rows().setAbsolutePosition(position); }
    int recordCount() const { return rows().recordCount(); }
    int fieldCount() const { return rows().fieldCount(); }
    int fieldIndex(const QString& name) const { return rows().fieldIndex(name); }
    QString fieldName(int index) const { return rows().fieldName(index); }
    int fieldType(int index) const { return rows().fieldType(index); }
    QVariant value(const QString& name) const { return rows().value(name); }
    QVariant value(int index) const { return rows().value(index); }
    void checkValue(const QString& name, const QVariant& value) const { rows().checkValue(name, value); }
    bool findFirst(const Criteria& criteria) { return rows().findFirst(criteria); }
    bool findNext(const Criteria& criteria) { return rows().findNext(criteria); }
    bool findLast(const Criteria& criteria) { return rows().findLast(criteria); }
    bool findPrevious(const Criteria& criteria) { return rows().findPrevious(criteria); }
    bool noMatch() const { return rows().noMatch(); }
    Bookmark bookmark() const { return rows().bookmark(); }
    void setBookmark(const Bookmark& bookmark) { rows().setBookmark(bookmark); }
    int positionOf(const Bookmark& bookmark) const { return rows().positionOf(bookmark); }
    int editMode() const { return rows().editMode(); }
    bool editChanged() const { return rows().editChanged(); }
    bool wouldChange(const QString& name, const QVariant& value) const { return rows().wouldChange(name, value); }
    Bookmark lastModified() const { return rows().lastModified(); }
    void checkUnchanged() const { rows().checkUnchanged(); }
    void checkUnchanged(const QList<Bookmark>& selected) const { rows().checkUnchanged(selected); }
    void shownAgain() { rows().shownAgain(); }
    void shownAgain(const QList<int>& fields) { rows().shownAgain(fields); }
    void showFields(const void* viewer, const QList<int>& fields) { rows().showFields(viewer, fields); }
    bool currentDeleted() const { return rows().currentDeleted(); }
    ReadRecordset clone() const { return ReadRecordset(rows().clone()); }

    void edit() = delete;         // instead: rowEdit()->setCell(col, value) or setField(field, value), then commit()
    void addNew() = delete;       // instead: rowEdit()->beginAdd(), or the grid's new row
    void update() = delete;       // instead: rowEdit()->commit()
    void cancelUpdate() = delete; // instead: rowEdit()->takeBackRecord()
    void deleteRecord() = delete; // instead: rowEdit()->deleteRow(steps)
    void deleteRecords(const QList<Bookmark>& rows) = delete; // instead: rowEdit()->deleteRow(steps)
    void setValue(const QString& name, const QVariant& value) = delete; // instead: rowEdit()->setField(field, value)
    Field field(int index) = delete;           // instead: value(index), fieldName(index), fieldType(index)
    Field field(const QString& name) = delete; // instead: value(name)
    void requery() = delete;      // instead: the data control's refresh()
    void close() = delete;        // instead: the data control's close()

private:
    // A moved-from one reads as a closed recordset: each call fails as on one.
    Recordset& rows() const { return mRows ? *mRows : closed(); }
    static Recordset& closed()
    {
        static Recordset none;
        return none;
    }

    std::unique_ptr<Recordset> mRows;
};

} // namespace platform::engine
