#include "foundation/InstalledFixture.h"

#include "shell/frmPreferences.h"

#include <QApplication>
#include <QLineEdit>

namespace {

void activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
}

class Preferences : public InstalledFixture {
protected:
    void SetUp() override
    {
        InstalledFixture::SetUp();
        zefra::gOpenApplicationDatabase(install.applicationMdb);
    }
};

// Typed values stay when the user comes back from another program; coming back from another of
// the program's windows reads the stored values again, as each activation does.
TEST_F(Preferences, AReturnFromAnotherProgramKeepsTheTypedValues)
{
    zefra::frmPreferences window;
    window.show();
    QCoreApplication::processEvents();
    const QString stored = window.txtMonthsQualWarning->text();
    window.txtMonthsQualWarning->setText(QStringLiteral("77"));
    activate(nullptr);
    activate(&window);
    EXPECT_EQ(window.txtMonthsQualWarning->text(), QStringLiteral("77"));

    QWidget other;
    other.show();
    activate(&other);
    activate(&window);
    EXPECT_EQ(window.txtMonthsQualWarning->text(), stored);
}

} // namespace
