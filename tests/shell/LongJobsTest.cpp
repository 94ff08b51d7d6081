/*
 * Runs an import, an export, a group delete and a compact on a demo installation while clicks and
 * close events keep coming at the jobs' turns. Each test arms the probe with tryMeanwhile and
 * queues the answers to its prompts before it starts the job. The probe gathers what it sees in
 * `meanwhile`; expectNothingStarted takes the probe away and judges that, and the test then checks
 * the progress texts and the closing message.
 */
#include "shell/AdministratorFixture.h"

#include "exchange/ExchangeFiles.h"
#include "exchange/frmExport.h"
#include "exchange/frmGroupRossDelete.h"
#include "exchange/frmImport.h"
#include "foundation/frmSelectFileWithNetworkOption.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/LongJob.h"
#include "platform/ui/Modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

using namespace zefra;
namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

// What a person tries while a long job runs: the job's own buttons, its window's close box and the
// main window's menus, as the window system delivers them; and what the window shows meanwhile.
struct Meanwhile {
    // Each text is kept once, in the order first seen, so the last entry is the last new text.
    QStringList shown;       // the progress texts seen at the turns
    int turns = 0;
    bool windowLeft = false;  // the job's window was closed or hidden by a click
    bool menuOpened = false;  // a menu of the main window opened
    // The greatest depth above the starting one, not a sum: two windows opened one after the other
    // count as 1.
    int modalsOpened = 0;     // windows opened meanwhile
};

// The event goes to the window's QWindow, not to the widget, so the window must have been shown:
// before that windowHandle() can be null.
void closeBox(QWidget* window)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QApplication::sendEvent(window->windowHandle(), &close);
}

} // namespace

class LongJobs : public AdministratorFixture {
protected:
    void SetUp() override
    {
        AdministratorFixture::SetUp();
        zefra::InstallOptions options;
        options.demo = true;
        options.persons = 40;
        makeInstallation(options);
        gCloseApplicationDatabase();
        gOpenApplicationDatabase(gsApplicationMdb);
        main->show();
        // A failure here skips the test's body, which needs a shown window for its clicks;
        // TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        ui::LongJob::setTurnInterval(0);
    }
    void TearDown() override
    {
        // The callback outlives a test that stopped at an ASSERT, and it holds `this` and bare
        // widget pointers, so it must go before the fixture does.
        ui::LongJob::setAfterTurn({});
        ui::LongJob::setTurnInterval(100);
        AdministratorFixture::TearDown();
    }

    // At every turn of the job: reads the progress, then clicks `buttons`, the close box of `window`
    // and the main window's first menu.
    void tryMeanwhile(QWidget* window, QList<QAbstractButton*> buttons, std::function<QString()> progress)
    {
        // A modal screen that runs the job is already open here and so not counted: from depth 1,
        // a window opened by a click gives 2 - 1 = 1.
        const int modalsBefore = ui::modalDepth();
        ui::LongJob::setAfterTurn([=, this] {
            ++meanwhile.turns;
            // Read before the clicks, so that the text is not the effect of a click of this turn.
            if (const QString text = progress(); !text.isEmpty() && !meanwhile.shown.contains(text))
                meanwhile.shown.append(text);
            for (QAbstractButton* b : buttons)
                if (b->isVisible())
                    QTest::mouseClick(b, Qt::LeftButton);
            if (window->isVisible())
                closeBox(window);
            QMenuBar* bar = main->menuBar();
            const QList<QAction*> menus = bar->actions();
            if (!menus.isEmpty())
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menus.first()).center());
            meanwhile.windowLeft |= !window->isVisible();
            meanwhile.menuOpened |= QApplication::activePopupWidget() != nullptr;
            meanwhile.modalsOpened = std::max(meanwhile.modalsOpened, ui::modalDepth() - modalsBefore);
            // Closed only after it was recorded; left open, the popup would take the next turn's
            // clicks.
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        });
    }
    void expectNothingStarted()
    {
        ui::LongJob::setAfterTurn({});
        // With no turn at all the checks below would hold without having tested anything.
        EXPECT_GT(meanwhile.turns, 0);
        EXPECT_FALSE(meanwhile.windowLeft);
        EXPECT_FALSE(meanwhile.menuOpened);
        EXPECT_EQ(meanwhile.modalsOpened, 0);
        EXPECT_TRUE(recorder.failures().isEmpty()) << qPrintable(recorder.failures().join(u'\n'));
    }
    QString exportEverything(const QString& name)
    {
        QStringList tables;
        for (const exchange::CatalogueRow& row : exchange::gExport_Catalogue(gdbApplication))
            tables << row.tableName;
        const QString file = gsApplicationMdb_Dir + u'/' + name;
        exchange::gExport_WriteRegular(gdbApplication, file, tables, {});
        return file;
    }
    qint64 count(const char* sql) { return gdbApplication.lookup(eng::SqlFragment(sql)).toLongLong(); }

    Meanwhile meanwhile;
};

// The merge shows its rows in the status bar's panel of its own beside the step's words; Cancel
// cannot unload the screen under it.
TEST_F(LongJobs, ImportShowsItsRowsAndTakesNoClick)
{
    // The import takes back this database's own export, so the number of persons must be the same
    // at the end.
    exportEverything(QStringLiteral("ZefraExp010126.mdb"));
    const qint64 persons = count("SELECT count(*) FROM tbl_zefra_persons");
    ui::ModalScript script;
    script.then([&](QWidget* w) {
        auto* screen = qobject_cast<frmImport*>(w);
        // An ASSERT in a lambda leaves only the lambda; the test goes on and then fails in
        // expectNothingStarted, as no turn was seen.
        ASSERT_NE(screen, nullptr);
        const QList<QListWidgetItem*> file = screen->filFiles->findItems(QStringLiteral("ZefraExp010126.mdb"), Qt::MatchExactly);
        ASSERT_EQ(file.size(), 1);
        screen->filFiles->setCurrentItem(file.first());
        tryMeanwhile(screen, {screen->cmdCancel, screen->cmdSelect}, [screen] {
            return screen->lblStatus->text() + u'|' + screen->lblCount->text();
        });
        recorder.answer(ui::OK); // the backup notice
        recorder.answer(ui::OK); // the end
        screen->cmdSelect->click();
    });
    main->mnuOptions_SA_IMPORT->trigger();
    expectNothingStarted();
    // The bar at the end is the separator between the two labels, so a match needs both at one
    // turn: these words, then a count such as "5 of 40 rows".
    const QString merging = QStringLiteral("Now updating your Zefra database with data from a Regular Export...|");
    const auto counted = std::find_if(meanwhile.shown.begin(), meanwhile.shown.end(), [&](const QString& t) {
        return t.startsWith(merging) && t.contains(u" of ") && t.endsWith(u" rows");
    });
    EXPECT_NE(counted, meanwhile.shown.end()) << qPrintable(meanwhile.shown.join(u'\n'));
    ASSERT_FALSE(recorder.records().isEmpty());
    EXPECT_EQ(recorder.records().last().text, QStringLiteral("Import Function successfully completed."));
    EXPECT_EQ(count("SELECT count(*) FROM tbl_zefra_persons"), persons);
}

TEST_F(LongJobs, ExportShowsItsRowsAndTakesNoClick)
{
    auto* screen = new frmExport;
    // The screen deletes itself when closed, so the test neither deletes it nor uses it after
    // showModal.
    screen->setAttribute(Qt::WA_DeleteOnClose);
    ui::ModalScript script;
    script.then([&](QWidget*) {
        screen->cmdSelAll->click();
        tryMeanwhile(screen, {screen->cmdExportSel, screen->cmdDeSelAll, screen->Command4},
                     [screen] { return screen->prgJob->isVisible() ? screen->prgJob->text() : QString(); });
        recorder.answerFile(gsApplicationMdb_Dir + QStringLiteral("/ZefraExp010126.mdb"));
        recorder.answer(ui::OK);
        screen->cmdExportSel->click();
    });
    ui::showModal(screen, main);
    expectNothingStarted();
    ASSERT_FALSE(meanwhile.shown.isEmpty());
    EXPECT_TRUE(meanwhile.shown.last().endsWith(u" rows")) << qPrintable(meanwhile.shown.last());
    // In "120 of 120 rows" the third word (index 2) is the total. The count before it must be
    // equal, so a last text of "119 of 120 rows" fails.
    const QString total = meanwhile.shown.last().section(u' ', 2, 2);
    EXPECT_EQ(meanwhile.shown.last(), total + QStringLiteral(" of ") + total + QStringLiteral(" rows"));
    ASSERT_FALSE(recorder.records().isEmpty());
    EXPECT_TRUE(recorder.records().last().text.endsWith(u" is now complete."));
}

TEST_F(LongJobs, DeleteByOrganizationShowsItsPersonsAndTakesNoClick)
{
    const qint64 unitPersons = count("SELECT count(*) FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQNOR'");
    ASSERT_GT(unitPersons, 0);
    auto* screen = new frmGroupRossDelete;
    screen->setAttribute(Qt::WA_DeleteOnClose);
    ui::ModalScript script;
    script.then([&](QWidget*) {
        screen->panel.cbosState_nwcg->setText(QStringLiteral("ZQNOR"));
        // Wildcards at the levels leave only the unit to choose by, so that all its persons go and
        // the count falls to 0.
        for (ui::DataCombo* level : screen->panel.cbosOrg_Level)
            level->setText(QStringLiteral("(Wildcard)"));
        tryMeanwhile(screen, {screen->cmdSelPeople[0]},
                     [screen] { return screen->prgJob->isVisible() ? screen->prgJob->text() : QString(); });
        recorder.answer(ui::Yes);
        recorder.answer(ui::OK);
        screen->cmdSelPeople[0]->click();
    });
    ui::showModal(screen, main);
    expectNothingStarted();
    EXPECT_EQ(meanwhile.shown.first(), QStringLiteral("0 of %1 persons").arg(unitPersons));
    EXPECT_EQ(count("SELECT count(*) FROM tbl_zefra_persons WHERE p_state_nwcg = 'ZQNOR'"), 0);
    ASSERT_FALSE(recorder.records().isEmpty());
    EXPECT_TRUE(recorder.records().last().text.startsWith(QString::number(unitPersons) +
                                                          QStringLiteral(" Personnel successfully deleted.")));
}

// The main window shows the pages copied while its database is closed for the compact; no menu of
// it can run against the closed database meanwhile.
TEST_F(LongJobs, CompactShowsItsPagesAndTakesNoClick)
{
    QStatusBar* bar = main->statusBar();
    auto* line = bar->findChild<ui::ProgressLine*>();
    ASSERT_NE(line, nullptr);
    // Here the main window is both the job's window and the owner of the menus, and no button is
    // clicked.
    tryMeanwhile(main, {}, [line] { return line->isVisible() ? line->text() : QString(); });
    recorder.answer(ui::OK);
    recorder.answer(ui::OK);
    compact();
    expectNothingStarted();
    ASSERT_FALSE(meanwhile.shown.isEmpty());
    EXPECT_TRUE(meanwhile.shown.last().endsWith(u" pages")) << qPrintable(meanwhile.shown.join(u'\n'));
    EXPECT_TRUE(main->isVisible());
    ASSERT_FALSE(recorder.records().isEmpty());
    EXPECT_EQ(recorder.records().last().text, QStringLiteral("Database successfully compacted."));
}
