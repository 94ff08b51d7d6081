// What the compiler cannot refuse, the grid refuses when it runs: a cell written through its model
// with the const cast away, an edit asked of it as a plain item view, and a delegate given to it as
// a plain item view. None writes, opens or draws more than typing in the cell would.
#include "ControlsFixture.h"

#include "platform/ui/GridModel.h"
#include "support/GridAnswers.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTest>

#include <functional>

using namespace platform;

namespace {

// Row 1 is AC200, "Beta"; column 1 is Name.
TEST_F(ControlsFixture, TheModelTakesNoCellTextWrittenPastTheRowEdit)
{
    ASSERT_TRUE(grid->setCurrentCell(1, 1));
    auto* model = const_cast<ui::GridModel*>(grid->model());
    QAbstractItemModel* asItemModel = model;
    const QModelIndex cell = model->index(1, 1);
    for (int role : {int(Qt::EditRole), int(Qt::DisplayRole), int(Qt::UserRole)}) {
        SCOPED_TRACE(role);
        EXPECT_FALSE(model->setData(cell, QStringLiteral("Written"), role));
        EXPECT_FALSE(asItemModel->setData(cell, QStringLiteral("Written"), role));
        EXPECT_EQ(grid->rowEdit()->pending(), ui::RowEdit::Pending::Nothing);
        EXPECT_FALSE(grid->rowEdit()->pendingCell(1, nullptr));
        EXPECT_EQ(grid->cellText(1, "Name"), "Beta");
        EXPECT_EQ(model->data(cell).toString(), "Beta");
    }
    // Nor does anything reach the database once the row is left.
    ASSERT_TRUE(grid->setCurrentCell(2, 1));
    EXPECT_EQ(stored("name", "AC200").toString(), "Beta");
    EXPECT_TRUE(prompts.failures().isEmpty());
}

// QAbstractItemView::edit(index) moves to the cell as a click does and opens it only where a typed
// key would: never in a locked column, a grid that takes no update or a cell its window refuses
// (BeforeColEdit, asked as for a key).
TEST_F(ControlsFixture, TheViewsEditOpensOnlyACellTypingWouldOpen)
{
    struct Case {
        const char* name;
        bool locked;
        bool allowUpdate;
        bool windowRefuses;
        bool opens;
        int asked; // BeforeColEdit
    };
    const Case cases[] = {
        {"editable", false, true, false, true, 1},
        {"refused by the window", false, true, true, false, 1},
        {"locked column", true, true, false, false, 0},
        {"grid takes no update", false, false, false, false, 0},
    };
    grid->resize(600, 300);
    grid->show();
    QApplication::setActiveWindow(grid.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(grid->setCurrentCell(0, 0));
        grid->column(1)->setLocked(c.locked);
        grid->permissions().setAllowUpdate(c.allowUpdate);
        int asked = 0;
        testsupport::GridAnswers answers(*grid);
        answers.colEdit = [&](int, int) {
            ++asked;
            return c.windowRefuses ? ui::Answer::Cancel : ui::Answer::GoOn;
        };
        const QModelIndex cell = grid->model()->index(1, 1);
        static_cast<QAbstractItemView&>(*grid).edit(cell);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->row(), 1);
        EXPECT_EQ(grid->col(), 1);
        EXPECT_EQ(grid->cellEdit().active(), c.opens);
        EXPECT_EQ(grid->indexWidget(cell) != nullptr, c.opens); // the view's editor
        EXPECT_EQ(asked, c.asked);
        grid->cellEdit().cancel();
        grid->rowEdit()->takeBackRecord();
        EXPECT_EQ(stored("name", "AC200").toString(), "Beta");
    }
    grid->column(1)->setLocked(false);
    grid->permissions().setAllowUpdate(true);
}

// A delegate of a screen's own, counting what it is asked.
class ScreensDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++asked;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++asked;
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable int asked = 0;
};

// A delegate given through the plain item view (the grid's own setters do not compile) is never
// asked: the grid draws its cells and opens the cell at the first typed key with its own, whose
// editor the row edit drives. The grid once took the view's delegate for its own there and crashed.
TEST_F(ControlsFixture, ADelegateGivenThroughThePlainItemViewIsNeverAsked)
{
    using Give = std::function<void(QAbstractItemView&, QAbstractItemDelegate*)>;
    const std::pair<const char*, Give> ways[] = {
        {"setItemDelegate", [](QAbstractItemView& view, QAbstractItemDelegate* d) { view.setItemDelegate(d); }},
        {"setItemDelegateForColumn", [](QAbstractItemView& view, QAbstractItemDelegate* d) { view.setItemDelegateForColumn(1, d); }},
        {"setItemDelegateForRow", [](QAbstractItemView& view, QAbstractItemDelegate* d) { view.setItemDelegateForRow(1, d); }},
    };
    grid->resize(600, 300);
    grid->show();
    QApplication::setActiveWindow(grid.get());
    for (const auto& [name, give] : ways) {
        SCOPED_TRACE(name);
        auto* own = new ScreensDelegate(grid.get());
        give(*grid, own);
        ASSERT_TRUE(grid->setCurrentCell(1, 1));
        grid->setFocus();
        QTest::keyClick(grid.get(), Qt::Key_G, Qt::NoModifier);
        ASSERT_TRUE(grid->cellEdit().active());
        EXPECT_EQ(grid->cellEdit().text(), "g");
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->model()->index(1, 1)));
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->text(), "g");
        // Drawn and laid out again: still the grid's own.
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
        QTest::keyClick(editor, Qt::Key_H, Qt::NoModifier);
        EXPECT_EQ(grid->cellEdit().text(), "gh");
        EXPECT_EQ(own->asked, 0);
        grid->cellEdit().cancel();
        grid->rowEdit()->takeBackRecord();
        EXPECT_FALSE(grid->cellEdit().active());
        EXPECT_EQ(stored("name", "AC200").toString(), "Beta");
        delete own;
    }
    EXPECT_TRUE(prompts.failures().isEmpty());
}

} // namespace
