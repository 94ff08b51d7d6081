/*
 * Checks a recorder that answers prompts from a queue, so that code which asks the user can run
 * without one. It installs itself as the prompt handler when built and puts the previous handler
 * back when destroyed. In between, message, input, file, folder and font prompts draw on one
 * shared queue in order, so answers must be queued before the call that needs them. A missing or
 * unfitting answer is noted as a failure, and the caller still gets a harmless result. Messages
 * and input boxes are read back as records, file dialogs from a list of their own.
 */
#include "platform/ui/PromptRecorder.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

TEST(PromptRecorderTest, RecordsMessagesAndAnswersFromTheQueueInOrder)
{
    PromptRecorder rec;
    rec.answer(Yes);
    rec.answer(Cancel);
    EXPECT_EQ(msgBox(QStringLiteral("Delete it?"), YesNo | Question, QStringLiteral("Delete -- Confirmation")), Yes);
    EXPECT_EQ(msgBox(QStringLiteral("Save?"), YesNoCancel | Exclamation | DefaultButton2), Cancel);
    EXPECT_TRUE(rec.failures().isEmpty());
    EXPECT_EQ(rec.pendingAnswers(), 0);

    ASSERT_EQ(rec.records().size(), 2);
    // takeNext gives an empty optional once every record has been looked at, so the size is
    // asserted before the two results are dereferenced.
    const PromptRecord first = *rec.takeNext();
    EXPECT_EQ(first.text, QStringLiteral("Delete it?"));
    EXPECT_EQ(first.title, QStringLiteral("Delete -- Confirmation"));
    EXPECT_EQ(first.buttons(), QStringLiteral("YesNo"));
    EXPECT_EQ(first.icon(), QStringLiteral("Question"));
    EXPECT_EQ(first.answer, Yes);
    const PromptRecord second = *rec.takeNext();
    EXPECT_EQ(second.title, applicationTitle()); // an empty title shows the application's
    // The style is one number combining buttons, icon and default button, and the helper picks out
    // the last of these, here from YesNoCancel, Exclamation and DefaultButton2.
    EXPECT_EQ(defaultButtonOf(second.style), int(DefaultButton2));
    EXPECT_EQ(rec.uncheckedCount(), 0);
    EXPECT_FALSE(rec.takeNext().has_value());
}

// A title bar has one line: a title made from a two-line column caption shows a blank at its break.
TEST(PromptRecorderTest, TitlesShowTheirLineBreaksAsBlanks)
{
    PromptRecorder rec;
    rec.answer(OK);
    rec.answer(OK);
    rec.answerInput(QStringLiteral("x"));
    msgBox(QStringLiteral("Bad date."), OKOnly, QStringLiteral("*Effective\rDate -- Edit Warning"));
    // The pair \r\n is one break and gives one blank, not two.
    msgBox(QStringLiteral("Bad date."), OKOnly, QStringLiteral("*Exp.\r\nDate -- Edit Warning"));
    inputBox(QStringLiteral("Which?"), QStringLiteral("Start\nDate"));
    EXPECT_EQ(rec.takeNext()->title, QStringLiteral("*Effective Date -- Edit Warning"));
    EXPECT_EQ(rec.takeNext()->title, QStringLiteral("*Exp. Date -- Edit Warning"));
    EXPECT_EQ(rec.takeNext()->title, QStringLiteral("Start Date"));
}

TEST(PromptRecorderTest, APromptWithoutAFittingAnswerFailsAndAnswersSafely)
{
    PromptRecorder rec;
    QStringList seen;
    rec.setFailureCallback([&](const QString& f) { seen << f; });
    // The fallback is the answer that commits to least: Cancel where the box has it, No for YesNo,
    // Abort for AbortRetryIgnore, and OK only where there is no other button.
    const struct {
        int style;
        MsgResult safe;
    } cases[] = {
        {OKOnly, OK}, {OKCancel, Cancel}, {YesNo, No}, {YesNoCancel, Cancel}, {RetryCancel, Cancel},
        {AbortRetryIgnore, Abort},
    };
    for (const auto& c : cases)
        EXPECT_EQ(msgBox(QStringLiteral("Unexpected"), c.style), c.safe) << c.style;
    EXPECT_EQ(rec.failures().size(), 6);
    // The callback gets the same texts in the same order as the stored list, one for each of the
    // six boxes.
    EXPECT_EQ(seen, rec.failures());
    EXPECT_TRUE(rec.failures().first().contains(QStringLiteral("Unexpected")));

    // An answer that the box does not offer is a failure too, and is used up.
    rec.clearFailures();
    rec.answer(Yes);
    EXPECT_EQ(msgBox(QStringLiteral("Only OK here"), OKOnly), OK);
    ASSERT_EQ(rec.failures().size(), 1);
    EXPECT_TRUE(rec.failures().first().contains(QStringLiteral("answer Yes")));
    EXPECT_EQ(rec.pendingAnswers(), 0);
    // The record keeps the mark although the caller was given OK, so a fallback can be told from a
    // queued answer.
    EXPECT_TRUE(rec.records().last().unanswered);
}

// What happens elsewhere while a box is open: one action a box, run before its answer is taken; a
// text it returns fails that box.
TEST(PromptRecorderTest, RunsAnActionWhileEachBoxIsOpen)
{
    PromptRecorder rec;
    QStringList order;
    // The count taken here is 0 because a box is recorded only after its action has run. The empty
    // text returned means that nothing went wrong.
    rec.whileNextBoxOpen([&] {
        order << QStringLiteral("first while open, answered: %1").arg(rec.records().size());
        return QString();
    });
    rec.whileNextBoxOpen([&] {
        order << QStringLiteral("second");
        return QStringLiteral("error 3260");
    });
    rec.answer(Yes);
    rec.answerInput(QStringLiteral("2004"));
    rec.answer(OK);
    EXPECT_EQ(msgBox(QStringLiteral("Go on?"), YesNo), Yes);
    // The action's error text fails this box but does not change its answer: the input still
    // returns 2004.
    EXPECT_EQ(inputBox(QStringLiteral("Year?")), QStringLiteral("2004"));
    // Two actions were queued for three boxes, so this one opens with none to run and the order
    // list stays at two entries.
    msgBox(QStringLiteral("Done."));
    EXPECT_EQ(order, (QStringList{QStringLiteral("first while open, answered: 0"), QStringLiteral("second")}));
    ASSERT_EQ(rec.failures().size(), 1);
    EXPECT_TRUE(rec.failures().first().contains(QStringLiteral("while the input box \"Year?\"")));
    EXPECT_TRUE(rec.failures().first().endsWith(QStringLiteral("was open: error 3260")));
    EXPECT_EQ(rec.records().size(), 3);
}

TEST(PromptRecorderTest, InputBoxesAreRecordedLikeMessages)
{
    PromptRecorder rec;
    // The four answers meet five calls. The text is returned as typed, OK accepts the prefilled
    // "pre", Cancel gives an empty optional without a failure, and the file path is used up as the
    // first failure. The fifth call finds the queue empty and is the second.
    rec.answerInput(QStringLiteral("2004"));
    rec.answer(OK);
    rec.answer(Cancel);
    rec.answerFile(QStringLiteral("/tmp/x")); // does not fit an input box
    EXPECT_EQ(inputBox(QStringLiteral("Enter a 'YEAR'"), QStringLiteral("Year Entry")), QStringLiteral("2004"));
    EXPECT_EQ(inputBox(QStringLiteral("p"), QString(), QStringLiteral("pre")), QStringLiteral("pre"));
    EXPECT_FALSE(inputBox(QStringLiteral("p")).has_value());
    EXPECT_FALSE(inputBox(QStringLiteral("p")).has_value());
    EXPECT_EQ(rec.failures().size(), 1);
    EXPECT_FALSE(inputBox(QStringLiteral("nothing queued")).has_value());
    EXPECT_EQ(rec.failures().size(), 2);

    // Each of the five calls leaves a record, the two failed ones included.
    ASSERT_EQ(rec.records().size(), 5);
    EXPECT_EQ(rec.records()[0].kind, PromptRecord::Kind::Input);
    EXPECT_EQ(rec.records()[0].text, QStringLiteral("Enter a 'YEAR'"));
    EXPECT_EQ(rec.records()[0].title, QStringLiteral("Year Entry"));
    EXPECT_EQ(rec.records()[0].input, QStringLiteral("2004"));
    EXPECT_EQ(rec.records()[2].answer, Cancel);
}

TEST(PromptRecorderTest, FileDialogsReportCancelAsTheCommonDialogError)
{
    PromptRecorder rec;
    FileOpenRequest request{QStringLiteral("Locate Microsoft Access"), QStringLiteral("/opt"),
                            QStringLiteral("MSAccess.exe |MSAccess.exe"), 1, 0, true};
    rec.answerFile(QStringLiteral("/opt/msaccess"));
    rec.answerFileCancel();
    FileDialogResult chosen = showOpen(request);
    EXPECT_EQ(chosen.path, QStringLiteral("/opt/msaccess"));
    EXPECT_EQ(chosen.error, 0);
    FileDialogResult cancelled = showOpen(request);
    EXPECT_TRUE(cancelled.path.isEmpty());
    EXPECT_EQ(cancelled.error, kCancelError);
    // With cancelError off a cancel reports 0, the same as a choice does, so the error alone no
    // longer tells the two apart.
    request.cancelError = false;
    rec.answerFileCancel();
    EXPECT_EQ(showOpen(request).error, 0);
    // Dialogs are kept apart from the messages.
    EXPECT_TRUE(rec.records().isEmpty());
    // The cancelled dialogs are listed too: one choice and two cancels make three.
    ASSERT_EQ(rec.dialogs().size(), 3);
    EXPECT_EQ(rec.dialogs()[0].title, QStringLiteral("Locate Microsoft Access"));
    EXPECT_EQ(rec.dialogs()[0].filter, QStringLiteral("MSAccess.exe |MSAccess.exe"));
    EXPECT_TRUE(rec.failures().isEmpty());
}

TEST(PromptRecorderTest, FolderAndFontDialogsAnswerFromTheSameQueue)
{
    PromptRecorder rec;
    rec.answerFile(QStringLiteral("/srv/data"));
    rec.answerFile(QStringLiteral("Courier New,10.5,bold"));
    rec.answerFileCancel();
    EXPECT_EQ(browseForFolder(QStringLiteral("Browse")), QStringLiteral("/srv/data"));
    const FontChoice initial{QStringLiteral("MS Sans Serif"), 12, true, true};
    const FontDialogResult font = showFont({QStringLiteral("Select Font"), initial, 66561, true});
    ASSERT_TRUE(font.font.has_value());
    // An answer is laid over the initial font, and what it leaves out stays. "Courier
    // New,10.5,bold" over size 12 with both flags set changes the name and the size, while the
    // last flag, which it does not mention, remains true.
    EXPECT_EQ(*font.font, (FontChoice{QStringLiteral("Courier New"), 10.5, true, true}));
    const FontDialogResult cancelled = showFont({QStringLiteral("Select Font"), initial, 66561, true});
    EXPECT_FALSE(cancelled.font.has_value());
    EXPECT_EQ(cancelled.error, kCancelError);
    EXPECT_EQ(parseFontAnswer(QStringLiteral("Arial"), initial), (FontChoice{QStringLiteral("Arial"), 12, true, true}));
    // "regular" clears both style flags, and the size may come after the style as well as before
    // it.
    EXPECT_EQ(parseFontAnswer(QStringLiteral("Arial,regular,9"), initial), (FontChoice{QStringLiteral("Arial"), 9, false, false}));
}

// takeBeeps gives the beeps since it was last called and starts again from there, while beeps()
// keeps the total: 2, then 1, then 0 taken, 3 in all.
TEST(PromptRecorderTest, CountsBeepsSinceTheLastLook)
{
    PromptRecorder rec;
    beep();
    beep();
    EXPECT_EQ(rec.takeBeeps(), 2);
    beep();
    EXPECT_EQ(rec.takeBeeps(), 1);
    EXPECT_EQ(rec.takeBeeps(), 0);
    EXPECT_EQ(rec.beeps(), 3);
}

// Each recorder puts back the handler it found, so nested ones must end in the reverse order of
// their making, as scopes do. The first check also needs every earlier recorder to be gone.
TEST(PromptRecorderTest, InstallsItselfAndRestoresThePreviousHandler)
{
    EXPECT_EQ(promptHandler(), nullptr);
    {
        PromptRecorder outer;
        {
            PromptRecorder inner;
            EXPECT_EQ(promptHandler(), &inner);
        }
        EXPECT_EQ(promptHandler(), &outer);
    }
    EXPECT_EQ(promptHandler(), nullptr);
}

// \r\n, \r and \n compare as the same single break, but the number of breaks counts, and so does a
// trailing blank.
TEST(PromptRecorderTest, ComparesTextsWithAnyLineBreak)
{
    EXPECT_TRUE(PromptRecorder::sameText(QStringLiteral("a\r\nb\rc\nd"), QStringLiteral("a\nb\nc\r\nd")));
    EXPECT_FALSE(PromptRecorder::sameText(QStringLiteral("a\n\nb"), QStringLiteral("a\nb")));
    EXPECT_FALSE(PromptRecorder::sameText(QStringLiteral("a "), QStringLiteral("a")));
}

// Each name must lead back to its own button. Reading a name ignores case, an unknown name gives
// an empty optional, and a style without an icon has an empty icon name.
TEST(PromptRecorderTest, NamesButtonsAsScriptsWriteThem)
{
    for (MsgResult r : {OK, Cancel, Abort, Retry, Ignore, Yes, No})
        EXPECT_EQ(buttonFromName(buttonName(r)), r);
    EXPECT_EQ(buttonFromName(QStringLiteral("yes")), Yes);
    EXPECT_FALSE(buttonFromName(QStringLiteral("Maybe")).has_value());
    EXPECT_EQ(iconName(YesNo | Critical), QStringLiteral("Critical"));
    EXPECT_EQ(iconName(OKOnly), QString());
}

// Boxes that take the activation, as shown ones do: the focus widget sees the focus go and come
// back with the active-window reason, and its window is active again after each answer; queued
// boxes (the default) touch no focus.
TEST(PromptRecorderTest, BoxesCanTakeTheActivationWhileAnswered)
{
    QLineEdit box;
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    box.setFocus();
    // Logs each focus change as its direction and the number of its reason, such as "out" followed
    // by that number. It returns false so that the line edit still handles the event itself.
    struct FocusLog : QObject {
        QStringList seen;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::FocusOut || e->type() == QEvent::FocusIn)
                seen << QStringLiteral("%1 %2").arg(e->type() == QEvent::FocusIn ? "in" : "out").arg(static_cast<QFocusEvent*>(e)->reason());
            return false;
        }
    } log;
    // Installed only after the box has its focus, so the log starts empty and holds nothing but
    // what the prompts cause.
    box.installEventFilter(&log);

    PromptRecorder rec;
    rec.answer(OK);
    msgBox(QStringLiteral("Queued."), OKOnly);
    EXPECT_TRUE(log.seen.isEmpty());

    rec.setBoxesTakeActivation(true);
    rec.answer(OK);
    rec.answerInput(QStringLiteral("x"));
    msgBox(QStringLiteral("Shown."), OKOnly);
    EXPECT_EQ(inputBox(QStringLiteral("Name?")), QStringLiteral("x"));
    // Built in the same form as the log's entries, so the comparison covers the reason as well as
    // the direction.
    const QString out = QStringLiteral("out %1").arg(Qt::ActiveWindowFocusReason);
    const QString in = QStringLiteral("in %1").arg(Qt::ActiveWindowFocusReason);
    // Two boxes were shown, a message and an input, and each one accounts for one out and one in.
    EXPECT_EQ(log.seen, (QStringList{out, in, out, in}));
    EXPECT_EQ(QApplication::activeWindow(), &box);
    EXPECT_EQ(QApplication::focusWidget(), &box);
    EXPECT_TRUE(rec.failures().isEmpty());
    box.removeEventFilter(&log);
}

} // namespace
