#pragma once

#include <gtest/gtest.h>

#include "platform/security/PasswordHash.h"
#include "platform/ui/HeldLock.h"
#include "platform/ui/Prompts.h"
#include "support/LeakSuppressions.h"
#include "support/TemporaryFolder.h"

#include <QApplication>

// The main of every test binary: the run's temporary folder, one QApplication, offscreen so widgets
// can be made without a display, password hashes at libsodium's minimum Argon2id cost (tests of the cost set it
// themselves), a prompt under a held lock made a test failure, then `configure` (what the program sets before its first call), then the tests.
inline int runTests(int argc, char** argv, void (*configure)())
{
    const RunFolders folders;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    platform::security::setHashCost(platform::security::HashCost::Minimum);
    // A prompt or modal window opened while a transaction holds the lock fails the test that opened it.
    platform::ui::setHeldLockReport([](const QString& fault) { ADD_FAILURE() << fault.toStdString(); });
    if (configure)
        configure();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
