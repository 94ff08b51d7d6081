#include "platform/reports/ReportDocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform::reports {

namespace {

constexpr double kMargin = 36;
constexpr double kHeaderHeight = 48;
constexpr double kColumnsHeight = 16;
constexpr double kFooterHeight = 24;
constexpr double kRowHeight = 13;
constexpr double kGroupHeight = 18;
constexpr double kSectionHeight = 24;
constexpr double kLineStep = 11; // each further line of a wrapped cell
constexpr double kGap = 4;       // between columns

const QString kNoRecords = QStringLiteral("No records match the chosen criteria.");

// Qt's PDF writer takes two buffers of 10 MB for every page it finishes and frees them again. By
// default the C library gives such blocks back to the system and faults them in anew each page,
// which cost a third of the writing time of a long run: freed memory up to 64 MB stays in the
// process instead.
void keepLargeFreedBlocks()
{
#ifdef __GLIBC__
    static const bool once = [] {
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(once);
#endif
}

QFont reportFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The text broken into lines no wider than `width`: at spaces where it can, anywhere in a word
// longer than the line.
QStringList wrappedLines(const QString& text, const QFont& font, double width)
{
    if (text.isEmpty())
        return {QString()};
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

double longestWord(const QString& text, const QFontMetricsF& metrics)
{
    double widest = 0;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// The font made smaller, a pixel at a time down to a size still read on paper, until the text is
// no wider than `width`.
QFont fittedFont(QFont font, const QString& text, double width)
{
    constexpr int kSmallestPixels = 5;
    while (font.pixelSize() > kSmallestPixels && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// Section and group headings; each further line of a wrapped heading is one step lower.
QFont headingFont(bool section) { return reportFont(section ? 12 : 10, true); }
double headingStep(bool section) { return section ? 14 : 12; }

// Draws the lines of `text` wrapped to the cell, from its top.
void drawWrapped(QPainter& p, const QRectF& cell, const QString& text, double singleHeight)
{
    const QStringList lines = QFontMetricsF(p.font()).horizontalAdvance(text) <= cell.width()
                                  ? QStringList{text}
                                  : wrappedLines(text, p.font(), cell.width());
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRectF(cell.left(), cell.top() + i * kLineStep, cell.width(), singleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   lines.at(i));
}

} // namespace

QVariant ReportRecord::value(const QString& field) const
{
    const int i = mRows->index(field);
    return i < 0 ? QVariant() : mRows->rows.at(mRow).value(i);
}

QString ReportRecord::text(const QString& field) const { return reportText(value(field)); }

QString reportText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date().toString(QStringLiteral("MM/dd/yyyy"));
    const QString text = value.toString();
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})( \\d{2}:\\d{2}:\\d{2})?$"));
    if (text.size() >= 10 && text.at(4) == u'-') {
        const QRegularExpressionMatch m = iso.match(text);
        if (m.hasMatch())
            return m.captured(2) + u'/' + m.captured(3) + u'/' + m.captured(1);
    }
    return text;
}

ReportDocument::ReportDocument(ReportDefinition definition, ReportRows rows, QDate runDate)
    : mDef(std::move(definition)), mRows(std::move(rows)), mRunDate(runDate)
{
    for (const ReportColumn& c : mDef.columns)
        mColumnIndex << mRows.index(c.field);
    mSizeColumns();
    mLayout();
}

QString ReportDocument::mCellText(int row, int column) const
{
    const int field = mColumnIndex.at(column);
    return field < 0 ? QString() : reportText(mRows.rows.at(row).value(field));
}

// Each column gets what its widest cell or heading needs when the line has room for all; else
// each keeps at least its longest word and the rest of the line is shared out, the columns that
// need least getting all they need first.
void ReportDocument::mSizeColumns()
{
    const int n = static_cast<int>(mDef.columns.size());
    if (n == 0 || !mDef.items.isEmpty())
        return;
    const double line = pageSize().width() - 2 * kMargin;
    const QFontMetricsF plain(reportFont(9));
    const QFontMetricsF bold(reportFont(9, true));
    QList<double> wanted(n), least(n), share(n);
    double shares = 0;
    for (int c = 0; c < n; ++c) {
        const QString& caption = mDef.columns.at(c).caption;
        double wide = bold.horizontalAdvance(caption);
        double word = longestWord(caption, bold);
        for (int r = 0; r < mRows.rows.size(); ++r) {
            const QString text = mCellText(r, c);
            if (text.isEmpty())
                continue;
            const double w = plain.horizontalAdvance(text);
            if (w > wide)
                wide = w;
            if (w > word)
                word = std::max(word, longestWord(text, plain));
        }
        wanted[c] = std::ceil(wide) + kGap + 1;
        least[c] = std::min(wanted[c], std::ceil(word) + kGap + 1);
        share[c] = std::max(0.0, mDef.columns.at(c).width);
        shares += share[c];
    }
    auto sum = [](const QList<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    const double allWanted = sum(wanted);
    const double allLeast = sum(least);
    mColumnWidths = QList<double>(n);
    for (int c = 0; c < n; ++c) {
        if (allWanted <= line)
            mColumnWidths[c] = wanted[c] + (line - allWanted) * (shares > 0 ? share[c] / shares : 1.0 / n);
        else if (allLeast > line)
            mColumnWidths[c] = line * least[c] / allLeast;
        else
            mColumnWidths[c] = least[c];
    }
    if (allWanted > line && allLeast <= line) {
        // The room beyond the longest words, shared evenly: a column that wants less than its share
        // gets all it wants (its text stays on one line) and passes the rest on to the wider ones.
        QList<int> byWant(n);
        std::iota(byWant.begin(), byWant.end(), 0);
        std::sort(byWant.begin(), byWant.end(), [&](int a, int b) { return wanted[a] - least[a] < wanted[b] - least[b]; });
        double left = line - allLeast;
        for (int i = 0; i < n; ++i) {
            const int c = byWant.at(i);
            const double give = std::min(wanted[c] - least[c], left / (n - i));
            mColumnWidths[c] += give;
            left -= give;
        }
    }
    int headingLines = 1;
    for (int c = 0; c < n; ++c) {
        const double inner = mColumnWidths.at(c) - kGap;
        const QString& caption = mDef.columns.at(c).caption;
        if (bold.horizontalAdvance(caption) > inner)
            headingLines = std::max(headingLines, int(wrappedLines(caption, reportFont(9, true), inner).size()));
    }
    mHeadingHeight = kColumnsHeight + (headingLines - 1) * kLineStep;
    mRowHeights = QList<double>(mRows.rows.size(), kRowHeight);
    const QFont plainFont = reportFont(9);
    for (int r = 0; r < mRows.rows.size(); ++r) {
        int lines = 1;
        for (int c = 0; c < n; ++c) {
            const QString text = mCellText(r, c);
            const double inner = mColumnWidths.at(c) - kGap;
            if (!text.isEmpty() && plain.horizontalAdvance(text) > inner)
                lines = std::max(lines, int(wrappedLines(text, plainFont, inner).size()));
        }
        mRowHeights[r] = kRowHeight + (lines - 1) * kLineStep;
    }
}

QSizeF ReportDocument::pageSize() const { return mDef.landscape ? QSizeF(792, 612) : QSizeF(612, 792); }

QString ReportDocument::mGroupText(int row) const
{
    QStringList parts;
    const ReportRecord rec(mRows, row);
    for (int g = 0; g < mDef.groupBy.size(); ++g) {
        const QString caption = mDef.groupCaptions.value(g);
        const QString value = rec.text(mDef.groupBy.at(g));
        parts << (caption.isEmpty() ? value : caption + QStringLiteral(": ") + value);
    }
    return parts.join(QStringLiteral("   "));
}

QString ReportDocument::mHeadingText(const Line& line) const
{
    QString text = line.kind == Line::Section ? ReportRecord(mRows, line.row).text(mDef.sectionBy) : mGroupText(line.row);
    if (line.continued)
        text += QStringLiteral(" (continued)");
    return text;
}

QStringList ReportDocument::mHeadingLines(const Line& line) const
{
    const QFont font = headingFont(line.kind == Line::Section);
    const QString text = mHeadingText(line);
    const double width = pageSize().width() - 2 * kMargin;
    return QFontMetricsF(font).horizontalAdvance(text) <= width ? QStringList{text} : wrappedLines(text, font, width);
}

double ReportDocument::mLineHeight(const Line& line) const
{
    if (line.kind != Line::Row) {
        const bool section = line.kind == Line::Section;
        return (section ? kSectionHeight : kGroupHeight) + (mHeadingLines(line).size() - 1) * headingStep(section);
    }
    return mDef.items.isEmpty() ? mRowHeights.value(line.row, kRowHeight) : mDef.bandHeight;
}

void ReportDocument::mLayout()
{
    const bool table = mDef.items.isEmpty();
    const double usable = pageSize().height() - 2 * kMargin - kHeaderHeight - kFooterHeight - (table ? mHeadingHeight : 0);
    QList<int> groupFields;
    for (const QString& f : mDef.groupBy)
        groupFields << mRows.index(f);
    const bool sections = !mDef.sectionBy.isEmpty();
    const int sectionField = mRows.index(mDef.sectionBy);
    QList<Line> page;
    double used = 0;
    QVariantList lastKey;
    QVariant lastSection;
    bool first = true;
    auto newPage = [&] {
        mPages << page;
        page.clear();
        used = 0;
    };
    for (int r = 0; r < mRows.rows.size(); ++r) {
        const QVariantList& values = mRows.rows.at(r);
        QVariantList key;
        for (int i : groupFields)
            key << (i < 0 ? QVariant() : values.value(i));
        const QVariant section = sectionField < 0 ? QVariant() : values.value(sectionField);
        const Line row{Line::Row, r, false};
        const bool sectionStarts = sections && (first || section != lastSection);
        // A new section opens its first group again, even with the same group values.
        const bool groupStarts = !groupFields.isEmpty() && (first || key != lastKey || sectionStarts);
        first = false;
        lastKey = key;
        lastSection = section;
        const auto heading = [&](Line::Kind kind, bool continued) {
            const Line line{kind, r, continued};
            page << line;
            used += mLineHeight(line);
        };
        const double need = mLineHeight(row) + (groupStarts ? mLineHeight({Line::Group, r, false}) : 0) +
                            (sectionStarts ? mLineHeight({Line::Section, r, false}) : 0);
        if (used + need > usable && !page.isEmpty()) {
            newPage();
            if (!sectionStarts && sections)
                heading(Line::Section, true);
            if (!groupStarts && !groupFields.isEmpty())
                heading(Line::Group, true);
        }
        if (sectionStarts)
            heading(Line::Section, false);
        if (groupStarts)
            heading(Line::Group, false);
        page << row;
        used += mLineHeight(row);
    }
    newPage(); // an empty report still has its one page
}

void ReportDocument::paintPage(QPainter& p, int pageIndex) const
{
    const QSizeF size = pageSize();
    const double width = size.width() - 2 * kMargin;
    double y = kMargin;
    p.save();
    p.setPen(Qt::black);

    p.setFont(reportFont(16, true));
    p.drawText(QRectF(kMargin, y, width, 22), Qt::AlignHCenter | Qt::AlignVCenter, mDef.title);
    p.setFont(reportFont(9));
    p.drawText(QRectF(kMargin, y + 26, width, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Run Date: ") + mRunDate.toString(QStringLiteral("MM/dd/yyyy")));
    y += kHeaderHeight;
    p.drawLine(QPointF(kMargin, y - 4), QPointF(kMargin + width, y - 4));

    QList<QRectF> cells;
    double x = kMargin;
    for (const double w : mColumnWidths) {
        cells << QRectF(x, 0, w - kGap, kRowHeight);
        x += w;
    }
    const bool table = mDef.items.isEmpty();
    if (table) {
        p.setFont(reportFont(9, true));
        for (int i = 0; i < cells.size(); ++i)
            drawWrapped(p, cells.at(i).translated(0, y), mDef.columns.at(i).caption, kRowHeight);
        y += mHeadingHeight;
        p.drawLine(QPointF(kMargin, y - 2), QPointF(kMargin + width, y - 2));
    }
    if (mRows.rows.isEmpty()) {
        p.setFont(reportFont(10));
        p.drawText(QRectF(kMargin, y + 6, width, 16), Qt::AlignLeft | Qt::AlignVCenter, kNoRecords);
    }

    const QFont plain = reportFont(9);
    for (const Line& line : mPages.value(pageIndex)) {
        if (line.kind != Line::Row) {
            // A heading wider than the line goes on below, as a wrapped cell does.
            const bool section = line.kind == Line::Section;
            const double top = section ? 4 : 2;
            const double single = (section ? kSectionHeight : kGroupHeight) - top;
            p.setFont(headingFont(section));
            const QStringList lines = mHeadingLines(line);
            for (int i = 0; i < lines.size(); ++i)
                p.drawText(QRectF(kMargin, y + top + i * headingStep(section), width, single), Qt::AlignLeft | Qt::AlignVCenter,
                           lines.at(i));
            y += mLineHeight(line);
            continue;
        }
        if (table) {
            p.setFont(plain);
            for (int i = 0; i < cells.size(); ++i)
                drawWrapped(p, cells.at(i).translated(0, y), mCellText(line.row, i), kRowHeight);
            y += mLineHeight(line);
            continue;
        }
        const ReportRecord rec(mRows, line.row);
        for (const ReportItem& item : mDef.items) {
            const QRectF r = item.rect.translated(kMargin, y);
            if (item.picture) {
                if (mDef.picture)
                    mDef.picture(p, r, rec);
                continue;
            }
            const QString text = item.label + (item.field.isEmpty() ? QString() : rec.text(item.field));
            const QFont font = reportFont(item.pixelSize, item.bold);
            p.setFont(item.shrinkToFit ? fittedFont(font, text, r.width()) : font);
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        p.drawRect(QRectF(kMargin, y + 2, width, mDef.bandHeight - 4));
        y += mDef.bandHeight;
    }

    p.setFont(reportFont(9));
    const double footer = size.height() - kMargin - kFooterHeight;
    p.drawLine(QPointF(kMargin, footer + 4), QPointF(kMargin + width, footer + 4));
    p.drawText(QRectF(kMargin, footer + 6, width, 14), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Page %1 of %2").arg(pageIndex + 1).arg(pageCount()));
    p.drawText(QRectF(kMargin, footer + 6, width, 14), Qt::AlignLeft | Qt::AlignVCenter, mDef.title);
    p.restore();
}

bool ReportDocument::render(QPagedPaintDevice& device, const Progress& progress) const
{
    keepLargeFreedBlocks();
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                     mDef.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double scale = device.width() / pageSize().width();
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 && !device.newPage())
            return false;
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, i);
        painter.restore();
        if (progress && !progress(i + 1, pageCount())) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

} // namespace platform::reports
