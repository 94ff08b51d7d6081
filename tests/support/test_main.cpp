// The main of the program's tests: the platform configured and the screens registered, as Main does.
#include "support/RunTests.h"

#include "app/ScreenTable.h"
#include "foundation/Configuration.h"

int main(int argc, char** argv)
{
    return runTests(argc, argv, [] {
        zefra::gConfigurePlatform();
        zefra::gRegisterScreens();
    });
}
