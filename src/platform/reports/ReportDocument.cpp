#include "platform/reports/ReportDocument.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>

namespace platform::reports {

namespace {

constexpr double kMargin = 36;
constexpr double kHeaderHeight = 48;
constexpr double kColumnsHeight = 16;
constexpr double kFooterHeight = 24;
constexpr double kRowHeight = 13;
constexpr double kGroupHeight = 18;

QFont reportFont(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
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
    mLayout();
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

double ReportDocument::mLineHeight(const Line& line) const
{
    if (line.kind == Line::Group)
        return kGroupHeight;
    return mDef.items.isEmpty() ? kRowHeight : mDef.bandHeight;
}

void ReportDocument::mLayout()
{
    const bool table = mDef.items.isEmpty();
    const double usable = pageSize().height() - 2 * kMargin - kHeaderHeight - kFooterHeight - (table ? kColumnsHeight : 0);
    QList<int> groupFields;
    for (const QString& f : mDef.groupBy)
        groupFields << mRows.index(f);
    QList<Line> page;
    double used = 0;
    QVariantList lastKey;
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
        const Line row{Line::Row, r, false};
        const bool groupStarts = !groupFields.isEmpty() && (first || key != lastKey);
        first = false;
        lastKey = key;
        const double need = mLineHeight(row) + (groupStarts ? kGroupHeight : 0);
        if (used + need > usable && !page.isEmpty()) {
            newPage();
            if (!groupStarts && !groupFields.isEmpty()) {
                page << Line{Line::Group, r, true};
                used += kGroupHeight;
            }
        }
        if (groupStarts) {
            page << Line{Line::Group, r, false};
            used += kGroupHeight;
        }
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

    double total = 0;
    for (const ReportColumn& c : mDef.columns)
        total += c.width;
    QList<QRectF> cells;
    double x = kMargin;
    for (const ReportColumn& c : mDef.columns) {
        const double w = total > 0 ? width * c.width / total : 0;
        cells << QRectF(x, 0, w - 4, kRowHeight);
        x += w;
    }
    const bool table = mDef.items.isEmpty();
    if (table) {
        p.setFont(reportFont(9, true));
        for (int i = 0; i < cells.size(); ++i)
            p.drawText(cells.at(i).translated(0, y), Qt::AlignLeft | Qt::AlignVCenter, mDef.columns.at(i).caption);
        y += kColumnsHeight;
        p.drawLine(QPointF(kMargin, y - 2), QPointF(kMargin + width, y - 2));
    }

    const QFont plain = reportFont(9);
    const QFontMetricsF metrics(plain);
    for (const Line& line : mPages.value(pageIndex)) {
        if (line.kind == Line::Group) {
            p.setFont(reportFont(10, true));
            QString text = mGroupText(line.row);
            if (line.continued)
                text += QStringLiteral(" (continued)");
            p.drawText(QRectF(kMargin, y + 2, width, kGroupHeight - 2), Qt::AlignLeft | Qt::AlignVCenter, text);
            y += kGroupHeight;
            continue;
        }
        const QVariantList& values = mRows.rows.at(line.row);
        if (table) {
            p.setFont(plain);
            for (int i = 0; i < cells.size(); ++i) {
                const int field = mColumnIndex.at(i);
                const QString text = field < 0 ? QString() : reportText(values.value(field));
                const QRectF cell = cells.at(i).translated(0, y);
                p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, cell.width()));
            }
            y += kRowHeight;
            continue;
        }
        const ReportRecord rec(mRows, line.row);
        for (const ReportItem& item : mDef.items) {
            const QRectF r = item.rect.translated(kMargin, y);
            if (item.picture) {
                if (mDef.picture) {
                    const QImage image = mDef.picture(rec);
                    if (!image.isNull()) {
                        const QSizeF fitted = QSizeF(image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                        p.drawImage(QRectF(r.topLeft(), fitted), image);
                    }
                }
                continue;
            }
            p.setFont(reportFont(item.pixelSize, item.bold));
            const QString text = item.label + (item.field.isEmpty() ? QString() : rec.text(item.field));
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

bool ReportDocument::render(QPagedPaintDevice& device) const
{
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
    }
    return painter.end();
}

} // namespace platform::reports
