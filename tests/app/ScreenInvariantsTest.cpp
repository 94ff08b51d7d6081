#include "foundation/InstalledFixture.h"

#include "foundation/AppDatabase.h"
#include "foundation/Globals.h"
#include "foundation/Permissions.h"
#include "foundation/RecordScreen.h"
#include "foundation/ScreenFactories.h"
#include "foundation/TextHelpers.h"
#include "foundation/frmDateFmts.h"
#include "foundation/frmDatePanel.h"
#include "foundation/frmGEWA.h"
#include "foundation/frmNotepad.h"
#include "foundation/frmPersonDD.h"
#include "foundation/frmSelectFileWithNetworkOption.h"
#include "foundation/frmTimePanel.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/Recordset.h"
#include "platform/runtime/Clock.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"
#include "platform/ui/Timer.h"
#include "shell/frmZefra_Main.h"
#include "support/ControlAnswers.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QSet>
#include <QCryptographicHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

namespace {

namespace eng = platform::engine;
namespace ui = platform::ui;
namespace rt = platform::runtime;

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
        {
            testsupport::DataAnswers counting(*source);
            counting.validation = [&](int action, bool save) {
                ++validates;
                return ui::Validation{action, save};
            };
            use();
        }
        EXPECT_EQ(source->position(), position) << where;
        EXPECT_EQ(source->editMode(), eng::dbEditNone) << where;
        EXPECT_EQ(validates, 0) << where;
    }
    // The arguments an opener gives: the reference editor edits one seeded reference table.
    QVariantMap argsFor(const QString& name)
    {
        if (name.compare(QStringLiteral("frmRefData"), Qt::CaseInsensitive) != 0)
            return {};
        eng::Recordset rs = zefra::gdbApplication.openRecordset(
            eng::SqlFragment("SELECT rdo_obj_name, rdo_table_name, rdo_menu_caption FROM tbl_zefra_refdata_objects"
                             " ORDER BY rdo_menu_seq"));
        if (rs.eof())
            return {};
        return {{QStringLiteral("Obj_name"), rs.value(0).toString()},
                {QStringLiteral("Table_name"), rs.value(1).toString()},
                {QStringLiteral("GridCaption"), rs.value(2).toString()}};
    }
    // The objects the seeded groups list, in lower case.
    QSet<QString> seededObjects()
    {
        QSet<QString> out;
        eng::Recordset rs = zefra::gdbApplication.openRecordset(
            eng::SqlFragment("SELECT DISTINCT agogo_obj_name FROM tbl_zefra_uac_ago_groups_objects"));
        for (; !rs.eof(); rs.moveNext())
            out << rs.value(0).toString().toLower();
        return out;
    }
    // The manager's entries (every object full), with one object given the permission (empty: the
    // object has no entry at all).
    void grantAllBut(const QString& object, const QString& permission)
    {
        ASSERT_FALSE(zefra::glAGO_LoadGroups({QStringLiteral("ZefraManager")}));
        for (int i = zefra::gaAGO.size() - 1; i >= 0; --i) {
            if (zefra::gaAGO[i].sObj_Name.compare(object, Qt::CaseInsensitive) != 0)
                continue;
            if (permission.isEmpty())
                zefra::gaAGO.removeAt(i);
            else
                zefra::gaAGO[i].sPermission = permission;
        }
    }
    // The screens guarded by an object of their own, each with that object.
    QList<std::pair<QString, QString>> guardedScreens()
    {
        QList<std::pair<QString, QString>> out;
        for (const QString& name : zefra::screenNames()) {
            std::unique_ptr<QWidget> window(zefra::createScreen(name, argsFor(name)));
            const zefra::FormCore* form = window ? zefra::FormCore::of(window.get()) : nullptr;
            if (form && form->guard().guarded())
                out.append({name, form->guard().objectName()});
        }
        return out;
    }
    // The application database as stored: a write of any kind changes it.
    QByteArray storedData() const
    {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString& path : {install.applicationMdb, install.applicationMdb + QStringLiteral("-wal")}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                hash.addData(file.readAll());
        }
        return hash.result();
    }
    static bool isRefusal(const ui::PromptRecord& record)
    {
        return record.text.contains(QStringLiteral("does NOT have the appropriate Permissions"));
    }
    void TearDown() override
    {
        zefra::gaAGO.clear();
        zefra::gsUser_Id.clear();
        InstalledFixture::TearDown();
    }
    // No pair holds a changed record after the step (dropped again, so the next step starts clean).
    static void expectNothingPending(zefra::RecordScreen* screen, const std::string& after)
    {
        for (zefra::GridPair* pair : screen->pairs()) {
            if (!pair->dat->hasRecordset() || pair->dat->editMode() == eng::dbEditNone)
                continue;
            ADD_FAILURE() << pair->dat->objectName().toStdString() << " holds a change after " << after;
            pair->dat->rowEdit()->takeBackRecord();
        }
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
                for (ui::GridColumn* c : grid->columns().all()) {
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
            if (owner->cellEdit().active())
                owner->cellEdit().cancel();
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

// Enter on a focused push button presses it, once, on every window of the program: the screens of
// the table, the main window and the shared dialogs (no window has given Enter another meaning on a
// button). The buttons are cut from their work first, so pressing one runs nothing.
TEST_F(ScreenInvariants, EnterOnAFocusedButtonPressesIt)
{
    int buttons = 0;
    const auto check = [&](const QString& name, QWidget* window) {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (!button->isEnabled())
                continue;
            const std::string where = (name + QLatin1Char('.') + button->objectName()).toStdString();
            for (const auto signal : {&QAbstractButton::clicked, &QAbstractButton::toggled})
                QObject::disconnect(button, signal, nullptr, nullptr);
            QObject::disconnect(button, &QAbstractButton::pressed, nullptr, nullptr);
            QObject::disconnect(button, &QAbstractButton::released, nullptr, nullptr);
            int clicks = 0;
            QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
            QTest::keyClick(button, Qt::Key_Return);
            QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
            EXPECT_EQ(clicks, 2) << where;
            ++buttons;
        }
    };
    const int screens = forEachScreen(check);
    const std::pair<const char*, std::function<QWidget*()>> others[] = {
        {"frmZefra_Main", [] { return new zefra::frmZefra_Main; }},
        {"frmDatePanel", [] { return new zefra::frmDatePanel; }},
        {"frmTimePanel", [] { return new zefra::frmTimePanel; }},
        {"frmDateFmts", [] { return new zefra::frmDateFmts; }},
        {"frmGEWA", [] { return new zefra::frmGEWA; }},
        {"frmPersonDD", [] { return new zefra::frmPersonDD; }},
        {"frmSelectFileWithNetworkOption", [] { return new zefra::frmSelectFileWithNetworkOption; }},
        {"frmNotepad", [] { return new zefra::frmNotepad(QString()); }},
    };
    for (const auto& [name, make] : others) {
        std::unique_ptr<QWidget> window(make());
        check(QString::fromLatin1(name), window.get());
    }
    EXPECT_GE(screens, 30);
    EXPECT_GE(buttons, 70);
}

// No drop-down list shows an empty heading band: a list whose columns have no heading (Post
// Fitness' certifiers) shows its rows right under the cell.
TEST_F(ScreenInvariants, NoDropDownShowsAnEmptyHeadingBand)
{
    int unheaded = 0;
    forEachScreen([&](const QString& name, QWidget* screen) {
        for (ui::DropDownGrid* ddt : screen->findChildren<ui::DropDownGrid*>()) {
            const QList<ui::GridColumn*> columns = ddt->list()->columns().all();
            if (std::any_of(columns.begin(), columns.end(), [](const ui::GridColumn* c) { return c->visible() && !c->caption().isEmpty(); }))
                continue;
            ++unheaded;
            EXPECT_TRUE(ddt->list()->horizontalHeader()->isHidden()) << (name + QLatin1Char('.') + ddt->objectName()).toStdString();
        }
    });
    EXPECT_GE(unheaded, 1);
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

// Every window decides whose permission guards it: a record screen writes, so none is open to
// everyone; a guarded window's object is one the seeded groups list, so a user can be given it.
TEST_F(ScreenInvariants, EveryScreenIsGuardedByAnObjectTheGroupsList)
{
    const QSet<QString> seeded = seededObjects();
    int guarded = 0;
    for (const QString& name : zefra::screenNames()) {
        std::unique_ptr<QWidget> window(zefra::createScreen(name, argsFor(name)));
        ASSERT_NE(window, nullptr) << name.toStdString();
        const zefra::FormCore* form = zefra::FormCore::of(window.get());
        ASSERT_NE(form, nullptr) << name.toStdString() << " is no window of the program";
        if (qobject_cast<zefra::RecordScreen*>(window.get())) {
            EXPECT_TRUE(form->guard().guarded()) << name.toStdString() << " is a record screen open to everyone";
        }
        if (!form->guard().guarded())
            continue;
        ++guarded;
        const QString object = form->guard().objectName();
        EXPECT_TRUE(seeded.contains(object.toLower()))
            << name.toStdString() << " is guarded by '" << object.toStdString() << "', which no group lists";
    }
    EXPECT_GE(guarded, 25);
}

// "None" for a screen's object refuses it wherever it is opened from: by name (as every opener
// does), made directly and loaded, and on the main window every entry that opens it is disabled.
// Neither a missing entry nor the letter case of the value lets it through.
TEST_F(ScreenInvariants, NoneRefusesAScreenWhereverItIsOpenedFrom)
{
    zefra::gsUser_Id = QStringLiteral("admin");
    ui::ModalScript modals; // no window is expected to show
    int refused = 0;
    for (const auto& [name, object] : guardedScreens()) {
        const std::string where = name.toStdString();
        for (const QString& none : {QStringLiteral("nONE"), QString()}) {
            grantAllBut(object, none);
            recorder.reset();
            EXPECT_FALSE(zefra::openScreen({name, argsFor(name), QString(), QStringLiteral("Title")})) << where;
            ASSERT_EQ(recorder.records().size(), 1) << where;
            EXPECT_TRUE(isRefusal(recorder.records().first())) << where;

            std::unique_ptr<QWidget> window(zefra::createScreen(name, argsFor(name)));
            zefra::FormCore* form = zefra::FormCore::of(window.get());
            recorder.reset();
            EXPECT_FALSE(form->ensureLoaded()) << where;
            EXPECT_TRUE(form->permissionRefused()) << where;
            ASSERT_EQ(recorder.records().size(), 1) << where;
            EXPECT_TRUE(isRefusal(recorder.records().first())) << where;
            ++refused;
        }
    }
    EXPECT_TRUE(modals.shown().isEmpty()) << modals.shown().join(u' ').toStdString();
    EXPECT_GE(refused, 50);
}

// The main window offers no entry to a screen the user may not use: each entry that opens a guarded
// window (found by using it with every permission granted) is disabled once the user's groups no
// longer list the window's object.
TEST_F(ScreenInvariants, TheMainWindowDisablesEveryEntryOfAScreenWithNone)
{
    zefra::gsUser_Id = QStringLiteral("admin");
    rt::Clock::set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    // What opens a screen: its menu items and the buttons that open one straight away, in the order
    // the window holds them (the reference tables' items share a name).
    auto entries = [](zefra::frmZefra_Main* main) {
        QList<QObject*> out;
        const QSet<QString> commands = {QStringLiteral("mnuFile_Exit"), QStringLiteral("mnuOptions_ChangeDatabase"),
                                        QStringLiteral("mnuOptions_ChangeReportsDatabase"),
                                        QStringLiteral("mnuOptions_ChangeUser_ID"), QStringLiteral("mnuOptions_ChangePassword"),
                                        QStringLiteral("mnuOptions_SA_COMPACT"), QStringLiteral("mnuOptions_Sounds")};
        for (QAction* action : main->findChildren<QAction*>()) {
            if (action->objectName().startsWith(QStringLiteral("mnu")) && !action->menu() &&
                !commands.contains(action->objectName()))
                out << action;
        }
        for (QPushButton* button : main->findChildren<QPushButton*>())
            out << button;
        return out;
    };
    // The menus the buttons pop up (menu -> button), found as the buttons are used.
    QMap<QString, QString> poppedBy;
    QString pressing;
    ui::setPopupHook([&](QMenu* menu, QWidget*) -> QAction* {
        if (!pressing.isEmpty())
            poppedBy.insert(menu->objectName(), pressing);
        return nullptr;
    });
    // Whether a user reaches the entry: it is enabled, and so is a way to it (the menu bar, an enabled
    // menu above it, or an enabled button that pops its menu up).
    std::function<bool(QAction*, zefra::frmZefra_Main*)> reachable = [&](QAction* action, zefra::frmZefra_Main* main) {
        if (!action->isEnabled())
            return false;
        for (QObject* place : action->associatedObjects()) {
            if (qobject_cast<QMenuBar*>(place))
                return true;
            auto* menu = qobject_cast<QMenu*>(place);
            if (!menu)
                continue;
            if (reachable(menu->menuAction(), main))
                return true;
            auto* button = main->findChild<QPushButton*>(poppedBy.value(menu->objectName()));
            if (button && button->isEnabled())
                return true;
        }
        return false;
    };
    auto enabled = [&](QObject* entry, zefra::frmZefra_Main* main) {
        if (auto* action = qobject_cast<QAction*>(entry))
            return reachable(action, main);
        return static_cast<QWidget*>(entry)->isEnabled();
    };
    // Entry index -> the object guarding the window it opens.
    QMap<int, QString> opens;
    {
        auto main = std::make_unique<zefra::frmZefra_Main>();
        const QList<QObject*> all = entries(main.get());
        ui::setModalHook([](QWidget*) {});
        for (QPushButton* button : main->findChildren<QPushButton*>()) {
            pressing = button->objectName();
            if (button->isEnabled())
                button->click();
            ui::waitIdle();
        }
        pressing.clear();
        for (int i = 0; i < all.size(); ++i) {
            if (!enabled(all[i], main.get()))
                continue;
            QString object;
            ui::setModalHook([&](QWidget* window) {
                const zefra::FormCore* form = zefra::FormCore::of(window);
                if (object.isEmpty() && form && form->guard().guarded())
                    object = form->guard().objectName();
            });
            if (auto* action = qobject_cast<QAction*>(all[i]))
                action->trigger();
            else
                static_cast<QPushButton*>(all[i])->click();
            ui::waitIdle();
            ui::setModalHook({});
            if (!object.isEmpty())
                opens.insert(i, object);
        }
    }
    recorder.reset();
    ASSERT_GE(opens.size(), 25);
    for (auto it = opens.cbegin(); it != opens.cend(); ++it) {
        eng::SqlFragment hide("UPDATE tbl_zefra_uac_ago_groups_objects SET agogo_obj_name = 'hidden ' || agogo_obj_name"
                              " WHERE agogo_obj_name = ");
        hide.bind(it.value());
        zefra::gdbApplication.execute(hide);
        auto main = std::make_unique<zefra::frmZefra_Main>();
        QObject* entry = entries(main.get()).value(it.key());
        ASSERT_NE(entry, nullptr);
        EXPECT_FALSE(enabled(entry, main.get())) << entry->objectName().toStdString() << " opens " << it.value().toStdString();
        eng::SqlFragment show("UPDATE tbl_zefra_uac_ago_groups_objects SET agogo_obj_name = substr(agogo_obj_name, 8)"
                              " WHERE agogo_obj_name LIKE 'hidden %'");
        zefra::gdbApplication.execute(show);
    }
    ui::setPopupHook({});
    rt::Clock::useRealTime();
}

// "RO" for a record screen's object locks every way of writing: the T&oolbar menu's verbs are
// disabled and the toolbar's verbs do nothing (a screen may leave its buttons on and answer them),
// each pair's data control is read-only and its grid adds, changes and deletes nothing, so Del and
// typing change nothing; the cell editors open without Done; and no item of any of its menus (the
// popups of its grids and boxes) changes a record. Whatever is tried, the stored data stays as it was.
TEST_F(ScreenInvariants, ReadOnlyLocksEveryWritePathOfARecordScreen)
{
    zefra::gsUser_Id = QStringLiteral("admin");
    rt::Clock::set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    const QStringList verbs = {QStringLiteral("Add"), QStringLiteral("Update"), QStringLiteral("Delete"),
                               QStringLiteral("Duplicate"), QStringLiteral("Undo")};
    const QStringList verbItems = {QStringLiteral("&Add New Record"), QStringLiteral("&Update Record Now"),
                                   QStringLiteral("D&elete Current Record"), QStringLiteral("&Duplicate Current Record"),
                                   QStringLiteral("U&ndo All Pending Changes")};
    // Every editor that opens shows its value without Done.
    QStringList editorsWithDone;
    int editors = 0;
    ui::setModalHook([&](QWidget* window) {
        const QString name = ui::windowName(window);
        if (name != u"frmGEWA" && name != u"frmDatePanel")
            return;
        ++editors;
        auto* done = window->findChild<QPushButton*>(QStringLiteral("cmdDone"));
        if (done && done->isEnabled())
            editorsWithDone << name;
    });
    ui::setPopupHook([](QMenu*, QWidget*) -> QAction* { return nullptr; });
    int screens = 0;
    for (const auto& [name, object] : guardedScreens()) {
        grantAllBut(object, QStringLiteral("rO"));
        std::unique_ptr<QWidget> window(zefra::createScreen(name, argsFor(name)));
        auto* screen = qobject_cast<zefra::RecordScreen*>(window.get());
        if (!screen)
            continue;
        const std::string where = name.toStdString();
        ++screens;
        window->show();
        ASSERT_TRUE(screen->ensureLoaded()) << where;
        ui::waitIdle();
        EXPECT_TRUE(screen->mbAGO_ReadOnly()) << where;
        const QByteArray before = storedData();
        editorsWithDone.clear();

        for (ui::KeyedToolbar* toolbar : screen->findChildren<ui::KeyedToolbar*>()) {
            for (const QString& verb : verbs) {
                if (!toolbar->button(verb))
                    continue;
                emit toolbar->buttonClick(verb);
                expectNothingPending(screen, where + " toolbar " + verb.toStdString());
            }
        }
        for (QAction* action : screen->findChildren<QAction*>()) {
            if (verbItems.contains(action->text())) {
                EXPECT_FALSE(action->isEnabled()) << where << ' ' << action->text().toStdString();
            }
        }
        for (zefra::GridPair* pair : screen->pairs()) {
            EXPECT_TRUE(pair->dat->readOnly()) << where << ' ' << pair->dat->objectName().toStdString();
            ui::RecordGrid* grid = pair->grdt;
            if (!grid)
                continue;
            const std::string at = where + '.' + grid->objectName().toStdString();
            EXPECT_FALSE(grid->permissions().allowAddNew() || grid->permissions().allowUpdate() || grid->permissions().allowDelete()) << at;
            grid->setFocus();
            press(grid, Qt::Key_Delete);
            press(grid, Qt::Key_B, QStringLiteral("b"));
            for (ui::GridColumn* column : grid->columns().all())
                emit grid->buttonClick(column->index());
            EXPECT_FALSE(grid->cellEdit().active() && grid->rowEdit()->cellsChanged()) << at;
            if (grid->cellEdit().active())
                grid->cellEdit().cancel();
            expectNothingPending(screen, at + " keys and cell buttons");
        }
        // Every item of every menu it holds but the verbs (checked above) and its own closing.
        for (QAction* action : screen->findChildren<QAction*>()) {
            if (action->menu() || action->isSeparator() || !action->isEnabled() || verbItems.contains(action->text()) ||
                action->text().contains(QStringLiteral("Close"), Qt::CaseInsensitive))
                continue;
            action->trigger();
            ui::waitIdle();
            expectNothingPending(screen, where + " menu item " + action->objectName().toStdString());
        }
        EXPECT_TRUE(editorsWithDone.isEmpty()) << where << ": " << editorsWithDone.join(u' ').toStdString();
        EXPECT_EQ(storedData(), before) << where << " wrote";
        window->close();
        ui::waitIdle();
        recorder.reset();
    }
    ui::setModalHook({});
    ui::setPopupHook({});
    rt::Clock::useRealTime();
    EXPECT_GE(screens, 15);
    EXPECT_GE(editors, 10);
}

// A field a screen shows twice (a cell of a grid and a box bound to the same field of one data
// control) has one pending value, whichever was changed last: a value set in the cell shows in the
// box, which holds no change of its own; a value typed into the box shows in the cell. Every such
// field of every screen, loaded with full rights over the demo installation, is found from the
// bindings and tried on the row the screen opens on (or its new row); the list is printed.
TEST_F(ScreenInvariants, EveryFieldShownTwiceHoldsOneValue)
{
    zefra::gsUser_Id = QStringLiteral("admin");
    rt::Clock::set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    grantAllBut({}, {});
    ui::setPopupHook([](QMenu*, QWidget*) -> QAction* { return nullptr; });
    QStringList shownTwice;
    QStringList untried;
    for (const QString& name : zefra::screenNames()) {
        std::unique_ptr<QWidget> window(zefra::createScreen(name, argsFor(name)));
        if (!window)
            continue;
        if (zefra::FormCore* form = zefra::FormCore::of(window.get()); form && qobject_cast<zefra::RecordScreen*>(window.get())) {
            window->show();
            if (!form->ensureLoaded())
                continue;
            ui::waitIdle();
        }
        for (ui::DataControl* dat : window->findChildren<ui::DataControl*>()) {
            for (ui::RecordGrid* grid : window->findChildren<ui::RecordGrid*>()) {
                if (grid->dataControl() != dat || qobject_cast<ui::DropDownGrid*>(grid->parentWidget()))
                    continue;
                for (QWidget* box : dat->boundWidgets()) {
                    const ui::GridColumn* column = grid->columns().byField(dat->boundField(box));
                    if (!column)
                        continue;
                    const QString entry = QStringLiteral("%1.%2.%3: %4 \"%5\"%6 and %7")
                                              .arg(window->objectName(), dat->objectName(), column->dataField(), grid->objectName(),
                                                   column->caption(), column->visible() ? QString() : QStringLiteral(" (hidden)"),
                                                   box->objectName());
                    shownTwice << entry;
                    const std::string at = entry.toStdString();
                    ui::RowEdit* edit = dat->rowEdit();
                    const int col = column->index();
                    const QMetaProperty property = box->metaObject()->userProperty();
                    const bool onOff = property.metaType().id() == QMetaType::Bool;
                    auto boxShows = [&](const QVariant& value) {
                        return onOff ? property.read(box).toBool() == value.toBool()
                                     : property.read(box).toString().startsWith(value.toString());
                    };
                    auto cellHolds = [&](const QVariant& value) {
                        return onOff ? edit->cell(col).toBool() == value.toBool() : edit->cell(col).toString() == value.toString();
                    };
                    // In the cell (a pick, or a cell typed and ended): the box shows it, unchanged.
                    const QVariant inCell = onOff ? QVariant(!edit->cell(col).toBool()) : QVariant(QStringLiteral("7"));
                    edit->setCell(col, inCell);
                    if (!edit->pendingCell(col, nullptr)) {
                        untried << entry;
                        continue;
                    }
                    EXPECT_TRUE(boxShows(inCell)) << at << ": the box shows " << property.read(box).toString().toStdString();
                    EXPECT_FALSE(dat->boundChanged(box)) << at;
                    // Typed into the box: the cell shows it.
                    const QVariant inBox = onOff ? QVariant(!inCell.toBool()) : QVariant(QStringLiteral("8"));
                    property.write(box, inBox);
                    EXPECT_TRUE(dat->boundChanged(box)) << at;
                    EXPECT_TRUE(cellHolds(inBox)) << at << ": the cell holds " << edit->cell(col).toString().toStdString();
                    edit->takeBackRecord(ui::RowEdit::Show::Current);
                }
            }
        }
        window->close();
        ui::waitIdle();
        recorder.reset();
    }
    ui::setPopupHook({});
    rt::Clock::useRealTime();
    std::cout << "Fields shown twice:\n  " << shownTwice.join(QStringLiteral("\n  ")).toStdString() << '\n';
    EXPECT_TRUE(untried.isEmpty()) << "not tried (no row to edit): " << untried.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(std::any_of(shownTwice.cbegin(), shownTwice.cend(), [](const QString& e) {
        return e.startsWith(QStringLiteral("frmTraining_scheduled.datTrainingScheduled.ts_sponsor_agency"));
    }));
}

} // namespace
