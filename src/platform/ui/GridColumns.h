#pragma once

#include "platform/engine/Recordset.h"
#include "platform/ui/GridColumn.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace platform::ui {

// A record grid's columns, in order, with its heading lines and its named styles. Columns are found
// by index, by caption (exact, or with line breaks read as blanks) or by field; a column reads the
// current row and any stored row through the grid, and its changes are the grid's to show.
class GridColumns final : private GridColumnOwner {
public:
    // What the columns tell and ask of the grid that shows them.
    class View {
    public:
        enum class Change {
            Added,   // a column came (its width laid out)
            Removed, // a column went (the others renumbered), or all went
            Cleared,
            Field,   // a column reads another field
            Look,    // a column's width, caption, format or look
            Heading, // the heading band: its lines, a style, a heading's style
        };
        virtual void columnsChanged(Change change) = 0;
        // The current row's value of a column (its pending edit included), its text as shown, and a
        // stored row's value by bookmark (the current row's as pending).
        virtual QVariant currentValue(int col) const = 0;
        virtual QString currentText(int col) const = 0;
        virtual QVariant valueAt(int col, const engine::Bookmark& bookmark) const = 0;

    protected:
        ~View() = default;
    };

    explicit GridColumns(View& view) : mView(view) {}
    GridColumns(const GridColumns&) = delete;
    GridColumns& operator=(const GridColumns&) = delete;

    GridColumn* add(const QString& caption, const QString& dataField = QString(), int widthTwips = 1440);
    void remove(int index);
    void clear();
    int count() const { return static_cast<int>(mColumns.size()); }
    GridColumn* column(int index) const;
    GridColumn* column(const QString& caption) const { return column(indexOf(caption)); }
    // The index of the column of a caption, -1 when none.
    int indexOf(const QString& caption) const;
    GridColumn* byField(const QString& dataField) const;
    QList<GridColumn*> all() const;
    // Columns whose caption begins with "*".
    QList<GridColumn*> required() const;

    // Heading lines as the screen sets them (one or two): two make the heading band two text lines
    // high. A caption's "\r" or "\n" breaks it on two lines either way, and the band grows to the
    // tallest heading.
    int headLines() const { return mHeadLines; }
    void setHeadLines(int lines);
    // Named styles, by name whatever its case.
    void addStyle(const QString& name, const GridStyle& style);
    std::optional<GridStyle> style(const QString& name) const;
    // The named heading style for every required column (caption beginning with "*").
    void setRequiredHeadingStyle(const QString& name, const QColor& backColor);

private:
    // GridColumnOwner
    void columnChanged(GridColumn* column) override;
    void columnFieldChanged(GridColumn* column) override;
    void columnHeadingChanged(GridColumn* column) override;
    QVariant columnValue(const GridColumn* column) const override;
    QString columnText(const GridColumn* column) const override;
    QVariant columnCellValue(const GridColumn* column, const engine::Bookmark& bookmark) const override;
    int columnIndex(const GridColumn* column) const override;

    View& mView;
    std::vector<std::unique_ptr<GridColumn>> mColumns;
    QHash<QString, GridStyle> mStyles;
    int mHeadLines = 1;
};

} // namespace platform::ui
