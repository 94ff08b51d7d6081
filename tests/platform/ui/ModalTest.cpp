/*
 * Drives windows opened with showModal through a ModalScript, whose queued steps each run against
 * a window while it is open, so that no user is needed. showModal returns once its window is
 * hidden, closed, destroyed or abandoned, and the checks after it look at what that end left
 * behind. The script has to exist and hold its steps before the show that uses them. Loaded forms
 * and the count of abandoned shows outlive a single show, so the fixture clears both after each
 * test.
 */
#include "platform/ui/Forms.h"
#include "platform/ui/Modal.h"
#include "platform/ui/PromptRecorder.h"
#include "support/TwoBoxWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Closing the window deletes it while hiding leaves it alive, so a test that looks at it after a
// close holds it in a QPointer. The name is what the script's list of shown windows and its
// failure texts carry.
QWidget* makeWindow(const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
}

class ModalTest : public ::testing::Test {
protected:
    // Deletions that are only posted would wait for an event loop that may not come before the
    // next test, so they are run here by hand, after the forms are unloaded.
    void TearDown() override
    {
        unloadAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetAbandonedModals();
    }
};

TEST_F(ModalTest, NestedModalWindowsAreDrivenWhileOpen)
{
    ModalScript script;
    QStringList trace;
    QPointer<QWidget> outer = makeWindow(QStringLiteral("frmOuter"));
    QPointer<QWidget> inner = makeWindow(QStringLiteral("frmInner"));
    // Steps belong to shows in order, not to named windows. The first runs for the outer window,
    // and the show nested inside it uses up the second before the first has returned.
    script
        .then([&](QWidget* w) {
            trace << QStringLiteral("outer open, depth %1").arg(modalDepth());
            EXPECT_EQ(w, outer.data());
            EXPECT_TRUE(w->isActiveWindow()); // activation has run before the first step
            EXPECT_TRUE(w->isVisible());
            showModal(inner, w); // the outer window's own code opens another
            trace << QStringLiteral("inner returned");
            EXPECT_TRUE(w->isVisible());
            // Hiding is enough to end the outer show, and it does not trigger the delete on close.
            w->hide();
        })
        .then([&](QWidget* w) {
            trace << QStringLiteral("inner open, depth %1").arg(modalDepth());
            EXPECT_EQ(activeModal(), w);
            EXPECT_TRUE(w->isActiveWindow());
            EXPECT_EQ(w->parentWidget(), outer.data());
            EXPECT_EQ(modalStack(), (QList<QWidget*>{outer.data(), inner.data()}));
            w->close();
        });
    showModal(outer);
    trace << QStringLiteral("outer returned");
    EXPECT_EQ(trace, (QStringList{QStringLiteral("outer open, depth 1"), QStringLiteral("inner open, depth 2"),
                                  QStringLiteral("inner returned"), QStringLiteral("outer returned")}));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(script.failures().isEmpty());
    EXPECT_EQ(script.shown(), (QStringList{QStringLiteral("frmOuter"), QStringLiteral("frmInner")}));
    EXPECT_EQ(modalDepth(), 0);
    EXPECT_EQ(abandonedModals(), 0);
    // Hidden, the outer window is still loaded; closed, the inner one is not.
    EXPECT_TRUE(isLoaded(outer));
    // Delete on close only posts the deletion, so the inner pointer clears once that event has
    // been delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(inner.isNull());
}

TEST_F(ModalTest, PromptsInsideAModalWindowAreAnsweredFromTheQueue)
{
    PromptRecorder rec;
    ModalScript script;
    auto* window = makeWindow(QStringLiteral("frmAsk"));
    auto* button = new QPushButton(window);
    // OK is an answer that a YesNo box does not offer, so reading No afterwards proves that the
    // click reached the box and came back with its answer.
    MsgResult got = OK;
    QObject::connect(button, &QPushButton::clicked, window, [&] {
        got = msgBox(QStringLiteral("Sure?"), YesNo);
        window->hide();
    });
    rec.answer(No);
    script.then([&](QWidget*) { button->click(); });
    showModal(window);
    EXPECT_EQ(got, No);
    EXPECT_TRUE(rec.failures().isEmpty());
}

TEST_F(ModalTest, AWindowLeftOpenIsAbandonedNotWaitedFor)
{
    ModalScript script;
    QPointer<QWidget> window = makeWindow(QStringLiteral("frmStays"));
    // The step returns without hiding or closing the window. The show ends all the same: it hides
    // the window, counts it as abandoned and leaves the object alive to be shown again.
    script.then([](QWidget*) {});
    showModal(window);
    EXPECT_EQ(abandonedModals(), 1);
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());

    // With no step left the show is a failure, and is abandoned too.
    showModal(window);
    EXPECT_EQ(abandonedModals(), 2);
    ASSERT_EQ(script.failures().size(), 1);
    EXPECT_TRUE(script.failures().first().contains(QStringLiteral("frmStays")));
}

TEST_F(ModalTest, EndsWhenTheWindowIsDestroyedOrClosesItselfOnShow)
{
    ModalScript script;
    QWidget* doomed = makeWindow(QStringLiteral("frmDoomed"));
    // The window goes away inside its own step, so showModal must come back without using the
    // pointer, and the depth and the form count must still fall to 0.
    script.then([](QWidget* w) { delete w; });
    showModal(doomed);
    EXPECT_EQ(modalDepth(), 0);
    EXPECT_EQ(formCount(), 0);

    // A window that hides itself while being shown never starts a loop (no step is used).
    class Quitter : public QWidget {
    protected:
        // The direct connection hides the window at once, while its show event is still being
        // handled, not on a later turn of the loop.
        void showEvent(QShowEvent*) override { QMetaObject::invokeMethod(this, &QWidget::hide, Qt::DirectConnection); }
    };
    Quitter quitter;
    script.then([](QWidget*) { FAIL() << "no loop expected"; });
    showModal(&quitter);
    EXPECT_EQ(script.pending(), 1);
}

TEST_F(ModalTest, ARefusedCloseKeepsTheWindowOpen)
{
    class Stubborn : public QWidget {
    public:
        bool allow = false;

    protected:
        // An ignored close event makes close() return false and leaves the window shown, so the
        // same step can go on, allow the close and try again.
        void closeEvent(QCloseEvent* e) override { allow ? e->accept() : e->ignore(); }
    };
    Stubborn window;
    window.setObjectName(QStringLiteral("frmStubborn"));
    ModalScript script;
    script.then([&](QWidget* w) {
        EXPECT_FALSE(w->close());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(isLoaded(w));
        window.allow = true;
        EXPECT_TRUE(w->close());
    });
    showModal(&window);
    EXPECT_FALSE(isLoaded(&window));
    EXPECT_EQ(abandonedModals(), 0);
}

// When a modal window closes, the window that opened it is active again with its focus where it
// was, so the keys and the next focus change reach it (nothing activated it before).
TEST_F(ModalTest, ClosingGivesTheActivationBackToTheOpener)
{
    testsupport::TwoBoxWindow boxes;
    QWidget& opener = boxes.window;
    ASSERT_TRUE(boxes.waitActive());
    // The focus is put on a chosen box so that the last check can tell a focus given back from one
    // that merely landed somewhere in the window.
    boxes.second->setFocus();

    ModalScript script;
    script.then([](QWidget* w) {
        EXPECT_TRUE(w->isActiveWindow());
        w->close();
    });
    showModal(makeWindow(QStringLiteral("frmPanel")), &opener);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &opener);
    EXPECT_EQ(QApplication::focusWidget(), boxes.second);
}

} // namespace
