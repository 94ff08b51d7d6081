#include "ControlsFixture.h"

#include "platform/ui/BoxText.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/MaskedEdit.h"
#include "platform/ui/PopupMenu.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/TypeAhead.h"
#include "support/ControlAnswers.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

using namespace platform;

TEST(InputMaskTest, AppliesTextsToMasks)
{
    struct Case {
        const char* mask;
        char prompt;
        const char* input;
        const char* text;
        const char* clip;
        bool fits;
    };
    const Case cases[] = {
        {"##/##/####", '_', "", "__/__/____", "", true},
        {"##/##/####", ' ', "", "  /  /    ", "", true},
        {"##/##/####", '_', "03/15/2004", "03/15/2004", "03152004", true},
        {"##/##/####", '_', "03152004", "03/15/2004", "03152004", true},
        {"##/##/####", '_', "3/15/2004", "3_/15/2004", "3152004", true},
        {"##/##/####", '_', "ab/cd/efgh", "__/__/____", "", false},
        {"AAA-AA-AAAA", '_', "12A4567B9", "12A-45-67B9", "12A4567B9", true},     // "A" takes letters and digits
        {"AAA-AA-AAAA", '_', "123-45-6789", "123-45-6789", "123456789", true},
        {"AAA-AA-AAAA", '_', "12-3", "12_-3_-____", "123", true},
        {">?""?-###", '_', "ab123", "AB-123", "AB123", true},
        {"<&&&", '_', "XyZ", "xyz", "xyz", true},
        {"(###) ###-####", '_', "5551234567", "(555) 123-4567", "5551234567", true},
        {"99:99", '_', "1 :30", "1 :30", "1 30", true},
        {"\\A#", '_', "7", "A7", "7", true},
        {"##", '_', "1x2", "12", "12", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 <- '%2'").arg(c.mask, c.input).toStdString());
        const ui::InputMask mask(c.mask, QLatin1Char(c.prompt));
        bool ok = false;
        const QString text = mask.apply(c.input, &ok);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(mask.clipText(text), c.clip);
        EXPECT_EQ(ok, c.fits);
    }
    const ui::InputMask date("##/##/####");
    EXPECT_TRUE(date.isComplete("03/15/2004"));
    EXPECT_FALSE(date.isComplete("03/15/20__"));
    EXPECT_TRUE(date.isBlank("__/__/____"));
    EXPECT_TRUE(ui::InputMask("99/99").isComplete("__/__"));
}

TEST(MaskedEditTest, TypingFillsSlotsAndFormatShowsWithoutFocus)
{
    ui::PromptRecorder prompts;
    ui::MaskedEdit med;
    med.setMask("##/##/####");
    med.setFormat("mm/dd/yyyy");
    EXPECT_EQ(med.maskedText(), "__/__/____");
    EXPECT_EQ(med.clipText(), "");
    QSignalSpy changed(&med, &ui::MaskedEdit::maskedTextChanged);
    med.typeText("0315x2004");
    EXPECT_EQ(med.maskedText(), "03/15/2004");
    EXPECT_EQ(med.clipText(), "03152004");
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().value(0).toString(), "03/15/2004");
    EXPECT_EQ(prompts.takeBeeps(), 1); // the refused "x"
    EXPECT_EQ(med.formattedText(), "03/15/2004");

    med.setCursorPosition(0);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&med, &del);
    EXPECT_EQ(med.maskedText(), "_3/15/2004");
    EXPECT_EQ(med.formattedText(), "_3/15/2004"); // incomplete: shown as typed

    med.setMaskedText("");
    EXPECT_EQ(med.maskedText(), "__/__/____");
    med.setPromptChar(QLatin1Char(' '));
    EXPECT_EQ(med.maskedText(), "  /  /    ");

    ui::MaskedEdit id;
    id.setMask("AAA-AA-AAAA");
    id.setMaskedText("12345678Z");
    EXPECT_EQ(id.maskedText(), "123-45-678Z");
    EXPECT_EQ(id.clipText(), "12345678Z");
}

// A literal typed where the mask already shows it (the caret has moved past it) is taken silently;
// a literal typed where none stands is refused with a beep.
TEST(MaskedEditTest, TypedLiteralsTheMaskShowsAreTakenSilently)
{
    const struct {
        const char* mask;
        const char* typed;
        const char* expected;
        int beeps;
    } cases[] = {
        {"##/##/####", "06/16/2024", "06/16/2024", 0},
        {"##/##/####", "6/16/2024", "61/62/024_", 2},   // no literal stands before the caret
        {"##/##/####", "06//16/2024", "06/16/2024", 0}, // a repeated literal still stands before the caret
        {"##/##/####", "06-16-2024", "06/16/2024", 2},  // another literal than the mask's
        {"(###) ###-####", "(406) 555-1234", "(406) 555-1234", 0},
        {"###-###-####", "406-555-1234", "406-555-1234", 0},
        {"AAA-AA-AAAA", "222-22-2222", "222-22-2222", 0},
    };
    for (const auto& c : cases) {
        ui::PromptRecorder prompts;
        ui::MaskedEdit med;
        med.setMask(QString::fromUtf8(c.mask));
        med.typeText(QString::fromUtf8(c.typed));
        EXPECT_EQ(med.maskedText(), QString::fromUtf8(c.expected)) << c.mask << " " << c.typed;
        EXPECT_EQ(prompts.takeBeeps(), c.beeps) << c.mask << " " << c.typed;
    }
}

// Entered by Tab or by a click anywhere in it, a masked box takes the keys typed next from its first
// empty slot, or replaces its whole text when no slot is empty; a click past what was typed in the
// box that has the focus puts the caret where typing goes on. A box given the focus back by a
// window over it keeps its caret.
TEST(MaskedEditTest, EnteredByTabOrClickTypingStartsAtTheFirstEmptySlot)
{
    enum class Enter { Tab, Backtab, ClickEnd, ClickMiddle, ClickAgainAtEnd };
    const struct {
        const char* name;
        const char* mask;
        const char* text;
        Enter enter;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"empty date by Tab", "##/##/####", "", Enter::Tab, "06152024", "06/15/2024"},
        {"empty date by Shift+Tab", "##/##/####", "", Enter::Backtab, "0615", "06/15/____"},
        {"empty phone by Tab", "(###) ###-####", "", Enter::Tab, "4065551234", "(406) 555-1234"},
        {"empty date clicked right of its text", "##/##/####", "", Enter::ClickEnd, "0615", "06/15/____"},
        {"empty date clicked in its middle", "##/##/####", "", Enter::ClickMiddle, "01", "01/__/____"},
        {"day missing, by Tab", "##/##/####", "06/__/2024", Enter::Tab, "15", "06/15/2024"},
        {"day missing, clicked", "##/##/####", "06/__/2024", Enter::ClickEnd, "15", "06/15/2024"},
        {"full date by Tab", "##/##/####", "06/15/2024", Enter::Tab, "07042025", "07/04/2025"},
        {"full date clicked", "##/##/####", "06/15/2024", Enter::ClickMiddle, "0704", "07/04/____"},
        {"focused, clicked past the typed part", "##/##/####", "06/1_/____", Enter::ClickAgainAtEnd, "5", "06/15/____"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::PromptRecorder prompts;
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* before = new QLineEdit(&form);
        auto* med = new ui::MaskedEdit(&form);
        auto* after = new QLineEdit(&form);
        layout->addWidget(before);
        layout->addWidget(med);
        layout->addWidget(after);
        med->setMask(QString::fromUtf8(c.mask));
        if (QString::fromUtf8(c.mask).startsWith(QLatin1String("##/")))
            med->setFormat(QStringLiteral("mm/dd/yyyy"));
        med->setMaskedText(QString::fromUtf8(c.text));
        form.show();
        QApplication::setActiveWindow(&form);
        const QPoint middle(med->width() / 2, med->height() / 2);
        const QPoint end(med->width() - 4, med->height() / 2);
        switch (c.enter) {
        case Enter::Tab:
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            break;
        case Enter::Backtab:
            after->setFocus();
            QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Enter::ClickEnd:
            before->setFocus();
            QTest::mouseClick(med, Qt::LeftButton, {}, end);
            break;
        case Enter::ClickMiddle:
            before->setFocus();
            QTest::mouseClick(med, Qt::LeftButton, {}, middle);
            break;
        case Enter::ClickAgainAtEnd:
            med->setFocus(Qt::OtherFocusReason);
            med->setCursorPosition(0);
            QTest::mouseClick(med, Qt::LeftButton, {}, end);
            break;
        }
        ASSERT_EQ(QApplication::focusWidget(), med);
        QTest::keyClicks(med, QString::fromUtf8(c.typed));
        EXPECT_EQ(med->maskedText(), QString::fromUtf8(c.expected));
        EXPECT_EQ(prompts.takeBeeps(), 0);
    }

    // A box over the window gives the focus back: the caret stays where the user left it.
    ui::PromptRecorder prompts;
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* med = new ui::MaskedEdit(&form);
    layout->addWidget(med);
    med->setMask(QStringLiteral("##/##/####"));
    med->setMaskedText(QStringLiteral("06/15/2024"));
    form.show();
    QApplication::setActiveWindow(&form);
    med->setFocus();
    med->setCursorPosition(3);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(med, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(med, &in);
    EXPECT_FALSE(med->hasSelectedText());
    EXPECT_EQ(med->cursorPosition(), 3);
}

// A date refused as the box is left (by Tab or by a click on a button) or by a verb of a toolbar
// button that takes no focus while the box still has it: the warning, then the focus back in the
// box. However the check gives it back, and also when the window manager gives the activation back
// only after the box (as on a display), the corrected date typed next replaces the refused one key
// for key; the user's own Tab back into the box still puts the caret on its first slot.
TEST(MaskedEditTest, ARefusedBoxTakesTheCorrectionTypedNext)
{
    enum class GiveBack { BeforeTheWarning, AfterTheWarning, OnceTheMoveIsOver };
    enum class RefusedBy { Tab, ClickOnAButton, VerbWhileInTheBox };
    const struct {
        const char* name;
        RefusedBy refusedBy;
        GiveBack giveBack;
    } cases[] = {
        {"Tab; focus back, then the warning", RefusedBy::Tab, GiveBack::BeforeTheWarning},
        {"Tab; the warning, then the focus back", RefusedBy::Tab, GiveBack::AfterTheWarning},
        {"Tab; the warning, the focus back once the move is over", RefusedBy::Tab, GiveBack::OnceTheMoveIsOver},
        {"a button clicked; the warning, the focus back once the move is over", RefusedBy::ClickOnAButton,
         GiveBack::OnceTheMoveIsOver},
        {"a verb while in the box; focus back, then the warning", RefusedBy::VerbWhileInTheBox, GiveBack::BeforeTheWarning},
        {"a verb while in the box; the warning, then the focus back", RefusedBy::VerbWhileInTheBox, GiveBack::AfterTheWarning},
    };
    for (const bool late : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (late ? ", the activation back late" : ""));
            ui::PromptRecorder prompts;
            prompts.setBoxesTakeActivation(true);
            prompts.setActivationReturnsLate(late);
            QWidget form;
            auto* layout = new QVBoxLayout(&form);
            auto* med = new ui::MaskedEdit(&form);
            auto* after = new QLineEdit(&form);
            auto* button = new QPushButton(QStringLiteral("Plan"), &form);
            auto* verb = new QToolButton(&form);
            verb->setFocusPolicy(Qt::NoFocus);
            layout->addWidget(med);
            layout->addWidget(after);
            layout->addWidget(button);
            layout->addWidget(verb);
            med->setMask(QStringLiteral("##/##/####"));
            med->setFormat(QStringLiteral("mm/dd/yyyy"));
            form.show();
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            auto refuse = [&] {
                if (!med->maskedText().startsWith(QLatin1String("13")))
                    return; // only the first date is refused
                prompts.answer(ui::OK);
                if (c.giveBack == GiveBack::BeforeTheWarning)
                    med->setFocus();
                ui::msgBox(QStringLiteral("The Date entered must be a valid value."), ui::OKOnly);
                if (c.giveBack == GiveBack::AfterTheWarning)
                    med->setFocus();
                else if (c.giveBack == GiveBack::OnceTheMoveIsOver)
                    QMetaObject::invokeMethod(med, [med] { med->setFocus(); }, Qt::QueuedConnection);
            };
            if (c.refusedBy == RefusedBy::VerbWhileInTheBox)
                QObject::connect(verb, &QToolButton::clicked, refuse);
            else
                ui::onFocusLeave(med, refuse);
            QTest::mouseClick(med, Qt::LeftButton, {}, QPoint(4, med->height() / 2));
            QTest::keyClicks(med, QStringLiteral("13452030"));
            if (c.refusedBy == RefusedBy::Tab)
                QTest::keyClick(med, Qt::Key_Tab);
            else
                QTest::mouseClick(c.refusedBy == RefusedBy::VerbWhileInTheBox ? static_cast<QWidget*>(verb) : button, Qt::LeftButton);
            QCoreApplication::processEvents();
            ASSERT_TRUE(prompts.takeNext().has_value());
            ASSERT_TRUE(form.isActiveWindow());
            ASSERT_EQ(QApplication::focusWidget(), med);
            for (const char* key = "12312030"; *key; ++key)
                QTest::keyClick(QApplication::focusWidget(), *key);
            EXPECT_EQ(med->maskedText(), QStringLiteral("12/31/2030"));
            EXPECT_EQ(prompts.takeBeeps(), 0);

            // Left and entered again by the user: the caret, not a selection.
            QTest::keyClick(med, Qt::Key_Tab);
            med->setMaskedText(QStringLiteral("12/31/____"));
            QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), med);
            QTest::keyClicks(med, QStringLiteral("2031"));
            EXPECT_EQ(med->maskedText(), QStringLiteral("12/31/2031"));
        }
    }
}

TEST(KeyedToolbarTest, RecordButtonsByKeyIndexAndTooltipSet)
{
    struct Case {
        ui::RecordTooltips set;
        QStringList tips;
        QStringList descriptions;
    };
    const Case cases[] = {
        {ui::RecordTooltips::A,
         {"Add New Record", "Update Current Record", "Delete Selected Record", "Duplicate Current Record", "Undo Changes"},
         {"Add", "Update", "Delete", "Duplicate", "Undo"}},
        {ui::RecordTooltips::B,
         {"Add New Record", "Update Changes", "Delete Selected Record", "Duplicate Selected Record", "Undo All Pending Changes"},
         {"ADD", "Update", "Delete", "Duplicate", "Undo"}},
        {ui::RecordTooltips::C,
         {"Add New Record", "Update Record Now", "Delete Current Record", "Duplicate Current Record", "Undo All Pending Changes"},
         {"Add New Record", "Update Record Now", "Delete Current Record", "Duplicate Current Record", "Undo Pending Changes"}},
    };
    const QStringList keys{"Add", "Update", "Delete", "Duplicate", "Undo"};
    for (const Case& c : cases) {
        ui::KeyedToolbar tb;
        tb.addRecordButtons(c.set);
        for (int i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(tb.button(keys[i])->toolTip(), c.tips[i]);
            EXPECT_EQ(tb.description(keys[i]), c.descriptions[i]);
            EXPECT_EQ(tb.button(2 * i + 1), tb.button(keys[i])); // separators between the buttons
        }
        EXPECT_TRUE(tb.button(2)->isSeparator());
        EXPECT_EQ(tb.toolButton("Undo")->objectName(), "Undo");
    }

    ui::KeyedToolbar tb;
    tb.addRecordButtons(ui::RecordTooltips::A);
    QStringList clicked;
    QObject::connect(&tb, &ui::KeyedToolbar::buttonClick, [&](const QString& key) { clicked << key; });
    EXPECT_TRUE(tb.click("Update"));
    tb.setButtonEnabled("Delete", false);
    EXPECT_FALSE(tb.click("Delete"));
    EXPECT_FALSE(tb.click("Nothing"));
    EXPECT_EQ(clicked, QStringList{"Update"});
}

TEST(KeyedToolbarTest, ToolbarMenuNamesAndCaptions)
{
    QWidget owner;
    ui::RecordToolbarMenu m = ui::makeRecordToolbarMenu(&owner, false);
    EXPECT_EQ(m.menu->title(), "T&oolbar");
    EXPECT_EQ(m.menu->objectName(), "mnuTB");
    EXPECT_EQ(m.recordPosition->title(), "&Record Position");
    EXPECT_EQ(m.last->objectName(), "mnuTB_DataControl_Last");
    EXPECT_EQ(m.remove->text(), "D&elete Current Record");
    EXPECT_EQ(m.undo->text(), "U&ndo All Pending Changes");
    EXPECT_EQ(m.duplicate, nullptr);
    EXPECT_EQ(m.verbs().size(), 4);
    EXPECT_EQ(ui::findMenuItem(m.menu, "Record Position/Next"), m.next);
    EXPECT_EQ(ui::findMenuItem(m.menu, "mnuTB_Update"), m.update);
}

TEST(TabStripTest, ChangeOfTabCanBeRefused)
{
    ui::TabStrip tabs;
    tabs.addTab(new QLabel("a"), "&Qualifications");
    tabs.addTab(new QLabel("b"), "&Training");
    tabs.addTab(new QLabel("c"), "&Experience");
    bool pending = true;
    QList<int> asked;
    QList<int> changed;
    testsupport::TabAnswers answers(tabs);
    answers.change = [&](int index) {
        asked << index;
        return testsupport::cancelIf(pending);
    };
    QObject::connect(&tabs, &ui::TabStrip::tabChanged, [&](int previous) { changed << previous; });
    EXPECT_FALSE(tabs.setTab(1));
    EXPECT_EQ(tabs.tab(), 0);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(tabs.tabBar(), &right);
    EXPECT_EQ(tabs.tab(), 0);
    pending = false;
    EXPECT_TRUE(tabs.setTab("Experience"));
    EXPECT_EQ(tabs.tab(), 2);
    EXPECT_EQ(asked, (QList<int>{1, 1, 2}));
    EXPECT_EQ(changed, QList<int>{0});
}

// A click on another tab leaves the control of the page with the focus before the change is asked,
// though the bar takes no focus of its own on a click: a grid left writes its row there, and a row
// still pending can then keep its tab. Code changing the tab leaves nothing.
TEST(TabStripTest, AClickOnAnotherTabLeavesThePageFirst)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new ui::TabStrip(&window);
    layout->addWidget(tabs);
    auto* box = new QLineEdit;
    tabs->addTab(box, "&History");
    tabs->addTab(new QLineEdit, "&Quals");
    window.resize(400, 200);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    ASSERT_FALSE(tabs->tabBar()->focusPolicy() & Qt::ClickFocus);
    QStringList seen;
    struct Left : QObject {
        QStringList* seen;
        explicit Left(QStringList* s) : seen(s) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::FocusOut)
                *seen << QStringLiteral("left");
            return false;
        }
    } left(&seen);
    box->installEventFilter(&left);
    bool keep = true;
    testsupport::TabAnswers answers(*tabs);
    answers.change = [&](int) {
        seen << QStringLiteral("asked");
        if (keep)
            box->setFocus(); // what a grid keeping its row does
        return testsupport::cancelIf(keep);
    };
    const auto clickTab = [&](int i) { QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->shownTabRect(i).center()); };

    box->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(box->hasFocus());
    clickTab(1);
    EXPECT_EQ(seen.join(' ').toStdString(), "left asked");
    EXPECT_EQ(tabs->tab(), 0);
    EXPECT_TRUE(box->hasFocus());

    seen.clear();
    keep = false;
    EXPECT_TRUE(tabs->setTab(1));
    EXPECT_EQ(seen.value(0).toStdString(), "asked"); // the page goes after, taking the focus with it
    EXPECT_TRUE(tabs->setTab(0));
    box->setFocus();
    QApplication::processEvents();
    seen.clear();
    clickTab(1);
    EXPECT_EQ(seen.join(' ').toStdString(), "left asked");
    EXPECT_EQ(tabs->tab(), 1);
}

TEST(PopupMenuTest, ScriptChoosesByCaptionPathAndTheHandlerRunsFirst)
{
    QMenu menu;
    menu.setObjectName("mnuSortColumn");
    QAction* asc = menu.addAction("&Ascending");
    QMenu* sub = menu.addMenu("&More");
    QAction* deep = sub->addAction("&Refresh 'Job Title'");
    deep->setObjectName("mnuTitleAndFunction_Refresh");
    QStringList ran;
    QObject::connect(asc, &QAction::triggered, [&] { ran << "asc"; });
    QObject::connect(deep, &QAction::triggered, [&] { ran << "deep"; });
    {
        ui::PopupScript script;
        script.choose("Ascending").choose("More/Refresh 'Job Title'").dismiss().choose("mnuTitleAndFunction_Refresh");
        EXPECT_EQ(ui::popupMenu(&menu), asc);
        EXPECT_EQ(ran, QStringList{"asc"});
        EXPECT_EQ(ui::popupMenu(&menu), deep);
        EXPECT_EQ(ui::popupMenu(&menu), nullptr);
        EXPECT_EQ(ui::popupMenu(&menu), deep);
        EXPECT_EQ(ran, (QStringList{"asc", "deep", "deep"}));
        EXPECT_EQ(ui::popupMenu(&menu), nullptr); // nothing left to answer: dismissed and recorded
        EXPECT_EQ(script.failures().size(), 1);
        EXPECT_EQ(script.shown().size(), 5);
        EXPECT_EQ(script.shown().first(), "mnuSortColumn");
    }
    {
        ui::PopupScript script;
        asc->setEnabled(false);
        script.choose("Ascending");
        EXPECT_EQ(ui::popupMenu(&menu), nullptr);
        EXPECT_EQ(script.failures().size(), 1);
    }
}

class DataComboTest : public ControlsFixture {};

TEST_F(DataComboTest, SearchesByTypingTestsMembershipAndFormatsItsText)
{
    ui::DataCombo cbos;
    cbos.setObjectName("cbosState_nwcg");
    cbos.setDataControl(dat.get());
    cbos.addColumn("State-NWCG", "code");
    cbos.addColumn("Name", "name");
    int clicks = 0;
    int changes = 0;
    QObject::connect(&cbos, &ui::DataCombo::click, [&] { ++clicks; });
    QObject::connect(&cbos, &ui::DataCombo::change, [&] { ++changes; });
    QObject::connect(&cbos, &ui::DataCombo::keyPress, [&](int ascii) {
        if (ascii != 13)
            cbos.setDroppedDown(true); // the screens open the list on a key
    });

    cbos.typeText("ac");
    EXPECT_TRUE(cbos.droppedDown());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(cbos.dropDownList()->list()->row(), 1); // the list on AC200
    EXPECT_EQ(dat->position(), 0);                    // its data control where it was
    EXPECT_FALSE(cbos.isItemInList());
    cbos.typeText("200");
    EXPECT_TRUE(cbos.isItemInList());
    cbos.typeText("\r");
    EXPECT_FALSE(cbos.droppedDown());
    EXPECT_EQ(cbos.text(), "AC200");
    EXPECT_EQ(clicks, 1);

    cbos.setDisplayFormat("@@-@@@");
    EXPECT_EQ(cbos.text(), "AC-200");
    EXPECT_TRUE(cbos.choose("AB123"));
    EXPECT_EQ(cbos.text(), "AB-123");
    ASSERT_TRUE(dat->moveLast());
    ASSERT_TRUE(dat->moveToBookmark(cbos.bookmark()));
    EXPECT_EQ(dat->recordset().value("code").toString(), "AB123");
    cbos.setDisplayFormat("");
    cbos.setText("AB123");
    EXPECT_TRUE(cbos.isItemInList());
    cbos.setText("ZZ");
    EXPECT_FALSE(cbos.isItemInList());
}

// A data combo's list, and the mirror a list reads, fail as the data control they read: the window's
// answer to that control's Error is asked, under its name, once. A list of its own (a grid column's)
// keeps its own answerer.
TEST_F(DataComboTest, AListsFailureIsTheFailureOfItsDataControl)
{
    testsupport::DataAnswers datAnswers(*dat);
    QList<int> reported;
    datAnswers.failure = [&](int number, int) {
        reported << number;
        return ui::kDataErrContinue;
    };
    ui::DataCombo cbos;
    cbos.setDataControl(dat.get());
    cbos.addColumn("State-NWCG", "code");
    EXPECT_FALSE(cbos.dropDownList()->showsOwnMessage(3078));
    try {
        engine::raiseEngineError(3078, "no such table", "Recordset.Requery");
    } catch (const engine::RaisedError& e) {
        cbos.dropDownList()->dataControl()->reportError(e);
    }
    EXPECT_EQ(reported, (QList<int>{3078, ui::kDataErrDataControl}));

    ui::DropDownGrid own;
    own.setDataControl(dat.get());
    testsupport::ListAnswers listAnswers(own);
    QList<int> ownReported;
    listAnswers.failure = [&](int number) {
        ownReported << number;
        return ui::kDataErrContinue;
    };
    EXPECT_FALSE(own.showsOwnMessage(3078));
    EXPECT_EQ(ownReported, QList<int>{3078});
    EXPECT_EQ(reported.size(), 2);
}

// With a format rule, a value assigned or picked is shown through the format its own length asks
// for, not the one of the value shown before; "*" is shown as it is.
TEST_F(DataComboTest, DisplayFormatFollowsTheValueShown)
{
    db.executeScript("INSERT INTO tbl_codes (code, name) VALUES ('QQLMNO', 'Six'), ('*', 'Every state')");
    dat->refresh();
    ui::DataCombo cbos;
    cbos.setDataControl(dat.get());
    cbos.addColumn("State-NWCG", "code");
    cbos.setDisplayFormatRule([](const QString& code) {
        return code.size() == 5 ? QStringLiteral("@@-@@@") : code.size() == 6 ? QStringLiteral("@@-@@@@") : QString();
    });
    cbos.setDisplayFormat("@@-@@@@");
    cbos.setText("AB123");
    EXPECT_EQ(cbos.text(), "AB-123");
    cbos.setText("QQLMNO");
    EXPECT_EQ(cbos.text(), "QQ-LMNO");
    EXPECT_TRUE(cbos.choose("AC200"));
    EXPECT_EQ(cbos.text(), "AC-200");
    EXPECT_TRUE(cbos.choose("*"));
    EXPECT_EQ(cbos.text(), "*");
    EXPECT_TRUE(cbos.isItemInList());
    EXPECT_TRUE(cbos.choose("QQLMNO"));
    EXPECT_EQ(cbos.text(), "QQ-LMNO");
    // Without a format in force the text is shown as it is.
    cbos.setDisplayFormat("");
    cbos.setText("AB123");
    EXPECT_EQ(cbos.text(), "AB123");
}

// Only a focus moving between the window's controls enters or leaves the combo: its own list, a
// message box or another window taking the focus for a while, and giving it back, do neither. The
// window's first activation enters it.
TEST_F(DataComboTest, FocusEventsAreEnteringAndLeavingOnlyWhenTheFocusMovesWithinTheWindow)
{
    struct Case {
        const char* name;
        std::vector<std::pair<QEvent::Type, Qt::FocusReason>> events;
        const char* seen; // g: got focus, l: lost focus
    };
    const auto in = QEvent::FocusIn;
    const auto out = QEvent::FocusOut;
    const Case cases[] = {
        {"tab in and out", {{in, Qt::TabFocusReason}, {out, Qt::TabFocusReason}}, "gl"},
        {"click in, click away", {{in, Qt::MouseFocusReason}, {out, Qt::MouseFocusReason}}, "gl"},
        {"set by the program", {{in, Qt::OtherFocusReason}, {out, Qt::OtherFocusReason}}, "gl"},
        {"window shown", {{in, Qt::ActiveWindowFocusReason}}, "g"},
        {"a box over the window", {{in, Qt::MouseFocusReason}, {out, Qt::ActiveWindowFocusReason},
                                   {in, Qt::ActiveWindowFocusReason}, {out, Qt::TabFocusReason}}, "gl"},
        {"its own list", {{in, Qt::TabFocusReason}, {out, Qt::PopupFocusReason}, {in, Qt::PopupFocusReason}}, "g"},
        {"left, then the window comes back", {{in, Qt::TabFocusReason}, {out, Qt::TabFocusReason},
                                               {in, Qt::ActiveWindowFocusReason}}, "glg"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ui::DataCombo cbos;
        QString seen;
        QObject::connect(&cbos, &ui::DataCombo::gotFocus, [&] { seen += u'g'; });
        QObject::connect(&cbos, &ui::DataCombo::lostFocus, [&] { seen += u'l'; });
        for (const auto& [type, reason] : k.events) {
            QFocusEvent e(type, reason);
            QCoreApplication::sendEvent(cbos.lineEdit(), &e);
        }
        EXPECT_EQ(seen, QLatin1String(k.seen));
    }
}

// Keys go where the window system sends them: to the open list once the first key has opened it.
// The list hands them to the combo, so type-ahead goes on, arrows move in the list, Enter picks;
// the label's access key reaches the combo.
TEST_F(DataComboTest, KeysTypedWhileTheListIsOpenReachTheComboAndItsLabelFocusesIt)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* other = new QLineEdit(&form);
    auto* lbl = new QLabel(QStringLiteral("&State:"), &form);
    auto* cbos = new ui::DataCombo(&form);
    lbl->setBuddy(cbos);
    layout->addWidget(other);
    layout->addWidget(lbl);
    layout->addWidget(cbos);
    cbos->setDataControl(dat.get());
    cbos->addColumn("State-NWCG", "code");
    cbos->addColumn("Name", "name");
    int clicks = 0;
    QStringList keyDowns;
    QObject::connect(cbos, &ui::DataCombo::click, [&] { ++clicks; });
    QObject::connect(cbos, &ui::DataCombo::keyDown, [&](int code, int) { keyDowns << QString::number(code); });
    QObject::connect(cbos, &ui::DataCombo::keyPress, [&](int ascii) {
        if (ascii != 13 && ascii != 27)
            cbos->setDroppedDown(true);
    });
    form.show();
    QApplication::setActiveWindow(&form);
    other->setFocus();
    QCoreApplication::processEvents();

    QTest::keyClick(other, Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), cbos->lineEdit());

    sendKeyAsDelivered(Qt::Key_A, 'a');
    ASSERT_TRUE(cbos->droppedDown());
    ASSERT_EQ(QApplication::activePopupWidget(), cbos->dropDownList());
    sendKeyAsDelivered(Qt::Key_C, 'c');
    EXPECT_EQ(cbos->text(), "ac");
    EXPECT_EQ(cbos->dropDownList()->list()->row(), 1); // AC200
    sendKeyAsDelivered(Qt::Key_Down);
    EXPECT_EQ(cbos->dropDownList()->list()->row(), 2); // BX001
    sendKeyAsDelivered(Qt::Key_Return);
    EXPECT_FALSE(cbos->droppedDown());
    EXPECT_EQ(cbos->text(), "BX001");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(keyDowns.size(), 4); // every key reached the combo's own events

    sendKeyAsDelivered(Qt::Key_Backspace);
    sendKeyAsDelivered(Qt::Key_Escape);
    EXPECT_FALSE(cbos->droppedDown());
    EXPECT_EQ(cbos->text(), "BX00");

    // Tab out of the open list: it closes and stays closed; the next keys go to the next box.
    sendKeyAsDelivered(Qt::Key_1, '1');
    ASSERT_TRUE(cbos->droppedDown());
    sendKeyAsDelivered(Qt::Key_Tab);
    EXPECT_FALSE(cbos->droppedDown());
    EXPECT_EQ(QApplication::focusWidget(), other);
    sendKeyAsDelivered(Qt::Key_Q, 'q');
    sendKeyAsDelivered(Qt::Key_Z, 'z');
    EXPECT_EQ(other->text(), "qz");
    EXPECT_EQ(cbos->text(), "BX001");

    // A click on the combo's own button while its list is open only closes the list; a click on
    // another box closes it and that box takes the focus and the keys typed next.
    cbos->lineEdit()->setFocus(Qt::MouseFocusReason);
    sendKeyAsDelivered(Qt::Key_A, 'a');
    ASSERT_TRUE(cbos->droppedDown());
    QWidget* button = cbos->findChild<QToolButton*>(QStringLiteral("dropDown"));
    ASSERT_NE(button, nullptr);
    clickThroughPopup(button, button->rect().center());
    EXPECT_FALSE(cbos->droppedDown());
    sendKeyAsDelivered(Qt::Key_B, 'b');
    ASSERT_TRUE(cbos->droppedDown());
    clickThroughPopup(other, other->rect().center());
    EXPECT_FALSE(cbos->droppedDown());
    EXPECT_EQ(QApplication::focusWidget(), other);
    other->selectAll();
    typeAsDelivered("xy");
    EXPECT_EQ(other->text(), "xy");
    EXPECT_FALSE(cbos->text().contains("x"));
}

// An access key of the window (Alt with a letter) works while a list is open, the data combo's or a
// grid column's: the list closes, the button acts, and nothing is typed where the list hung.
TEST_F(DataComboTest, AnAccessKeyOfTheWindowClosesTheOpenListAndActs)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* cbos = new ui::DataCombo(&form);
    cbos->setDataControl(dat.get());
    cbos->addColumn("Code", "code");
    ui::RecordGrid* codes = grid.release();
    codes->setParent(&form);
    auto* kinds = new ui::DropDownGrid(&form);
    kinds->setDataControl(dat.get());
    kinds->addColumn("Code", "code");
    codes->columns().column("Kind")->setDropDown(kinds);
    auto* next = new QPushButton(QStringLiteral("&Next"), &form);
    for (QWidget* w : {static_cast<QWidget*>(cbos), static_cast<QWidget*>(codes), static_cast<QWidget*>(next)})
        layout->addWidget(w);
    int clicks = 0;
    QObject::connect(next, &QPushButton::clicked, [&] { ++clicks; });
    form.resize(700, 400);
    form.show();
    QApplication::setActiveWindow(&form);

    const struct {
        const char* name;
        std::function<void()> open;
        std::function<bool()> isOpen;
        std::function<QString()> shown;
    } cases[] = {
        {"data combo", [&] { cbos->setFocus(); cbos->setDroppedDown(true); }, [&] { return cbos->droppedDown(); },
         [&] { return cbos->text(); }},
        {"grid column",
         [&] {
             ASSERT_TRUE(codes->setCurrentCell(0, 2));
             codes->setFocus();
             QTest::keyClick(codes, Qt::Key_Down, Qt::AltModifier);
         },
         [&] { return kinds->isOpen(); }, [&] { return codes->cellEdit().active() ? codes->cellEdit().text() : codes->cellText(0, "Kind"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The form active, as on a display, whatever the offscreen platform made of the last popup.
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(&form);
        c.open();
        ASSERT_TRUE(c.isOpen());
        const QString before = c.shown();
        const int clicked = clicks;
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_N, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == clicked + 1; }, 2000));
        EXPECT_FALSE(c.isOpen());
        EXPECT_EQ(c.shown(), before);
    }
}

// Enter on the open list picks the row the typed text begins or the arrows moved to, nothing else:
// a typed text that begins no row closes the list, stays as typed and leaves no row chosen. A
// screen whose key-down ends Enter (a look-up of its own) still gets the list's pick. A search rule
// lets a text typed as shown ("AC-2") find its row.
TEST_F(DataComboTest, EnterOnTheOpenListPicksOnlyTheRowMeant)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* cbos = new ui::DataCombo(&form);
    layout->addWidget(cbos);
    cbos->setDataControl(dat.get());
    cbos->addColumn("Code", "code");
    cbos->addColumn("Name", "name");
    int clicks = 0;
    bool screenEndsEnter = false;
    QObject::connect(cbos, &ui::DataCombo::click, [&] { ++clicks; });
    testsupport::ComboAnswers keys(*cbos);
    keys.down = [&](int code, int) { return screenEndsEnter && code == Qt::Key_Return ? 0 : code; };
    QObject::connect(cbos, &ui::DataCombo::keyPress, [&](int ascii) {
        if (ascii != 13 && ascii != 27)
            cbos->setDroppedDown(true);
    });
    form.show();
    QApplication::setActiveWindow(&form);
    cbos->setFocus(Qt::MouseFocusReason);
    // Typed, then found: Enter picks the row the text begins.
    typeAsDelivered("ac");
    ASSERT_TRUE(cbos->droppedDown());
    sendKeyAsDelivered(Qt::Key_Return);
    EXPECT_EQ(cbos->text(), "AC200");
    EXPECT_EQ(clicks, 1);

    // Typed, found nothing: the list closes, nothing is picked or chosen.
    cbos->lineEdit()->selectAll();
    typeAsDelivered("ZZ");
    ASSERT_TRUE(cbos->droppedDown());
    EXPECT_EQ(cbos->dropDownList()->list()->row(), 1); // still where "ac" put it
    EXPECT_FALSE(cbos->bookmark().valid);
    sendKeyAsDelivered(Qt::Key_Return);
    EXPECT_FALSE(cbos->droppedDown());
    EXPECT_EQ(cbos->text(), "ZZ");
    EXPECT_EQ(clicks, 1);

    // Found nothing, then arrowed to a row: that row is meant.
    typeAsDelivered("Q");
    ASSERT_TRUE(cbos->droppedDown());
    sendKeyAsDelivered(Qt::Key_Down);
    sendKeyAsDelivered(Qt::Key_Return);
    EXPECT_EQ(cbos->text(), "BX001");
    EXPECT_EQ(clicks, 2);

    // The screen's key-down ends Enter: the open list still picks the row arrowed to.
    screenEndsEnter = true;
    cbos->lineEdit()->selectAll();
    typeAsDelivered("a");
    ASSERT_TRUE(cbos->droppedDown());
    sendKeyAsDelivered(Qt::Key_Down);
    sendKeyAsDelivered(Qt::Key_Return);
    EXPECT_FALSE(cbos->droppedDown());
    EXPECT_EQ(cbos->text(), "AC200");
    EXPECT_EQ(clicks, 3);
    screenEndsEnter = false;

    // Searched as the rule says: the text as typed, dash and all, finds its row.
    cbos->setSearchRule([](const QString& typed) { return QString(typed).remove(QLatin1Char('-')); });
    cbos->lineEdit()->selectAll();
    typeAsDelivered("BX-0");
    ASSERT_TRUE(cbos->bookmark().valid);
    EXPECT_EQ(cbos->dropDownList()->list()->row(), 2);
    sendKeyAsDelivered(Qt::Key_Return);
    EXPECT_EQ(cbos->text(), "BX001");
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(dat->position(), 0); // the listed data control never moved
}

// The one type-ahead rule, step by step: the row the open list stands on as the user types or moves,
// and the row Enter takes (-1: none, the list only closes).
TEST(TypeAheadTest, TheRowTheListStandsOnAndTheRowEnterTakes)
{
    const QStringList rows = {"Ashbramble, Anselm J", "Ashbramble, Brisa B", "Ashbramble, Bryony K", "Ashbramble, Fenna ",
                              "Birch, Ann"};
    struct Step {
        const char* typed; // nullptr: a move to the row
        int movedTo;
    };
    const struct {
        const char* what;
        int openedOn;
        std::vector<Step> steps;
        int row;
        int taken;
    } cases[] = {
        {"the first row the text begins", -1, {{"Ashbramble, Br", 0}}, 1, 1},
        {"no regard to case", -1, {{"ashbramble, bry", 0}}, 2, 2},
        {"the whole name, trailing blank and all", -1, {{"Ashbramble, Fenna ", 0}}, 3, 3},
        {"a text that begins no row takes nothing, the list stays", -1, {{"Ashbramble, Br", 0}, {"Ashbramble, Bx", 0}}, 1, -1},
        {"a text longer than every row", 4, {{"Birch, Ann X", 0}}, 4, -1},
        {"typing on again after no match", -1, {{"Ashbramble, Bx", 0}, {"Ashbramble, B", 0}}, 1, 1},
        {"a row moved to is taken", -1, {{"Ashbramble, Br", 0}, {nullptr, 2}}, 2, 2},
        {"typing after a move follows the text again", -1, {{"Ashbramble, Br", 0}, {nullptr, 4}, {"Ashbramble, Bry", 0}}, 2, 2},
        {"a move after no match is taken", -1, {{"Nobody", 0}, {nullptr, 0}}, 0, 0},
        {"opened on the row the combo follows", 3, {}, 3, 3},
        {"opened on no row", -1, {}, -1, -1},
        {"an emptied text takes the row the list stands on", 3, {{"Birch", 0}, {"", 0}}, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::TypeAhead rule;
        rule.opened(c.openedOn);
        for (const Step& step : c.steps) {
            if (step.typed)
                rule.typed(step.typed, ui::TypeAhead::firstBeginning(rows, step.typed));
            else
                rule.movedTo(step.movedTo);
        }
        EXPECT_EQ(rule.row(), c.row);
        EXPECT_EQ(rule.taken(), c.taken);
        EXPECT_EQ(rule.rowMeant(), c.taken >= 0 || c.row < 0);
    }
    EXPECT_EQ(ui::TypeAhead::firstBeginning(rows, ""), -1);
    EXPECT_EQ(ui::TypeAhead::firstBeginning({}, "A"), -1);
}

// A name typed in a type-ahead combo, then the list opened with its button: the list stands on the
// first name the text begins, so Enter takes that name and not the one chosen before.
TEST(TypeAheadTest, OpenedListStandsOnTheNameTypedAndEnterTakesIt)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* cboPC = new QComboBox(&form);
    layout->addWidget(cboPC);
    cboPC->setEditable(true);
    cboPC->setInsertPolicy(QComboBox::NoInsert);
    cboPC->addItems({"Ashbramble, Corwin C", "Ashbramble, Fenna ", "Ashbramble, Hollis H", "Brackenwold, Jasper "});
    ui::openListAtTypedText(cboPC);
    QList<int> chosen;
    QObject::connect(cboPC, &QComboBox::activated, [&](int k) { chosen.append(k); });
    form.show();
    QApplication::setActiveWindow(&form);
    cboPC->setFocus(Qt::MouseFocusReason);

    struct Case {
        const char* typed;
        int listRow;
    };
    for (const Case& c : {Case{"Ashbramble, Ho", 2}, Case{"ashbramble, fenna", 1}, Case{"Brackenwold, Jasper", 3},
                          Case{"Nobody", 0}}) {
        cboPC->setCurrentIndex(0); // the entry chosen before
        cboPC->setEditText(QString::fromUtf8(c.typed));
        cboPC->showPopup();
        EXPECT_EQ(cboPC->view()->currentIndex().row(), c.listRow) << c.typed;
        cboPC->hidePopup();
    }

    cboPC->setCurrentIndex(0);
    cboPC->setEditText("Ashbramble, Ho");
    cboPC->showPopup();
    sendKeyAsDelivered(Qt::Key_Return);
    EXPECT_EQ(chosen, QList<int>{2});
    EXPECT_EQ(cboPC->currentText(), "Ashbramble, Hollis H");
}

// Every combo's list is its own: typing, moving in the list and picking leave the data control
// where it is (its pending row is neither written nor left); the bookmark names the chosen row of
// the data control, setting it positions the list, and the list follows the data control's rows.
TEST_F(DataComboTest, ListLeavesItsDataControlAloneAndNamesItsRows)
{
    ui::DataCombo cbos;
    cbos.setDataControl(dat.get());
    cbos.addColumn("Code", "code");
    QObject::connect(&cbos, &ui::DataCombo::keyPress, [&](int ascii) {
        if (ascii != 13)
            cbos.setDroppedDown(true);
    });
    int validates = 0;
    testsupport::DataAnswers counting(*dat);
    counting.validation = [&](int action, bool save) {
        ++validates;
        return ui::Validation{action, save};
    };
    QStringList closings;
    QObject::connect(&cbos, &ui::DataCombo::closeUp, [&] { closings << (cbos.closingOnChoice() ? "choice" : "other"); });
    // A pick raises Click, then CloseUp, each with the chosen row's text and bookmark.
    QStringList seen;
    const auto note = [&](const char* event) {
        engine::ReadRecordset rs = dat->cloneRecordset();
        rs.setBookmark(cbos.bookmark());
        seen << QString("%1 %2 %3").arg(event, cbos.text(), rs.value("code").toString());
    };
    QObject::connect(&cbos, &ui::DataCombo::click, [&] { note("click"); });
    QObject::connect(&cbos, &ui::DataCombo::closeUp, [&] {
        if (cbos.closingOnChoice())
            note("closeUp");
    });
    ASSERT_EQ(dat->position(), 0);

    cbos.typeText("bx");
    EXPECT_TRUE(cbos.droppedDown());
    EXPECT_EQ(cbos.dropDownList()->list()->row(), 2);
    EXPECT_EQ(dat->position(), 0);
    cbos.typeText("\r");
    EXPECT_EQ(cbos.text(), "BX001");
    EXPECT_EQ(closings, QStringList{"choice"});
    EXPECT_FALSE(cbos.closingOnChoice());
    EXPECT_EQ(dat->position(), 0);
    EXPECT_EQ(validates, 0);
    ASSERT_TRUE(dat->moveToBookmark(cbos.bookmark()));
    EXPECT_EQ(dat->recordset().value("code").toString(), "BX001");

    EXPECT_TRUE(cbos.choose("AB123"));
    EXPECT_EQ(dat->recordset().value("code").toString(), "BX001");
    ASSERT_TRUE(dat->moveToBookmark(cbos.bookmark()));
    EXPECT_EQ(dat->position(), 0);
    // (A choice made with the list closed closes nothing.)
    EXPECT_EQ(seen, (QStringList{"click BX001 BX001", "closeUp BX001 BX001", "click AB123 AB123"}));

    // Leaving the combo closes its list.
    cbos.setDroppedDown(true);
    cbos.leave();
    EXPECT_FALSE(cbos.droppedDown());

    // Following the data control: the list stands on its row, and opens there while the text
    // names that row.
    ASSERT_TRUE(dat->moveLast());
    cbos.setBookmark(dat->recordset().bookmark());
    EXPECT_EQ(cbos.dropDownList()->list()->row(), 3);
    cbos.setText("CA001");
    cbos.setDroppedDown(true);
    EXPECT_EQ(cbos.dropDownList()->list()->row(), 3);
    cbos.setDroppedDown(false);
    EXPECT_EQ(closings.last(), "other");

    // The list reads the rows the data control reads, and refuses to write them.
    db.execute(engine::SqlFragment("INSERT INTO tbl_codes (code, name) VALUES ('DD100', 'Echo')"));
    dat->refresh();
    EXPECT_EQ(cbos.dropDownList()->list()->dataRowCount(), 5);
    EXPECT_TRUE(cbos.dataControl()->readOnly());
    dat->close();
    EXPECT_EQ(cbos.dropDownList()->list()->dataRowCount(), 0);
}

TEST_F(DataComboTest, BoundComboAndMaskedBoxWriteTheirFields)
{
    ui::MaskedEdit med;
    med.setMask("##/##/####");
    dat->bindField(&med, "d");
    EXPECT_EQ(med.maskedText(), "03/15/2004");
    med.setMaskedText("04/01/2005");
    ui::DataCombo cbo;
    dat->bindField(&cbo, "name");
    EXPECT_EQ(cbo.text(), "Alpha");
    cbo.typeText("X");
    EXPECT_TRUE(dat->boundChanged(&cbo));
    ASSERT_TRUE(dat->update());
    EXPECT_EQ(stored("d", "AB123").toString(), "2005-04-01");
    EXPECT_EQ(stored("name", "AB123").toString(), "AlphaX");
}

// A bound multi-line box shows each record from its first line: moves made as the window first
// shows (a screen's first activation), before the box is laid out, left it on the last line of a
// text that wraps.
TEST_F(DataComboTest, BoundMultiLineBoxShowsEachRecordFromItsFirstLine)
{
    db.execute("UPDATE tbl_codes SET name = 'Demo contact ' || code || ' Ashbramble at 208-555-0133, evenings 208-555-0134'");
    dat->refresh();
    QWidget window;
    auto* box = new QPlainTextEdit(&window);
    box->setGeometry(10, 10, 220, 28);
    dat->bindField(box, "name");
    window.show();
    dat->moveNext();
    dat->moveFirst();
    QCoreApplication::processEvents();
    const QScrollBar* bar = box->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the text must need more lines than the box shows";
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(box->textCursor().position(), 0);
}

// A text longer than its box, put there by the program, shows from its start (the caret before it,
// as the system's edit boxes have it): a bound box at each record, a read-only or disabled box the
// screen fills, a data combo's text. Typing, and a text set while the box has the focus, leave the
// caret after what was put there, and focus given by code puts it there.
TEST_F(DataComboTest, TextsSetByCodeShowFromTheirStart)
{
    const QString longText = QStringLiteral("Demo Agency Northern Lakes District ZQLAKE M2");
    db.execute(engine::SqlFragment("UPDATE tbl_codes SET name = ? || code", {longText}));
    dat->refresh();
    QWidget window;
    // First, so the window's focus lands here and not in the boxes looked at.
    auto* typed = new QLineEdit(&window);
    auto* bound = new QLineEdit(&window);
    auto* readOnly = new QLineEdit(&window);
    readOnly->setReadOnly(true);
    auto* disabled = new QLineEdit(&window);
    disabled->setEnabled(false);
    auto* combo = new ui::DataCombo(&window);
    int y = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{typed, bound, readOnly, disabled, combo}) {
        w->setGeometry(10, y += 30, 90, 24);
    }
    for (QLineEdit* box : {readOnly, disabled, typed})
        ui::showSetTextFromStart(box);
    dat->bindField(bound, "name");
    window.show();
    const auto shownFromStart = [](QLineEdit* box) {
        box->repaint();
        return box->cursorPosition() == 0 && box->cursorPositionAt(QPoint(0, box->height() / 2)) == 0;
    };
    dat->moveNext();
    QCoreApplication::processEvents();
    EXPECT_EQ(bound->text(), longText + "AC200");
    EXPECT_TRUE(shownFromStart(bound));
    // Set twice: the same text again (a record shown twice) changes nothing and still shows from the start.
    for (const char* time : {"first", "again"}) {
        SCOPED_TRACE(time);
        readOnly->setText(longText);
        disabled->setText(longText);
        combo->setText(longText);
        EXPECT_TRUE(shownFromStart(readOnly));
        EXPECT_TRUE(shownFromStart(disabled));
        EXPECT_TRUE(shownFromStart(combo->lineEdit()));
    }

    // What the user types, and what is set while the box has the focus, keeps the caret where it is.
    QApplication::setActiveWindow(&window);
    typed->setFocus();
    ASSERT_TRUE(typed->hasFocus());
    QTest::keyClicks(typed, longText);
    EXPECT_EQ(typed->cursorPosition(), longText.size());
    typed->setText(longText);
    EXPECT_EQ(typed->cursorPosition(), longText.size());
    bound->setFocus();
    EXPECT_EQ(bound->cursorPosition(), bound->text().size());
    // A record shown in a box that holds the focus (a take-back, a move) shows from its start too.
    dat->movePrevious();
    ASSERT_TRUE(bound->hasFocus());
    EXPECT_TRUE(shownFromStart(bound));
}

// Esc with the focus in a box that edits the record takes the record back whole, as Esc on the
// grid's row does: a typed box, a combo whose pick wrote a grid cell (its list not opened by the
// key), a bound combo (an open list only closes first), and a record added without a grid, given up.
TEST_F(DataComboTest, EscInABoxTakesBackTheWholeRecord)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* name = new QLineEdit(&form);
    auto* kind = new ui::DataCombo(&form);
    auto* pick = new ui::DataCombo(&form);
    for (QWidget* w : std::initializer_list<QWidget*>{name, kind, pick})
        layout->addWidget(w);
    for (ui::DataCombo* c : {kind, pick}) {
        c->setDataControl(dat.get());
        c->addColumn("Code", "code");
        // The screens open the list on any key but Enter.
        QObject::connect(c, &ui::DataCombo::keyPress, [c](int ascii) {
            if (ascii != 13)
                c->setDroppedDown(true);
        });
    }
    kind->setListField("kind");
    dat->bindField(name, "name");
    dat->bindField(kind, "kind");
    // A pick writes the row's Number cell, as a person picked beside a schedule row writes its id.
    dat->takeBackOnEscIn(pick);
    QObject::connect(pick, &ui::DataCombo::click, [&] { grid->rowEdit()->setCell(grid->columns().column("Number")->index(), 99); });
    form.show();
    QApplication::setActiveWindow(&form);
    QCoreApplication::processEvents();
    auto nothingPending = [&] {
        EXPECT_FALSE(dat->dataChanged());
        EXPECT_FALSE(dat->rowEdit()->holdsPending());
        EXPECT_EQ(dat->editMode(), engine::dbEditNone);
        EXPECT_EQ(name->text(), "Alpha");
        EXPECT_EQ(kind->text(), "RT");
        EXPECT_EQ(grid->columns().column("Number")->text(), "1");
    };

    name->setFocus();
    QTest::keyClicks(name, "X");
    EXPECT_EQ(name->text(), "AlphaX");
    sendKeyAsDelivered(Qt::Key_Escape);
    nothingPending();

    // A pick beside a typed box: Esc in the combo takes back both, and opens no list.
    QTest::keyClicks(name, "Y");
    ASSERT_TRUE(pick->choose("AC200"));
    EXPECT_EQ(grid->columns().column("Number")->text(), "99");
    pick->setFocus();
    sendKeyAsDelivered(Qt::Key_Escape);
    EXPECT_FALSE(pick->droppedDown());
    nothingPending();

    // In a bound combo an open list closes first; the next Esc takes the record back.
    kind->setFocus();
    sendKeyAsDelivered(Qt::Key_Q, 'Q');
    ASSERT_TRUE(kind->droppedDown());
    EXPECT_EQ(kind->text(), "RTQ");
    sendKeyAsDelivered(Qt::Key_Escape);
    EXPECT_FALSE(kind->droppedDown());
    EXPECT_EQ(kind->text(), "RTQ");
    EXPECT_TRUE(dat->dataChanged());
    sendKeyAsDelivered(Qt::Key_Escape);
    EXPECT_FALSE(kind->droppedDown());
    nothingPending();
    // Esc again: nothing to take back, no list.
    sendKeyAsDelivered(Qt::Key_Escape);
    EXPECT_FALSE(kind->droppedDown());
    nothingPending();

    // Nothing given up is written by a later save.
    ASSERT_TRUE(dat->update());
    EXPECT_EQ(stored("name", "AB123").toString(), "Alpha");
    EXPECT_EQ(stored("kind", "AB123").toString(), "RT");
    EXPECT_EQ(stored("n", "AB123").toInt(), 1);
}

// A record added in boxes alone (no grid): Esc in a box gives the add up, typed into or not, and the
// record current before shows again; nothing is stored.
TEST_F(DataComboTest, EscInABoxGivesUpARecordAddedWithoutAGrid)
{
    ui::DataControl people;
    people.setDatabase(db);
    people.setRecordSource("SELECT * FROM tbl_codes ORDER BY code");
    people.refresh();
    ASSERT_TRUE(people.moveNext());
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* code = new QLineEdit(&form);
    auto* name = new QLineEdit(&form);
    layout->addWidget(code);
    layout->addWidget(name);
    people.bindField(code, "code");
    people.bindField(name, "name");
    int takenBack = 0;
    QObject::connect(people.rowEdit(), &ui::RowEdit::takenBack, [&] { ++takenBack; });
    form.show();
    QApplication::setActiveWindow(&form);
    QCoreApplication::processEvents();
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed into" : "untouched");
        ASSERT_TRUE(people.addNew());
        EXPECT_EQ(name->text(), "");
        name->setFocus();
        if (typed) {
            QTest::keyClicks(code, "ZZ999");
            QTest::keyClicks(name, "Omega");
        }
        sendKeyAsDelivered(Qt::Key_Escape);
        EXPECT_EQ(people.editMode(), engine::dbEditNone);
        EXPECT_FALSE(people.dataChanged());
        EXPECT_EQ(code->text(), "AC200");
        EXPECT_EQ(name->text(), "Beta");
        ASSERT_TRUE(people.update());
        EXPECT_EQ(count(), 4);
    }
    EXPECT_EQ(takenBack, 2);
    EXPECT_EQ(stored("name", "AC200").toString(), "Beta");
}

// The sort menus open with their right edge at the pointer; other popups with their left edge.
TEST(PopupMenuTest, AMenuOpensWithTheEdgeItsAlignmentNames)
{
    QWidget window;
    window.setGeometry(100, 100, 600, 300);
    window.show();
    QMenu menu;
    menu.addAction("&Cancel");
    menu.addAction("&Ascending");
    const QPoint twips(400 * 15, 20 * 15);
    const QPoint at = window.mapToGlobal(QPoint(400, 20));
    for (const auto& [align, edge] : {std::pair{ui::PopupAlign::Left, "left"}, std::pair{ui::PopupAlign::Right, "right"}}) {
        QRect shown;
        QTimer::singleShot(0, &menu, [&] {
            shown = menu.geometry();
            menu.close();
        });
        ui::popupMenu(&menu, &window, twips, align);
        SCOPED_TRACE(edge);
        ASSERT_TRUE(shown.isValid());
        EXPECT_EQ(shown.top(), at.y());
        EXPECT_EQ(align == ui::PopupAlign::Right ? shown.right() + 1 : shown.left(), at.x());
    }
}
