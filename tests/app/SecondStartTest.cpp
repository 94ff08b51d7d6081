#include <gtest/gtest.h>

#include "app/Startup.h"
#include "foundation/SingleInstance.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocalServer>
#include <QWidget>

using namespace zefra;

// A second start while the first is still at its log-on: the first answers by bringing its log-on
// forward (the keys for the main window's menu are not typed into it), so the second ends instead
// of running a copy of its own.
TEST(SecondStart, DuringTheLogOnTheRunningCopyAnswersWithTheWindowItShows)
{
    const QString name = QStringLiteral("corvantis-logon-%1").arg(QCoreApplication::applicationPid());
    SingleInstance running(name);
    ASSERT_EQ(running.check(QString()), SingleInstance::Outcome::Alone);
    running.setActivator(gbActivateRunningWindow);

    // Nothing shown yet: no window to bring forward.
    SingleInstance early(name);
    EXPECT_EQ(early.check(QStringLiteral("%(){DOWN}X"), 2000), SingleInstance::Outcome::NoWindow);

    QWidget logon;
    logon.setObjectName(QStringLiteral("frmLogonAndPassword"));
    auto* userId = new QLineEdit(&logon);
    logon.show();
    userId->setFocus();
    SingleInstance later(name);
    EXPECT_EQ(later.check(QStringLiteral("%(){DOWN}X"), 2000), SingleInstance::Outcome::Activated);
    EXPECT_TRUE(userId->text().isEmpty());
    EXPECT_FALSE(later.isListening());
}

// Two starts at the same moment: one claims the instance, the other asks it instead of listening too.
TEST(SecondStart, OnlyOneOfTwoSimultaneousStartsClaimsTheInstance)
{
    const QString name = QStringLiteral("corvantis-claim-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    ASSERT_EQ(first.check(QString()), SingleInstance::Outcome::Alone);
    // The socket is gone (as in the moment before the first listens), the claim is not.
    QLocalServer::removeServer(name);
    SingleInstance second(name);
    EXPECT_EQ(second.check(QString(), 300), SingleInstance::Outcome::NoWindow);
    EXPECT_FALSE(second.isListening());
}
