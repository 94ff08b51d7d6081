#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace platform::engine {

// Field types, numbered as the original engine numbered them.
enum DataType {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
};

// A column's type as its declaration in CREATE TABLE gives it ("TEXT(50)", "YESNO", ...).
struct ColumnType {
    DataType type = dbText;
    int size = 255;
    bool declared = false; // false: an expression without a declared type
};

ColumnType parseDeclaredType(const QString& declaration);
int defaultSize(DataType type);

// Stored forms of dates: "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS" (local time).
QString toIsoDate(const QDate& date);
QString toIsoDateTime(const QDateTime& dateTime);
// Reads the stored text back: a QDate for a date alone, a QDateTime otherwise; a null variant when unreadable.
QVariant fromIsoText(const QString& text);

// Whether a value is a whole number of any width: bound and compared as a 64-bit integer.
inline bool isWholeNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
    }
}

// Converts a value for writing into a column of the given type. Returns 0 and sets out, or the error
// number: 3421 for a value that does not fit the type, 3163 for text longer than the field.
int toStorage(const QVariant& value, const ColumnType& column, QVariant& out);
// The value a field shows for what the column stores.
QVariant fromStorage(const QVariant& stored, const ColumnType& column);

} // namespace platform::engine
