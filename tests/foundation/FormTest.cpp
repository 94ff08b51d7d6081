#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include "foundation/Form.h"
#include "foundation/FormBuilder.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/MaskedEdit.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>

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

// A back colour shows where the control paints: the inside of a text box, a masked box, a data
// combo's box and a list, the face of a frame. Each is grabbed and its middle read.
TEST(FormColours, TheBackColourFillsTheControl)
{
    const QColor green(0xC0, 0xFF, 0xC0);
    QWidget window;
    window.resize(400, 300);
    auto* box = new QLineEdit(QStringLiteral("  "), &window);
    auto* masked = new platform::ui::MaskedEdit(&window);
    auto* combo = new platform::ui::DataCombo(&window);
    auto* list = new QTableWidget(&window);
    auto* frame = new QFrame(&window);
    const QList<QWidget*> controls{box, masked, combo, list, frame};
    int y = 0;
    for (QWidget* w : controls) {
        w->setGeometry(10, y + 10, 150, 40);
        y += 50;
        zefra::FormCore::setBackColour(w, green);
    }
    window.show();
    QCoreApplication::processEvents();
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->metaObject()->className());
        const QImage shot = w->grab().toImage();
        // Left of the middle: a combo's button stands at its right end.
        EXPECT_EQ(shot.pixelColor(shot.width() / 3, shot.height() / 2).name().toStdString(), green.name().toStdString());
    }
}

// The check of a window at its first show finds a box that cuts its text (which may depend on the
// data): it reports it, and the program goes on.
TEST(FormCheck, ACutTextIsReportedAndTheProgramGoesOn)
{
    struct Window : QWidget {
        QLineEdit* txtBox = nullptr;
    };
    QStringList seen;
    const auto before = zefra::forms::setLayoutFaultReport([&seen](const QString& faults) { seen << faults; });
    Window window;
    window.setObjectName(QStringLiteral("frmCut"));
    window.resize(300, 100);
    zefra::forms::build(&window, {zefra::forms::control(&Window::txtBox, {.name = "txtBox", .at = {60, 60, 600, 300}})});
    window.txtBox->setText(QStringLiteral("a text much longer than its box shows"));
    window.show();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    zefra::forms::setLayoutFaultReport(before);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().startsWith(QStringLiteral("frmCut: "))) << seen.first().toStdString();
    EXPECT_TRUE(seen.first().contains(QStringLiteral("txtBox"))) << seen.first().toStdString();
}
