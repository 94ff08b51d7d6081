#include "platform/reports/ReportDocument.h"

#include "platform/engine/Database.h"
#include "platform/engine/FieldTypes.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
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
constexpr int kProgressEvery = 512; // rows or texts between two progress reports of the layout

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

// mm/dd/yyyy, as every report shows a date (written digit by digit: a long report shows thousands).
QString usDate(QDate date)
{
    if (!date.isValid() || date.year() < 0 || date.year() > 9999)
        return date.toString(QStringLiteral("MM/dd/yyyy"));
    QString text(10, u'/');
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = QChar(u'0' + value % 10);
    };
    put(0, date.month(), 2);
    put(3, date.day(), 2);
    put(6, date.year(), 4);
    return text;
}

// "yyyy-mm-dd" at the start, followed by nothing or by " hh:mm:ss" (a QString or UTF-8 bytes).
template <typename Text>
bool isoDateAt(const Text& text)
{
    const auto digits = [&text](std::initializer_list<int> at) {
        return std::all_of(at.begin(), at.end(), [&text](int i) { return text.at(i) >= u'0' && text.at(i) <= u'9'; });
    };
    if (!digits({0, 1, 2, 3, 5, 6, 8, 9}) || text.at(4) != u'-' || text.at(7) != u'-')
        return false;
    return text.size() == 10 || (text.at(10) == u' ' && digits({11, 12, 14, 15, 17, 18}) && text.at(13) == u':' && text.at(16) == u':');
}

// What reportText shows for a value stored as this text (UTF-8) in a column of that declared type
// (-1: none), made from the text itself: an ISO date (with a time or not) shows as mm/dd/yyyy
// whether or not it is a real day, as reportText shows it, without reading it as a date.
QString storedReportText(QByteArrayView stored, int declaredType)
{
    if ((stored.size() == 10 || stored.size() == 19) && isoDateAt(stored)) {
        // Where each character of mm/dd/yyyy comes from (-1: the slashes).
        static constexpr int kFrom[10] = {5, 6, -1, 8, 9, -1, 0, 1, 2, 3};
        QString text(10, u'/');
        for (int i = 0; i < 10; ++i)
            if (kFrom[i] >= 0)
                text[i] = QChar(char16_t(stored.at(kFrom[i])));
        return text;
    }
    const QString text = QString::fromUtf8(stored);
    // A date column's other forms are read as a date column reads them.
    if (declaredType == engine::dbDate)
        return reportText(engine::fromStorage(text, engine::ColumnType{engine::dbDate, engine::defaultSize(engine::dbDate), true}));
    return text;
}

} // namespace

// The cells' texts drawn on one device, each laid out once: a long report prints the same names,
// codes and dates on many rows. A text is drawn as QPainter::drawText(cell, Qt::AlignLeft |
// Qt::AlignVCenter, text) draws it (one line at the cell's middle, clipped to the cell where it runs
// out of it), and one wider than its cell as drawWrapped does.
class CellTexts {
public:
    void draw(QPainter& p, const QRectF& cell, quint64 key, const QString& text)
    {
        auto found = mEntries.find(key);
        if (found == mEntries.end()) {
            if (mEntries.size() >= kMostEntries)
                mEntries.clear();
            found = mEntries.emplace(key, mLayOut(p, cell, text)).first;
        }
        const Entry& e = found->second;
        if (!e.layout) {
            drawWrapped(p, cell, text, cell.height());
            return;
        }
        const QTextLine line = e.layout->lineAt(0);
        const double top = cell.top() + (cell.height() - e.height) / 2;
        const bool clip = !cell.contains(QRectF(cell.left(), top, line.naturalTextWidth(), e.height));
        if (clip) {
            p.save();
            p.setClipRect(cell, Qt::IntersectClip);
        }
        line.draw(&p, QPointF(cell.left(), top));
        if (clip)
            p.restore();
    }

private:
    static constexpr size_t kMostEntries = 8192;
    struct Entry {
        std::unique_ptr<QTextLayout> layout; // none: drawn by drawWrapped
        double height = 0;
    };
    static Entry mLayOut(const QPainter& p, const QRectF& cell, const QString& text)
    {
        Entry e;
        const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
            return c == u'\r' || c == u'\n' || c == u'\t' || c.unicode() == 0x9c;
        });
        if (!plain || QFontMetricsF(p.font()).horizontalAdvance(text) > cell.width())
            return e;
        e.layout = std::make_unique<QTextLayout>(text, p.font());
        QTextOption option;
        option.setTextDirection(p.layoutDirection());
        option.setAlignment(Qt::AlignLeft);
        e.layout->setTextOption(option);
        e.layout->setCacheEnabled(true);
        e.layout->beginLayout();
        QTextLine line = e.layout->createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0, 0));
        e.layout->endLayout();
        e.height = line.ascent() + line.descent();
        return e;
    }
    std::unordered_map<quint64, Entry> mEntries;
};

QStringList reportFields(const ReportDefinition& def)
{
    QStringList fields;
    const auto add = [&fields](const QString& field) {
        if (!field.isEmpty() && !fields.contains(field, Qt::CaseInsensitive))
            fields << field;
    };
    add(def.sectionBy);
    for (const QString& f : def.groupBy)
        add(f);
    for (const ReportColumn& c : def.columns)
        add(c.field);
    for (const ReportItem& item : def.items)
        add(item.field);
    for (const QString& f : def.pictureFields)
        add(f);
    return fields;
}

void ReportRows::append(const QVariantList& values)
{
    QStringList texts;
    texts.reserve(fields.size());
    for (qsizetype f = 0; f < fields.size(); ++f)
        texts << reportText(values.value(f));
    appendTexts(texts);
}

void ReportRows::appendTexts(const QStringList& texts)
{
    if (mColumns.size() != fields.size())
        mColumns.resize(fields.size());
    for (int f = 0; f < fields.size(); ++f)
        mPut(f, f < texts.size() ? texts.at(f) : QString());
    ++mRows;
}

void ReportRows::append(const engine::StoredRow& row)
{
    if (mColumns.size() != fields.size())
        mColumns.resize(fields.size());
    const int n = static_cast<int>(std::min<qsizetype>(fields.size(), row.count()));
    for (int f = 0; f < n; ++f) {
        switch (row.kind(f)) {
        case engine::StoredRow::Text: mPutStored(f, row.text(f), row.declaredType(f)); break;
        case engine::StoredRow::Null: mPut(f, QString()); break;
        default: mPut(f, reportText(row.value(f))); break;
        }
    }
    for (int f = n; f < fields.size(); ++f)
        mPut(f, QString());
    ++mRows;
}

quint32 ReportRows::mTextId(Column& c, const QString& text)
{
    const auto found = c.ids.constFind(text);
    if (found != c.ids.constEnd())
        return *found;
    const auto id = quint32(c.texts.size());
    c.texts.append(text);
    c.ids.insert(text, id);
    return id;
}

void ReportRows::mPut(int field, const QString& text)
{
    Column& c = mColumns[field];
    // Most fields repeat the row before (a person's name on each of their rows, a unit's on its
    // rows): no lookup for those.
    if (c.last < 0 || c.texts.at(c.last) != text)
        c.last = mTextId(c, text);
    c.cells.append(quint32(c.last));
}

void ReportRows::mPutStored(int field, QByteArrayView stored, int declaredType)
{
    Column& c = mColumns[field];
    const bool asLast = c.lastStoredId >= 0 && stored.size() == c.lastStored.size() &&
                        std::memcmp(stored.data(), c.lastStored.constData(), size_t(stored.size())) == 0;
    if (!asLast) {
        const auto found = c.stored.constFind(QByteArray::fromRawData(stored.data(), stored.size()));
        if (found != c.stored.constEnd()) {
            c.lastStoredId = *found;
            c.lastStored = found.key();
        } else {
            // Equal texts keep one number, whatever they were stored as ("2024-05-03" and
            // "2024-05-03 10:00:00" both show as 05/03/2024).
            c.lastStoredId = mTextId(c, storedReportText(stored, declaredType));
            c.lastStored = stored.toByteArray();
            c.stored.insert(c.lastStored, quint32(c.lastStoredId));
        }
    }
    c.last = c.lastStoredId;
    c.cells.append(quint32(c.last));
}

const QString& ReportRows::text(qsizetype row, int field) const
{
    static const QString none;
    if (field < 0 || field >= mColumns.size() || row < 0 || row >= mRows)
        return none;
    const Column& c = mColumns.at(field);
    return c.texts.at(c.cells.at(row));
}

const QStringList& ReportRows::texts(int field) const
{
    static const QStringList none;
    return field < 0 || field >= mColumns.size() ? none : mColumns.at(field).texts;
}

void ReportRows::squeeze()
{
    for (Column& c : mColumns) {
        c.ids = {};
        c.stored = {};
        c.lastStored = {};
        c.lastStoredId = -1;
        c.cells.squeeze();
        c.texts.squeeze();
    }
}

QString ReportRecord::text(const QString& field) const { return mRows->text(mRow, mRows->index(field)); }

QString reportText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return usDate(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return usDate(value.toDateTime().date());
    const QString text = value.toString();
    // An ISO date ("yyyy-mm-dd", with a time or not) as the dates are shown.
    if ((text.size() == 10 || text.size() == 19) && isoDateAt(text))
        return text.mid(5, 2) + u'/' + text.mid(8, 2) + u'/' + text.left(4);
    return text;
}

ReportDocument::ReportDocument(ReportDefinition definition, ReportRows rows, QDate runDate, const Progress& progress)
    : mDef(std::move(definition)), mRows(std::move(rows)), mRunDate(runDate)
{
    mRows.squeeze();
    for (const ReportColumn& c : mDef.columns)
        mColumnIndex << mRows.index(c.field);
    mLaidOut = mSizeColumns(progress) && mLayout(progress);
    if (!mLaidOut)
        mPages.clear();
}

const QString& ReportDocument::mCellText(int row, int column) const { return mRows.text(row, mColumnIndex.at(column)); }

// Each column gets what its widest cell or heading needs when the line has room for all; else
// each keeps at least its longest word and the rest of the line is shared out, the columns that
// need least getting all they need first. A column's width depends on its texts, not on how often
// each comes: each is measured once.
bool ReportDocument::mSizeColumns(const Progress& progress)
{
    const int n = static_cast<int>(mDef.columns.size());
    if (n == 0 || !mDef.items.isEmpty())
        return true;
    const double line = pageSize().width() - 2 * kMargin;
    const QFontMetricsF plain(reportFont(9));
    const QFontMetricsF bold(reportFont(9, true));
    QList<double> wanted(n), least(n), share(n);
    QList<QList<double>> widths(n); // of each text of each column
    double shares = 0;
    qsizetype measured = 0;
    const qsizetype all = mRows.size();
    for (int c = 0; c < n; ++c) {
        const QString& caption = mDef.columns.at(c).caption;
        double wide = bold.horizontalAdvance(caption);
        double word = longestWord(caption, bold);
        const int field = mColumnIndex.at(c);
        const QStringList& texts = mRows.texts(field);
        widths[c].resize(texts.size());
        for (qsizetype t = 0; t < texts.size(); ++t) {
            const QString& text = texts.at(t);
            if (text.isEmpty())
                continue;
            const double w = plain.horizontalAdvance(text);
            widths[c][t] = w;
            if (w > wide)
                wide = w;
            if (w > word)
                word = std::max(word, longestWord(text, plain));
            if (progress && ++measured % kProgressEvery == 0 && !progress(0, int(std::min<qsizetype>(all, INT_MAX))))
                return false;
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
    // The lines each text takes in its column: a row is as tall as its tallest cell.
    const QFont plainFont = reportFont(9);
    mTextLines = QList<QList<int>>(n);
    for (int c = 0; c < n; ++c) {
        const double inner = mColumnWidths.at(c) - kGap;
        const int field = mColumnIndex.at(c);
        mTextLines[c] = QList<int>(widths.at(c).size(), 1);
        for (qsizetype t = 0; t < widths.at(c).size(); ++t)
            if (widths.at(c).at(t) > inner)
                mTextLines[c][t] = int(wrappedLines(mRows.texts(field).at(t), plainFont, inner).size());
    }
    return true;
}

double ReportDocument::mRowHeight(int row) const
{
    int lines = 1;
    for (int c = 0; c < mTextLines.size(); ++c) {
        const int field = mColumnIndex.at(c);
        if (field >= 0)
            lines = std::max(lines, mTextLines.at(c).at(mRows.textId(row, field)));
    }
    return kRowHeight + (lines - 1) * kLineStep;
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
    return mDef.items.isEmpty() ? mRowHeight(line.row) : mDef.bandHeight;
}

bool ReportDocument::mLayout(const Progress& progress)
{
    const bool table = mDef.items.isEmpty();
    const double usable = pageSize().height() - 2 * kMargin - kHeaderHeight - kFooterHeight - (table ? mHeadingHeight : 0);
    QList<int> groupFields;
    for (const QString& f : mDef.groupBy)
        groupFields << mRows.index(f);
    const bool sections = !mDef.sectionBy.isEmpty();
    const int sectionField = mRows.index(mDef.sectionBy);
    // A value is told by the number of its text: rows with the same texts are in the same group.
    const auto textId = [this](int row, int field) { return field < 0 ? quint32(0) : mRows.textId(row, field); };
    QList<Line> page;
    double used = 0;
    QList<quint32> lastKey(groupFields.size());
    QList<quint32> key(groupFields.size());
    quint32 lastSection = 0;
    auto newPage = [&] {
        mPages << page;
        page.clear();
        used = 0;
    };
    const int all = static_cast<int>(mRows.size());
    for (int r = 0; r < all; ++r) {
        if (progress && r % kProgressEvery == 0 && !progress(r, all))
            return false;
        for (qsizetype g = 0; g < groupFields.size(); ++g)
            key[g] = textId(r, groupFields.at(g));
        const quint32 section = textId(r, sectionField);
        const Line row{Line::Row, r, false};
        const bool first = r == 0;
        const bool sectionStarts = sections && (first || section != lastSection);
        // A new section opens its first group again, even with the same group values.
        const bool groupStarts = !groupFields.isEmpty() && (first || key != lastKey || sectionStarts);
        std::swap(lastKey, key);
        lastSection = section;
        const auto heading = [&](Line::Kind kind, bool continued) {
            const Line line{kind, r, continued};
            page << line;
            used += mLineHeight(line);
        };
        const double rowHeight = mLineHeight(row);
        const double need = rowHeight + (groupStarts ? mLineHeight({Line::Group, r, false}) : 0) +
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
        used += rowHeight;
    }
    newPage(); // an empty report still has its one page
    mPages.squeeze();
    return !progress || progress(all, all);
}

void ReportDocument::paintPage(QPainter& p, int pageIndex) const { mPaintPage(p, pageIndex, nullptr); }

void ReportDocument::mPaintPage(QPainter& p, int pageIndex, CellTexts* texts) const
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
    if (mRows.isEmpty()) {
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
            for (int i = 0; i < cells.size(); ++i) {
                const int field = mColumnIndex.at(i);
                const QString& text = mCellText(line.row, i);
                if (texts && field >= 0 && !text.isEmpty())
                    texts->draw(p, cells.at(i).translated(0, y), quint64(i) << 32 | mRows.textId(line.row, field), text);
                else
                    drawWrapped(p, cells.at(i).translated(0, y), text, kRowHeight);
            }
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
    CellTexts texts;
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 && !device.newPage())
            return false;
        painter.save();
        painter.scale(scale, scale);
        mPaintPage(painter, i, &texts);
        painter.restore();
        if (progress && !progress(i + 1, pageCount())) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

} // namespace platform::reports
