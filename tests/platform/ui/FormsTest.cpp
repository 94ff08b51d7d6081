/*
 * Checks the registry of loaded windows: load order, look-up, unloading and what takes a window
 * out. The windows are real widgets whose close can be refused or logged, so each test compares
 * the registry with what the windows saw. Most live on the test's stack and are destroyed before
 * TearDown runs, so the registry must have dropped them by then.
 */
#include "platform/ui/Forms.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

class frmSample : public QWidget {
    Q_OBJECT
public:
    bool refuse = false;
    // Borrowed, and may be null, which records nothing; the list has to outlive the window's last
    // close.
    QStringList* log = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // A refused close returns before the log, so the log holds accepted closes only.
        if (refuse) {
            e->ignore();
            return;
        }
        if (log)
            *log << objectName();
        e->accept();
    }
};

class FormsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        unloadAllForms();
        // Deferred deletes wait for an event loop, and none runs between tests, so they are
        // delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(FormsTest, KeepsLoadOrderAndFindsByNameOrClass)
{
    frmSample a, b, c;
    a.setObjectName(QStringLiteral("frmZefra_Main"));
    b.setObjectName(QStringLiteral("frmPersonOrgInfo"));
    registerForm(&a);
    registerForm(&b);
    registerForm(&c);
    // The repeat does not move it to the end either: the order stays a, b, c.
    registerForm(&a); // once only
    EXPECT_EQ(loadedForms(), (QList<QWidget*>{&a, &b, &c}));
    EXPECT_EQ(findForm(QStringLiteral("FRMPERSONORGINFO")), &b);
    EXPECT_EQ(findForm(QStringLiteral("frmSample")), &c); // by class, the last loaded first
    EXPECT_EQ(findForm<frmSample>(), &c);
    EXPECT_EQ(findForm(QStringLiteral("frmNone")), nullptr);
}

TEST_F(FormsTest, UnloadsAllFromLastToFirstPassingOverRefusals)
{
    QStringList closed;
    frmSample a, b, c, d;
    for (auto [w, name] : {std::pair{&a, "a"}, {&b, "b"}, {&c, "c"}, {&d, "d"}}) {
        w->setObjectName(QString::fromLatin1(name));
        w->log = &closed;
        registerForm(w);
        w->show();
    }
    b.refuse = true;
    // Goes d, c, b, a; b refuses, yet a is still closed, and b alone stays loaded.
    unloadAllForms();
    EXPECT_EQ(closed, (QStringList{QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(loadedForms(), (QList<QWidget*>{&b}));
    b.refuse = false;
}

TEST_F(FormsTest, TheCloseBoxUnloadsButHidingDoesNot)
{
    frmSample a;
    registerForm(&a);
    a.show();
    a.hide();
    EXPECT_TRUE(isLoaded(&a));
    a.show();
    a.close(); // as the close box does
    EXPECT_FALSE(isLoaded(&a));

    // A refused close followed later by a plain hide leaves the window loaded.
    frmSample b;
    b.refuse = true;
    registerForm(&b);
    b.show();
    EXPECT_FALSE(b.close());
    // Runs whatever the refused close left pending, so that the hide comes as a separate step.
    QCoreApplication::processEvents();
    b.hide();
    EXPECT_TRUE(isLoaded(&b));
    b.refuse = false;
}

TEST_F(FormsTest, DestroyedWindowsLeaveTheRegistry)
{
    auto* w = new frmSample;
    registerForm(w);
    EXPECT_EQ(formCount(), 1);
    // Deleted without a close, so its destruction alone must bring the count from 1 to 0.
    delete w;
    EXPECT_EQ(formCount(), 0);
    // No window counts as unloaded, not as a refusal.
    EXPECT_TRUE(unloadForm(nullptr));
}

} // namespace

#include "FormsTest.moc"
