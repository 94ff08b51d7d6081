/*
 * Drives the date panel and the date format viewer through real clicks and key presses, then
 * checks the text handed back to the caller. Each test first queues a script with modal.then and
 * only afterwards makes the call that shows the dialog, because that call does not return until
 * the dialog closes. The script therefore has to end by closing its dialog, through Done, Cancel
 * or Escape. Prompts that open while the panel is up take their answers from recorder, which also
 * counts beeps and keeps the prompt titles in order.
 */
#include "support/DialogFixture.h"

#include "foundation/DialogEntryPoints.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/Forms.h"
#include "foundation/frmDateFmts.h"
#include "foundation/frmDatePanel.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>

using zefra::frmDateFmts;
using zefra::frmDatePanel;
using zefra::gsDatePanel_Show;

namespace {

class DatePanel : public DialogTest {};

// Reads the palette's Window role, so it sees a highlight only if the widget is coloured through
// that role.
QColor back(const QWidget* w) { return w->palette().color(QPalette::Window); }

// A key as the keyboard gives it: to the control that has the focus.
void key(QWidget* window, Qt::Key k)
{
    // Qt buttons use arrow keys to move the focus. Sending the key to the focused control instead
    // of the window shows that the panel gets the arrow even when a button could take it.
    QWidget* focus = window->focusWidget();
    QTest::keyClick(focus ? focus : window, k);
}

} // namespace

TEST_F(DatePanel, StepsAndDoneReturnTheDateInTheResultFormat)
{
    // The cases cover two rules. A step into a shorter month keeps the month and clamps the day:
    // 03/31/2004 less a month is 02/29/2004, and 02/29/2004 plus a year is 02/28/2005. A step that
    // would leave the years 100 to 9999 changes nothing, so 01/15/100 stays put. An empty format
    // yields mm/dd/yyyy.
    struct Case {
        const char* start;
        const char* button;
        const char* format;
        const char* result;
    } const cases[] = {
        {"03/31/2004", "cmdDateMonthDec", "", "02/29/2004"},
        {"01/31/2005", "cmdDateMonthInc", "", "02/28/2005"},
        {"02/29/2004", "cmdDateYearInc", "mm/dd/yy", "02/28/05"},
        {"02/29/2004", "cmdDateYearDec", "", "02/28/2003"},
        {"01/15/100", "cmdDateMonthDec", "", "01/15/100"},
        {"12/01/9999", "cmdDateMonthInc", "", "12/01/9999"},
        {"06/01/9999", "cmdDateYearInc", "", "06/01/9999"},
        {"06/01/100", "cmdDateYearDec", "", "06/01/100"},
    };
    for (const Case& c : cases) {
        const QString button = QString::fromLatin1(c.button);
        modal.then([button](QWidget* w) {
            auto& panel = as<frmDatePanel>(w);
            // The lookup goes by object name. A name in the table that matches no button gives a
            // null pointer here.
            panel.findChild<QPushButton*>(button)->click();
            panel.cmdDone->click();
        });
        EXPECT_EQ(gsDatePanel_Show(QString::fromLatin1(c.start), QString::fromLatin1(c.format), QStringLiteral("Date"), true),
                  QString::fromLatin1(c.result))
            << c.start << " " << c.button;
    }
    // Steps refused at either end of the range are silent, unlike refused typed entries, which
    // beep.
    EXPECT_EQ(recorder.beeps(), 0);
}

TEST_F(DatePanel, CancelAndViewOnlyReturnTheValueHandedIn)
{
    modal.then([](QWidget* w) {
        auto& panel = as<frmDatePanel>(w);
        EXPECT_EQ(panel.currentDate(), QDate(2004, 5, 4)); // not a date: today
        EXPECT_EQ(panel.windowTitle(), QStringLiteral("Pick"));
        panel.cmdDateMonthInc->click();
        panel.cmdCancel->click();
        // Cancel leaves psDate empty, yet the caller gets its own text back, even when that text
        // is not a date.
        EXPECT_TRUE(panel.psDate.isEmpty());
    });
    EXPECT_EQ(gsDatePanel_Show(QStringLiteral("not a date"), QString(), QStringLiteral("Pick"), true),
              QStringLiteral("not a date"));

    // View-only: browsing works, Enter does not confirm, Escape leaves.
    modal.then([](QWidget* w) {
        auto& panel = as<frmDatePanel>(w);
        EXPECT_FALSE(panel.cmdDone->isEnabled());
        // The year moves on to 2007 in the panel, but the result below is still 05/04/06: browsing
        // in view-only mode never reaches the caller.
        panel.cmdDateYearInc->click();
        QTest::keyClick(&panel, Qt::Key_Return);
        EXPECT_TRUE(panel.isVisible());
        QTest::keyClick(&panel, Qt::Key_Escape);
    });
    EXPECT_EQ(gsDatePanel_Show(QStringLiteral("05/04/06"), QStringLiteral("mm/dd/yy"), QStringLiteral("Current Date"), false),
              QStringLiteral("05/04/06"));
}

TEST_F(DatePanel, TheMonthIsDrawnUnderItsWeekdays)
{
    modal.then([](QWidget* w) {
        auto& panel = as<frmDatePanel>(w);
        EXPECT_EQ(panel.lblDateValue->text(), QStringLiteral("05 / 04 / 2004"));
        EXPECT_EQ(panel.lblDateYear->text(), QStringLiteral("2004"));
        EXPECT_EQ(panel.lblDateMonth->text(), QStringLiteral("May"));
        // 4 May is day 31 + 29 + 31 + 30 + 4 = 125 of the leap year 2004, which leaves 366 - 125 =
        // 241 days.
        EXPECT_EQ(panel.lblDateJulDay->text(), QStringLiteral("125"));
        EXPECT_EQ(panel.lblDateJulDaysLeft->text(), QStringLiteral("241"));
        EXPECT_EQ(panel.lblDateSerial->text(), QStringLiteral("38,111"));
        // Cells are numbered from 1, seven to a week starting on Sunday. 1 May 2004 is a Saturday,
        // so it falls in cell 7 and day n in cell n + 6: the 31st is in cell 37, and the cells
        // before and after the month are hidden.
        EXPECT_TRUE(panel.lblDOM[6]->isHidden());
        EXPECT_EQ(panel.lblDOM[7]->text(), QStringLiteral("1"));
        EXPECT_EQ(panel.lblDOM[37]->text(), QStringLiteral("31"));
        EXPECT_TRUE(panel.lblDOM[38]->isHidden());
        // White marks the current day, here the 4th in cell 10; the other days are grey.
        EXPECT_EQ(back(panel.lblDOM[10]), QColor(Qt::white));
        EXPECT_EQ(back(panel.lblDOM[11]), QColor(0xC0, 0xC0, 0xC0));
        // A click on a day makes it current; February 2004 then starts in cell 1.
        QTest::mouseClick(panel.lblDOM[37], Qt::LeftButton);
        EXPECT_EQ(panel.currentDate(), QDate(2004, 5, 31));
        EXPECT_EQ(back(panel.lblDOM[10]), QColor(0xC0, 0xC0, 0xC0));
        // The clamped day is not restored on the way back: 31 May goes to 30 April, 30 March and
        // then 29 February.
        panel.cmdDateMonthDec->click();
        panel.cmdDateMonthDec->click();
        panel.cmdDateMonthDec->click();
        EXPECT_EQ(panel.currentDate(), QDate(2004, 2, 29));
        EXPECT_EQ(panel.lblDOM[1]->text(), QStringLiteral("1"));
        EXPECT_EQ(panel.lblDOM[29]->text(), QStringLiteral("29"));
        for (int k = 30; k <= 42; ++k)
            EXPECT_TRUE(panel.lblDOM[k]->isHidden()) << k;
        panel.cmdCancel->click();
    });
    gsDatePanel_Show(QStringLiteral("5/4/2004"), QString(), QStringLiteral("Date"), true);
}

TEST_F(DatePanel, ArrowKeysMoveWithinTheMonthAndKeepTheirEffect)
{
    modal.then([](QWidget* w) {
        auto& panel = as<frmDatePanel>(w);
        key(&panel, Qt::Key_Right);
        EXPECT_EQ(panel.currentDate(), QDate(2004, 1, 31));
        // Right on the last day stays there instead of running into February.
        key(&panel, Qt::Key_Right);
        EXPECT_EQ(panel.currentDate(), QDate(2004, 1, 31));
        panel.cmdDateMonthInc->click();
        EXPECT_EQ(panel.currentDate(), QDate(2004, 2, 29));
        key(&panel, Qt::Key_Right); // the last day of February, after a longer month
        EXPECT_EQ(panel.currentDate(), QDate(2004, 2, 29));
        panel.cmdDateMonthDec->click();
        // Stepping back from 29 February gives 29 January, so 28 presses reach the 1st. The
        // remaining twelve must not cross into December.
        for (int i = 0; i < 40; ++i)
            key(&panel, Qt::Key_Left);
        EXPECT_EQ(panel.currentDate(), QDate(2004, 1, 1));
        panel.cmdDone->click();
    });
    EXPECT_EQ(gsDatePanel_Show(QDate(2004, 1, 30), QString(), QStringLiteral("Date"), true), QStringLiteral("01/01/2004"));
}

TEST_F(DatePanel, DoubleClicksAskForTypedEntries)
{
    modal.then([this](QWidget* w) {
        auto& panel = as<frmDatePanel>(w);
        // Both answers are queued before the double-click, since the prompts open while that event
        // is handled. 2958466 is one day past 12/31/9999 and is refused, so the panel asks again;
        // -657434 is 1/1/100, the earliest date accepted.
        recorder.answerInput(QStringLiteral("2958466"));
        recorder.answerInput(QStringLiteral("-657434"));
        QTest::mouseDClick(panel.lblDateSerial, Qt::LeftButton);
        EXPECT_EQ(panel.currentDate(), QDate(100, 1, 1));
        // One refused entry accounts for three beeps; the accepted one adds none.
        EXPECT_EQ(recorder.takeBeeps(), 3);
        EXPECT_EQ(panel.lblDateSerial->text(), QStringLiteral("-657,434"));

        recorder.answerInput(QStringLiteral("60"));
        QTest::mouseDClick(panel.lblDateJulDay, Qt::LeftButton);
        EXPECT_EQ(panel.currentDate(), QDate(100, 3, 1)); // the year 100 is not a leap year

        // Cancelling the year prompt leaves the date as it was.
        recorder.answer(platform::ui::Cancel);
        QTest::mouseDClick(panel.lblDateYear, Qt::LeftButton);
        EXPECT_EQ(panel.currentDate(), QDate(100, 3, 1));

        recorder.answerInput(QStringLiteral("12/31/2004"));
        QTest::mouseDClick(panel.lblDateValue, Qt::LeftButton);
        // Zero days left means the last day of the year, so the date stays 12/31/2004.
        recorder.answerInput(QStringLiteral("0"));
        QTest::mouseDClick(panel.lblDateJulDaysLeft, Qt::LeftButton);
        EXPECT_EQ(panel.lblDateJulDaysLeft->text(), QStringLiteral("0"));
        // Month 13 is refused and asked for again. Month 2 is accepted with day 31 kept, which
        // overflows the 29 days of February by two and gives 2 March. The month buttons clamp
        // instead.
        recorder.answerInput(QStringLiteral("13"));
        recorder.answerInput(QStringLiteral("2"));
        QTest::mouseDClick(panel.lblDateMonth, Qt::LeftButton);
        EXPECT_EQ(recorder.takeBeeps(), 3);
        panel.cmdDone->click();
    });
    EXPECT_EQ(gsDatePanel_Show(QStringLiteral("5/4/2006"), QString(), QStringLiteral("Date"), true),
              QStringLiteral("03/02/2004")); // 31 February 2004 carries over
    // Serial and Month appear twice because each had one refused answer; the cancelled Year prompt
    // is listed too.
    const QStringList titles{"Serial Date Entry", "Serial Date Entry", "Julian Day Entry", "Year Entry", "Date Entry",
                             "Julian 'Days Left' Entry", "Month Entry", "Month Entry"};
    for (const QString& title : titles) {
        const auto record = recorder.takeNext();
        // Stops the test when a prompt is missing, because the next line dereferences the record.
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->title, title);
    }
}

TEST_F(DatePanel, MoreDateInformationUncoversTheSerialRows)
{
    modal.then([](QWidget* w) {
        auto& panel = as<frmDatePanel>(w);
        using platform::twipsToPixels;
        const int height = panel.height();
        // The label's own position is relative to its parent, so it is mapped to panel
        // coordinates. It is worked out anew on each call, before and after the frame grows.
        auto serialBottom = [&] { return panel.lblDateSerial->mapTo(&panel, QPoint(0, panel.lblDateSerial->height())).y(); };
        EXPECT_GT(serialBottom(), panel.fraDate->height()); // cut off by the frame
        QTest::mouseClick(panel.lblMoreDateInfo, Qt::LeftButton);
        EXPECT_EQ(panel.fraDate->height(), twipsToPixels(4035) + twipsToPixels(55));
        // The window grows by exactly as much as the frame, whose closed height is 2760 twips.
        EXPECT_EQ(panel.height(), height + panel.fraDate->height() - twipsToPixels(2760));
        EXPECT_GT(panel.cmdDone->y(), panel.fraDate->height());
        EXPECT_EQ(panel.cmdCancel->y(), panel.cmdDone->y());
        EXPECT_LE(serialBottom(), panel.fraDate->height());
        // The frame now covers the "..." it was clicked on: where it stood shows no trace of it.
        const QPoint middle = panel.lblMoreDateInfo->geometry().center();
        const QImage shot = panel.grab().toImage();
        // Together the two colour checks need the label and the frame to have different
        // backgrounds; otherwise a label still showing through could not be told from the frame.
        EXPECT_NE(shot.pixelColor(middle), back(panel.lblMoreDateInfo));
        EXPECT_EQ(shot.pixelColor(middle), back(panel.fraDate));
        panel.cmdCancel->click();
    });
    gsDatePanel_Show(QStringLiteral("5/4/2006"), QString(), QStringLiteral("Date"), true);
}

TEST_F(DatePanel, ShiftRightClickOpensTheDateFormats)
{
    modal.then([](QWidget* w) {
        auto& panel = as<frmDatePanel>(w);
        QTest::mouseClick(panel.lblDateValue, Qt::RightButton); // without Shift: nothing
        // This click returns only once the viewer has closed, so the second script below runs
        // nested inside this one. Holding Ctrl as well does not prevent the viewer from opening.
        QTest::mouseClick(panel.lblDateValue, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier);
        EXPECT_EQ(panel.currentDate(), QDate(2006, 5, 4));
        panel.cmdCancel->click();
    });
    modal.then([](QWidget* w) {
        auto& viewer = as<frmDateFmts>(w);
        EXPECT_EQ(viewer.psDateSerial, QStringLiteral("38,841"));
        EXPECT_EQ(viewer.box(QStringLiteral("dddd"))->text(), QStringLiteral("Thursday"));
        QTest::keyClick(&viewer, Qt::Key_Escape);
    });
    gsDatePanel_Show(QStringLiteral("5/4/2006"), QString(), QStringLiteral("Date"), true);
    // Exactly two dialogs in this order also proves that the right click without Shift opened
    // nothing.
    EXPECT_EQ(modal.shown(), (QStringList{"frmDatePanel", "frmDateFmts"}));
}

TEST_F(DatePanel, DateFormatsShowEveryCodeOfOneDate)
{
    frmDateFmts viewer;
    // Set before the viewer is shown, as the boxes are filled from this serial, thousands
    // separator included. 38,841 is 5/4/2006.
    viewer.psDateSerial = QStringLiteral("38,841");
    modal.then([](QWidget* w) {
        auto& v = as<frmDateFmts>(w);
        // Weekdays count from Sunday as 1, so Thursday is 5. Day 124 falls in week 18 because 1
        // January 2006 is a Sunday and starts week 1: (124 - 1) / 7 + 1 = 18 in whole numbers.
        const std::pair<const char*, const char*> expected[] = {
            {"d", "4"},    {"dd", "04"}, {"ddd", "Thu"},   {"dddd", "Thursday"}, {"w", "5"},
            {"m", "5"},    {"mm", "05"}, {"mmm", "May"},   {"mmmm", "May"},      {"q", "2"},
            {"y", "124"},  {"yy", "06"}, {"yyyy", "2006"}, {"Serial", "38,841"}, {"ww", "18"},
            {"c", "5/4/2006"}, {"Short", "5/4/2006"},
        };
        for (const auto& [code, text] : expected)
            EXPECT_EQ(v.box(QString::fromLatin1(code))->text(), QString::fromLatin1(text)) << code;
        EXPECT_EQ(v.lblDesc->text(), frmDateFmts::generalLine());
        QTest::mouseMove(v.box(QStringLiteral("d")));
        EXPECT_EQ(v.lblDesc->text(), QStringLiteral("Day of Month without leading zero"));
        QTest::mouseMove(v.findChild<QLabel*>(QStringLiteral("Label5"))); // d's label changes nothing
        EXPECT_EQ(v.lblDesc->text(), QStringLiteral("Day of Month without leading zero"));
        QTest::mouseMove(v.findChild<QLabel*>(QStringLiteral("lblDate_q")));
        EXPECT_EQ(v.lblDesc->text(), QStringLiteral("Quarter of the Year"));
        // Moving onto the button brings back the general line, whereas d's plain label left the
        // last description standing.
        QTest::mouseMove(v.cmdCancel);
        EXPECT_EQ(v.lblDesc->text(), frmDateFmts::generalLine());
        QLineEdit* d = v.box(QStringLiteral("d"));
        d->setFocus();
        // The box can take the focus but refuses typing and both delete keys, so the shown code
        // cannot be altered.
        QTest::keyClicks(d, QStringLiteral("99"));
        QTest::keyClick(d, Qt::Key_Backspace);
        QTest::keyClick(d, Qt::Key_Delete);
        EXPECT_EQ(d->text(), QStringLiteral("4"));
        EXPECT_FALSE(v.cmdDone->isEnabled());
        v.cmdCancel->click();
        // Cancel unloads the form even though the viewer object itself lives on until the end of
        // the test.
        EXPECT_FALSE(platform::ui::isLoaded(&v));
    });
    platform::ui::showModal(&viewer);
}
