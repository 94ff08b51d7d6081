#pragma once

#include "platform/reports/ReportDefinition.h"

#include <QDate>

#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace platform::reports {

class CellTexts;

// A definition with its rows, laid out into pages: page header (title, run date), column headings,
// section and group headers (repeated with "(continued)" on a page that goes on with a group), the rows or
// bands, and a footer with "Page n of m". Sizes are points of a Letter page. Columns are sized from
// their data; a cell or heading wider than its column wraps and its row grows, so nothing is cut.
class ReportDocument {
public:
    // Called every so many rows while laying out, and while drawing after each page, with what is
    // done and what there is in all (rows, then pages); false stops.
    using Progress = std::function<bool(int done, int all)>;
    // Lays the rows out into pages; `progress` may stop it, and the document then has no pages.
    ReportDocument(ReportDefinition definition, ReportRows rows, QDate runDate, const Progress& progress = {});

    const ReportDefinition& definition() const { return mDef; }
    const ReportRows& rows() const { return mRows; }
    QDate runDate() const { return mRunDate; }
    // Every row laid out (the layout was not stopped).
    bool laidOut() const { return mLaidOut; }
    int pageCount() const { return static_cast<int>(mPages.size()); }
    QSizeF pageSize() const; // points

    // Draws page `page` (0-based) with the painter set up for points from the page's top left.
    void paintPage(QPainter& painter, int page) const;
    // Every page onto a paged device (a PDF writer or a printer), one device page each; false when
    // the device refused or `progress` stopped it.
    bool render(QPagedPaintDevice& device, const Progress& progress = {}) const;

private:
    struct Line {
        enum Kind { Section, Group, Row } kind;
        int row;
        bool continued;
    };
    bool mSizeColumns(const Progress& progress);
    bool mLayout(const Progress& progress);
    double mRowHeight(int row) const;
    // Draws a page; `texts`, when given, keeps the cells' texts laid out for the device.
    void mPaintPage(QPainter& painter, int page, CellTexts* texts) const;
    double mLineHeight(const Line& line) const;
    QString mHeadingText(const Line& line) const;
    QStringList mHeadingLines(const Line& line) const;
    QString mGroupText(int row) const;
    const QString& mCellText(int row, int column) const;

    ReportDefinition mDef;
    ReportRows mRows;
    QDate mRunDate;
    QList<QList<Line>> mPages;
    QList<int> mColumnIndex; // columns' fields in the rows
    QList<double> mColumnWidths; // points, the gap to the next column included
    QList<QList<int>> mTextLines; // the lines each text of each column takes (wrapped cells make a row taller)
    double mHeadingHeight = 0;
    bool mLaidOut = false;
};

} // namespace platform::reports
