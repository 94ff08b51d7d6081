#include "platform/ui/GridColumns.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace platform::ui;
namespace eng = platform::engine;
using Change = GridColumns::View::Change;

namespace {

// The grid as the columns see it: the changes told, and the current row's cells by column (a
// column reads its own index's).
class ColumnsView : public GridColumns::View {
public:
    QList<Change> told;

    void columnsChanged(Change change) override { told << change; }
    QVariant currentValue(int col) const override { return QStringLiteral("value %1").arg(col); }
    QString currentText(int col) const override { return QStringLiteral("text %1").arg(col); }
    QVariant valueAt(int col, const eng::Bookmark& bookmark) const override
    {
        return QStringLiteral("row %1 col %2").arg(bookmark.key).arg(col);
    }
};

struct Columns {
    ColumnsView view;
    GridColumns columns{view};
    Columns()
    {
        columns.add(QStringLiteral("Person ID"), QStringLiteral("person_id"));
        columns.add(QStringLiteral("*Course\r\nName"), QStringLiteral(" Course_Name "));
        columns.add(QStringLiteral("*Date"), QStringLiteral("date_taken"));
        columns.add(QStringLiteral("Note"));
        view.told.clear();
    }
};

} // namespace

// A caption finds its column exactly, or with its line breaks read as blanks whatever the case; a
// field finds its column trimmed, whatever the case; nothing else finds one.
TEST(GridColumns, CaptionsAndFieldsFindTheirColumn)
{
    Columns c;
    struct Case {
        const char* caption;
        int index;
    };
    const Case captions[] = {
        {"Person ID", 0},   {"*Course\r\nName", 1}, {"*course name", 1}, {"*Course\nName", 1},
        {"*COURSE\rNAME", 1}, {"Course Name", -1},   {"Person", -1},      {"", -1},
    };
    for (const Case& k : captions) {
        EXPECT_EQ(c.columns.indexOf(QString::fromUtf8(k.caption)), k.index) << k.caption;
        const GridColumn* found = c.columns.column(QString::fromUtf8(k.caption));
        EXPECT_EQ(found ? found->index() : -1, k.index) << k.caption;
    }
    const Case fields[] = {{"person_id", 0}, {"COURSE_NAME", 1}, {" Date_Taken", 2}, {"course", -1}};
    for (const Case& k : fields) {
        const GridColumn* found = c.columns.byField(QString::fromUtf8(k.caption));
        EXPECT_EQ(found ? found->index() : -1, k.index) << k.caption;
    }
}

// A column taken away: the ones after it take their places, and a column reads the grid's cells at
// its new place; a place holding no column changes nothing and tells nothing.
TEST(GridColumns, AColumnTakenAwayRenumbersTheRest)
{
    Columns c;
    GridColumn* date = c.columns.column(2);
    c.columns.remove(9);
    c.columns.remove(-1);
    EXPECT_TRUE(c.view.told.isEmpty());
    EXPECT_EQ(c.columns.count(), 4);

    c.columns.remove(1);
    EXPECT_EQ(c.view.told, QList<Change>{Change::Removed});
    ASSERT_EQ(c.columns.count(), 3);
    EXPECT_EQ(c.columns.column(1), date);
    EXPECT_EQ(date->index(), 1);
    EXPECT_EQ(c.columns.indexOf(QStringLiteral("Note")), 2);
    EXPECT_EQ(date->value(), QVariant(QStringLiteral("value 1")));
    EXPECT_EQ(date->text(), QStringLiteral("text 1"));
    EXPECT_EQ(date->cellValue(eng::Bookmark{7, true}), QVariant(QStringLiteral("row 7 col 1")));

    c.columns.clear();
    EXPECT_EQ(c.columns.count(), 0);
    EXPECT_EQ(c.view.told.back(), Change::Cleared);
}

// What a change of a column or of the headings tells the grid, each as its own kind: the rows are
// read again for a field, the widths laid out for a look, only the heading band for a heading.
TEST(GridColumns, EachChangeIsToldAsItsKind)
{
    Columns c;
    GridColumn* note = c.columns.column(3);
    struct Case {
        const char* name;
        std::function<void()> change;
        Change told;
    };
    const Case cases[] = {
        {"a column added", [&] { c.columns.add(QStringLiteral("More")); }, Change::Added},
        {"a field", [&] { note->setDataField(QStringLiteral("note")); }, Change::Field},
        {"a width", [&] { note->setWidth(2000); }, Change::Look},
        {"a caption", [&] { note->setCaption(QStringLiteral("Notes")); }, Change::Look},
        {"a heading's style", [&] { note->setHeadingStyle(QStringLiteral("x")); }, Change::Heading},
        {"the heading lines", [&] { c.columns.setHeadLines(2); }, Change::Heading},
        {"a style", [&] { c.columns.addStyle(QStringLiteral("x"), GridStyle{}); }, Change::Heading},
    };
    for (const Case& k : cases) {
        c.view.told.clear();
        k.change();
        EXPECT_EQ(c.view.told, QList<Change>{k.told}) << k.name;
    }
}

// The required columns (caption beginning with "*") take the required heading style, found by its
// name whatever its case; the other columns keep theirs. Heading lines are one or two.
TEST(GridColumns, RequiredColumnsTakeTheRequiredHeadingStyle)
{
    Columns c;
    c.columns.column(0)->setHeadingStyle(QStringLiteral("plain"));
    c.columns.setRequiredHeadingStyle(QStringLiteral("Required"), QColor(Qt::yellow));

    QStringList required;
    for (const GridColumn* col : c.columns.required())
        required << col->caption();
    EXPECT_EQ(required, QStringList({QStringLiteral("*Course\r\nName"), QStringLiteral("*Date")}));
    EXPECT_EQ(c.columns.column(1)->headingStyle(), QStringLiteral("Required"));
    EXPECT_EQ(c.columns.column(2)->headingStyle(), QStringLiteral("Required"));
    EXPECT_EQ(c.columns.column(0)->headingStyle(), QStringLiteral("plain"));
    EXPECT_TRUE(c.columns.column(3)->headingStyle().isEmpty());
    const std::optional<GridStyle> style = c.columns.style(QStringLiteral("REQUIRED"));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->backColor, QColor(Qt::yellow));
    EXPECT_FALSE(style->foreColor.isValid());
    EXPECT_FALSE(c.columns.style(QStringLiteral("plain")));

    for (const auto& [asked, kept] : {std::pair{0, 1}, {1, 1}, {2, 2}, {3, 2}}) {
        c.columns.setHeadLines(asked);
        EXPECT_EQ(c.columns.headLines(), kept) << asked;
    }
}
