#pragma once

#include <QHash>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QPainter;

namespace platform::engine {
class StoredRow;
} // namespace platform::engine

// A report as data: where its rows come from, how they are grouped and sorted, and how one row is
// laid out (a table of columns, or items placed freely on a band per row). One engine renders any
// definition; adding a report never touches it.
namespace platform::reports {

// The rows a report shows: its fields and, for each row, each field's value as the report shows
// it (reportText). A field keeps each of its texts once and a row holds their numbers: a long report
// repeats its names, units, codes and dates on many rows.
class ReportRows {
public:
    QStringList fields;
    int index(const QString& field) const { return static_cast<int>(fields.indexOf(field, 0)); }
    qsizetype size() const { return mRows; }
    bool isEmpty() const { return mRows == 0; }
    // One row: a value for each field, in their order (missing ones are empty).
    void append(const QVariantList& values);
    // Texts taken as shown: the fast way of a reader that already has them.
    void appendTexts(const QStringList& texts);
    // A row as the database holds it: a stored text the field has had before takes the text made
    // of it then, unread (a long report repeats its names, codes and dates on many rows).
    void append(const engine::StoredRow& row);
    const QString& text(qsizetype row, int field) const;
    // The number of the row's text in the field: equal texts, equal numbers.
    quint32 textId(qsizetype row, int field) const { return mColumns.at(field).cells.at(row); }
    // The field's texts, each once, by number.
    const QStringList& texts(int field) const;
    // The lookups that keep texts once are not needed once every row is in.
    void squeeze();

private:
    struct Column {
        QList<quint32> cells;
        QStringList texts;
        QHash<QString, quint32> ids;
        qint64 last = -1; // the text of the last row
        // Stored texts (UTF-8) and the numbers of their texts; the last one taken that way.
        QHash<QByteArray, quint32> stored;
        QByteArray lastStored;
        qint64 lastStoredId = -1;
    };
    void mPut(int field, const QString& text);
    void mPutStored(int field, QByteArrayView stored, int declaredType);
    static quint32 mTextId(Column& c, const QString& text);
    QList<Column> mColumns;
    qsizetype mRows = 0;
};

// One row while it is drawn: its values by field name.
class ReportRecord {
public:
    ReportRecord(const ReportRows& rows, qsizetype row) : mRows(&rows), mRow(row) {}
    QString text(const QString& field) const; // as the report shows it (dates mm/dd/yyyy)

private:
    const ReportRows* mRows;
    qsizetype mRow;
};

struct ReportColumn {
    QString field;
    QString caption;
    double width = 1; // share of the line
};

// A free-layout item: a fixed text followed by the value of a field, or a picture the definition
// draws for the record, placed on the record's band (points from its top left).
struct ReportItem {
    QString label;
    QString field;
    QRectF rect;
    bool bold = false;
    int pixelSize = 9;
    bool picture = false;
    // A text wider than its rectangle is drawn smaller until it fits: it shows whole and does not
    // run into the item beside it.
    bool shrinkToFit = false;
};

struct ReportDefinition {
    QString name;
    QString title;
    QString recordSource;       // a view (or table) of the reports database
    QString sectionBy;          // a heading of its own (the value) each time it changes, above the groups
    QStringList groupBy;        // a group header each time these values change
    QStringList groupCaptions;  // one per group field
    QStringList orderBy;        // after the group fields
    QList<ReportColumn> columns;
    QList<ReportItem> items;    // free layout when not empty
    double bandHeight = 0;      // free layout: height of one record's band, in points
    bool landscape = false;
    // Draws the picture of items marked picture into their rectangle (as vectors where it can).
    std::function<void(QPainter&, const QRectF&, const ReportRecord&)> picture;
    QStringList pictureFields; // the fields the picture reads
};

// The fields a report reads from its record source, each once: its section, groups, columns, items
// and picture fields, in that order. Only these are fetched.
QStringList reportFields(const ReportDefinition& def);

// How every report shows a value: dates (and ISO date texts) as mm/dd/yyyy, Yes/No as Yes or No
// only where the column says so, everything else as text.
QString reportText(const QVariant& value);

} // namespace platform::reports
