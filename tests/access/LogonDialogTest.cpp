/*
 * Drives the log-on dialog through its own boxes and buttons, in both its log-on and its
 * change-password mode, against a workgroup that SetUp fills with three users. In the tests that
 * go through show(), a step runs while the dialog is modal and the dialog comes back still loaded,
 * so its results can be read before the test deletes it. The messages raised meanwhile wait in the
 * fixture's recorder, from which the tests take them in the order they appeared. Stored passwords
 * are checked through a new Workgroup object, not through what the dialog reports.
 */
#include "foundation/InstalledFixture.h"

#include "access/UserAdministration.h"
#include "access/frmLogonAndPassword.h"
#include "foundation/AppDatabase.h"
#include "foundation/modRegistry.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Timer.h"
#include "support/FifoProbe.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <optional>

using namespace zefra;
namespace ui = platform::ui;

namespace {

// Selecting everything first makes insert replace what the box held, so an empty text clears it.
void type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    box->selectAll();
    box->insert(text);
}

} // namespace

// Each user stands for one outcome: "clerk" has a password and belongs to Users, "fresh" belongs
// to Users with an empty password and is made to change it, and "outsider" has a good password but
// no group, which the dialog answers as it does an unknown id.
class LogonDialog : public InstalledFixture {
protected:
    void SetUp() override
    {
        InstalledFixture::SetUp();
        // The title is shared by the whole program, so it is kept here for TearDown to put back;
        // the tests compare window and message titles that begin with the one set next.
        previousTitle = ui::applicationTitle();
        ui::setApplicationTitle(QStringLiteral("Corvantis"));
        gbSounds = true;
        // Creating users and members is subject to the authorizer; this one lasts until SetUp
        // returns, so the tests themselves run without its permissions.
        const platform::security::ScopedAuthorizer allowAll(platform::security::allowEverything);
        platform::security::Workgroup wg;
        wg.append(wg.createUser(QStringLiteral("clerk"), QStringLiteral("KWDRHoml"), QStringLiteral("abc")));
        wg.addMember(QStringLiteral("Users"), QStringLiteral("clerk"));
        wg.append(wg.createUser(QStringLiteral("fresh"), QStringLiteral("KWDRHoml"), QString()));
        wg.addMember(QStringLiteral("Users"), QStringLiteral("fresh"));
        wg.append(wg.createUser(QStringLiteral("outsider"), QStringLiteral("KWDRHoml"), QStringLiteral("abc")));
    }
    void TearDown() override
    {
        ui::setApplicationTitle(previousTitle);
        // A successful log-on leaves its id in this global, and a later test expects to find it
        // empty.
        gsLogon_User_Id.clear();
        InstalledFixture::TearDown();
    }
    QString previousTitle;
    // Shows a fresh dialog with the presets, runs the step inside it, returns it still loaded.
    frmLogonAndPassword* show(const std::function<void(frmLogonAndPassword*)>& step,
                              const std::function<void(frmLogonAndPassword*)>& preset = {})
    {
        // The dialog has no parent and is not deleted here: the caller owns it and has to delete
        // it after reading the results.
        auto* dialog = new frmLogonAndPassword;
        if (preset)
            preset(dialog);
        ui::ModalScript script;
        // The script has to be in place before showModal, which returns only when the dialog is
        // done. The step therefore has to end the dialog itself, by a successful OK, Cancel or
        // close.
        script.then([&](QWidget* w) { step(static_cast<frmLogonAndPassword*>(w)); });
        ui::showModal(dialog);
        EXPECT_TRUE(script.failures().isEmpty());
        return dialog;
    }
};

TEST_F(LogonDialog, OffersTheLastUserAndLogsOn)
{
    gbRegistry_Writable = true;
    // Written before the dialog exists, since the id is expected in the box as soon as the dialog
    // shows.
    platform::registry::setStringValue(platform::registry::HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Veltmar\\Corvantis"),
                                       QStringLiteral("LastUser_Id"), QStringLiteral("clerk"));
    frmLogonAndPassword* d = show([](frmLogonAndPassword* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Corvantis Login"));
        EXPECT_EQ(w->txtUser_Id->text(), QStringLiteral("clerk"));
        EXPECT_TRUE(w->cmdOK->isEnabled());
        // A box below the window's lower edge still reports itself visible, so it counts as shown
        // only if it also lies within the height. In log-on mode the new password may be hidden
        // either way.
        EXPECT_FALSE(w->txtNewPassword->isVisible() && w->txtNewPassword->geometry().bottom() < w->height());
        type(w->txtCurrentPassword, QStringLiteral("abc"));
        w->cmdOK->click();
    });
    EXPECT_TRUE(d->Successfull());
    EXPECT_EQ(d->User_Id.toString(), QStringLiteral("clerk"));
    EXPECT_EQ(d->PassWord.toString(), QStringLiteral("abc"));
    EXPECT_EQ(gsLogon_User_Id, QStringLiteral("clerk"));
    // A plain log-on raises no message at all.
    EXPECT_EQ(recorder.records().size(), 0);
    delete d;
}

TEST_F(LogonDialog, RefusalsInTheirOrderDisableOK)
{
    // The message is compared as a beginning only, so the "nobody" row can give a shortened text.
    // Its answer starts like the one for "outsider", so the two cannot be told apart by it; the
    // "clerk" row differs from the stored "abc" in letter case alone.
    struct Case {
        const char* user;
        const char* password;
        const char* message;
        const char* icon;
    };
    const Case cases[] = {
        {"", "", "You MUST enter a User Id.", "Exclamation"},
        {"outsider", "abc",
         "The 'User Id' you have entered is not defined to this Zefra Workgroup.  Double check your entry and try again.  "
         "\r\n\r\nIf this problem persists, contact the Zefra Manager/System Administrator.",
         "Information"},
        {"nobody", "abc", "The 'User Id' you have entered is not defined", "Information"},
        {"clerk", "ABC",
         "The 'Password' you have entered is not valid for this 'User Id'.  Double check your entry and try again.  "
         "\r\n\r\nIf this problem persists, contact the Zefra Manager/System Administrator.",
         "Information"},
    };
    for (const Case& c : cases) {
        frmLogonAndPassword* d = show([&](frmLogonAndPassword* w) {
            type(w->txtUser_Id, QLatin1String(c.user));
            type(w->txtCurrentPassword, QLatin1String(c.password));
            // click() does nothing on a disabled button, so OK is switched on by hand to reach the
            // dialog's own refusal even with both boxes empty.
            w->cmdOK->setEnabled(true);
            w->cmdOK->click();
            EXPECT_FALSE(w->cmdOK->isEnabled()) << c.user;
            EXPECT_TRUE(w->isVisible());
            // Editing the password enables OK again.
            if (*c.user) {
                type(w->txtCurrentPassword, QStringLiteral("x"));
                EXPECT_TRUE(w->cmdOK->isEnabled()) << c.user;
            }
            // A refusal leaves the dialog open, so the step has to cancel it or showModal would
            // not return.
            w->cmdCancel->click();
        });
        EXPECT_FALSE(d->Successfull());
        const auto shown = recorder.takeNext();
        // An ASSERT, because the lines below dereference the record.
        ASSERT_TRUE(shown) << c.user;
        EXPECT_TRUE(shown->text.startsWith(QLatin1String(c.message))) << shown->text.toStdString();
        EXPECT_EQ(shown->title, QStringLiteral("Corvantis Login"));
        EXPECT_EQ(shown->icon(), QLatin1String(c.icon));
        // Taking the beeps also clears the count, so each row has to produce exactly one of its
        // own.
        EXPECT_EQ(recorder.takeBeeps(), 1);
        delete d;
    }
}

// An id typed in other letter cases, beyond ASCII too, logs on as the stored user and is then
// spelled as the workgroup spells it.
TEST_F(LogonDialog, IdsThatFoldAlikeLogOnAsTheStoredUser)
{
    {
        // The inner block drops this permission before any dialog is shown, so the log-on runs
        // without it.
        const platform::security::ScopedAuthorizer allowAll(platform::security::allowEverything);
        platform::security::Workgroup wg;
        wg.append(wg.createUser(QStringLiteral("Zoë"), QStringLiteral("KWDRHoml"), QStringLiteral("pw")));
        wg.addMember(QStringLiteral("Users"), QStringLiteral("Zoë"));
    }
    for (const QString& typed : {QStringLiteral("ZOË"), QStringLiteral("CLERK")}) {
        SCOPED_TRACE(typed.toStdString());
        frmLogonAndPassword* d = show([&](frmLogonAndPassword* w) {
            type(w->txtUser_Id, typed);
            type(w->txtCurrentPassword, typed == u"CLERK" ? QStringLiteral("abc") : QStringLiteral("pw"));
            w->cmdOK->click();
        });
        EXPECT_TRUE(d->Successfull());
        EXPECT_EQ(d->User_Id.toString(), typed == u"CLERK" ? QStringLiteral("clerk") : QStringLiteral("Zoë"));
        // The box is rewritten too: after typing "CLERK" it reads "clerk".
        EXPECT_EQ(d->txtUser_Id->text(), d->User_Id.toString());
        delete d;
    }
    EXPECT_TRUE(gbName_IsListed({QStringLiteral("Zoë")}, QStringLiteral("ZOË")));
    // Folding covers letter case, not accents: "ZOË" matches "Zoë", "ZOE" does not.
    EXPECT_FALSE(gbName_IsListed({QStringLiteral("Zoë")}, QStringLiteral("ZOE")));
}

// A damaged workgroup file is named as such, never taken for an unknown user id; one that is not a
// regular file (a FIFO would hold the log-on until something writes to it) is said to be none, unopened.
TEST_F(LogonDialog, ADamagedWorkgroupFileIsNamedNotTakenForAnUnknownId)
{
    struct Case {
        const char* what;
        QByteArray contents;
        const char* text;
        bool fifo = false;
    };
    const Case cases[] = {
        {"garbage", QByteArray(8192, 'z'), "cannot be read"},
        {"zero bytes", QByteArray(), "cannot be read"},
        {"a FIFO", QByteArray(), "is not a regular file", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the branch so that it outlives the dialog and can still tell afterwards
        // whether the file was opened.
        std::optional<testsupport::FifoProbe> probe;
        if (c.fifo) {
            // The regular file has to go first, as a FIFO cannot be made under a name already in
            // use.
            ASSERT_TRUE(QFile::remove(install.workGroupMdw));
            probe.emplace(install.workGroupMdw);
            ASSERT_TRUE(probe->made());
        } else {
            QFile mdw(install.workGroupMdw);
            ASSERT_TRUE(mdw.open(QIODevice::WriteOnly | QIODevice::Truncate));
            mdw.write(c.contents);
            mdw.close();
        }
        frmLogonAndPassword* d = show([](frmLogonAndPassword* w) {
            type(w->txtUser_Id, QStringLiteral("clerk"));
            type(w->txtCurrentPassword, QStringLiteral("abc"));
            w->cmdOK->click();
            // The refused log-on leaves the dialog open; Cancel ends it.
            w->cmdCancel->click();
        });
        EXPECT_FALSE(d->Successfull());
        const auto shown = recorder.takeNext();
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->text.contains(QLatin1String(c.text)) && shown->text.contains(install.workGroupMdw))
            << shown->text.toStdString();
        EXPECT_FALSE(shown->text.contains(QStringLiteral("not defined")));
        // The probe is empty in the rows without a FIFO, so it is tested before it is asked.
        EXPECT_FALSE(probe && probe->opened());
        // Cleared without a count, so that the beeps of one row do not remain for the next.
        recorder.takeBeeps();
        delete d;
    }
}

// The password check takes a third of a second and more (Argon2id): the pointer shows the hourglass
// from its start, and the input the user makes meanwhile, which the window system holds until the
// program takes input again, is dropped then instead of reaching the window that shows after the
// dialog (here a window standing for the main window: the dialog is shown without blocking it).
TEST_F(LogonDialog, InputMadeWhileThePasswordIsCheckedDoesNotReachTheWindowShownAfter)
{
    QPushButton after(QStringLiteral("Post Experience"));
    int clicked = 0;
    QObject::connect(&after, &QPushButton::clicked, [&clicked] { ++clicked; });
    after.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&after));
    // Sent to the window handle and not to the button, so the event is delivered by position and
    // focus as real input would be.
    const std::function<void()> click = [&after] {
        QTest::mouseClick(after.windowHandle(), Qt::LeftButton, {}, after.rect().center());
    };
    const std::function<void()> key = [&after] { QTest::keyClick(after.windowHandle(), Qt::Key_Space); };
    const struct {
        const char* what;
        bool changePassword;
        std::function<void()> input;
    } cases[] = {
        {"a click during the log-on", false, click},
        {"a key during the log-on", false, key},
        {"a click during a change of password", true, click},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clicked = 0;
        auto* dialog = new frmLogonAndPassword;
        // The dialog goes away by itself once closed, so this test has no delete, unlike those
        // that use show().
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->ChangePasswordMode = c.changePassword;
        dialog->User_Id = QStringLiteral("clerk");
        dialog->PassWord = QStringLiteral("abc");
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        if (c.changePassword) {
            // The new password equals the old one, so the clerk's password stays "abc" for any
            // case that follows.
            type(dialog->txtNewPassword, QStringLiteral("abc"));
            type(dialog->txtVerifyNewPassword, QStringLiteral("abc"));
        } else {
            type(dialog->txtUser_Id, QStringLiteral("clerk"));
            type(dialog->txtCurrentPassword, QStringLiteral("abc"));
        }
        // Runs the first time the program takes events once OK is pressed, and queues the input then,
        // as the window system queues what the user does while the check runs.
        bool hourglass = false;
        // Queued before OK is pressed, so it waits until the dialog first takes events. There it
        // notes the pointer and queues the input one step further, behind whatever is already
        // waiting.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                hourglass = ui::hourglassShown() && QGuiApplication::overrideCursor() &&
                            QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
                QMetaObject::invokeMethod(qApp, c.input, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        dialog->cmdOK->click();
        EXPECT_TRUE(dialog->Successfull());
        ui::unloadForm(dialog);
        // Run twice to give a call queued by another queued call its turn; a count of zero then
        // means the input was dropped, not that it is still waiting.
        ui::waitIdle();
        ui::waitIdle();
        // Also proves that the queued call did run; without it a count of zero would say nothing.
        EXPECT_TRUE(hourglass);
        EXPECT_FALSE(ui::hourglassShown());
        EXPECT_EQ(clicked, 0);
    }
    // The window itself takes such input once nothing is being checked.
    QMetaObject::invokeMethod(qApp, click, Qt::QueuedConnection);
    // The counterpart to the zeros above: the same click, queued the same way, does reach the
    // button when no password is being checked.
    ui::waitIdle();
    EXPECT_EQ(clicked, 1);
}

TEST_F(LogonDialog, AnEmptyPasswordMustBeChangedBeforeTheLogOnCompletes)
{
    frmLogonAndPassword* d = show([](frmLogonAndPassword* w) {
        // Kept before the first OK, which does not log on but turns the same dialog into its
        // taller change-password form.
        const int logonHeight = w->height();
        type(w->txtUser_Id, QStringLiteral("fresh"));
        w->cmdOK->click();
        EXPECT_TRUE(w->ChangePasswordMode);
        EXPECT_GT(w->height(), logonHeight);
        EXPECT_FALSE(w->txtUser_Id->isEnabled());
        EXPECT_FALSE(w->cmdOK->isEnabled());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Corvantis Login"));
        type(w->txtNewPassword, QStringLiteral("abc"));
        type(w->txtVerifyNewPassword, QStringLiteral("ABC"));
        // The two entries have to agree in letter case too: "abc" against "ABC" keeps OK disabled.
        EXPECT_FALSE(w->cmdOK->isEnabled());
        type(w->txtVerifyNewPassword, QStringLiteral("abc"));
        EXPECT_TRUE(w->cmdOK->isEnabled());
        w->cmdOK->click();
    });
    EXPECT_EQ(recorder.takeNext()->text, QStringLiteral("Your must change your 'Password'. "));
    EXPECT_TRUE(d->Successfull());
    EXPECT_EQ(d->PassWord.toString(), QStringLiteral("abc"));
    EXPECT_TRUE(platform::security::Workgroup().validate(QStringLiteral("fresh"), QStringLiteral("abc")));
    delete d;
}

// An administrator sets the password while the user is at the forced first change: the user's
// change must not replace it, whether nobody is logged on yet or an administrator is (a log-on as
// another user from the main window).
TEST_F(LogonDialog, AnAdministratorsChangeDuringTheFirstChangeIsNotReplaced)
{
    for (const bool adminLoggedOn : {false, true}) {
        SCOPED_TRACE(adminLoggedOn ? "administrator logged on" : "nobody logged on");
        // Each pass starts with no authorizer installed, so the first one really has nobody who
        // may set passwords.
        platform::security::setAuthorizer(nullptr);
        if (adminLoggedOn) {
            gsUser_Id = QStringLiteral("admin");
            gOpenApplicationDatabase(gsApplicationMdb);
            gUsersAndGroups_InstallAuthorizer();
        }
        // Checks the setup itself: setting a password is permitted only in the pass where the
        // administrator is logged on.
        EXPECT_EQ(platform::security::isAuthorized(platform::security::op::SetPassword), adminLoggedOn);
        {
            // The first pass leaves "Adm1n-set" stored; without this reset to an empty password
            // the second pass would not be forced into a change.
            const platform::security::ScopedAuthorizer allowAll(platform::security::allowEverything);
            platform::security::Workgroup().newPassword(QStringLiteral("fresh"), QString(), QString());
        }
        frmLogonAndPassword* d = show([](frmLogonAndPassword* w) {
            type(w->txtUser_Id, QStringLiteral("fresh"));
            w->cmdOK->click();
            ASSERT_TRUE(w->ChangePasswordMode);
            {
                // Falls between the forced change and the second OK, so the empty password the
                // user logged on with is out of date when the dialog saves. The block ends first,
                // so that save runs under the authorizer of the current pass and not under this
                // one.
                const platform::security::ScopedAuthorizer allowAll(platform::security::allowEverything);
                platform::security::Workgroup().newPassword(QStringLiteral("fresh"), QString(), QStringLiteral("Adm1n-set"));
            }
            type(w->txtNewPassword, QStringLiteral("mine"));
            type(w->txtVerifyNewPassword, QStringLiteral("mine"));
            w->cmdOK->click();
            EXPECT_TRUE(w->isVisible());
            // The refused change keeps the dialog open, so it is closed by hand.
            w->close();
        });
        EXPECT_FALSE(d->Successfull());
        // Messages come out in order: the demand for a change first, the refusal after it.
        recorder.takeNext(); // must change
        EXPECT_TRUE(recorder.takeNext()->text.startsWith(QStringLiteral("Unable to change your 'Password'.")));
        EXPECT_TRUE(platform::security::Workgroup().validate(QStringLiteral("fresh"), QStringLiteral("Adm1n-set")));
        delete d;
        // Undoes the administrator's log-on, so neither the next pass nor a later test inherits
        // the id, the permissions or the open database.
        platform::security::setAuthorizer(nullptr);
        gsUser_Id.clear();
        gCloseApplicationDatabase();
    }
}

TEST_F(LogonDialog, ChangePasswordModeShowsAPaddedCurrentPasswordAndSendsTheRealOne)
{
    frmLogonAndPassword* d = show(
        [](frmLogonAndPassword* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Corvantis Change Password"));
            // The display is filled up to 14 characters: the 3 of "abc" and 11 asterisks. The
            // change below succeeds only if the real password is sent and not this text.
            EXPECT_EQ(w->txtCurrentPassword->text(), QStringLiteral("abc***********"));
            EXPECT_EQ(w->txtUser_Id->text(), QStringLiteral("clerk"));
            EXPECT_FALSE(w->txtCurrentPassword->isEnabled());
            type(w->txtNewPassword, QStringLiteral("n3w"));
            type(w->txtVerifyNewPassword, QStringLiteral("n3w"));
            w->cmdOK->click();
        },
        [](frmLogonAndPassword* w) {
            w->ChangePasswordMode = true;
            w->User_Id = QStringLiteral("clerk");
            w->PassWord = QStringLiteral("abc");
        });
    EXPECT_TRUE(d->Successfull());
    EXPECT_EQ(d->PassWord.toString(), QStringLiteral("n3w"));
    EXPECT_TRUE(gsLogon_User_Id.isEmpty()); // another user's change leaves the logged-on id alone
    EXPECT_TRUE(platform::security::Workgroup().validate(QStringLiteral("clerk"), QStringLiteral("n3w")));
    delete d;

    // A wrong current password: refused, the dialog stays for another try.
    d = show(
        [](frmLogonAndPassword* w) {
            type(w->txtNewPassword, QStringLiteral("x"));
            type(w->txtVerifyNewPassword, QStringLiteral("x"));
            w->cmdOK->click();
            EXPECT_TRUE(w->isVisible());
            w->close();
        },
        [](frmLogonAndPassword* w) {
            w->ChangePasswordMode = true;
            w->User_Id = QStringLiteral("clerk");
            // The stored password is "n3w" by now, so this one is refused.
            w->PassWord = QStringLiteral("wrong");
        });
    EXPECT_FALSE(d->Successfull());
    EXPECT_TRUE(recorder.takeNext()->text.startsWith(QStringLiteral("Unable to change your 'Password'.")));
    delete d;
}

// The dialog is never shown here; only its two formatting methods run. "ab" and "ab**" pad to the
// same 14 characters, so the padded text alone cannot say how much to take off: UnPad has to
// follow the Pad of the same password on the same dialog. A password of 14 characters gets no
// padding, an empty one nothing else.
TEST_F(LogonDialog, PaddingTakesOffExactlyWhatItAdded)
{
    frmLogonAndPassword d;
    struct Case {
        QString password;
        QString shown;
    };
    const Case cases[] = {{QStringLiteral("abc"), QStringLiteral("abc***********")},
                          {QString(), QString(14, u'*')},
                          {QStringLiteral("ab**"), QStringLiteral("ab************")},
                          {QString(14, u'p'), QString(14, u'p')}};
    for (const Case& c : cases) {
        EXPECT_EQ(d.msFmtCurrentPassword_Pad(c.password), c.shown);
        EXPECT_EQ(d.msFmtCurrentPassword_UnPad(c.shown), c.password);
    }
}

// Each caption is drawn whole in the program's font: "Verify New Password:" lost its "V" when the
// right-aligned label was narrower than its text.
TEST_F(LogonDialog, EveryCaptionFitsItsLabelInTheShippedFont)
{
    // The font belongs to the whole application, so it is put back at the end for the tests that
    // follow.
    const QFont previous = QApplication::font();
    platform::ui::installClassicFonts();
    {
        // Built only after the fonts are installed, so its labels are laid out and measured in
        // them; the block destroys it before the old font returns.
        frmLogonAndPassword dialog;
        for (QLabel* label : dialog.lblLabels) {
            QString shown = label->text();
            shown.remove(u'&');
            const QFontMetrics fm(label->font());
            EXPECT_LE(fm.horizontalAdvance(shown), label->contentsRect().width()) << shown.toStdString();
            // A label widened towards the left must not begin outside the dialog, where its first
            // letter would be cut as well.
            EXPECT_GE(label->x(), 0) << shown.toStdString();
        }
        // The labels still end where they did, beside their boxes.
        EXPECT_LE(dialog.lblLabels[2]->geometry().right(), dialog.txtVerifyNewPassword->x());
    }
    QApplication::setFont(previous);
}
