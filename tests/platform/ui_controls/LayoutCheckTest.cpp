#include "platform/ui/LayoutCheck.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace platform;

// A grid column must hold its heading's longest word and every cell that shows; hidden columns and
// rows scrolled out of sight do not count.
TEST(LayoutCheck, AGridColumnThatCutsACellOrItsHeadingIsAFault)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmTest"));
    auto* grid = new QTableWidget(40, 3, &window);
    grid->setObjectName(QStringLiteral("grdTest"));
    grid->setGeometry(0, 0, 400, 200);
    grid->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("import_priority"), QStringLiteral("Hidden")});
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("04/25/2024")));
    grid->setItem(0, 2, new QTableWidgetItem(QStringLiteral("a text far too long for its narrow column")));
    grid->setItem(39, 1, new QTableWidgetItem(QStringLiteral("a text far too long for its narrow column")));
    grid->setColumnHidden(2, true);
    const QFontMetrics cells(grid->font());
    const QFontMetrics head(grid->horizontalHeader()->font());
    grid->setColumnWidth(0, cells.horizontalAdvance(QStringLiteral("04/25/2024")) + 2);
    grid->setColumnWidth(1, head.horizontalAdvance(QStringLiteral("import_priority")));
    window.resize(400, 200);
    window.show();
    QApplication::processEvents();

    const QStringList faults = ui::gridColumnFaults(&window);
    ASSERT_EQ(faults.size(), 2) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults[0].startsWith(QStringLiteral("grdTest[Date]: row 1 shows \"04/25/2024\" cut"))) << faults[0].toStdString();
    EXPECT_TRUE(faults[1].startsWith(QStringLiteral("grdTest[import_priority]: the heading's \"import_priority\" is cut")))
        << faults[1].toStdString();

    grid->resizeColumnToContents(0);
    grid->horizontalHeader()->resizeSection(1, head.horizontalAdvance(QStringLiteral("import_priority")) + 20);
    QApplication::processEvents();
    EXPECT_TRUE(ui::gridColumnFaults(&window).isEmpty()) << ui::gridColumnFaults(&window).join(u'\n').toStdString();
}
