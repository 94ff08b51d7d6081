#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include "foundation/Form.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace {

// Counts what the base runs.
template <class Base>
class Probe : public zefra::Form<Base> {
public:
    Probe() : zefra::Form<Base>(zefra::ScreenGuard::unguarded()) {}
    int loads = 0;
    int first = 0;
    int activations = 0;
    int unloads = 0;
    bool refuseLoad = false;
    bool guard = false;

protected:
    bool load() override
    {
        ++loads;
        return !refuseLoad;
    }
    void firstActivation() override { ++first; }
    void activated() override { ++activations; }
    bool queryUnload() override { return !guard; }
    void unloading() override { ++unloads; }
};

void activate(QWidget* window)
{
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
}

// Activation follows the program's windows: the first show, the return from another window of the
// program; not the return from another program, nor the end of a message box.
TEST(Form, ActivationIsTheReturnFromAnotherOfTheProgramsWindows)
{
    Probe<QDialog> form;
    form.show();
    QCoreApplication::processEvents();
    activate(&form);
    EXPECT_EQ(form.first, 1);
    EXPECT_EQ(form.activations, 1);

    activate(nullptr); // another program
    activate(&form);
    EXPECT_EQ(form.activations, 1);

    QMessageBox box;
    box.show();
    activate(&box);
    activate(&form);
    EXPECT_EQ(form.activations, 1);

    QWidget other;
    other.show();
    activate(&other);
    activate(&form);
    EXPECT_EQ(form.activations, 2);
    EXPECT_EQ(form.first, 1);
}

TEST(Form, LoadRunsOnceBeforeTheShowAndARefusedLoadNeverShows)
{
    Probe<QWidget> form;
    EXPECT_TRUE(form.ensureLoaded());
    form.show();
    EXPECT_EQ(form.loads, 1);
    EXPECT_TRUE(form.isVisible());

    Probe<QWidget> refused;
    refused.refuseLoad = true;
    refused.show();
    EXPECT_FALSE(refused.isVisible());
    EXPECT_FALSE(refused.ensureLoaded());
    EXPECT_EQ(refused.loads, 1);
    EXPECT_EQ(refused.first, 0);
}

TEST(Form, TheGuardKeepsTheWindowAndTheUnloadRunsOnce)
{
    Probe<QWidget> form;
    form.show();
    form.guard = true;
    EXPECT_FALSE(form.unload());
    EXPECT_FALSE(form.close());
    EXPECT_EQ(form.unloads, 0);
    form.guard = false;
    EXPECT_TRUE(form.unload());
    EXPECT_TRUE(form.close());
    EXPECT_EQ(form.unloads, 1);
}

} // namespace
