#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/PromptRecorder.h"
#include "platform/ui/RecordGrid.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <functional>
#include <memory>

// The number of the engine error a step raises, 0 when it goes.
inline int failure(const std::function<void()>& step)
{
    try {
        step();
    } catch (const platform::engine::RaisedError& e) {
        return e.number();
    }
    return 0;
}

// A key as the window system delivers it: to the open popup (a drop-down list; its focus widget, or
// the popup itself) while one is shown, else to the focus widget.
inline void sendKeyAsDelivered(Qt::Key key, char ch = 0)
{
    QWidget* to = QApplication::activePopupWidget();
    if (to && to->focusWidget())
        to = to->focusWidget();
    if (!to)
        to = QApplication::focusWidget();
    if (ch)
        QTest::keyClick(to, ch);
    else
        QTest::keyClick(to, key);
    QCoreApplication::processEvents();
}

inline void typeAsDelivered(const char* text)
{
    for (const char* c = text; *c; ++c)
        sendKeyAsDelivered(Qt::Key_unknown, *c);
}

// How a click through an open popup comes: the press to the popup's window (outside it); the release
// to the target's window once the press has been handled (Slow) or at once (Quick), or, for a button
// still held when the press is handed on, to the popup's window, which took the press: where the
// window system sends it (HeldPastTheHandOn).
enum class Tap { Slow, Quick, HeldPastTheHandOn };

inline void clickThroughPopup(QWidget* target, QPoint at, Tap tap = Tap::Slow)
{
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    const QPoint global = target->mapToGlobal(at);
    QWindow* from = popup->windowHandle();
    QWindow* to = tap == Tap::HeldPastTheHandOn ? from : target->window()->windowHandle();
    QTest::mousePress(from, Qt::LeftButton, {}, from->mapFromGlobal(global));
    if (tap != Tap::Quick)
        QCoreApplication::processEvents();
    QTest::mouseRelease(to, Qt::LeftButton, {}, to->mapFromGlobal(global));
    QCoreApplication::processEvents();
}

// The code table's pick list, as a screen's drop-down of code and name.
struct CodeList {
    explicit CodeList(const platform::engine::Database& db)
    {
        dat.setDatabase(db);
        dat.setRecordSource("SELECT code, name FROM tbl_codes ORDER BY code");
        dat.refresh();
        ddt.setDataControl(&dat);
        ddt.addColumn("Code", "code");
        ddt.addColumn("Name", "name");
    }
    platform::ui::DataControl dat;
    platform::ui::DropDownGrid ddt;
};

// The grid in a window of its own, over the widgets given, shown and activated; the grid goes back
// to its fixture after.
struct GridInWindow {
    GridInWindow(platform::ui::RecordGrid* grid, const QList<QWidget*>& below) : mGrid(grid)
    {
        auto* layout = new QVBoxLayout(&window);
        grid->setParent(&window);
        layout->addWidget(grid);
        for (QWidget* w : below)
            layout->addWidget(w);
        window.resize(700, 400);
        window.show();
        window.activateWindow();
    }
    ~GridInWindow() { mGrid->setParent(nullptr); }
    QWidget window;

private:
    platform::ui::RecordGrid* mGrid;
};

// A database with a small code table, a data control on it and a grid bound to that data control.
class ControlsFixture : public ::testing::Test {
protected:
    static constexpr const char* kSchema =
        "CREATE TABLE tbl_codes (code TEXT(10) PRIMARY KEY COLLATE NOCASE, name TEXT(50) COLLATE NOCASE,"
        " kind TEXT(2) COLLATE NOCASE, n LONG, d DATE, flag YESNO);"
        "INSERT INTO tbl_codes VALUES ('AB123', 'Alpha', 'RT', 1, '2004-03-15', -1);"
        "INSERT INTO tbl_codes VALUES ('AC200', 'Beta', 'ST', 2, NULL, 0);"
        "INSERT INTO tbl_codes VALUES ('BX001', 'Gamma', NULL, 3, NULL, 0);"
        "INSERT INTO tbl_codes VALUES ('CA001', 'Delta', 'RT', 4, NULL, -1);";

    void SetUp() override
    {
        file = dir.filePath("controls.db");
        db = engine.createDatabase(file);
        db.executeScript(QString::fromUtf8(kSchema));
        dat = std::make_unique<platform::ui::DataControl>();
        dat->setObjectName("datCodes");
        dat->setDatabase(db);
        dat->setRecordSource("SELECT * FROM tbl_codes ORDER BY code");
        grid = std::make_unique<platform::ui::RecordGrid>();
        grid->setObjectName("grdtCodes");
        grid->columns().add("*Code", "code", 900);
        grid->columns().add("Name", "name", 2000);
        grid->columns().add("Kind", "kind", 900);
        grid->columns().add("Number", "n", 600);
        grid->setDataControl(dat.get());
        dat->refresh();
    }

    // A value read straight from the database.
    QVariant stored(const QString& column, const QString& code)
    {
        return db.lookup(platform::engine::SqlFragment(
            QStringLiteral("SELECT %1 FROM tbl_codes WHERE code = ?").arg(column), {code}));
    }
    int count() { return db.lookup("SELECT COUNT(*) FROM tbl_codes").toInt(); }

    QTemporaryDir dir;
    QString file;
    platform::engine::DBEngine engine;
    platform::engine::Database db;
    platform::ui::PromptRecorder prompts;
    std::unique_ptr<platform::ui::DataControl> dat;
    std::unique_ptr<platform::ui::RecordGrid> grid;
};
