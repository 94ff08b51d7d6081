#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QPainter;

// A report as data: where its rows come from, how they are grouped and sorted, and how one row is
// laid out (a table of columns, or items placed freely on a band per row). One engine renders any
// definition; adding a report never touches it.
namespace platform::reports {

// The rows a report shows: the record source's column names and the values in order.
struct ReportRows {
    QStringList fields;
    QList<QVariantList> rows;
    int index(const QString& field) const { return fields.indexOf(field, 0); }
};

// One row while it is drawn: its values by column name.
class ReportRecord {
public:
    ReportRecord(const ReportRows& rows, int row) : mRows(&rows), mRow(row) {}
    QVariant value(const QString& field) const;
    QString text(const QString& field) const; // as the report shows it (dates mm/dd/yyyy)

private:
    const ReportRows* mRows;
    int mRow;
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
};

// How every report shows a value: dates (and ISO date texts) as mm/dd/yyyy, Yes/No as Yes or No
// only where the column says so, everything else as text.
QString reportText(const QVariant& value);

} // namespace platform::reports
