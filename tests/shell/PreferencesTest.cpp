#include "foundation/InstalledFixture.h"

#include "foundation/Permissions.h"
#include "platform/engine/Engine.h"
#include "shell/frmPreferences.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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
        permit(QStringLiteral("Full"));
    }
    void TearDown() override
    {
        zefra::gaAGO.clear();
        InstalledFixture::TearDown();
    }
    static void permit(const QString& permission)
    {
        zefra::gaAGO = {{QStringLiteral("frmPreferences"), permission, QStringLiteral("None"), QStringLiteral("G"), 1}};
    }
    static QString stored()
    {
        return zefra::gdbApplication
            .lookup(platform::engine::SqlFragment("SELECT PT_Value FROM tbl_zefra_parameters WHERE PT_Key = 'pq_expire_warn_mm'"))
            .toString();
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

// A read-only user sees the stored periods and changes none of them: typing does nothing and
// Accept is not offered.
TEST_F(Preferences, ReadOnlyChangesNothing)
{
    permit(QStringLiteral("ro"));
    const QString before = stored();
    zefra::frmPreferences window;
    window.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.txtMonthsQualWarning->text(), before);
    window.txtMonthsQualWarning->selectAll();
    QTest::keyClicks(window.txtMonthsQualWarning, QStringLiteral("42"));
    EXPECT_EQ(window.txtMonthsQualWarning->text(), before);
    QTest::mouseClick(window.cmdPreference[0], Qt::LeftButton);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(recorder.records().size(), 0);
}

} // namespace
