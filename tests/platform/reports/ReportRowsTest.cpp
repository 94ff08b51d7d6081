// A report's rows read straight from the database show each value as reportText shows the value a
// recordset gives, whatever the column's declared type and however the value is stored.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/reports/ReportOutput.h"

#include <QTemporaryDir>

using namespace platform::reports;
namespace engine = platform::engine;

namespace {

// Stored values as a date, text, number and yes/no column and an undeclared expression hold them:
// ISO dates with and without a time, ones that are no real day, other date forms, no date at all.
const char* const kValues[] = {
    "2024-05-03", "2024-05-03 10:20:30", "2024-02-30", "2024-13-45 99:99:99", "0000-01-01", "2024-05-03 24:00:00",
    "2024-05-03T10:20:30.000", "2024-5-3", "05/03/2024", " 2024-05-03", "2024-05-03x", "2024-05-03 10:20",
    "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94-05-03", "\xC3\xA9" "024-05-03", "", "soon", "-1", "12.5",
};

} // namespace

TEST(ReportRows, StoredValuesShowAsTheRecordsetsValuesShowEqualTextsOneNumber)
{
    QTemporaryDir dir;
    engine::DBEngine dbEngine;
    engine::Database db = dbEngine.createDatabase(dir.filePath(QStringLiteral("rows.db")));
    db.executeScript(QStringLiteral("CREATE TABLE t (d DATETIME, s TEXT(50), n INTEGER, f DOUBLE, b BIT, x);"
                                    "CREATE VIEW v AS SELECT d, s, n, f, b, x, d || '' AS e FROM t;"));
    for (const char* value : kValues)
        db.execute(engine::SqlFragment("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)",
                                       {QString::fromUtf8(value), QString::fromUtf8(value), QString::fromUtf8(value),
                                        QString::fromUtf8(value), QString::fromUtf8(value), QString::fromUtf8(value)}));
    // Nulls, and numbers stored as numbers.
    db.executeScript(QStringLiteral("INSERT INTO t VALUES (NULL, NULL, NULL, NULL, NULL, NULL);"
                                    "INSERT INTO t VALUES (45000, 7, 7, 7.5, 1, 2.0);"
                                    "INSERT INTO t VALUES (45000.25, -3, 0, 1e20, 0, x'41');"));
    const engine::SqlFragment sql("SELECT d, s, n, f, b, x, e FROM v ORDER BY rowid");

    ReportRows rows;
    rows.fields = {QStringLiteral("d"), QStringLiteral("s"), QStringLiteral("n"), QStringLiteral("f"),
                   QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("e")};
    db.readRows(sql, [&rows](const engine::StoredRow& row) {
        rows.append(row);
        return true;
    });
    QList<QStringList> shown;
    engine::Recordset rs = db.openRecordset(sql, engine::dbOpenForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        QStringList texts;
        for (int f = 0; f < rs.fieldCount(); ++f)
            texts << reportText(rs.value(f));
        shown << texts;
    }
    rs.close();

    ASSERT_EQ(rows.size(), shown.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (int f = 0; f < rows.fields.size(); ++f)
            EXPECT_EQ(rows.text(r, f), shown.at(r).at(f)) << "row " << r << " field " << rows.fields.at(f).toStdString();
    // The rule itself: an ISO date shows as mm/dd/yyyy, time or not, real day or not.
    for (int f : {0, 1, 6}) {
        EXPECT_EQ(rows.text(0, f), QStringLiteral("05/03/2024"));
        EXPECT_EQ(rows.text(1, f), QStringLiteral("05/03/2024"));
        EXPECT_EQ(rows.text(2, f), QStringLiteral("02/30/2024"));
        EXPECT_EQ(rows.text(3, f), QStringLiteral("13/45/2024"));
    }
    // Equal texts, equal numbers, however they were stored: the groups of a report go by them.
    for (qsizetype r = 0; r < rows.size(); ++r)
        for (qsizetype o = 0; o < rows.size(); ++o)
            for (int f = 0; f < rows.fields.size(); ++f)
                EXPECT_EQ(rows.textId(r, f) == rows.textId(o, f), rows.text(r, f) == rows.text(o, f))
                    << "rows " << r << ", " << o << " field " << f;
    db.close();
}
