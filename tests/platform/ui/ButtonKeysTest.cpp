#include "platform/ui/ButtonKeys.h"
#include "platform/ui/MaskedEdit.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

void send(QWidget* to, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
{
    QKeyEvent event(type, key, modifiers, QStringLiteral("\r"), autoRepeat);
    QApplication::sendEvent(to, &event);
}

// What reaches a widget as key releases.
class Releases : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease)
            ++count;
        return false;
    }
};

} // namespace

// Enter on a focused push button presses it, in a dialog whose buttons are not default ones (where Qt
// gave Enter to the default button) and in a plain window; once for a held key. Enter in a text box,
// or with a modifier, is left to the window as it was.
TEST(ButtonKeys, EnterPressesTheFocusedPushButton)
{
    installEnterPressesButton();
    QDialog dialog;
    auto* edit = new QLineEdit(&dialog);
    auto* plain = new QPushButton(QStringLiteral("Plain"), &dialog);
    plain->setAutoDefault(false);
    auto* byDefault = new QPushButton(QStringLiteral("Default"), &dialog);
    byDefault->setAutoDefault(false);
    byDefault->setDefault(true);
    QWidget window;
    auto* inWindow = new QPushButton(QStringLiteral("In a window"), &window);
    QList<int> clicks(3, 0);
    const QList<QPushButton*> buttons{plain, byDefault, inWindow};
    for (int i = 0; i < buttons.size(); ++i)
        QObject::connect(buttons[i], &QPushButton::clicked, [&clicks, i] { ++clicks[i]; });
    // A dialog gives Enter to its default button only while that shows.
    dialog.show();
    window.show();

    const struct {
        const char* what;
        QWidget* to;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        QList<int> clicked; // plain, default, in a window
    } cases[] = {
        {"Enter on a button", plain, Qt::Key_Return, Qt::NoModifier, false, {1, 0, 0}},
        {"keypad Enter on a button", plain, Qt::Key_Enter, Qt::KeypadModifier, false, {1, 0, 0}},
        {"Enter held on a button", plain, Qt::Key_Return, Qt::NoModifier, true, {0, 0, 0}},
        {"Enter on the default button", byDefault, Qt::Key_Return, Qt::NoModifier, false, {0, 1, 0}},
        {"Enter on a button of a plain window", inWindow, Qt::Key_Return, Qt::NoModifier, false, {0, 0, 1}},
        {"Enter in a text box", edit, Qt::Key_Return, Qt::NoModifier, false, {0, 1, 0}},
        {"Ctrl+Enter on a button", plain, Qt::Key_Return, Qt::ControlModifier, false, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clicks.fill(0);
        send(c.to, QEvent::KeyPress, c.key, c.modifiers, c.autoRepeat);
        EXPECT_EQ(clicks, c.clicked);
        send(c.to, QEvent::KeyRelease, c.key, c.modifiers);
    }
}

// The release of the Enter that pressed a button goes with it: the window the press opened, or the
// control the focus went to, never sees it. The release of any other Enter goes where it goes.
TEST(ButtonKeys, TheReleaseGoesWithThePress)
{
    installEnterPressesButton();
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("Go"), &window);
    auto* edit = new QLineEdit(&window);
    Releases seen;
    edit->installEventFilter(&seen);
    send(button, QEvent::KeyPress, Qt::Key_Return);
    send(edit, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(seen.count, 0);
    send(edit, QEvent::KeyPress, Qt::Key_Return);
    send(edit, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(seen.count, 1);
}

// A letter held with Alt that no access key took types nothing in a text box, a masked box above all
// (Qt's line edit would type it past the mask); without Alt it types as ever.
TEST(ButtonKeys, ALetterHeldWithAltTypesNothing)
{
    installEnterPressesButton();
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* masked = new MaskedEdit(&window);
    masked->setMask(QStringLiteral("AAA-AA-AAAA"));
    masked->setMaskedText(QStringLiteral("900-00-0026"));
    auto* notes = new QPlainTextEdit(&window);
    const auto letter = [](QWidget* to, Qt::KeyboardModifiers modifiers, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_P, modifiers, text);
        QApplication::sendEvent(to, &press);
    };
    for (QWidget* box : {static_cast<QWidget*>(edit), static_cast<QWidget*>(masked), static_cast<QWidget*>(notes)}) {
        SCOPED_TRACE(box->metaObject()->className());
        const auto text = [box] {
            if (auto* e = qobject_cast<QLineEdit*>(box))
                return e->text();
            return static_cast<QPlainTextEdit*>(box)->toPlainText();
        };
        const QString before = text();
        ASSERT_FALSE(before.contains(QLatin1Char('p')));
        letter(box, Qt::AltModifier, QStringLiteral("p"));
        letter(box, Qt::AltModifier | Qt::ShiftModifier, QStringLiteral("P"));
        EXPECT_EQ(text(), before);
    }
    EXPECT_EQ(masked->text(), QStringLiteral("900-00-0026"));
    letter(edit, Qt::NoModifier, QStringLiteral("p"));
    EXPECT_EQ(edit->text(), QStringLiteral("p"));
}
