// Keys typed by the runner go where the window system sends them (to an open popup first); a data
// combo takes `set` and `type` as typed keys; a submenu's name reads its menu item.
#include "scenario_runner/ScenarioRunner.h"

#include "platform/engine/Engine.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataControl.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

namespace sc = zefra::scenario;
namespace ui = platform::ui;
namespace eng = platform::engine;

namespace {

// A popup that keeps the keys it is given, as a list that ignores typing would lose them.
class KeyPopup : public QFrame {
public:
    // Qt::Popup makes this a window of its own that takes the keyboard while it is open, though
    // its parent is a plain widget.
    explicit KeyPopup(QWidget* parent) : QFrame(parent, Qt::Popup) { resize(80, 40); }
    QString got;

protected:
    // The base handler is not called, so Escape, with which QWidget closes a popup, does not close
    // this one.
    void keyPressEvent(QKeyEvent* event) override { got += event->text(); }
};

// The window the scenarios address as frmCombo. A hidden data control feeds the combo, the label
// records what the combo held when it lost the focus, and the line edit opens the popup on its
// first key.
class ComboWindow : public QMainWindow {
public:
    explicit ComboWindow(const eng::Database& db)
    {
        setObjectName(QStringLiteral("frmCombo"));
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        dat = new ui::DataControl(central);
        dat->setVisible(false);
        dat->setDatabase(db);
        // The order matters to the steps: one {Down} from AC200 must land on BX001.
        dat->setRecordSource(eng::SqlFragment("SELECT * FROM tbl_codes ORDER BY code"));
        cbosCode = new ui::DataCombo(central);
        cbosCode->setObjectName(QStringLiteral("cbosCode"));
        cbosCode->setDataControl(dat);
        cbosCode->addColumn(QStringLiteral("Code"), QStringLiteral("code"));
        // Any character typed opens the list, as the screens' combos do.
        connect(cbosCode, &ui::DataCombo::keyPress, this, [this](int ascii) {
            // 13 is Enter and 27 is Escape: the keys that end a choice must not open the list
            // again.
            if (ascii != 13 && ascii != 27)
                cbosCode->setDroppedDown(true);
        });
        lblLeft = new QLabel(central);
        lblLeft->setObjectName(QStringLiteral("lblLeft"));
        connect(cbosCode, &ui::DataCombo::lostFocus, this, [this] { lblLeft->setText(QStringLiteral("left:") + cbosCode->text()); });
        txtPopup = new QLineEdit(central);
        txtPopup->setObjectName(QStringLiteral("txtPopup"));
        // Made before the filter goes on, because eventFilter asks the popup whether it is
        // visible.
        popup = new KeyPopup(txtPopup);
        txtPopup->installEventFilter(this);
        layout->addWidget(cbosCode);
        layout->addWidget(lblLeft);
        layout->addWidget(txtPopup);
        layout->addWidget(dat);
        setCentralWidget(central);

        QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
        file->setObjectName(QStringLiteral("mnuFile"));
        QMenu* recent = file->addMenu(QStringLiteral("&Recent Files"));
        recent->setObjectName(QStringLiteral("mnuFile_Recent"));
        // A submenu's state as an item belongs to its action in the parent menu; the QMenu's own
        // visibility only tells whether it is open.
        recent->menuAction()->setEnabled(false);
        QMenu* hidden = file->addMenu(QStringLiteral("Hidden"));
        hidden->setObjectName(QStringLiteral("mnuFile_Hidden"));
        hidden->menuAction()->setVisible(false);
        dat->refresh();
    }

    // Acts only while the popup is closed, so of "abc" just the "a" passes through here and opens
    // it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The first key opens the popup; the box still takes that key.
        if (watched == txtPopup && event->type() == QEvent::KeyPress && !popup->isVisible())
            popup->show();
        return false;
    }

    ui::DataControl* dat;
    ui::DataCombo* cbosCode;
    QLabel* lblLeft;
    QLineEdit* txtPopup;
    KeyPopup* popup;
};

class KeyDeliverySteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = engine.createDatabase(dir.filePath(QStringLiteral("codes.db")));
        // AB123 and AC200 share their first letter, so the second key typed decides between them;
        // the last row serves the non-ASCII test.
        db.executeScript(QStringLiteral("CREATE TABLE tbl_codes (code TEXT(10) PRIMARY KEY COLLATE NOCASE);"
                                        "INSERT INTO tbl_codes VALUES ('AB123'), ('AC200'), ('BX001'), ('Ärger');"));
        window = std::make_unique<ComboWindow>(db);
        window->show();
    }
    // The window's data control works on db, so the window goes while the database and its
    // directory still exist.
    void TearDown() override { window.reset(); }
    // No window is handed over: the steps reach it by its object name.
    sc::RunResult run(const QString& text) { return sc::runScenario(sc::parseScenario(QStringLiteral("t.scn"), text)); }

    // Members are destroyed in reverse order, so the directory is removed after the database and
    // the engine are gone.
    QTemporaryDir dir;
    eng::DBEngine engine;
    eng::Database db;
    std::unique_ptr<ComboWindow> window;
};

} // namespace

TEST_F(KeyDeliverySteps, KeysAfterAPopupOpensGoToThePopup)
{
    const sc::RunResult r = run(QStringLiteral("type frmCombo.txtPopup \"abc\"\n"
                                               "expect frmCombo.txtPopup text \"a\"\n"));
    EXPECT_TRUE(r.passed) << r.report.toStdString();
    // The popup has no object name for a step to use, so its text is read directly.
    EXPECT_EQ(window->popup->got, "bc");
}

// "ac" leads to AC200, {Down} moves to BX001 and {Enter} takes it. With `set`, "ab1" stays as
// typed and is not completed to AB123, and the label shows that the step also left the combo.
TEST_F(KeyDeliverySteps, ADataComboTakesSetAndTypeAsTypedKeys)
{
    const sc::RunResult r = run(QStringLiteral(R"(
type frmCombo.cbosCode "ac{Down}{Enter}"
expect frmCombo.cbosCode text "BX001"
set frmCombo.cbosCode "ab1"
expect frmCombo.cbosCode text "ab1"
expect frmCombo.lblLeft text "left:ab1"
set frmCombo.cbosCode ""
expect frmCombo.cbosCode text ""
)"));
    EXPECT_TRUE(r.passed) << r.report.toStdString();
    EXPECT_FALSE(window->cbosCode->droppedDown());
}

// Text outside ASCII is typed as the window system delivers it (the test library cannot name its
// keys); a data combo's count is its list's rows.
TEST_F(KeyDeliverySteps, NonAsciiTextIsTypedAndADataComboCountsItsRows)
{
    // "Är" and {Enter} end at the stored "Ärger", while "Çé", which matches no row, stays as
    // typed.
    const sc::RunResult r = run(QStringLiteral(R"(
expect frmCombo.cbosCode count 4
type frmCombo.cbosCode "Är{Enter}"
expect frmCombo.cbosCode text "Ärger"
set frmCombo.cbosCode "Çé"
expect frmCombo.cbosCode text "Çé"
)"));
    EXPECT_TRUE(r.passed) << r.report.toStdString();
}

// The caption is expected without its ampersand. Recent is disabled yet visible, though its menu
// is not open, and counts 0 because nothing was added to it.
TEST_F(KeyDeliverySteps, ASubmenuIsReadAsItsMenuItem)
{
    const sc::RunResult r = run(QStringLiteral(R"(
expect frmCombo.mnuFile caption "File"
expect frmCombo.mnuFile enabled True
expect frmCombo.mnuFile_Recent caption "Recent Files"
expect frmCombo.mnuFile_Recent enabled False
expect frmCombo.mnuFile_Recent visible True
expect frmCombo.mnuFile_Hidden visible False
expect frmCombo.mnuFile_Recent count 0
)"));
    EXPECT_TRUE(r.passed) << r.report.toStdString();
}
