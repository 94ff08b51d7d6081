// The main of the program's tests: the platform configured and the screens registered, as Main does.
#include "support/RunTests.h"

#include "app/ScreenTable.h"
#include "foundation/Configuration.h"
#include "foundation/FormBuilder.h"

int main(int argc, char** argv)
{
    return runTests(argc, argv, [] {
        zefra::gConfigurePlatform();
        zefra::gRegisterScreens();
        // A window that shows cut or overlapping controls fails the test that opened it.
        zefra::forms::setLayoutFaultReport([](const QString& faults) { ADD_FAILURE() << "layout faults in " << faults.toStdString(); });
    });
}
