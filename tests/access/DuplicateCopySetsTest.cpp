#include "foundation/InstalledFixture.h"

#include "foundation/RecordScreen.h"
#include "foundation/RecordValidation.h"
#include "foundation/ScreenFactories.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/RecordGrid.h"

#include <QAction>

#include <memory>

namespace {

namespace ui = platform::ui;

// Whether the window offers Duplicate at all: a toolbar button or a T&oolbar menu item.
bool offersDuplicate(const QWidget* window)
{
    for (const ui::KeyedToolbar* tb : window->findChildren<ui::KeyedToolbar*>())
        if (tb->button(QStringLiteral("Duplicate")))
            return true;
    return window->findChild<QAction*>(QStringLiteral("mnuTB_Duplicate")) != nullptr;
}

bool hasBoundColumns(const ui::RecordGrid* grid)
{
    for (int i = 0; i < grid->columnCount(); ++i)
        if (!grid->column(i)->dataField().isEmpty())
            return true;
    return false;
}

// Over every registered screen: each grid pair that Duplicate can reach declares what it copies
// (or that Duplicate does nothing there), and no declared copy takes an audit column or the row's id.
class DuplicateCopySets : public InstalledFixture {};

TEST_F(DuplicateCopySets, EveryPairWithDuplicateDeclaresItsCopySet)
{
    int pairsChecked = 0;
    for (const QString& name : zefra::screenNames()) {
        std::unique_ptr<QWidget> window(zefra::createScreen(name));
        auto* screen = qobject_cast<zefra::RecordScreen*>(window.get());
        if (!screen || !offersDuplicate(screen))
            continue;
        for (const zefra::GridPair* pair : screen->pairs()) {
            // A grid built from metadata at load (the reference tables) declares its columns then.
            if (!pair->grdt || !hasBoundColumns(pair->grdt))
                continue;
            const std::string where = (name + QLatin1Char('.') + pair->grdt->objectName()).toStdString();
            for (int i = 0; i < pair->grdt->columnCount(); ++i) {
                const ui::GridColumn* c = pair->grdt->column(i);
                if (!c->copyable())
                    continue;
                EXPECT_FALSE(zefra::gbField_IsAudit(c->dataField())) << where << " copies " << c->dataField().toStdString();
                if (!pair->msIdentityField.isEmpty()) {
                    EXPECT_NE(c->dataField().toLower(), pair->msIdentityField.toLower()) << where << " copies its row's id";
                }
            }
            if (pair->mbNoDuplicate)
                continue;
            ++pairsChecked;
            EXPECT_FALSE(zefra::RecordScreen::maDuplicateCols(*pair).isEmpty()) << where << " declares no copy set";
        }
    }
    EXPECT_GE(pairsChecked, 10);
}

} // namespace
