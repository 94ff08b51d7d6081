/*
 * Opens the time panel through gvTimePanel_Show and checks how an entry is split into hour, minute
 * and second boxes, how keys, clicks and held arrows change them, and what comes back. The call
 * returns only when the panel has closed, so the step that works the panel is registered with
 * modal.then beforehand. Done returns the boxes in the notation in force, while Cancel or Escape
 * returns the entry unchanged. Held arrows are tested by advancing the timers by hand, which lets
 * the steps be checked to the millisecond.
 */
#include "support/DialogFixture.h"

#include "foundation/DialogEntryPoints.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/Timer.h"
#include "foundation/frmTimePanel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using zefra::frmTimePanel;
using zefra::gvTimePanel_Show;
using zefra::timepanel::Field;

namespace {

class TimePanel : public DialogTest {};

// Joins the boxes into one string such as "02:30:00 pm", with "--" when neither half of the day is
// checked. isHidden reports whether the am/pm frame itself was hidden, as it is in the 24-hour
// notation, where no suffix is added.
QString fields(const frmTimePanel& p)
{
    QString text = p.txtTime_HH->text() + u':' + p.txtTime_MM->text() + u':' + p.txtTime_SS->text();
    if (!p.fraTime_AmPm->isHidden())
        text += p.optTime_Am->isChecked() ? QStringLiteral(" am") : p.optTime_Pm->isChecked() ? QStringLiteral(" pm")
                                                                                                : QStringLiteral(" --");
    return text;
}

} // namespace

TEST_F(TimePanel, EntryTimesAreShownInTheirNotation)
{
    // A given time without am or pm opens in the 24-hour notation, one with it in the 12-hour
    // notation, and Done answers in the same one: "12:10 am" gains its seconds and returns as
    // "12:10:00 AM". The last row holds only while the clock the panel reads stands at 14:05:09.
    struct Case {
        const char* entry;
        const char* shown;
        bool h24;
        const char* done;
    } const cases[] = {
        {"14:05:09", "14:05:09", true, "14:05:09"},
        {"12:30:00", "12:30:00", true, "12:30:00"},
        {"12:10 am", "12:10:00 am", false, "12:10:00 AM"},
        {"12:15 pm", "12:15:00 pm", false, "12:15:00 PM"},
        {"02:30:00 PM", "02:30:00 pm", false, "02:30:00 PM"},
        {"00:45:00", "00:45:00", true, "00:45:00"},
        {"", "02:05:09 pm", false, "02:05:09 PM"}, // empty: the clock's time
    };
    for (const Case& c : cases) {
        modal.then([c](QWidget* w) {
            auto& panel = as<frmTimePanel>(w);
            EXPECT_EQ(fields(panel), QString::fromLatin1(c.shown)) << c.entry;
            EXPECT_EQ(panel.optTimeFmt_24Hrs->isChecked(), c.h24) << c.entry;
            EXPECT_EQ(panel.currentField(), Field::Hours);
            panel.cmdDone->click();
        });
        // After the entry come: hours and minutes only, the window title, whether Done is offered
        // (false is view-only), and whether the result is the short 24-hour form such as "1430".
        EXPECT_EQ(gvTimePanel_Show(QString::fromLatin1(c.entry), false, QStringLiteral("Time"), true, false),
                  QVariant(QString::fromLatin1(c.done)))
            << c.entry;
    }
}

TEST_F(TimePanel, EntryPointResultFormatsAndCancel)
{
    modal.then([](QWidget* w) { as<frmTimePanel>(w).cmdDone->click(); });
    EXPECT_EQ(gvTimePanel_Show(QStringLiteral("2:30 pm"), false, QStringLiteral("Time"), true, true),
              QVariant(QStringLiteral("1430")));

    modal.then([](QWidget* w) { as<frmTimePanel>(w).cmdDone->click(); });
    // Without seconds the suffix comes back in lower case, unlike the "PM" of the full form.
    EXPECT_EQ(gvTimePanel_Show(QStringLiteral("2:30 pm"), true, QStringLiteral("Time"), true, false),
              QVariant(QStringLiteral("02:30 pm")));

    modal.then([](QWidget* w) {
        auto& panel = as<frmTimePanel>(w);
        // The hour is changed first, so that getting "2:30 pm" back proves the change was dropped.
        // The entry returns exactly as given, without padding and without the short form the last
        // argument asks for.
        QTest::keyClick(panel.txtTime_HH, Qt::Key_Up);
        panel.cmdCancel->click();
        EXPECT_FALSE(panel.cmdDone->isEnabled());
        EXPECT_EQ(panel.psTime, QStringLiteral("2:30 pm"));
    });
    EXPECT_EQ(gvTimePanel_Show(QStringLiteral("2:30 pm"), false, QStringLiteral("Time"), true, true),
              QVariant(QStringLiteral("2:30 pm")));

    // View-only, as the status bar opens it: Escape is the way out and the time comes back as given.
    modal.then([](QWidget* w) {
        auto& panel = as<frmTimePanel>(w);
        EXPECT_EQ(panel.windowTitle(), QStringLiteral("Current Time"));
        QTest::keyClick(panel.txtTime_HH, Qt::Key_Down);
        QTest::keyClick(panel.txtTime_HH, Qt::Key_Escape);
    });
    // The capital "PM" shows that the entry was not formatted again, since Done in the hours and
    // minutes form would give "pm".
    EXPECT_EQ(gvTimePanel_Show(QStringLiteral("02:05 PM"), true, QStringLiteral("Current Time"), false, false),
              QVariant(QStringLiteral("02:05 PM")));
}

TEST_F(TimePanel, HoursAndMinutesOnlyNarrowsTheWindow)
{
    using platform::twipsToPixels;
    int full = 0;
    // The first panel's width is kept as the measure for the second, because the full window may
    // be wider than 5475 twips and only the difference of 1072 is fixed.
    modal.then([&full](QWidget* w) {
        auto& panel = as<frmTimePanel>(w);
        EXPECT_GE(panel.width(), twipsToPixels(5475));
        // Joining the faults into one string makes a failure print them instead of a bare count.
        full = panel.width();
        // Every caption whole, the notation's too.
        EXPECT_EQ(platform::ui::layoutFaults(&panel).join(u'\n').toStdString(), "");
        panel.cmdCancel->click();
    });
    gvTimePanel_Show(QStringLiteral("2:30 pm"), false, QStringLiteral("Time"), true, false);
    modal.then([full](QWidget* w) {
        auto& panel = as<frmTimePanel>(w);
        EXPECT_EQ(panel.width(), full - twipsToPixels(1072));
        EXPECT_EQ(platform::ui::layoutFaults(&panel).join(u'\n').toStdString(), "");
        EXPECT_EQ(panel.fraTime->width(), twipsToPixels(3150 - 1072));
        EXPECT_EQ(panel.cmdDone->x(), panel.fraTime->x());
        EXPECT_EQ(panel.cmdCancel->x(), twipsToPixels(2280 - 510));
        EXPECT_TRUE(panel.txtTime_SS->isHidden());
        panel.cmdCancel->click();
    });
    gvTimePanel_Show(QStringLiteral("2:30 pm"), true, QStringLiteral("Time"), true, false);
}

TEST_F(TimePanel, KeysStepTheCurrentFieldAndMoveBetweenFields)
{
    modal.then([](QWidget* w) {
        auto& panel = as<frmTimePanel>(w);
        // From 12:59:58 PM the hour wraps within its half of the day.
        QTest::keyClick(panel.txtTime_HH, Qt::Key_Up); // 12 pm up: 01, still pm
        EXPECT_EQ(fields(panel), QStringLiteral("01:59:58 pm"));
        QTest::keyClick(panel.txtTime_HH, Qt::Key_Right);
        EXPECT_EQ(panel.currentField(), Field::Minutes);
        EXPECT_EQ(panel.imgAdjustTimeUp->toolTip(), QStringLiteral("Increase Minute"));
        // Minutes wrap from 59 to 00 without carrying into the hour, which is still 01 in the
        // result.
        QTest::keyClick(panel.txtTime_MM, Qt::Key_Up);
        EXPECT_EQ(panel.txtTime_MM->text(), QStringLiteral("00"));
        QTest::keyClick(panel.txtTime_MM, Qt::Key_PageDown);
        EXPECT_EQ(panel.txtTime_MM->text(), QStringLiteral("59"));
        // Typed digits are ignored; the box changes only by stepping.
        QTest::keyClicks(panel.txtTime_MM, QStringLiteral("12"));
        EXPECT_EQ(panel.txtTime_MM->text(), QStringLiteral("59"));
        panel.txtTime_SS->setFocus();
        QTest::mouseClick(panel.lblSeconds, Qt::LeftButton); // the caption gives the box the focus
        EXPECT_EQ(panel.currentField(), Field::Seconds);
        // The caption of the field that was left is black again.
        EXPECT_EQ(panel.lblMinutes->palette().color(QPalette::WindowText), QColor(Qt::black));
        // PageUp leaves 58 as it is here, so the two Ups that follow go to 59 and then 00, again
        // without a carry into the minutes.
        QTest::keyClick(panel.txtTime_SS, Qt::Key_PageUp);
        EXPECT_EQ(panel.txtTime_SS->text(), QStringLiteral("58"));
        QTest::keyClick(panel.txtTime_SS, Qt::Key_Up);
        QTest::keyClick(panel.txtTime_SS, Qt::Key_Up);
        EXPECT_EQ(panel.txtTime_SS->text(), QStringLiteral("00"));
        QTest::keyClick(panel.txtTime_SS, Qt::Key_Left);
        EXPECT_EQ(panel.currentField(), Field::Minutes);
        panel.cmdDone->click();
    });
    EXPECT_EQ(gvTimePanel_Show(QStringLiteral("12:59:58 PM"), false, QStringLiteral("Time"), true, false),
              QVariant(QStringLiteral("01:59:00 PM")));
}

TEST_F(TimePanel, SwitchingNotationConvertsTheHour)
{
    modal.then([](QWidget* w) {
        auto& panel = as<frmTimePanel>(w);
        // The notation in force shows: one of its pair checked, am/pm left as they are.
        const auto inForce = [&panel] {
            return QStringLiteral("%1%2 %3%4")
                .arg(panel.optTimeFmt_12Hrs->isChecked() ? "12" : "")
                .arg(panel.optTimeFmt_24Hrs->isChecked() ? "24" : "")
                .arg(panel.optTime_Am->isChecked() ? "am" : "")
                .arg(panel.optTime_Pm->isChecked() ? "pm" : "");
        };
        EXPECT_EQ(inForce(), QStringLiteral("12 pm"));
        QTest::mouseClick(panel.optTimeFmt_24Hrs, Qt::LeftButton);
        EXPECT_EQ(fields(panel), QStringLiteral("14:00:00"));
        EXPECT_EQ(inForce(), QStringLiteral("24 pm"));
        // A second conversion here would push 14 out of range or change it, so a click on the
        // notation already in force must do nothing.
        QTest::mouseClick(panel.optTimeFmt_24Hrs, Qt::LeftButton); // already in force
        EXPECT_EQ(fields(panel), QStringLiteral("14:00:00"));
        QTest::mouseClick(panel.optTimeFmt_12Hrs, Qt::LeftButton);
        EXPECT_EQ(fields(panel), QStringLiteral("02:00:00 pm"));
        EXPECT_EQ(inForce(), QStringLiteral("12 pm"));
        // Sets up midnight by hand: 12 am has to become hour 00, not 12, in the 24-hour notation.
        panel.optTime_Am->setChecked(true);
        panel.txtTime_HH->setText(QStringLiteral("12"));
        QTest::mouseClick(panel.optTimeFmt_24Hrs, Qt::LeftButton);
        EXPECT_EQ(fields(panel), QStringLiteral("00:00:00"));
        panel.cmdDone->click();
    });
    EXPECT_EQ(gvTimePanel_Show(QStringLiteral("02:00:00 PM"), false, QStringLiteral("Time"), true, false),
              QVariant(QStringLiteral("00:00:00")));
}

TEST_F(TimePanel, ArrowsStepOnceRepeatWhileHeldAndJumpOnRightClick)
{
    modal.then([](QWidget* w) {
        auto& panel = as<frmTimePanel>(w);
        // The right button jumps instead of stepping: up takes the hour from 02 to 11, down takes
        // it to 01. The left click then steps by one, back to 02.
        QTest::mouseClick(panel.imgAdjustTimeUp, Qt::RightButton);
        EXPECT_EQ(panel.txtTime_HH->text(), QStringLiteral("11"));
        QTest::mouseClick(panel.imgAdjustTimeDown, Qt::RightButton);
        EXPECT_EQ(panel.txtTime_HH->text(), QStringLiteral("01"));
        QTest::mouseClick(panel.imgAdjustTimeUp, Qt::LeftButton);
        EXPECT_EQ(panel.txtTime_HH->text(), QStringLiteral("02"));

        // Held: the first repeat 155 ms after the press, then every 55 ms, and one more on release.
        panel.txtTime_MM->setFocus();
        QTest::mouseClick(panel.lblTime_MM, Qt::LeftButton);
        // The press alone changes nothing. Counted from it, the steps come at 155, 210, 265 and
        // 320 ms, taking the minutes from 30 to 26, and the release makes it 25.
        QTest::mousePress(panel.imgAdjustTimeDown, Qt::LeftButton);
        platform::ui::advance(0.154);
        EXPECT_EQ(panel.txtTime_MM->text(), QStringLiteral("30"));
        platform::ui::advance(0.001);
        EXPECT_EQ(panel.txtTime_MM->text(), QStringLiteral("29"));
        platform::ui::advance(0.054);
        EXPECT_EQ(panel.txtTime_MM->text(), QStringLiteral("29"));
        platform::ui::advance(0.001);
        EXPECT_EQ(panel.txtTime_MM->text(), QStringLiteral("28"));
        platform::ui::advance(0.110);
        EXPECT_EQ(panel.txtTime_MM->text(), QStringLiteral("26"));
        QTest::mouseRelease(panel.imgAdjustTimeDown, Qt::LeftButton);
        EXPECT_EQ(panel.txtTime_MM->text(), QStringLiteral("25"));
        EXPECT_FALSE(panel.tmrAdjustTime->isEnabled());
        // A whole further second without a change shows that the release ended the repeating.
        platform::ui::advance(1);
        EXPECT_EQ(panel.txtTime_MM->text(), QStringLiteral("25"));
        panel.cmdDone->click();
    });
    EXPECT_EQ(gvTimePanel_Show(QStringLiteral("02:30:00 PM"), false, QStringLiteral("Time"), true, false),
              QVariant(QStringLiteral("02:25:00 PM")));
}

TEST_F(TimePanel, AnEntryThatIsNoTimeIsReported)
{
    // The error message needs its answer queued before the call. The panel still opens, with "HH"
    // in the hour box in place of a number, and Cancel hands the unreadable text back.
    recorder.answer(platform::ui::OK);
    modal.then([](QWidget* w) {
        auto& panel = as<frmTimePanel>(w);
        EXPECT_EQ(panel.txtTime_HH->text(), QStringLiteral("HH"));
        panel.cmdCancel->click();
    });
    EXPECT_EQ(gvTimePanel_Show(QStringLiteral("half past"), false, QStringLiteral("Time"), true, false),
              QVariant(QStringLiteral("half past")));
    expectMessage(QStringLiteral("13 -- Type mismatch"), QStringLiteral("Date Error!"));
    EXPECT_EQ(recorder.takeBeeps(), 1);
}
