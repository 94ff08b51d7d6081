/*
 * Drives the text editor dialog through gsGEWA_Edit and checks the text it returns, the font and
 * placement it keeps in the registry, its toolbar and its caret. The call returns only when the
 * editor has closed, so each test first hands modal.then a step that works on the open editor and
 * closes it, and checks the outcome afterwards. The fixture points the registry store at a file in
 * a temporary folder and turns writing on. writeOptions fills that file before the editor opens,
 * and option reads values back after it has closed.
 */
#include "support/DialogFixture.h"

#include "foundation/CRegistry.h"
#include "foundation/DialogEntryPoints.h"
#include "platform/registry/Registry.h"
#include "platform/runtime/Twips.h"
#include "foundation/frmGEWA.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

using zefra::frmGEWA;
using zefra::gsGEWA_Edit;

namespace {

// A registry file of the test's own with the GEWA Options key.
class TextEditor : public DialogTest {
protected:
    // The base class is set up first here and torn down last in TearDown, so the store path and
    // the write flag change only while the base fixture is in place.
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("registry.reg"));
        platform::registry::setStorePath(path);
        zefra::gbRegistry_Writable = true;
    }
    void TearDown() override
    {
        // Both settings are global and outlive the test object, so they are put back here. A store
        // path left set would name a file in a folder that QTemporaryDir removes along with the
        // fixture.
        platform::registry::setStorePath(QString());
        zefra::gbRegistry_Writable = false;
        DialogTest::TearDown();
    }
    // Replaces the whole store with the header, one key and the given lines, so values from before
    // do not survive. The lines must already be in registry file form, such as "FontSize"="9.75",
    // separated by newlines. A failed open ends only this helper, because ASSERT_TRUE returns from
    // the function it stands in.
    void writeOptions(const QByteArray& values)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Windows Registry Editor Version 5.00\n\n"
                "[HKEY_LOCAL_MACHINE\\Software\\Veltmar\\Corvantis\\GEWA Options]\n"
                + values);
    }
    // Reads through CRegistry rather than from the file's text. A QVariant left unset turns into
    // an empty string, which is what the test without write access compares with.
    QString option(const char* name)
    {
        QVariant value;
        zefra::CRegistry().QueryValueEx(zefra::HKEY_LOCAL_MACHINE, zefra::gsGEWA_OptionsKey(), QString::fromLatin1(name),
                                        value, nullptr, false);
        return value.toString();
    }
    // The key is the action's object name; findChild gives nullptr when none matches, so it has to
    // be spelled exactly, case included.
    static QAction* button(frmGEWA& w, const char* key) { return w.tlbEdit->findChild<QAction*>(QString::fromLatin1(key)); }

    QTemporaryDir dir;
    QString path;
};

} // namespace

// Four ways out are tried on the same text: Done gives back "Hello more", while Cancel, Escape and
// closing the window give back "Hello" although " typed" was entered first.
TEST_F(TextEditor, DoneReturnsTheEditedTextAndCancelTheTextHandedIn)
{
    modal.then([](QWidget* w) {
        auto& editor = as<frmGEWA>(w);
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Comment"));
        EXPECT_EQ(editor.txtGEWA->textCursor().position(), 5); // caret after the last character
        QTest::keyClicks(editor.txtGEWA, QStringLiteral(" more"));
        editor.cmdDone->click();
    });
    EXPECT_EQ(gsGEWA_Edit(QStringLiteral("Hello"), QStringLiteral("Comment"), true), QStringLiteral("Hello more"));

    modal.then([](QWidget* w) {
        auto& editor = as<frmGEWA>(w);
        QTest::keyClicks(editor.txtGEWA, QStringLiteral(" typed"));
        editor.cmdCancel->click();
    });
    EXPECT_EQ(gsGEWA_Edit(QStringLiteral("Hello"), QStringLiteral("Comment"), true), QStringLiteral("Hello"));

    // Done not offered: Escape is the only way out.
    modal.then([](QWidget* w) {
        auto& editor = as<frmGEWA>(w);
        EXPECT_FALSE(editor.cmdDone->isEnabled());
        QTest::keyClicks(editor.txtGEWA, QStringLiteral(" typed"));
        QTest::keyClick(editor.txtGEWA, Qt::Key_Escape);
        EXPECT_TRUE(editor.mbGEWA_Canceled);
    });
    EXPECT_EQ(gsGEWA_Edit(QStringLiteral("Hello"), QStringLiteral("Comment"), false), QStringLiteral("Hello"));

    // Closed by the window manager while shown: a cancel, not a Done.
    modal.then([](QWidget* w) {
        auto& editor = as<frmGEWA>(w);
        QTest::keyClicks(editor.txtGEWA, QStringLiteral(" typed"));
        editor.close();
        // Pending events run before the visibility check, so anything the close left in the queue
        // has taken effect by then.
        QCoreApplication::processEvents();
        EXPECT_FALSE(editor.isVisible());
    });
    EXPECT_EQ(gsGEWA_Edit(QStringLiteral("Hello"), QStringLiteral("Comment"), true), QStringLiteral("Hello"));
}

TEST_F(TextEditor, StoredFontAndPlacementAreAppliedAndWrittenBack)
{
    // The size has a fraction on purpose: an integer point size could not carry 9.75 through the
    // round trip.
    writeOptions("\"FontName\"=\"DejaVu Serif\"\n\"FontSize\"=\"9.75\"\n\"FontBold\"=\"False\"\n"
                 "\"FontItalic\"=\"True\"\n\"Top\"=\"0\"\n\"Left\"=\"1500\"\n\"Height\"=\"6000\"\n\"Width\"=\"7500\"\n");
    modal.then([](QWidget* w) {
        auto& editor = as<frmGEWA>(w);
        const QFont font = editor.txtGEWA->font();
        EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.75);
        EXPECT_FALSE(font.bold());
        EXPECT_TRUE(font.italic());
        EXPECT_EQ(editor.size(), QSize(platform::twipsToPixels(7500), platform::twipsToPixels(6000)));
        editor.move(300, 200);
        editor.cmdDone->click();
    });
    gsGEWA_Edit(QStringLiteral("x"), QStringLiteral("Comment"), true);
    EXPECT_EQ(option("FontSize"), QStringLiteral("9.75"));
    EXPECT_EQ(option("FontName"), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(option("FontBold"), QStringLiteral("False"));
    EXPECT_EQ(option("FontItalic"), QStringLiteral("True"));
    // The move to (300, 200) is stored in twips, 15 to a pixel: 300 becomes 4500 and 200 becomes
    // 3000, replacing the 1500 and 0 read at the start. The window was not resized, so width and
    // height return as they were.
    EXPECT_EQ(option("Left"), QStringLiteral("4500"));
    EXPECT_EQ(option("Top"), QStringLiteral("3000"));
    EXPECT_EQ(option("Width"), QStringLiteral("7500"));
    EXPECT_EQ(option("Height"), QStringLiteral("6000"));
}

// Each bad value falls back to the form's own layout: size 0 to 12 points, "Maybe" to bold, and
// the height 99999 and width "wide" to 3885 and 5520 twips.
TEST_F(TextEditor, UnusableStoredValuesKeepTheLayout)
{
    writeOptions("\"FontName\"=\"\"\n\"FontSize\"=\"0\"\n\"FontBold\"=\"Maybe\"\n\"Height\"=\"99999\"\n"
                 "\"Width\"=\"wide\"\n");
    modal.then([](QWidget* w) {
        auto& editor = as<frmGEWA>(w);
        const QFont font = editor.txtGEWA->font();
        EXPECT_EQ(font.pointSize(), 12);
        EXPECT_TRUE(font.bold());
        EXPECT_EQ(editor.size(), QSize(platform::twipsToPixels(5520), platform::twipsToPixels(3885)));
        // Smaller than laid out springs back.
        editor.resize(50, 50);
        EXPECT_EQ(editor.size(), QSize(platform::twipsToPixels(5520), platform::twipsToPixels(3885)));
        editor.cmdCancel->click();
    });
    gsGEWA_Edit(QStringLiteral("x"), QStringLiteral("Comment"), true);
}

TEST_F(TextEditor, WithoutWriteAccessEveryCloseSaysSo)
{
    zefra::gbRegistry_Writable = false;
    // Two rounds show that the message comes at each close, even a Cancel with nothing changed,
    // and not just at the first. Its answer is queued before the editor opens, because the message
    // appears while gsGEWA_Edit is still running.
    for (int i = 0; i < 2; ++i) {
        recorder.answer(platform::ui::OK);
        modal.then([](QWidget* w) { as<frmGEWA>(w).cmdCancel->click(); });
        gsGEWA_Edit(QStringLiteral("x"), QStringLiteral("Comment"), true);
        expectMessage(QStringLiteral("Any changes made that are to be written to the registry have been ignored. You do "
                                     "not have permission to write to it. Please notify your Zefra administrator."),
                      QStringLiteral("Zefra"));
    }
    EXPECT_EQ(recorder.records().at(0).style, platform::ui::OKOnly);
    // No options were written beforehand, so an empty value shows that closing stored nothing.
    EXPECT_EQ(option("FontSize"), QString());
}

TEST_F(TextEditor, ClipboardButtonsActOnTheSelectionOnly)
{
    modal.then([](QWidget* w) {
        auto& editor = as<frmGEWA>(w);
        QClipboard* clipboard = QApplication::clipboard();
        // With nothing selected, the three actions must leave text and clipboard alone; a Cut or
        // Copy of an empty selection that reached the clipboard would replace "kept".
        clipboard->setText(QStringLiteral("kept"));
        for (const char* key : {"Cut", "Copy", "Delete"})
            button(editor, key)->trigger();
        EXPECT_EQ(editor.txtGEWA->toPlainText(), QStringLiteral("one two"));
        EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));

        // textCursor returns a copy, so a new selection takes effect only through setTextCursor.
        // Anchor 0 and position 3 select "one".
        QTextCursor c = editor.txtGEWA->textCursor();
        c.setPosition(0);
        c.setPosition(3, QTextCursor::KeepAnchor);
        editor.txtGEWA->setTextCursor(c);
        button(editor, "Cut")->trigger();
        EXPECT_EQ(editor.txtGEWA->toPlainText(), QStringLiteral(" two"));
        EXPECT_EQ(clipboard->text(), QStringLiteral("one"));
        // The cut leaves the caret at 0 and a paste moves it behind the inserted text, so two
        // pastes in front of " two" give "oneone two".
        button(editor, "Paste")->trigger();
        button(editor, "Paste")->trigger();
        EXPECT_EQ(editor.txtGEWA->toPlainText(), QStringLiteral("oneone two"));
        c = editor.txtGEWA->textCursor();
        // Positions 6 to 10 cover " two". Unlike Cut, Delete does not touch the clipboard, which
        // still holds "one" afterwards.
        c.setPosition(6);
        c.setPosition(10, QTextCursor::KeepAnchor);
        editor.txtGEWA->setTextCursor(c);
        button(editor, "Delete")->trigger();
        EXPECT_EQ(editor.txtGEWA->toPlainText(), QStringLiteral("oneone"));
        EXPECT_EQ(clipboard->text(), QStringLiteral("one"));
        clipboard->clear();
        button(editor, "Paste")->trigger();
        EXPECT_EQ(editor.txtGEWA->toPlainText(), QStringLiteral("oneone"));
        editor.cmdDone->click();
    });
    EXPECT_EQ(gsGEWA_Edit(QStringLiteral("one two"), QStringLiteral("Comment"), true), QStringLiteral("oneone"));
}

TEST_F(TextEditor, FontButtonOpensTheFontDialog)
{
    modal.then([this](QWidget* w) {
        auto& editor = as<frmGEWA>(w);
        // The font dialog takes its outcome from the recorder's file answers, so one is queued
        // before each trigger. Cancelling keeps the 12 points of the layout.
        recorder.answerFileCancel();
        button(editor, "Font")->trigger();
        EXPECT_EQ(editor.txtGEWA->font().pointSize(), 12);
        recorder.answerFile(QStringLiteral("DejaVu Sans,14,regular,italic"));
        button(editor, "Font")->trigger();
        const QFont font = editor.txtGEWA->font();
        EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(font.pointSize(), 14);
        EXPECT_FALSE(font.bold());
        EXPECT_TRUE(font.italic());
        editor.cmdCancel->click();
    });
    gsGEWA_Edit(QStringLiteral("x"), QStringLiteral("Comment"), true);
    // The cancelled dialog is recorded too, hence two. The count is asserted because at(0) needs
    // an entry.
    ASSERT_EQ(recorder.dialogs().size(), 2);
    EXPECT_EQ(recorder.dialogs().at(0).title, QStringLiteral("Select Font"));
    EXPECT_EQ(zefra::gsTitle, QStringLiteral("Select Font"));
}

// The toolbar's buttons are pictures (the desktop theme's, or drawn ones), with
// the key as the tip; no words stand on them.
TEST_F(TextEditor, ToolbarButtonsArePicturesWithTheirKeyAsTip)
{
    modal.then([](QWidget* w) {
        auto& editor = as<frmGEWA>(w);
        EXPECT_EQ(editor.tlbEdit->toolButtonStyle(), Qt::ToolButtonIconOnly);
        for (const char* key : {"Cut", "Copy", "Paste", "Delete", "Font"}) {
            QAction* a = button(editor, key);
            ASSERT_NE(a, nullptr) << key;
            EXPECT_FALSE(a->icon().isNull()) << key;
            EXPECT_EQ(a->toolTip(), QString::fromLatin1(key));
            // An icon can be non-null and still draw nothing, so pixels that are not fully
            // transparent are counted. The loops use the image's own size, since pixmap(24, 24)
            // may return a smaller picture.
            const QImage image = a->icon().pixmap(24, 24).toImage();
            int painted = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    painted += image.pixelColor(x, y).alpha() > 0 ? 1 : 0;
            EXPECT_GT(painted, 10) << key;
        }
        editor.cmdCancel->click();
    });
    gsGEWA_Edit(QStringLiteral("x"), QStringLiteral("Comment"), true);
}

// Coming back to the program from another one keeps the caret and the selection; coming back from
// another of the program's windows is an activation, which puts the caret at the end.
TEST_F(TextEditor, AReturnFromAnotherProgramKeepsTheSelection)
{
    modal.then([](QWidget* w) {
        auto& editor = as<frmGEWA>(w);
        QTextCursor c = editor.txtGEWA->textCursor();
        c.setPosition(4);
        c.setPosition(7, QTextCursor::KeepAnchor);
        editor.txtGEWA->setTextCursor(c);
        // With no window of the program active in between, this stands for a switch to another
        // program and back.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&editor);
        EXPECT_EQ(editor.txtGEWA->textCursor().selectedText(), QStringLiteral("two"));

        QWidget other(&editor, Qt::Window); // a window of the program the modal editor does not block
        other.show();
        QApplication::setActiveWindow(&other);
        QApplication::setActiveWindow(&editor);
        EXPECT_FALSE(editor.txtGEWA->textCursor().hasSelection());
        // 13 is the length of "one two three", so the caret is behind the last character.
        EXPECT_EQ(editor.txtGEWA->textCursor().position(), 13);
        editor.cmdDone->click();
    });
    EXPECT_EQ(gsGEWA_Edit(QStringLiteral("one two three"), QStringLiteral("Comment"), true), QStringLiteral("one two three"));
}
