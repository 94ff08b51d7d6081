#include "foundation/InstalledFixture.h"

#include "foundation/AppDatabase.h"
#include "foundation/RecordScreen.h"
#include "foundation/ScreenFactories.h"
#include "platform/engine/EngineError.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/RecordGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <memory>

namespace {

namespace eng = platform::engine;
namespace ui = platform::ui;

// What every registered screen holds to, whatever it declares: built over a demo installation,
// one screen at a time. A new invariant is one more test calling forEachScreen.
class ScreenInvariants : public InstalledFixture {
protected:
    void SetUp() override
    {
        zefra::InstallOptions options;
        options.demo = true;
        options.persons = 30;
        makeInstallation(options);
        zefra::gOpenApplicationDatabase(install.applicationMdb);
    }
    // Runs the check on each registered screen built (not shown); returns how many were built.
    int forEachScreen(const std::function<void(const QString& name, QWidget* screen)>& check)
    {
        int built = 0;
        for (const QString& name : zefra::screenNames()) {
            std::unique_ptr<QWidget> window(zefra::createScreen(name));
            if (!window)
                continue;
            ++built;
            check(name, window.get());
        }
        return built;
    }
    // The data controls of the screen's own grids (not the lists inside drop-downs).
    static QList<ui::DataControl*> gridDataControls(QWidget* screen)
    {
        QList<ui::DataControl*> out;
        for (ui::RecordGrid* grid : screen->findChildren<ui::RecordGrid*>()) {
            if (qobject_cast<ui::DropDownGrid*>(grid->parentWidget()) || !grid->dataControl())
                continue;
            out << grid->dataControl();
        }
        return out;
    }
    // Opens a list's source as the screen's load does (its lists read the application database);
    // true when it then holds rows enough to browse.
    static bool browsable(ui::DataControl* source)
    {
        if (!source)
            return false;
        try {
            if (!source->database().isOpen() && source->databaseName().isEmpty())
                source->setDatabase(zefra::gdbApplication);
            if (!source->hasRecordset() && !source->recordSource().isEmpty())
                source->refresh();
        } catch (const eng::RaisedError&) {
            return false; // a source the screen fills on load
        }
        return source->hasRecordset() && source->recordCount() >= 2;
    }
    // What a user does to a list leaves the data control it lists where it was, and unwritten.
    static void expectUntouched(ui::DataControl* source, const std::string& where, const std::function<void()>& use)
    {
        source->moveFirst();
        const int position = source->position();
        int validates = 0;
        const auto counted = QObject::connect(source, &ui::DataControl::validate, [&](int&, bool&) { ++validates; });
        use();
        QObject::disconnect(counted);
        EXPECT_EQ(source->position(), position) << where;
        EXPECT_EQ(source->editMode(), eng::dbEditNone) << where;
        EXPECT_EQ(validates, 0) << where;
    }
    static void press(QWidget* target, int key, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &event);
    }
};

// No list moves a screen's record: every data combo and every drop-down list of a grid column reads
// its rows through its own read-only mirror, none reads a grid's data control, and browsing or typing
// (letters, the arrows in the open list) neither moves nor saves the data control it lists.
TEST_F(ScreenInvariants, ListsAreMirrorsAndTypingIntoThemWritesNothing)
{
    int combos = 0;
    int dropDowns = 0;
    const int screens = forEachScreen([&](const QString& name, QWidget* screen) {
        const QList<ui::DataControl*> pairs = gridDataControls(screen);
        for (ui::DropDownGrid* ddt : screen->findChildren<ui::DropDownGrid*>()) {
            if (qobject_cast<ui::DataCombo*>(ddt->parentWidget()))
                continue;
            const std::string where = (name + QLatin1Char('.') + ddt->objectName()).toStdString();
            ui::DataControl* list = ddt->list()->dataControl();
            ASSERT_EQ(list, ddt->dataControl()) << where;
            EXPECT_TRUE(list->readOnly()) << where;
            EXPECT_FALSE(pairs.contains(list)) << where << " lists a grid's data control";
            ui::DataControl* source = ddt->sourceDataControl();
            EXPECT_FALSE(source && pairs.contains(source)) << where << " lists a grid's data control";
            // The grid column it serves: the list opens under one of its cells.
            ui::RecordGrid* owner = nullptr;
            int ownerCol = -1;
            for (ui::RecordGrid* grid : screen->findChildren<ui::RecordGrid*>()) {
                for (ui::GridColumn* c : grid->columns()) {
                    if (c->dropDown() == ddt && !owner) {
                        owner = grid;
                        ownerCol = c->index();
                    }
                }
            }
            if (!owner || !browsable(source))
                continue;
            ++dropDowns;
            expectUntouched(source, where, [&] {
                ddt->openFor(owner, ownerCol, QRect(0, 0, 100, 20));
                for (const int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
                    press(ddt, key);
                ddt->search(QStringLiteral("b"));
                press(ddt, Qt::Key_B, QStringLiteral("b"));
                press(ddt, Qt::Key_Down);
                press(ddt, Qt::Key_Escape);
                ddt->close();
            });
            if (owner->editActive())
                owner->cancelCellEdit();
        }
        for (ui::DataCombo* combo : screen->findChildren<ui::DataCombo*>()) {
            const std::string where = (name + QLatin1Char('.') + combo->objectName()).toStdString();
            ui::DataControl* list = combo->dataControl();
            ASSERT_NE(list, nullptr) << where;
            EXPECT_TRUE(list->readOnly()) << where;
            EXPECT_FALSE(pairs.contains(list)) << where;
            ui::DataControl* source = combo->sourceDataControl();
            if (!browsable(source))
                continue;
            ++combos;
            expectUntouched(source, where, [&] {
                combo->enter();
                combo->typeText(QStringLiteral("b"));
                for (const int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up})
                    press(combo->lineEdit(), key);
                combo->leave();
            });
        }
    });
    EXPECT_GE(screens, 20);
    EXPECT_GE(combos, 5);
    EXPECT_GE(dropDowns, 20);
}

// Every record toolbar reaches the base's dispatch, once per click, so its guards (the column-
// refused flag, mbBeforeVerb, mAfterVerb) run: no screen disconnects it or dispatches on its own,
// and no record toolbar lives outside a record screen. A key that names no verb runs nothing.
TEST_F(ScreenInvariants, EveryRecordToolbarGoesThroughTheBaseDispatch)
{
    int toolbars = 0;
    const QString key = QStringLiteral("(no verb)");
    forEachScreen([&](const QString& name, QWidget* screen) {
        auto* record = qobject_cast<zefra::RecordScreen*>(screen);
        QStringList dispatched;
        if (record)
            QObject::connect(record, &zefra::RecordScreen::buttonDispatched, [&](const QString& k) { dispatched << k; });
        for (ui::KeyedToolbar* toolbar : screen->findChildren<ui::KeyedToolbar*>()) {
            if (!toolbar->button(QStringLiteral("Update")))
                continue;
            const std::string where = (name + QLatin1Char('.') + toolbar->objectName()).toStdString();
            ASSERT_NE(record, nullptr) << where << " is a record toolbar outside a record screen";
            ++toolbars;
            dispatched.clear();
            emit toolbar->buttonClick(key);
            EXPECT_EQ(dispatched, QStringList{key}) << where;
        }
    });
    EXPECT_GE(toolbars, 20);
}

} // namespace
