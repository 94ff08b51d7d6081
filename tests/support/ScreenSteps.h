#pragma once

// What the tests that take every record screen of a table do with a screen, as a person would: open
// it as the main window does, bring a grid to stored rows, click its cells and row selectors.

#include <gtest/gtest.h>

#include "foundation/InstalledFixture.h"

#include "foundation/AppDatabase.h"
#include "foundation/Form.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/RecordScreen.h"
#include "foundation/ScreenFactories.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/Timer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <functional>
#include <optional>

namespace testsupport {

// The demonstration installation (persons, instructors among them, and their records) with the
// administrator logged on, on a given day; no window of a screen's own opens on the way.
class DemoScreens : public InstalledFixture {
protected:
    explicit DemoScreens(QDate today, int persons = 200) : mToday(today), mPersons(persons) {}
    void SetUp() override
    {
        zefra::InstallOptions options;
        options.demo = true;
        options.persons = mPersons;
        makeInstallation(options);
        zefra::gOpenApplicationDatabase(install.applicationMdb);
        zefra::gsUser_Id = QStringLiteral("admin");
        zefra::gAGO_Establish();
        platform::runtime::Clock::set(QDateTime(mToday, QTime(9, 0)));
        platform::ui::setModalHook([](QWidget*) {});
    }
    void TearDown() override
    {
        platform::ui::setModalHook({});
        platform::runtime::Clock::useRealTime();
        zefra::gaAGO.clear();
        zefra::gsUser_Id.clear();
        InstalledFixture::TearDown();
    }

private:
    QDate mToday;
    int mPersons;
};

// What the last step started and falls due now has run.
inline void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    platform::ui::waitIdle();
}

// The window loaded and shown as the main window opens it; null when it was refused.
inline QPointer<QWidget> openScreen(const QString& name, const zefra::ScreenArgs& args = {})
{
    QPointer<QWidget> window = zefra::createScreen(name, args);
    zefra::FormCore* form = window ? zefra::FormCore::of(window) : nullptr;
    if (!form || !form->ensureLoaded()) {
        delete window;
        return nullptr;
    }
    window->show();
    window->activateWindow();
    settle();
    return window;
}

inline void closeScreen(QPointer<QWidget>& window)
{
    if (!window)
        return;
    // A window that refused its close (a column's refusal holds the next close back) is hidden
    // first, so that its controls lose the focus while the window still stands.
    if (!platform::ui::unloadForm(window) && window)
        window->hide();
    delete window;
}

// What a screen's opener gives it: the reference editor edits the first table of its menu.
inline zefra::ScreenArgs openerArgs(const QString& name)
{
    if (name.compare(QStringLiteral("frmRefData"), Qt::CaseInsensitive) != 0)
        return {};
    namespace eng = platform::engine;
    eng::Recordset rs = zefra::gdbApplication.openRecordset(
        eng::SqlFragment("SELECT rdo_obj_name, rdo_table_name, rdo_menu_caption FROM tbl_zefra_refdata_objects ORDER BY rdo_menu_seq"),
        eng::dbOpenSnapshot);
    return {{QStringLiteral("Obj_name"), rs.value(0)},
            {QStringLiteral("Table_name"), rs.value(1)},
            {QStringLiteral("GridCaption"), rs.value(2)}};
}

// Every registered screen opened in turn as its opener opens it; each record screen is handed on,
// then closed, and what the recorder holds of it forgotten. A screen that fails to open fails the test.
inline void eachRecordScreen(platform::ui::PromptRecorder& recorder,
                             const std::function<void(const QString& name, zefra::RecordScreen* screen)>& visit)
{
    for (const QString& name : zefra::screenNames()) {
        QPointer<QWidget> window;
        try {
            window = openScreen(name, openerArgs(name));
        } catch (const platform::engine::RaisedError& e) {
            ADD_FAILURE() << name.toStdString() << ": " << e.description().toStdString();
        }
        if (auto* screen = qobject_cast<zefra::RecordScreen*>(window.data()))
            visit(name, screen);
        closeScreen(window);
        recorder.reset();
    }
}

// A click on the row's first shown cell.
inline void clickCell(platform::ui::RecordGrid* grid, int row)
{
    int col = 0;
    while (col < grid->columnCount() && grid->isColumnHidden(col))
        ++col;
    const QModelIndex index = grid->model()->index(row, col);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(index).center());
    settle();
}

inline void clickRowSelector(platform::ui::RecordGrid* grid, int row)
{
    QHeaderView* heads = grid->verticalHeader();
    const QPoint at(heads->width() / 2, heads->sectionViewportPosition(row) + heads->sectionSize(row) / 2);
    QTest::mouseClick(heads->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
}

// Notches of the mouse wheel over the middle of a control, as the mouse gives them: to the widget
// under the pointer, the focus first moved as its focus policy says (negative: toward the user).
inline void wheelOver(QWidget* control, int notches)
{
    const QPoint middle = control->rect().center();
    QWidget* under = control->childAt(middle);
    QWidget* target = under ? under : control;
    const QPoint at = target->mapFrom(control, middle);
    QWheelEvent wheel(QPointF(at), QPointF(target->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QCoreApplication::instance()->notify(target, &wheel);
    settle();
}

// A click of the left button on a control (by default its middle), as the mouse gives it: the focus
// first moved as its focus policy says.
inline void pressOver(QWidget* control, std::optional<QPoint> on = std::nullopt)
{
    const QPoint point = on.value_or(control->rect().center());
    QWidget* under = control->childAt(point);
    QWidget* target = under ? under : control;
    const QPointF at = target->mapFrom(control, point);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&click);
        QCoreApplication::instance()->notify(target, &click);
        settle();
    }
}

// Where a combo box's arrow is, which opens its list.
inline QPoint comboArrow(QComboBox* combo)
{
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, combo).center();
}

// The records of a list in turn, until the grid shows stored rows (at least so many).
inline std::function<void(QWidget*, platform::ui::RecordGrid*)> walk(const QString& records, int rows = 1)
{
    return [records, rows](QWidget* window, platform::ui::RecordGrid* grid) {
        auto* master = window->findChild<platform::ui::DataControl*>(records);
        ASSERT_TRUE(master && master->hasRecordset()) << records.toStdString();
        ASSERT_GT(master->recordCount(), 0) << records.toStdString() << ": " << master->recordSource().text().toStdString();
        platform::engine::ReadRecordset each = master->cloneRecordset();
        for (each.moveFirst(); !each.eof() && grid->dataRowCount() < rows; each.moveNext()) {
            master->moveToBookmark(each.bookmark());
            settle();
        }
    };
}

// The page of the tabs that holds the grid, in front.
inline void pageOf(QWidget* window, platform::ui::RecordGrid* grid)
{
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(grid)) {
                tabs->setCurrentIndex(i);
                settle();
            }
        }
    }
}

// The grid's page in front, then the walk.
inline std::function<void(QWidget*, platform::ui::RecordGrid*)> onItsPage(const QString& records)
{
    return [records](QWidget* window, platform::ui::RecordGrid* grid) {
        pageOf(window, grid);
        walk(records)(window, grid);
    };
}

} // namespace testsupport
