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
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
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

// A label "lblX" stands for the control "txtX" (or "medX", "cbosX" ...) of its window without a
// declared buddy, and the check holds it to it: the person screen's first emergency contact, its
// caption beside its box of several lines, is a fault; the caption above the box is not. A caption
// declared for a control stands for that one.
TEST(FormCheck, ACaptionIsHeldToTheControlItStandsFor)
{
    struct Window : QWidget {
        QLabel* lblEmergency_contact = nullptr;
        QPlainTextEdit* txtEmergency_contact = nullptr;
        QLineEdit* txtOther = nullptr;
    };
    using zefra::forms::control;
    const struct {
        const char* layout;
        zefra::forms::Twips caption;
        zefra::forms::Twips box;
        QString buddy;
        const char* fault;
    } cases[] = {
        {"beside the box", {4500, 910, 2500, 255}, {7040, 860, 3300, 420}, {},
         "lblEmergency_contact: stands beside txtEmergency_contact, which shows several lines"},
        {"above the box", {7040, 110, 3300, 255}, {7040, 385, 3300, 900}, {}, nullptr},
        {"above the box, declared for another", {7040, 110, 3300, 255}, {7040, 385, 3300, 900}, QStringLiteral("txtOther"),
         "lblEmergency_contact: stands neither above txtOther nor beside it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        Window window;
        window.setObjectName(QStringLiteral("frmPersonOrgInfo"));
        window.resize(720, 120);
        zefra::forms::build(&window, {control(&Window::lblEmergency_contact, {.name = "lblEmergency_contact", .at = c.caption,
                                                                             .caption = "Emergency Contact Info:", .buddy = c.buddy}),
                                      control(&Window::txtEmergency_contact, {.name = "txtEmergency_contact", .at = c.box}),
                                      control(&Window::txtOther, {.name = "txtOther", .at = {60, 1400, 1200, 285}})});
        // Only the caption's faults: the box's lines are another rule's.
        const QStringList faults = zefra::forms::layoutFaults(&window).filter(QRegularExpression(QStringLiteral("^lblEmergency_contact:")));
        if (!c.fault) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
            EXPECT_TRUE(faults[0].startsWith(QLatin1String(c.fault))) << faults[0].toStdString();
        }
    }
}
