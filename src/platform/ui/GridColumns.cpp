/*
 * Owns the grid's columns in display order and tells the view of a change once the list, the
 * heading lines or the styles already hold it, so the view can read the new state at once. Columns
 * reach the grid through the private owner callbacks: their changes become one of the view's
 * change kinds, and their reads go to the view by column index. The pointers handed out are
 * borrowed and die with the column.
 */
#include "platform/ui/GridColumns.h"

#include <algorithm>

namespace platform::ui {

namespace {

QString oneLine(QString caption)
{
    // The pair goes first so that it gives one blank: "Due\r\nDate" becomes "Due Date", where
    // single replacements would leave two.
    caption.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    caption.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return caption;
}

} // namespace

GridColumn* GridColumns::add(const QString& caption, const QString& dataField, int widthTwips)
{
    // The count before the push is the new column's index: with three columns present it gets 3.
    auto c = std::make_unique<GridColumn>(static_cast<GridColumnOwner*>(this), count(), caption, dataField, widthTwips);
    GridColumn* raw = c.get();
    mColumns.push_back(std::move(c));
    mView.columnsChanged(View::Change::Added);
    return raw;
}

void GridColumns::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    mColumns.erase(mColumns.begin() + index);
    // The columns behind the gap have moved down by one, so they renumber before the view hears of
    // it and asks by index.
    for (const auto& c : mColumns)
        c->renumber();
    mView.columnsChanged(View::Change::Removed);
}

void GridColumns::clear()
{
    mColumns.clear();
    mView.columnsChanged(View::Change::Cleared);
}

GridColumn* GridColumns::column(int index) const
{
    return index >= 0 && index < count() ? mColumns[static_cast<size_t>(index)].get() : nullptr;
}

int GridColumns::indexOf(const QString& caption) const
{
    // An exact caption anywhere wins over a looser match further left: with "NAME" and "Name",
    // asking for "Name" gives 1, not 0.
    for (int i = 0; i < count(); ++i) {
        if (mColumns[static_cast<size_t>(i)]->caption() == caption)
            return i;
    }
    const QString wanted = oneLine(caption);
    for (int i = 0; i < count(); ++i) {
        if (oneLine(mColumns[static_cast<size_t>(i)]->caption()).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Blanks around either name and case are ignored, and the first match wins. An empty name finds
// the first column without a field.
GridColumn* GridColumns::byField(const QString& dataField) const
{
    for (const auto& c : mColumns) {
        if (c->dataField().trimmed().compare(dataField.trimmed(), Qt::CaseInsensitive) == 0)
            return c.get();
    }
    return nullptr;
}

QList<GridColumn*> GridColumns::all() const
{
    QList<GridColumn*> list;
    for (const auto& c : mColumns)
        list.append(c.get());
    return list;
}

QList<GridColumn*> GridColumns::required() const
{
    QList<GridColumn*> list;
    for (const auto& c : mColumns) {
        if (c->caption().startsWith(QLatin1Char('*')))
            list.append(c.get());
    }
    return list;
}

void GridColumns::setHeadLines(int lines)
{
    mHeadLines = std::clamp(lines, 1, 2);
    mView.columnsChanged(View::Change::Heading);
}

void GridColumns::addStyle(const QString& name, const GridStyle& style)
{
    mStyles.insert(name.toLower(), style);
    mView.columnsChanged(View::Change::Heading);
}

std::optional<GridStyle> GridColumns::style(const QString& name) const
{
    auto it = mStyles.constFind(name.toLower());
    if (it == mStyles.constEnd())
        return std::nullopt;
    return *it;
}

void GridColumns::setRequiredHeadingStyle(const QString& name, const QColor& backColor)
{
    // The style is stored before any heading names it. Only columns present now are given it; one
    // added later keeps its own heading style.
    addStyle(name, GridStyle{backColor, QColor()});
    for (GridColumn* c : required())
        c->setHeadingStyle(name);
}

void GridColumns::columnChanged(GridColumn*) { mView.columnsChanged(View::Change::Look); }

void GridColumns::columnFieldChanged(GridColumn*) { mView.columnsChanged(View::Change::Field); }

void GridColumns::columnHeadingChanged(GridColumn*) { mView.columnsChanged(View::Change::Heading); }

QVariant GridColumns::columnValue(const GridColumn* column) const { return mView.currentValue(column->index()); }

QString GridColumns::columnText(const GridColumn* column) const { return mView.currentText(column->index()); }

QVariant GridColumns::columnCellValue(const GridColumn* column, const engine::Bookmark& bookmark) const
{
    return mView.valueAt(column->index(), bookmark);
}

// Finds a column by its address, not by its caption, so two columns captioned alike stay apart.
int GridColumns::columnIndex(const GridColumn* column) const
{
    for (int i = 0; i < count(); ++i) {
        if (mColumns[static_cast<size_t>(i)].get() == column)
            return i;
    }
    return -1;
}

} // namespace platform::ui
