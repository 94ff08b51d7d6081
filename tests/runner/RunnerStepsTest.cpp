// The runner's steps on a window of plain controls, run in this process.
#include "scenario_runner/Procedures.h"
#include "scenario_runner/ScenarioRunner.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Terminator.h"
#include "platform/ui/Timer.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace sc = zefra::scenario;
namespace ui = platform::ui;

namespace {

// A list whose context menu writes the chosen item to a label. The menu runs its own event loop
// inside the event handler, so a popup step has to act while the right click that opened it is
// still being handled. The owner must set `out` before any item is chosen, since the handlers use
// it unchecked.
class ListWithMenu : public QListWidget {
public:
    QLabel* out = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu menu(this);
        // The & marks a mnemonic; the steps name this item plainly as "Copy".
        menu.addAction(QStringLiteral("&Copy"), this, [this] { out->setText(QStringLiteral("copy")); });
        QMenu* more = menu.addMenu(QStringLiteral("More"));
        // A doubled && is Qt's way to write one literal ampersand, so the steps reach this item as
        // "More>Delete & Forget".
        more->addAction(QStringLiteral("Delete && Forget"), this, [this] { out->setText(QStringLiteral("delete")); });
        menu.exec(event->globalPos());
    }
};

// A window of the kinds of controls the screens use.
class TestWindow : public QMainWindow {
public:
    TestWindow()
    {
        setObjectName(QStringLiteral("frmTest"));
        setWindowTitle(QStringLiteral("Test Window"));
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        // Gives the widget the object name that steps use after "frmTest.", puts it in the layout
        // and returns it with its own type, so one call can also fill the typed member.
        auto add = [&](auto* w, const char* name) {
            w->setObjectName(QString::fromLatin1(name));
            layout->addWidget(w);
            return w;
        };
        txtName = add(new QLineEdit, "txtName");
        lblLeft = add(new QLabel, "lblLeft");
        // editingFinished comes on Return or loss of focus, not on setText. The label therefore
        // shows that a set step ended the edit as a user would, and not merely that the text
        // changed.
        connect(txtName, &QLineEdit::editingFinished, this, [this] { lblLeft->setText(QStringLiteral("left:") + txtName->text()); });
        txtDate = add(new QLineEdit, "txtDate");
        // The mask keeps the slashes as fixed characters, which tests that typing a full date such
        // as 01/02/2003 still ends up as exactly that text.
        txtDate->setInputMask(QStringLiteral("99/99/9999"));
        cboKind = add(new QComboBox, "cboKind");
        cboKind->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
        lblPicked = add(new QLabel, "lblPicked");
        // Qt emits activated only for a choice by the user, not for setCurrentIndex, so lblPicked
        // changes only if the choose step acts like one.
        connect(cboKind, &QComboBox::activated, this, [this](int i) { lblPicked->setText(cboKind->itemText(i)); });
        chkFlag = add(new QCheckBox(QStringLiteral("&Flag")), "chkFlag");
        cmdAsk = add(new QPushButton(QStringLiteral("&Ask")), "cmdAsk");
        lblAnswer = add(new QLabel, "lblAnswer");
        // The label is written only after msgBox returns, so it shows which button the prompt was
        // answered with. An empty label means no answer got this far.
        connect(cmdAsk, &QPushButton::clicked, this, [this] {
            const ui::MsgResult r = ui::msgBox(QStringLiteral("Go on?"), ui::YesNo | ui::Question, QStringLiteral("Ask"));
            lblAnswer->setText(ui::buttonName(r));
        });
        cmdOpen = add(new QPushButton(QStringLiteral("Open")), "cmdOpen");
        lblChild = add(new QLabel, "lblChild");
        connect(cmdOpen, &QPushButton::clicked, this, [this] { openChild(); });
        cmdOff = add(new QPushButton(QStringLiteral("Off")), "cmdOff");
        cmdOff->setEnabled(false);
        tabMain = add(new QTabWidget, "tabMain");
        tabMain->addTab(new QWidget, QStringLiteral("&General"));
        tabMain->addTab(new QWidget, QStringLiteral("Details"));
        lstItems = add(new ListWithMenu, "lstItems");
        lstItems->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        lblPopup = add(new QLabel, "lblPopup");
        // This has to follow the creation of lblPopup, because the list copies the pointer.
        lstItems->out = lblPopup;
        grdRows = add(new QTableWidget(3, 2), "grdRows");
        grdRows->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("&Active")});
        // Fills codes C1 to C3 and checks only the first row. Steps count rows from 1, so their
        // row 1 is r == 0 here and "Active" reads as True there.
        for (int r = 0; r < 3; ++r) {
            grdRows->setItem(r, 0, new QTableWidgetItem(QStringLiteral("C%1").arg(r + 1)));
            auto* check = new QTableWidgetItem;
            // Without ItemIsEditable this cell can change only through its check box, while the
            // code cells keep the default flags and open an editor. The grid step is thus tried on
            // both kinds.
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            check->setCheckState(r == 0 ? Qt::Checked : Qt::Unchecked);
            grdRows->setItem(r, 1, check);
        }
        setCentralWidget(central);

        QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
        QAction* exit = file->addAction(QStringLiteral("E&xit"));
        exit->setObjectName(QStringLiteral("mnuFile_Exit"));
        // The code 3 is what the expect-exit step looks for.
        connect(exit, &QAction::triggered, this, [] { ui::endProgram(3); });

        QToolBar* tb = addToolBar(QStringLiteral("DB"));
        tb->setObjectName(QStringLiteral("tbDB"));
        QAction* addAct = tb->addAction(QStringLiteral("Add"));
        // Steps reach this button by name as tbDB:Add, or by its position counted from 1 as
        // tbDB:1.
        addAct->setObjectName(QStringLiteral("Add"));
        addAct->setToolTip(QStringLiteral("Add a row"));
        connect(addAct, &QAction::triggered, this, [this] { lblPicked->setText(QStringLiteral("added")); });

        statusBar()->setObjectName(QStringLiteral("sbMain"));
        auto* date = new QLabel(QStringLiteral("01/02/2003"));
        date->setObjectName(QStringLiteral("Date"));
        statusBar()->addWidget(date);
        auto* user = new QLabel(QStringLiteral("admin"));
        // This panel has no object name and is found through its "Key" property, unlike the Date
        // panel above. Both ways must lead to sbMain:Date and sbMain:User.
        user->setProperty("Key", QStringLiteral("User"));
        statusBar()->addWidget(user);

        tmrTick = new ui::Timer(this);
        tmrTick->setObjectName(QStringLiteral("tmrTick"));
        // The handler reads lblTick through `this` at the time of the tick, so it may be connected
        // before the label exists. The label must be there before the timer is enabled below.
        connect(tmrTick, &ui::Timer::timeout, this, [this] { lblTick->setText(QString::number(lblTick->text().toInt() + 1)); });
        lblTick = add(new QLabel(QStringLiteral("0")), "lblTick");
        // One minute: a scenario that advances 59 seconds still sees 0, and one more second makes
        // it 1.
        tmrTick->setInterval(60000);
        tmrTick->setEnabled(true);
    }

    // Shows a modal child and copies its text once showModal returns. The steps that fill and
    // close the child run inside that call, so the click on cmdOpen is not finished until they are
    // done.
    void openChild()
    {
        auto* child = new QWidget(nullptr, Qt::Dialog);
        child->setObjectName(QStringLiteral("frmChild"));
        child->setWindowTitle(QStringLiteral("Child"));
        child->setAttribute(Qt::WA_DeleteOnClose);
        auto* l = new QVBoxLayout(child);
        auto* value = new QLineEdit(child);
        value->setObjectName(QStringLiteral("txtValue"));
        auto* done = new QPushButton(QStringLiteral("&Done"), child);
        done->setObjectName(QStringLiteral("cmdDone"));
        l->addWidget(value);
        l->addWidget(done);
        // Hiding ends the modal state without closing, so WA_DeleteOnClose does not delete the
        // child and its text can still be read afterwards.
        connect(done, &QPushButton::clicked, child, &QWidget::hide);
        // The child may be closed, and so deleted, while it is modal. The guard then becomes null
        // and both the read and the unload are skipped.
        QPointer<QWidget> guard(child);
        ui::showModal(child, this);
        if (guard) {
            // The text has to be taken before unloadForm, after which the child and its line edit
            // may no longer be used.
            lblChild->setText(value->text());
            ui::unloadForm(guard);
        }
    }

    // These pointers do not own anything: the layout gives the widgets to the central widget,
    // which the window owns, and the timer is a child of the window. They are valid as long as the
    // window is.
    QLineEdit* txtName;
    QLabel* lblLeft;
    QLineEdit* txtDate;
    QComboBox* cboKind;
    QLabel* lblPicked;
    QCheckBox* chkFlag;
    QPushButton* cmdAsk;
    QLabel* lblAnswer;
    QPushButton* cmdOpen;
    QLabel* lblChild;
    QPushButton* cmdOff;
    QTabWidget* tabMain;
    ListWithMenu* lstItems;
    QLabel* lblPopup;
    QTableWidget* grdRows;
    ui::Timer* tmrTick;
    QLabel* lblTick;
};

// Gives each test a fresh, visible TestWindow, so no text, check mark or selection carries over
// from one test to the next. Runs within one test do share the window.
class RunnerSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TestWindow>();
        window->show();
    }
    sc::RunResult run(const char* text)
    {
        return sc::runScenario(sc::parseScenario(QStringLiteral("t.scn"), QString::fromUtf8(text)));
    }
    std::unique_ptr<TestWindow> window;
};

} // namespace

// Joins its arguments while keeping the two kinds of nothing apart: an invalid QVariant gives
// <empty>, a valid but null one gives <null>. The arguments "a b" true null empty "null" give "a
// btrue<null><empty>null", where the quoted null stays ordinary text.
ZEFRA_SCENARIO_PROCEDURE(test_Concat, "A B", [](const QVariantList& a) {
    QString out;
    for (const QVariant& v : a)
        out += v.isValid() ? (v.isNull() ? QStringLiteral("<null>") : v.toString()) : QStringLiteral("<empty>");
    return QVariant(out);
});

TEST_F(RunnerSteps, DrivesControlsAsAPersonWould)
{
    // Several expectations check an effect on another control, such as lblLeft after a set or
    // lblPicked after a choose, because the signal handlers must have run too. The caption "Flag"
    // is compared without its mnemonic sign, and the second status panel is read both by key and
    // by position.
    const sc::RunResult r = run(R"(
set frmTest.txtName "Smith"
expect frmTest.lblLeft text "left:Smith"
expect frmTest.txtName text "Smith"
set frmTest.txtDate "01/02/2003"
expect frmTest.txtDate text "01/02/2003"
choose frmTest.cboKind "Beta"
expect frmTest.lblPicked text "Beta"
expect frmTest.cboKind count 3
click frmTest.chkFlag
expect frmTest.chkFlag checked True
expect frmTest.chkFlag caption "Flag"
expect frmTest.cmdOff enabled false
expect frmTest.cmdOff visible True
choose frmTest.tabMain "Details"
expect frmTest.tabMain text "Details"
choose frmTest.lstItems "two"
expect frmTest.lstItems text "two"
expect frmTest.lstItems count 3
click frmTest.tbDB:Add
expect frmTest.lblPicked text "added"
expect frmTest.tbDB:1 tooltip "Add a row"
expect frmTest.sbMain:Date text "01/02/2003"
expect frmTest.sbMain:User text "admin"
expect frmTest.sbMain:2 text "admin"
expect frmTest.sbMain count 2
expect-caption frmTest "Test Window"
expect-window frmTest open
expect-window frmNone closed
)");
    EXPECT_TRUE(r.passed) << r.report.toStdString();
}

TEST_F(RunnerSteps, AnswersPromptsAndRunsStepsInsideModalWindows)
{
    // The answer is queued before the click because the prompt opens during it. The indented steps
    // run while frmChild is modal. Typing goes "ab", then Left puts the cursor between the
    // letters, X gives "aXb", End and c give "aXbc". expect-message also marks the prompt as
    // checked, which is why expect-no-message passes right after it.
    const sc::RunResult r = run(R"(
answer No
click frmTest.cmdAsk
expect frmTest.lblAnswer text "No"
expect-message "Go on?" "Ask"
expect-no-message
click frmTest.cmdOpen
  expect-window frmChild open
  type frmChild.txtValue "ab{Left}X{End}c"
  click frmChild.cmdDone
expect-window frmChild closed
expect frmTest.lblChild text "aXbc"
)");
    EXPECT_TRUE(r.passed) << r.report.toStdString();
}

TEST_F(RunnerSteps, PopupMenusGridsTimeCallsAndTheProgramsEnd)
{
    // Each popup step chooses in the menu that the right click before it left open. Row 2 starts
    // as "C2" and unchecked, so both later grid expectations prove a change. The exit click stands
    // last because it ends the program as far as the scenario is concerned.
    const sc::RunResult r = run(R"(
rightclick frmTest.lstItems
popup "More>Delete & Forget"
expect frmTest.lblPopup text "delete"
rightclick frmTest.lstItems
popup "Copy"
expect frmTest.lblPopup text "copy"
expect-rows frmTest.grdRows 3
expect-grid frmTest.grdRows 1 "Code" "C1"
expect-grid frmTest.grdRows 1 "Active" "True"
grid frmTest.grdRows 2 "Code" "X2"
grid frmTest.grdRows 2 "Active" "True"
expect-grid frmTest.grdRows 2 "Code" "X2"
expect-grid frmTest.grdRows 2 "Active" "True"
grid-select frmTest.grdRows 1 3
advance 59
expect frmTest.lblTick text "0"
advance 1
expect frmTest.lblTick text "1"
today 2004-02-29 10:00:00
call test_Concat "a b" true null empty "null"
expect-result "a btrue<null><empty>null"
click frmTest.mnuFile_Exit
expect-exit 3
)");
    EXPECT_TRUE(r.passed) << r.report.toStdString();
    // grid-select 1 3 means the rows with index 0 and 2. The unselected row between them keeps the
    // selection in two ranges; one range would mean that row 2 was taken as well.
    const QList<QTableWidgetSelectionRange> ranges = window->grdRows->selectedRanges();
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges.at(0).topRow(), 0);
    EXPECT_EQ(ranges.at(1).topRow(), 2);
}

TEST_F(RunnerSteps, ReportsWhatFailedWithLineExpectedSeenAndMessages)
{
    // A scenario that must fail, with pieces of text that must all occur in its report. Their
    // order and the text between them are not checked.
    struct Case {
        const char* scenario;
        QStringList report; // fragments of the report
    };
    const Case cases[] = {
        {"expect frmTest.txtName text \"x\"", {"t.scn:1: expect frmTest.txtName text \"x\"", "seen:     \"\""}},
        {"click frmNope.cmdA", {"expected: window frmNope loaded", "no such window"}},
        {"click frmTest.cmdNope", {"control cmdNope in frmTest", "no such control"}},
        {"click frmTest.tbDB:Remove", {"frmTest.tbDB with the button or panel Remove"}},
        {"click frmTest.cmdOff", {"cmdOff (QPushButton) enabled", "it is disabled"}},
        {"click frmTest.cmdAsk", {"an answer queued for every prompt", "\"Go on?\" titled \"Ask\"", "UNANSWERED"}},
        {"answer Yes\nclick frmTest.cmdAsk\nexpect-message \"Go on!\"",
         {"t.scn:3:", "message \"Go on!\"", "seen:     message \"Go on?\" titled \"Ask\"", "-> Yes"}},
        {"answer Yes\nclick frmTest.cmdAsk\nexpect-no-message", {"unchecked: \"Go on?\""}},
        {"expect-beeps 1", {"1 beep(s)", "seen:     0 beep(s)"}},
        {"click frmTest.cmdOpen\n  click frmTest.cmdAsk", {"t.scn:2:", "the modal window frmChild is in front"}},
        {"popup \"Copy\"", {"a popup menu shown"}},
        {"rightclick frmTest.lstItems\npopup \"Paste\"", {"the item \"Paste\"", "items: Copy, More"}},
        {"choose frmTest.cboKind \"Delta\"", {"items: Alpha, Beta, Gamma"}},
        {"expect-grid frmTest.grdRows 4 \"Code\" \"\"", {"no such row"}},
        {"expect-grid frmTest.grdRows 1 \"Nope\" \"\"", {"columns: Code, Active"}},
        {"grid frmTest.grdRows new \"Code\" \"\"", {"a grid with a row for adding"}},
        {"expect-exit", {"the program to have ended", "it is running"}},
        {"call nope", {"a procedure the runner offers", "seen:     nope"}},
        {"expect-result \"\"", {"no call has returned"}},
        {"call gDBEngineErrors_Show 1 a b c\n  expect-result \"\"", {"it is still running"}},
        {"install everything", {"install [demo]"}},
        {"user bob \"\" Users", {"a workgroup file (run install first)"}},
        {"sql \"DELETE FROM x\"", {"an application database (run install first)"}},
        {"install\nhold-database exclusive\nsql-while-asked \"DELETE FROM tbl_zefra_incidents\"\nanswer Yes\n"
         "click frmTest.cmdAsk",
         {"t.scn:5:", "while the message \"Go on?\" titled \"Ask\" was open: another workstation's \"DELETE FROM "
                      "tbl_zefra_incidents\" failed with error 3356"}},
    };
    for (const Case& c : cases) {
        // All cases use the same window one after another. A case that ends with a dialog or menu
        // open relies on the run to clear it away, or the next case would fail for the wrong
        // reason.
        const sc::RunResult r = run(c.scenario);
        EXPECT_FALSE(r.passed) << c.scenario;
        // EXPECT and not ASSERT, so one missing piece does not hide the others or stop the
        // remaining cases.
        for (const QString& fragment : c.report)
            EXPECT_TRUE(r.report.contains(fragment)) << c.scenario << "\n--- report:\n" << r.report.toStdString()
                                                    << "--- wanted: " << fragment.toStdString();
    }
}

// A person can neither see nor reach a control another lies over, one outside the window, or a
// cell of a grid whose rows area has no height: the steps on them fail, saying why.
TEST_F(RunnerSteps, RefusesWhatAPersonCannotSee)
{
    QWidget* central = window->centralWidget();
    // The label is a child of the same parent but not in the layout, so it keeps the geometry it
    // is given. As the newest sibling it is stacked on top of the button.
    auto* cover = new QLabel(QStringLiteral("cover"), central);
    cover->setObjectName(QStringLiteral("lblCover"));
    cover->setGeometry(window->cmdAsk->geometry());
    // A child added to a window that is already visible stays hidden until it is shown.
    cover->show();
    auto* away = new QPushButton(QStringLiteral("Away"), central);
    away->setObjectName(QStringLiteral("cmdAway"));
    // Starts 40 pixels beyond the right edge of the central widget, so no part of the button can
    // be seen.
    away->setGeometry(central->width() + 40, 0, 60, 20);
    away->show();
    // Pending show and layout events must be handled before the steps judge what is visible.
    QCoreApplication::processEvents();
    struct Case {
        const char* scenario;
        const char* report;
    };
    const Case before[] = {
        {"click frmTest.cmdAsk", "lblCover (QLabel) lies over it"},
        {"click frmTest.cmdAway", "it lies outside its window"},
    };
    for (const Case& c : before) {
        const sc::RunResult r = run(c.scenario);
        EXPECT_FALSE(r.passed) << c.scenario;
        EXPECT_TRUE(r.report.contains(QString::fromUtf8(c.report))) << c.scenario << "\n" << r.report.toStdString();
    }
    // A failed step is not enough: the click must not have reached the button either. The label
    // would hold the name of a button if the prompt had been opened and answered.
    EXPECT_TRUE(window->lblAnswer->text().isEmpty()) << "the covered button was clicked";

    // The grid squeezed to its headings: its cells show nowhere.
    QTableWidget* grid = window->grdRows;
    // Leaves room for the heading and the frame above and below, and nothing else. With a heading
    // of 25 pixels and a frame of 1 the height is 27, and the viewport gets 0.
    grid->setFixedHeight(grid->horizontalHeader()->sizeHint().height() + 2 * grid->frameWidth());
    QCoreApplication::processEvents();
    // The cases below mean nothing if any of the rows area is left, so the test stops here in that
    // event.
    ASSERT_LE(grid->viewport()->height(), 0);
    // The %1 is filled in the loop with the current width of the viewport, which depends on style
    // and fonts. The texts without a %1 come back from arg unchanged.
    const Case squeezed[] = {
        {"expect-grid frmTest.grdRows 1 \"Code\" \"C1\"", "the rows area (%1x0) cannot show it"},
        {"grid-click frmTest.grdRows 1 \"Code\"", "it lies outside the rows area"},
        {"grid frmTest.grdRows 1 \"Code\" \"X\"", "it lies outside the rows area"},
    };
    for (const Case& c : squeezed) {
        const sc::RunResult r = run(c.scenario);
        EXPECT_FALSE(r.passed) << c.scenario;
        EXPECT_TRUE(r.report.contains(QString::fromUtf8(c.report).arg(grid->viewport()->width()))) << c.scenario << "\n"
                                                                                                   << r.report.toStdString();
    }
    // The refused grid step tried to write "X", so the old text shows that the cell was left
    // alone.
    EXPECT_EQ(grid->item(0, 0)->text(), "C1");
    // Given room again, the same steps pass.
    grid->setMinimumHeight(0);
    // setFixedHeight set both the minimum and the maximum, so both must be released before the
    // layout can give the grid its rows back.
    grid->setMaximumHeight(QWIDGETSIZE_MAX);
    QCoreApplication::processEvents();
    const sc::RunResult r = run("expect-grid frmTest.grdRows 1 \"Code\" \"C1\"\ngrid-click frmTest.grdRows 1 \"Code\"");
    EXPECT_TRUE(r.passed) << r.report.toStdString();
}

// A stand-in start-up: a log-on dialog, then what was typed into it.
QString gLoggedOn;
// Follows the same pattern as openChild: show the dialog modally, read it through a guard, then
// unload it. The result is left in gLoggedOn, where the test can see it after the run.
void fakeMain()
{
    auto* logon = new QWidget(nullptr, Qt::Dialog);
    logon->setObjectName(QStringLiteral("frmLogonAndPassword"));
    logon->setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(logon);
    auto* user = new QLineEdit(logon);
    user->setObjectName(QStringLiteral("txtUser_Id"));
    auto* password = new QLineEdit(logon);
    password->setObjectName(QStringLiteral("txtCurrentPassword"));
    password->setEchoMode(QLineEdit::Password);
    auto* ok = new QPushButton(QStringLiteral("&OK"), logon);
    ok->setObjectName(QStringLiteral("cmdOK"));
    l->addWidget(user);
    l->addWidget(password);
    l->addWidget(ok);
    // Hiding and not closing keeps the dialog and its two fields alive until they have been read.
    QObject::connect(ok, &QPushButton::clicked, logon, &QWidget::hide);
    QPointer<QWidget> guard(logon);
    ui::showModal(logon);
    // A dialog that was deleted, or is still visible when showModal returns, was never confirmed
    // with OK and gives "abandoned". Otherwise name and password are joined by a slash, as in
    // "admin/pass word". text() returns the real characters whatever the echo mode shows.
    gLoggedOn = guard && !guard->isVisible() ? user->text() + u'/' + password->text() : QStringLiteral("abandoned");
    if (guard)
        ui::unloadForm(guard);
}

TEST_F(RunnerSteps, StartAnswersTheLogOnDialogOrLeavesItToTheSteps)
{
    sc::setProgramEntry([](const std::optional<QString>&, const std::optional<QString>&) { fakeMain(); });
    // With a name and password, start fills in and confirms the dialog itself, so the next step
    // already finds it closed. The quotes keep "pass word" a single argument.
    sc::RunResult r = run("start admin \"pass word\"\nexpect-window frmLogonAndPassword closed\n");
    EXPECT_TRUE(r.passed) << r.report.toStdString();
    EXPECT_EQ(gLoggedOn, QStringLiteral("admin/pass word"));

    // With no arguments, start leaves the dialog to the indented steps, which run while it is
    // modal. The password expectation compares the typed x and not the masking character.
    r = run("start\n  expect frmLogonAndPassword.txtUser_Id text \"\"\n  set frmLogonAndPassword.txtUser_Id bob\n"
            "  set frmLogonAndPassword.txtCurrentPassword x\n  expect frmLogonAndPassword.txtCurrentPassword text x\n"
            "  click frmLogonAndPassword.cmdOK\n");
    EXPECT_TRUE(r.passed) << r.report.toStdString();
    EXPECT_EQ(gLoggedOn, QStringLiteral("bob/x"));
    // The entry is not part of the fixture and would otherwise stay set for the tests that follow.
    sc::setProgramEntry({});
}

TEST_F(RunnerSteps, ComparesFilesByteForByteInTheirOwnEncoding)
{
    QTemporaryDir dir;
    const QString utf8 = dir.filePath(QStringLiteral("u.txt"));
    const QString latin = dir.filePath(QStringLiteral("l.txt"));
    QFile f(utf8);
    // Without the Text flag Qt writes the bytes as given, so \r\n is not altered on any platform.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("Caf\u00e9\r\nend\t!").toUtf8());
    // Closing flushes the bytes to disk before the runner opens the file.
    f.close();
    QFile g(latin);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // In Latin-1 the é is the single byte E9, where UTF-8 has C3 A9. The same expected text must
    // therefore match two files with different bytes.
    g.write(QStringLiteral("Caf\u00e9").toLatin1());
    g.close();
    // The doubled backslashes leave \r, \n and \t as escapes in the scenario, to be turned into
    // characters by the runner. The scenario itself is always UTF-8, even for the step on the
    // Latin-1 file.
    const QByteArray pass = QStringLiteral("expect-file-text \"%1\" \"Caf\u00e9\\r\\nend\\t!\"\n"
                                           "expect-file-contains \"%1\" \"\\nend\"\n"
                                           "expect-file-text \"%2\" \"Caf\u00e9\"\n"
                                           "expect-file \"%1\" exists\n")
                                .arg(utf8, latin)
                                .toUtf8();
    const sc::RunResult ok = run(pass.constData());
    EXPECT_TRUE(ok.passed) << ok.report.toStdString();
    // A line feed alone is not the CR LF the file holds.
    const QByteArray fail = QStringLiteral("expect-file-text \"%1\" \"Caf\u00e9\\nend\\t!\"\n").arg(utf8).toUtf8();
    const sc::RunResult bad = run(fail.constData());
    EXPECT_FALSE(bad.passed);
    // The report writes control characters as escapes again, so the carriage return that makes the
    // difference can be seen.
    EXPECT_TRUE(bad.report.contains(QStringLiteral("seen:     \"Caf\u00e9\\r\\nend\\t!\""))) << bad.report.toStdString();
}

TEST_F(RunnerSteps, AModalWindowLeftOpenAtTheEndIsAbandonedNotAwaited)
{
    // No step closes frmChild, so the scenario ends while openChild is still inside showModal.
    const sc::RunResult r = run("click frmTest.cmdOpen\n  set frmChild.txtValue \"left open\"\n");
    EXPECT_TRUE(r.passed) << r.report.toStdString();
    // The text arrives only if showModal returned and the rest of openChild ran with the child
    // still alive. Abandoning a dialog thus unwinds the waiting code and does not cut it off.
    EXPECT_EQ(window->lblChild->text(), QStringLiteral("left open"));
}

namespace {

// A control that repeats every 50 ms while the mouse button is held on it, and shows the last
// description the mouse moved over.
class HoldWindow : public QWidget {
public:
    // Builds the window with the arrow above its counter. The timer is set up here, but counting
    // is started and stopped by the arrow's mouse handlers.
    HoldWindow()
    {
        setObjectName(QStringLiteral("frmHold"));
        auto* layout = new QVBoxLayout(this);
        arrow = new Arrow(this);
        arrow->setObjectName(QStringLiteral("imgArrow"));
        layout->addWidget(arrow);
        lblCount = new QLabel(QStringLiteral("0"), this);
        lblCount->setObjectName(QStringLiteral("lblCount"));
        layout->addWidget(lblCount);
        timer = new ui::Timer(this);
        timer->setInterval(50);
        connect(timer, &ui::Timer::timeout, this, [this] { lblCount->setNum(lblCount->text().toInt() + 1); });
        // The mouse handlers use this pointer unchecked, so it must be set before the first event
        // arrives.
        arrow->window = this;
        arrow->setMouseTracking(true); // moves without a button reach only tracking widgets
    }

    // Turns press and release into starting and stopping the window's timer. Movement overwrites
    // the counter label, so hovering also loses the count.
    struct Arrow : QLabel {
        using QLabel::QLabel;
        HoldWindow* window = nullptr;
        void mousePressEvent(QMouseEvent*) override { window->timer->setEnabled(true); }
        void mouseReleaseEvent(QMouseEvent*) override { window->timer->setEnabled(false); }
        void mouseMoveEvent(QMouseEvent*) override { window->lblCount->setText(QStringLiteral("hovered")); }
    };

    Arrow* arrow;
    QLabel* lblCount;
    ui::Timer* timer;
};

} // namespace

TEST_F(RunnerSteps, AHeldButtonRepeatsOnlyAsTheClockAdvances)
{
    HoldWindow hold;
    hold.show();
    // The times are seconds on the scenario's clock: 0.049 is one millisecond short of the 50 ms
    // interval, 0.001 completes it, and 0.1 adds two more ticks for a total of 3. After the
    // release a whole second adds nothing. The hover comes last because it replaces the number.
    const sc::RunResult r = run(R"(
press frmHold.imgArrow
advance 0.049
expect frmHold.lblCount text "0"
advance 0.001
expect frmHold.lblCount text "1"
advance 0.1
expect frmHold.lblCount text "3"
release frmHold.imgArrow
advance 1
expect frmHold.lblCount text "3"
hover frmHold.imgArrow
expect frmHold.lblCount text "hovered"
)");
    EXPECT_TRUE(r.passed) << r.report.toStdString();
}
