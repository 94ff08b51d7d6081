#pragma once

#include "platform/reports/ReportDefinition.h"

#include <QDate>

#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace platform::reports {

// A definition with its rows, laid out into pages: page header (title, run date), column headings,
// section and group headers (repeated with "(continued)" on a page that goes on with a group), the rows or
// bands, and a footer with "Page n of m". Sizes are points of a Letter page. Columns are sized from
// their data; a cell or heading wider than its column wraps and its row grows, so nothing is cut.
class ReportDocument {
public:
    ReportDocument(ReportDefinition definition, ReportRows rows, QDate runDate);

    const ReportDefinition& definition() const { return mDef; }
    const ReportRows& rows() const { return mRows; }
    QDate runDate() const { return mRunDate; }
    int pageCount() const { return static_cast<int>(mPages.size()); }
    QSizeF pageSize() const; // points

    // Draws page `page` (0-based) with the painter set up for points from the page's top left.
    void paintPage(QPainter& painter, int page) const;
    // Called after each page drawn with the pages done and the pages in all; false stops drawing.
    using Progress = std::function<bool(int done, int pages)>;
    // Every page onto a paged device (a PDF writer or a printer), one device page each; false when
    // the device refused or `progress` stopped it.
    bool render(QPagedPaintDevice& device, const Progress& progress = {}) const;

private:
    struct Line {
        enum Kind { Section, Group, Row } kind;
        int row;
        bool continued;
    };
    void mSizeColumns();
    void mLayout();
    double mLineHeight(const Line& line) const;
    QString mHeadingText(const Line& line) const;
    QStringList mHeadingLines(const Line& line) const;
    QString mGroupText(int row) const;
    QString mCellText(int row, int column) const;

    ReportDefinition mDef;
    ReportRows mRows;
    QDate mRunDate;
    QList<QList<Line>> mPages;
    QList<int> mColumnIndex; // columns' fields in the rows
    QList<double> mColumnWidths; // points, the gap to the next column included
    QList<double> mRowHeights;   // table rows: wrapped cells make a row taller
    double mHeadingHeight = 0;
};

} // namespace platform::reports
