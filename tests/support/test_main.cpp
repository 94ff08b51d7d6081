// One QApplication for every test binary, offscreen, so widgets can be made without a display.
#include <gtest/gtest.h>

#include "app/ScreenTable.h"
#include "foundation/Configuration.h"
#include "platform/security/PasswordHash.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    zefra::gConfigurePlatform();
    zefra::gRegisterScreens();
    // Hashing at the minimum cost keeps fixtures that create accounts fast.
    platform::security::setHashCost(platform::security::HashCost::Minimum);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
