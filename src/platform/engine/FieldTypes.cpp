/*
 * Converts values between the variants the program handles and the forms the columns store.
 * parseDeclaredType turns a column's declaration into the ColumnType on which both directions
 * switch. Writes go through toStorage, which rounds, checks ranges and answers 0 or an error
 * number; reads go through fromStorage, which has no error result and returns a value it cannot
 * interpret as it is. Dates travel as fixed-width text that sorts by time, written by toIsoDate
 * and toIsoDateTime and read by fromIsoText.
 */
#include "platform/engine/FieldTypes.h"

#include "platform/engine/EngineError.h"
#include "platform/runtime/TextRules.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <string_view>

namespace platform::engine {

namespace {

// Whole numbers round half to even, as the original engine rounded.
bool toWhole(const QVariant& value, qint64& out)
{
    switch (value.typeId()) {
    // True counts as -1, as in a dbBoolean column. In toStorage a True therefore fits dbInteger
    // and dbLong but fails the 0 to 255 check of dbByte.
    case QMetaType::Bool:
        out = value.toBool() ? -1 : 0;
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        out = value.toLongLong();
        return true;
    default:
        break;
    }
    bool ok = false;
    double d = 0;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        d = value.toDouble();
        ok = std::isfinite(d);
    } else if (value.typeId() == QMetaType::QString) {
        // Text is tried as a whole number first, because a double would lose digits beyond 2^53:
        // "9007199254740993" would end in 992. Only text such as "2.5" or "1e3" goes on to the
        // double.
        const QString text = value.toString().trimmed();
        out = text.toLongLong(&ok);
        if (ok)
            return true;
        d = text.toDouble(&ok);
        ok = ok && std::isfinite(d);
    }
    // The limit lies just below 2^63 (about 9.223e18), since casting a double outside the range of
    // qint64 is undefined. A value of another type, a date for instance, leaves ok false and ends
    // here too.
    if (!ok || std::fabs(d) > 9.2e18)
        return false;
    // With the default rounding mode 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0.
    out = static_cast<qint64>(std::nearbyint(d));
    return true;
}

// Reads a value as a finite double. Dates are refused by type, and so are empty text, infinities
// and NaN. After a false result `out` may already be overwritten, so callers use it only after
// true.
bool toReal(const QVariant& value, double& out)
{
    bool ok = false;
    if (value.typeId() == QMetaType::Bool) {
        out = value.toBool() ? -1 : 0;
        return true;
    }
    if (value.typeId() == QMetaType::QString)
        out = value.toString().trimmed().toDouble(&ok);
    else if (value.canConvert<double>() && value.typeId() != QMetaType::QDate && value.typeId() != QMetaType::QDateTime)
        out = value.toDouble(&ok);
    return ok && std::isfinite(out);
}

// The text in the shape given ('d' a digit, any other character itself), its runs of digits as
// numbers into `parts`; false when the text has another shape.
bool isoDigits(const QString& text, std::u16string_view shape, int* parts)
{
    // Equal lengths are settled first, so the loop can index the text by the shape's positions.
    if (text.size() != static_cast<qsizetype>(shape.size()))
        return false;
    const QChar* c = text.constData();
    int part = 0;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char16_t u = c[i].unicode();
        if (shape[i] != u'd') {
            if (u != shape[i])
                return false;
            ++part;
            continue;
        }
        if (u < u'0' || u > u'9')
            return false;
        // Digits add to what the part holds, so the caller must pass zeroed parts, one for each
        // run of digits. "2024-03-07" builds 2024, 3 and 7, each separator moving on to the next
        // part.
        parts[part] = parts[part] * 10 + (u - u'0');
    }
    return true;
}

// Reads a date typed or passed as text: the stored forms first, then month/day/year with a
// four-digit year and an optional 24-hour time. "3/7/2024" is 7 March 2024; "25/12/2024" has no
// month 25 and gives a null variant, as the day and month are not swapped to make it fit.
QVariant parseDateText(const QString& raw)
{
    const QString text = raw.trimmed();
    QVariant iso = fromIsoText(text);
    if (iso.isValid())
        return iso;
    static const QRegularExpression us(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?$)"));
    const auto m = us.match(text);
    if (!m.hasMatch())
        return {};
    // The pattern checks only how many digits there are, so 2/30/2024 gets this far and is refused
    // by isValid.
    const QDate date(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (!date.isValid())
        return {};
    if (m.captured(4).isEmpty())
        return date;
    // Absent seconds are an empty capture, which toInt reads as 0: "3/7/2024 14:05" becomes
    // 14:05:00.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace

// Bytes for the fixed-width types, but characters for dbText. The 0 of the remaining types means
// that no size is given; toStorage compares a length with the size for dbText alone.
int defaultSize(DataType type)
{
    switch (type) {
    case dbBoolean:
    case dbByte:
        return 1;
    case dbInteger:
        return 2;
    case dbLong:
    case dbSingle:
        return 4;
    case dbCurrency:
    case dbDouble:
    case dbDate:
        return 8;
    case dbText:
        return 255;
    default:
        return 0;
    }
}

// An empty declaration returns a ColumnType with declared false, which makes toStorage and
// fromStorage pass values through. A name not listed below becomes dbText. "varchar(50)" gives
// dbText of size 50; "DECIMAL(10,2)" gives dbDouble of size 8, its precision and scale dropped.
ColumnType parseDeclaredType(const QString& declaration)
{
    QString decl = declaration.trimmed().toUpper();
    if (decl.isEmpty())
        return {};
    int size = -1;
    const int open = decl.indexOf(QLatin1Char('('));
    if (open > 0) {
        const int close = decl.indexOf(QLatin1Char(')'), open);
        // Only the number before a comma counts. One that cannot be read gives 0, which the size
        // test at the end replaces with the default.
        size = decl.mid(open + 1, close - open - 1).section(QLatin1Char(','), 0, 0).trimmed().toInt();
        decl = decl.left(open).trimmed();
    }
    ColumnType column;
    column.declared = true;
    if (decl == u"TEXT" || decl == u"VARCHAR" || decl == u"CHAR" || decl == u"NVARCHAR" || decl == u"CHARACTER")
        column.type = dbText;
    else if (decl == u"LONGTEXT" || decl == u"MEMO" || decl == u"CLOB")
        column.type = dbMemo;
    else if (decl == u"TINYINT" || decl == u"BYTE")
        column.type = dbByte;
    else if (decl == u"SMALLINT" || decl == u"SHORT")
        column.type = dbInteger;
    else if (decl == u"INTEGER" || decl == u"INT" || decl == u"LONG")
        column.type = dbLong;
    else if (decl == u"FLOAT" || decl == u"SINGLE")
        column.type = dbSingle;
    else if (decl == u"DOUBLE" || decl == u"REAL" || decl == u"NUMERIC" || decl == u"DECIMAL")
        column.type = dbDouble;
    else if (decl == u"CURRENCY" || decl == u"MONEY")
        column.type = dbCurrency;
    else if (decl == u"DATETIME" || decl == u"DATE" || decl == u"TIMESTAMP")
        column.type = dbDate;
    else if (decl == u"YESNO" || decl == u"BOOLEAN" || decl == u"BIT" || decl == u"LOGICAL")
        column.type = dbBoolean;
    else if (decl == u"BLOB" || decl == u"LONGBINARY")
        column.type = dbLongBinary;
    else
        column.type = dbText;
    // A size in parentheses matters for dbText only: TEXT(50) keeps 50, while TEXT and TEXT(0) get
    // 255.
    column.size = (column.type == dbText && size > 0) ? size : defaultSize(column.type);
    return column;
}

// Years 1 to 9999 fit the four digits written by hand; an invalid date or a year outside that
// range takes the slower formatter.
QString toIsoDate(const QDate& date)
{
    int y = 0;
    int m = 0;
    int d = 0;
    date.getDate(&y, &m, &d);
    if (!date.isValid() || y < 1 || y > 9999)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    // Digit by digit: the format parser costs a microsecond or more a date, which every row written
    // with a date pays.
    const char16_t text[10] = {char16_t(u'0' + y / 1000),     char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                               char16_t(u'0' + y % 10),        u'-',
                               char16_t(u'0' + m / 10),        char16_t(u'0' + m % 10),       u'-',
                               char16_t(u'0' + d / 10),        char16_t(u'0' + d % 10)};
    // The array has no terminating NUL, so the length must be passed; the string copies the
    // characters before the array goes out of scope.
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

// The text carries no time zone, so a value in another zone is turned into local time first, which
// is how fromIsoText reads it back. Milliseconds are dropped.
QString toIsoDateTime(const QDateTime& dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The length alone picks the form to try: 10, 19 or 23 characters. Nothing is trimmed here, so
// surrounding blanks make the text unreadable unless the caller removes them, as parseDateText
// does.
QVariant fromIsoText(const QString& text)
{
    // The stored forms read digit by digit: the format parser costs a microsecond or more a date,
    // which a long report pays on every row, and for a date with its time it looks the local time
    // zone up again and again, tens of microseconds a value, which an import pays on every row.
    int parts[6] = {0, 0, 0, 0, 0, 0};
    if (text.size() == 10) {
        // The shape says nothing about the calendar: 2024-02-30 passes it, yields an invalid QDate
        // and ends as a null variant.
        const QDate date = isoDigits(text, u"dddd-dd-dd", parts) ? QDate(parts[0], parts[1], parts[2])
                                                                 : QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (date.isValid())
            return date;
    } else if (text.size() == 19) {
        if (isoDigits(text, u"dddd-dd-dd dd:dd:dd", parts)) {
            const QDate date(parts[0], parts[1], parts[2]);
            const QTime time(parts[3], parts[4], parts[5]);
            // A local time that a change to summer time skips is no time: the parser's answer then.
            if (const QDateTime dt(date, time); date.isValid() && time.isValid() && dt.isValid())
                return dt;
        }
        const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid())
            return dt;
    } else if (text.size() == 23 && text.at(10) == u'T') {
        // The form of rows written before one form was kept; read, and written back in the one form.
        const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        if (dt.isValid())
            return dt;
    }
    return {};
}

// Sets `out` only when it returns 0; on an error number the caller's variant stays as it was. Null
// is accepted for each column type, so a required field is not enforced here.
int toStorage(const QVariant& value, const ColumnType& column, QVariant& out)
{
    if (value.isNull() || !value.isValid()) {
        out = QVariant();
        return 0;
    }
    if (!column.declared) {
        out = value;
        return 0;
    }
    switch (column.type) {
    case dbText:
    case dbMemo: {
        QString text;
        switch (value.typeId()) {
        case QMetaType::QString:
            // The type was just tested, so the string can be read in place, without a conversion.
            text = *static_cast<const QString*>(value.constData());
            break;
        case QMetaType::QDate:
            text = toIsoDate(value.toDate());
            break;
        case QMetaType::QDateTime:
            text = toIsoDateTime(value.toDateTime());
            break;
        case QMetaType::Bool:
            text = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            break;
        default:
            if (!value.canConvert<QString>())
                return err::DataTypeConversion;
            text = value.toString();
        }
        // The size counts UTF-16 units, so a character outside the basic plane takes two. dbMemo
        // has no limit. Because length is checked first, text that is both too long and holds a
        // refused character reports 3163, not 3421.
        if (column.type == dbText && text.size() > column.size)
            return err::FieldTooSmall;
        // NUL, direction overrides and other invisible controls are never stored; line breaks and
        // tabs are, since a text column may be a multi-line box's, and so are the joiners.
        if (runtime::glText_FirstRefused(text, runtime::TextUse::Stored) >= 0)
            return err::DataTypeConversion;
        out = text;
        return 0;
    }
    case dbBoolean: {
        // Words are tried before numbers. Text that is none of these words must read as a number:
        // "0" stores 0, "2.5" stores -1, and "maybe" or empty text gives 3421.
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            if (t == u"true" || t == u"yes" || t == u"on") {
                out = -1;
                return 0;
            }
            if (t == u"false" || t == u"no" || t == u"off") {
                out = 0;
                return 0;
            }
        }
        double d = 0;
        if (!toReal(value, d))
            return err::DataTypeConversion;
        out = d != 0 ? -1 : 0;
        return 0;
    }
    case dbByte:
    case dbInteger:
    case dbLong: {
        qint64 whole = 0;
        if (!toWhole(value, whole))
            return err::DataTypeConversion;
        const qint64 lo = column.type == dbByte ? 0 : column.type == dbInteger ? -32768 : std::numeric_limits<qint32>::min();
        const qint64 hi = column.type == dbByte ? 255 : column.type == dbInteger ? 32767 : std::numeric_limits<qint32>::max();
        // The range is checked after rounding: for dbInteger 32767.4 becomes 32767 and is stored,
        // while 32767.5 becomes 32768 and is refused.
        if (whole < lo || whole > hi)
            return err::DataTypeConversion;
        // Stored as a 64-bit integer whatever the column's width, the type that fromStorage
        // narrows again.
        out = whole;
        return 0;
    }
    case dbSingle:
    case dbDouble:
    case dbCurrency: {
        double d = 0;
        if (!toReal(value, d))
            return err::DataTypeConversion;
        // Only the range of a dbSingle is checked; the value keeps its double precision.
        if (column.type == dbSingle && std::fabs(d) > std::numeric_limits<float>::max())
            return err::DataTypeConversion;
        if (column.type == dbCurrency) {
            // The largest whole amount that still fits a signed 64-bit integer when scaled by
            // 10000.
            if (std::fabs(d) > 922337203685477.0)
                return err::DataTypeConversion;
            // Currency keeps four decimals: 1.23456 is scaled to 12345.6, rounded to 12346 and
            // stored as 1.2346.
            d = std::nearbyint(d * 10000.0) / 10000.0;
        }
        out = d;
        return 0;
    }
    case dbDate: {
        QVariant date;
        // A number is not taken as a date: it leaves `date` null and ends in 3421.
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            date = value;
        else if (value.typeId() == QMetaType::QString)
            date = parseDateText(value.toString());
        // The variant's type picks the stored form, not the time in it, so a QDateTime at midnight
        // still stores its 00:00:00 and reads back as a QDateTime.
        if (date.typeId() == QMetaType::QDate && date.toDate().isValid())
            out = toIsoDate(date.toDate());
        else if (date.typeId() == QMetaType::QDateTime && date.toDateTime().isValid())
            out = toIsoDateTime(date.toDateTime());
        else
            return err::DataTypeConversion;
        return 0;
    }
    default:
        // The binary types are stored as they come, without a check of type or size.
        out = value;
        return 0;
    }
}

// Looks at the type of the stored value as well as the column's, because a SQLite column can hold
// values of other types than it declares. What does not match is returned unchanged, not refused.
QVariant fromStorage(const QVariant& stored, const ColumnType& column)
{
    if (stored.isNull() || !column.declared)
        return stored;
    switch (column.type) {
    case dbBoolean:
        if (stored.typeId() == QMetaType::LongLong)
            return stored.toLongLong() != 0 ? -1 : 0;
        return stored;
    case dbByte:
    case dbInteger:
    case dbLong:
        // Values written by toStorage for these types lie within 32 bits, so narrowing them loses
        // nothing.
        if (stored.typeId() == QMetaType::LongLong)
            return static_cast<int>(stored.toLongLong());
        return stored;
    case dbSingle:
    case dbDouble:
    case dbCurrency:
        if (stored.typeId() == QMetaType::LongLong)
            return static_cast<double>(stored.toLongLong());
        return stored;
    case dbDate:
        if (stored.typeId() == QMetaType::QString) {
            QVariant date = fromIsoText(stored.toString());
            // Text that is no readable date is shown as it stands, not hidden as Null.
            return date.isValid() ? date : stored;
        }
        return stored;
    case dbText:
    case dbMemo:
        // A number held in a text column is shown as text; bytes stay bytes, since decoding could
        // alter them.
        if (stored.typeId() != QMetaType::QString && stored.typeId() != QMetaType::QByteArray)
            return stored.toString();
        return stored;
    default:
        return stored;
    }
}

} // namespace platform::engine
