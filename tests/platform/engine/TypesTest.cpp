/*
 * Checks what the engine makes of a column's declared type, from the type and size it reports to
 * the values it takes, stores and gives back. The tests of one table share its layout, made anew
 * before each test body, while the test of text comparison adds a small keyed table of its own.
 * Values go in by two routes, a recordset field between addNew and update, or parameters bound
 * into a statement, and a refused character must give the same error on both. They come back
 * through recordsets, single lookups and expressions that show the stored form. The reading of
 * stored date text is checked directly against Qt's own parser.
 */
#include "EngineFixture.h"

#include <ctime>

using namespace platform::engine;

namespace {

// One of the inserts below names no columns and fills all eleven by position, so adding, removing
// or moving a column here means changing that statement too.
const char* kTypesTable = R"(
CREATE TABLE t (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  code TEXT(5) COLLATE NOCASE,
  memo LONGTEXT COLLATE NOCASE,
  b TINYINT,
  i SMALLINT,
  l INTEGER,
  f FLOAT,
  d DOUBLE,
  c CURRENCY,
  dt DATETIME,
  yn YESNO NOT NULL DEFAULT 0
);)";

} // namespace

class Types : public EngineFixture {
protected:
    // Runs before each test body, which is why the tests can count rows from an empty table.
    void SetUp() override { db = create(QStringLiteral("types.db"), QString::fromUtf8(kTypesTable)); }
    Database db;
};

TEST_F(Types, DeclaredTypesGiveFieldTypeAndSize)
{
    // The size is the declared length for TEXT(5), 0 for a memo, which has no limit of its own,
    // and the width in bytes for the others, such as 8 for a currency or a date.
    struct Case {
        const char* field;
        int type;
        int size;
    };
    const Case cases[] = {
        {"id", dbLong, 4},   {"code", dbText, 5},     {"memo", dbMemo, 0},   {"b", dbByte, 1},
        {"i", dbInteger, 2}, {"l", dbLong, 4},        {"f", dbSingle, 4},    {"d", dbDouble, 8},
        {"c", dbCurrency, 8}, {"dt", dbDate, 8},      {"yn", dbBoolean, 1},
    };
    // The table has no rows here, so type and size can come only from the declarations, not from
    // stored values.
    Recordset rs = db.openRecordset("SELECT * FROM t");
    // The table was created as t and is asked for as T: its name is found whatever the case.
    const TableDef def = db.tableDef(QStringLiteral("T"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(rs.field(QString::fromUtf8(c.field)).type(), c.type);
        EXPECT_EQ(rs.field(QString::fromUtf8(c.field)).size(), c.size);
        // Stops the test here if the field is missing, since the next line dereferences the
        // pointer.
        ASSERT_NE(def.field(QString::fromUtf8(c.field)), nullptr);
        EXPECT_EQ(def.field(QString::fromUtf8(c.field))->size, c.size);
    }
    // NOT NULL in the declaration is what makes the field required.
    EXPECT_TRUE(def.field(QStringLiteral("yn"))->required);
}

TEST_F(Types, WritesAreCheckedAgainstTypeAndSize)
{
    struct Case {
        const char* field;
        QVariant value;
        int error;        // 0: accepted
        QVariant readBack; // what the field then shows
    };
    // Ranges are tried on both sides of their edge: a byte takes 255 and refuses 256 and -1. Text
    // over its declared size is refused with 3163, not cut short. Currency keeps four decimals, so
    // 1.23456 reads back as 1.2346, and a yes/no field turns a nonzero number such as 5 into -1.
    const Case cases[] = {
        {"code", QStringLiteral("ABCDE"), 0, QStringLiteral("ABCDE")},
        {"code", QStringLiteral("ABCDEF"), 3163, {}},
        {"memo", QString(5000, QLatin1Char('x')), 0, QString(5000, QLatin1Char('x'))},
        {"code", QStringLiteral("AB") + QChar(0) + u'C', 3421, {}},                    // NUL
        {"code", QStringLiteral("AB") + QChar(0x202E) + u'C', 3421, {}},               // right-to-left override
        // An emoji sequence and a Persian word hold joiners, which are kept.
        {"memo", QString::fromUcs4(U"Crew \U0001F9D1\u200D\U0001F692"), 0, QString::fromUcs4(U"Crew \U0001F9D1\u200D\U0001F692")},
        {"memo", QString::fromUcs4(U"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"), 0,
         QString::fromUcs4(U"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645")},
        {"memo", QStringLiteral("one\r\n\ttwo"), 0, QStringLiteral("one\r\n\ttwo")}, // line breaks and tabs
        {"code", QString::fromUtf8("Zo\xC3\xAB"), 0, QString::fromUtf8("Zo\xC3\xAB")},
        {"b", 255, 0, 255},
        {"b", 256, 3421, {}},
        {"b", -1, 3421, {}},
        {"i", 32767, 0, 32767},
        {"i", 32768, 3421, {}},
        {"i", QStringLiteral("12"), 0, 12},
        {"i", QStringLiteral("twelve"), 3421, {}},
        {"l", 2.5, 0, 2},          // rounds half to even
        {"l", 3.5, 0, 4},
        {"l", qint64(3000000000), 3421, {}},
        {"d", QStringLiteral("1.25"), 0, 1.25},
        {"d", QStringLiteral("abc"), 3421, {}},
        {"c", 1.23456, 0, 1.2346},
        {"dt", QDate(2024, 2, 29), 0, QDate(2024, 2, 29)},
        {"dt", QStringLiteral("02/29/2024"), 0, QDate(2024, 2, 29)},
        {"dt", QStringLiteral("2024-02-30"), 3421, {}},
        {"dt", QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5)), 0, QDateTime(QDate(2024, 1, 2), QTime(13, 4, 5))},
        {"yn", true, 0, -1},
        {"yn", false, 0, 0},
        {"yn", 5, 0, -1},
        {"yn", QStringLiteral("maybe"), 3421, {}},
        {"code", QVariant(), 0, QVariant()},
        {"id", 5, 3164, {}}, // AutoNumber
    };
    for (const Case& c : cases) {
        // Only the first 20 characters go into the trace, which keeps the 5000-character memo out
        // of a failure message.
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.toString().left(20).toStdString());
        Recordset rs = db.openRecordset("SELECT * FROM t");
        rs.addNew();
        // The refusal must come from setValue itself; update is not reached for a refused value.
        const int error = errorOf([&] { rs.field(QString::fromUtf8(c.field)).setValue(c.value); });
        EXPECT_EQ(error, c.error);
        if (error != 0) {
            // Drops the new row begun by addNew, so nothing of a refused case is stored.
            rs.cancelUpdate();
            continue;
        }
        rs.update();
        // Moves to the row just added, so that the comparison reads what was saved there and not
        // another record.
        rs.setBookmark(rs.lastModified());
        EXPECT_EQ(rs.value(QString::fromUtf8(c.field)), c.readBack);
    }
}

// A character a text field refuses is named with the field and its position, in the error and in
// the collection the errors window lists.
TEST_F(Types, ARefusedCharacterIsNamedWithItsFieldAndPosition)
{
    Recordset rs = db.openRecordset("SELECT * FROM t");
    rs.addNew();
    try {
        // Positions count from 1 in whole characters, not UTF-16 units: the fire engine is 1
        // though it takes two units, the space 2, K 3, and the zero-width space 4.
        rs.field(QStringLiteral("memo")).setValue(QString::fromUcs4(U"\U0001F692 K\u200Bim"));
        ADD_FAILURE() << "accepted";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), 3421);
        EXPECT_EQ(e.description(),
                  QStringLiteral("Data type conversion error: the field 'memo' cannot hold the character U+200B at position 4."));
        // Exactly one entry is expected, and the check must pass before entry 0 is read.
        ASSERT_EQ(engine.errors().count(), 1);
        EXPECT_EQ(engine.errors()[0].description, e.description());
    }
}

// Text bound into a statement that stores it is held to the same rule, with the same error naming
// the column; a value that is only compared (a WHERE condition) is not stored and passes, and so do
// the joiners names and emoji need.
TEST_F(Types, TextBoundToBeStoredIsHeldToTheTextRule)
{
    // Three letters come first, so the override is at position 4 in each refusal, counted within
    // its own value and not across the statement.
    const QString override = QStringLiteral("Kim") + QChar(0x202E);
    const QString joined = QString::fromUcs4(U"\U0001F9D1\u200D\U0001F692 \u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645");
    // Each parameter has to be traced to the column it ends in. In the two-row insert the third
    // value starts the second row, so the field named is code; inside upper(?) the value still
    // belongs to memo. Where one statement both stores and compares the same text, the stored one
    // is refused. The last case must stay an accepted one with code J, as the lookup after the
    // loop reads that row.
    const struct {
        const char* sql;
        QVariantList values;
        QString refusedField; // empty: written
    } cases[] = {
        {"INSERT INTO t (code, memo) VALUES (?, ?)", {QStringLiteral("A"), override}, QStringLiteral("memo")},
        {"INSERT INTO t (code, memo) VALUES (?, ?), (?, ?)", {QStringLiteral("A"), QStringLiteral("x"), override, QStringLiteral("y")},
         QStringLiteral("code")},
        {"INSERT INTO t VALUES (NULL, ?, ?, 0, 0, 0, 0, 0, 0, NULL, 0)", {QStringLiteral("A"), override}, QStringLiteral("memo")},
        {"INSERT INTO t (memo) SELECT ? WHERE NOT EXISTS (SELECT 1 FROM t WHERE memo = ?)", {override, override}, QStringLiteral("memo")},
        {"INSERT OR REPLACE INTO t (id, memo) VALUES (1, ?)", {override}, QStringLiteral("memo")},
        {"INSERT INTO t (id, memo) VALUES (1, 'x') ON CONFLICT (id) DO UPDATE SET memo = ?", {override}, QStringLiteral("memo")},
        {"UPDATE t SET code = ?, memo = upper(?) WHERE id = ?", {QStringLiteral("B"), override, 1}, QStringLiteral("memo")},
        {"UPDATE t SET memo = 'z' WHERE memo = ?", {override}, QString()},
        {"INSERT INTO t (memo) SELECT memo FROM t WHERE memo = ?", {override}, QString()},
        {"DELETE FROM t WHERE memo = ?", {override}, QString()},
        {"INSERT INTO t (code, memo) VALUES (?, ?)", {QStringLiteral("J"), joined}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        // A refused statement must add no row at all: in the two-row insert the first row is
        // acceptable, yet it must not be left behind.
        const int before = db.lookup(SqlFragment("SELECT count(*) FROM t")).toInt();
        QString refused;
        // The text stays empty when nothing is thrown, which is how an accepted statement is told
        // from a refused one below.
        try {
            db.execute(SqlFragment(QString::fromUtf8(c.sql), c.values));
        } catch (const EngineError& e) {
            EXPECT_EQ(e.number(), 3421);
            refused = e.description();
        }
        if (c.refusedField.isEmpty()) {
            EXPECT_EQ(refused, QString());
        } else {
            EXPECT_EQ(refused, QStringLiteral("Data type conversion error: the field '%1' cannot hold the character U+202E at position 4.")
                                   .arg(c.refusedField));
            EXPECT_EQ(db.lookup(SqlFragment("SELECT count(*) FROM t")).toInt(), before);
        }
    }
    EXPECT_EQ(db.lookup(SqlFragment("SELECT memo FROM t WHERE code = 'J'")).toString(), joined);
}

TEST_F(Types, DatesAndYesNoAreStoredAsTheFileFormatSays)
{
    db.execute(SqlFragment("INSERT INTO t (dt, yn) VALUES (?, ?)", {QDate(2023, 7, 4), true}));
    // Stored with its time, this text begins with the other row's whole text and goes on, so it
    // sorts after the bare date and the count at the end takes in both rows.
    db.execute(SqlFragment("INSERT INTO t (dt, yn) VALUES (?, ?)", {QDateTime(QDate(2023, 7, 4), QTime(9, 5, 0)), false}));
    // The cast and the addition are expressions, which have no declared type in SQLite, so they
    // show the stored text and number. Ordering by id puts the row with the bare date first.
    Recordset raw = db.openRecordset("SELECT CAST(dt AS TEXT) AS dt_text, typeof(yn) AS kind, yn + 0 AS yn_raw FROM t ORDER BY id");
    EXPECT_EQ(raw.value(QStringLiteral("dt_text")).toString(), QStringLiteral("2023-07-04"));
    EXPECT_EQ(raw.value(QStringLiteral("kind")).toString(), QStringLiteral("integer"));
    EXPECT_EQ(raw.value(QStringLiteral("yn_raw")).toInt(), -1);
    raw.moveNext();
    EXPECT_EQ(raw.value(QStringLiteral("dt_text")).toString(), QStringLiteral("2023-07-04 09:05:00"));
    EXPECT_EQ(raw.value(QStringLiteral("yn_raw")).toInt(), 0);
    // ISO text sorts and compares as dates do.
    EXPECT_EQ(db.lookup(SqlFragment("SELECT count(*) FROM t WHERE dt >= ?", {QDate(2023, 7, 4)})).toInt(), 2);
}

// Stored dates and times read back as the format parser reads them, in a time zone with summer time:
// the hour its start skips is no time, an hour its end repeats is one, and a malformed text is none.
TEST_F(Types, StoredDateTimesReadAsTheParserReadsThem)
{
    // The C library takes up the changed variable when tzset is called; the skipped and repeated
    // hours below exist only in a zone with summer time.
    qputenv("TZ", "America/New_York");
    ::tzset();
    // Every text here is 19 characters long, the length of a well-formed one, so length alone
    // cannot tell good from bad. The second falls in the hour skipped in March 2021, the third in
    // the hour repeated that November.
    for (const char* stored : {"2023-07-04 09:05:00", "2021-03-14 02:30:00", "2021-11-07 01:30:00", "2021-01-01 24:00:00",
                               "2021-02-29 10:00:00", "0000-01-01 00:00:00", "9999-12-31 23:59:59", "2021-01-01T10:00:00",
                               "2021-01-01 10:00:0x", "2021-1-01 10:00:00 "}) {
        const QString text = QString::fromLatin1(stored);
        // The expected result is whatever Qt's parser gives, valid or not, so the cases carry no
        // expected values of their own.
        const QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QVariant read = fromIsoText(text);
        EXPECT_EQ(read.isValid(), parsed.isValid()) << stored;
        if (parsed.isValid()) {
            EXPECT_EQ(read.toDateTime(), parsed) << stored;
        }
    }
    EXPECT_EQ(fromIsoText(QStringLiteral("2024-02-29")).toDate(), QDate(2024, 2, 29));
    // A date without a time is checked against the calendar too: 2024 is a leap year and 2023 is
    // not.
    EXPECT_FALSE(fromIsoText(QStringLiteral("2023-02-29")).isValid());
}

TEST_F(Types, TextComparesWithoutRegardToCase)
{
    db.executeScript(QStringLiteral("CREATE TABLE k (name TEXT(20) PRIMARY KEY COLLATE NOCASE);"
                                    "INSERT INTO k VALUES ('Smith'), ('jones');"));
    struct Case {
        const char* sql;
        QVariant value;
        int expected;
    };
    // Only case is ignored: the trailing space in the second value makes it a different name. The
    // third tells the two orders apart: by bytes both names would follow JONES, without regard to
    // case only Smith does. The pattern is the first argument of jetlike, the text the second.
    const Case cases[] = {
        {"SELECT count(*) FROM k WHERE name = ?", QStringLiteral("SMITH"), 1},
        {"SELECT count(*) FROM k WHERE name = ?", QStringLiteral("smith "), 0},
        {"SELECT count(*) FROM k WHERE name > ?", QStringLiteral("JONES"), 1},
        {"SELECT count(*) FROM k WHERE name IN (?)", QStringLiteral("JoNeS"), 1},
        {"SELECT count(*) FROM k WHERE jetlike(?, name)", QStringLiteral("S*"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(db.lookup(SqlFragment(c.sql, {c.value})).toInt(), c.expected);
    }
    // The key too: a name differing only in case is a duplicate.
    EXPECT_EQ(errorOf([&] { db.execute("INSERT INTO k VALUES ('SMITH')"); }), 3022);
    // Order ignores case.
    Recordset rs = db.openRecordset("SELECT name FROM k ORDER BY name");
    // By bytes the capital S would sort before the small j and Smith would come first.
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("jones"));
}
