/*
 * Gives the user a resizable plain-text box with a small edit toolbar, and keeps its font and
 * placement in the registry. The constructor builds the controls and then applies the stored
 * settings through mReadSettings; unloading saves the current ones through mWriteSettings, under
 * the same key and value names. Done and Cancel both hide the window and leave the text in
 * txtGEWA, while mbGEWA_Canceled records a Cancel. The toolbar actions share mToolbarClick, which
 * picks the work by the action's key. The hourglass put on during construction stays until
 * mCaretToEnd runs.
 */
#include "foundation/frmGEWA.h"

#include "foundation/Configuration.h"
#include "foundation/CRegistry.h"
#include "foundation/Globals.h"
#include "foundation/Sound.h"
#include "platform/runtime/Numeric.h"
#include "platform/runtime/Twips.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Icons.h"
#include "platform/ui/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

namespace zefra {

namespace {

using platform::twipsToPixels;

// The three sizes are in twips and are converted to pixels where they are used.
constexpr int kToolbarHeight = 660;
constexpr int kButtonWidth = 900;
constexpr int kButtonHeight = 330;
constexpr int kFontDialogFlags = 66561; // screen fonts, ANSI fonts, the font must exist

// A stored number is taken when it is numeric, fits a 16-bit integer and is not 0.
std::optional<double> storedNumber(const QVariant& value)
{
    const std::optional<double> n = platform::runtime::toNumber(value);
    // The range also keeps the cast to int in mReadSettings within bounds: 4500 is taken, 40000 is
    // not.
    if (!n || *n < -32768 || *n > 32767 || *n == 0)
        return std::nullopt;
    return n;
}

// "True" or "False" (or a number, as the runtime reads flags); anything else keeps the layout.
std::optional<bool> storedFlag(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    if (text.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    // Reached by text such as "-1", which counts as true, or "0", which counts as false.
    if (const std::optional<double> n = platform::runtime::toNumber(text))
        return *n != 0;
    return std::nullopt;
}

QString flagText(bool flag) { return flag ? QStringLiteral("True") : QStringLiteral("False"); }

// QTextCursor separates the lines of a selection with U+2029 instead of a newline, so the
// separators are turned back before the text goes to the clipboard.
QString selectedPlainText(const QPlainTextEdit* box)
{
    return box->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

} // namespace

QString gsGEWA_OptionsKey() { return gsRegistry_GewaOptionsKey; }

frmGEWA::frmGEWA(QWidget* parent) : ShellDialog(ScreenGuard::unguarded(), parent)
{
    platform::ui::setWindowHourglass(this, true);
    setObjectName(QStringLiteral("frmGEWA"));
    setWindowTitle(QStringLiteral("Generic Expanded Work Area"));
    setNoControlBox(true);
    setSizeGripEnabled(true);
    setFont(formFont());
    setBackColour(this, QColor(0xC0, 0xC0, 0xC0));

    tlbEdit = new QToolBar(this);
    tlbEdit->setObjectName(QStringLiteral("tlbEdit"));
    tlbEdit->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The key serves as label, object name, tooltip and the text mToolbarClick compares, so a key
    // changed here has to change there too.
    static const struct {
        const char* key;
        const char* theme;
        platform::ui::DrawnIcon drawn;
    } keys[] = {{"Cut", "edit-cut", platform::ui::DrawnIcon::Cut},
                {"Copy", "edit-copy", platform::ui::DrawnIcon::Copy},
                {"Paste", "edit-paste", platform::ui::DrawnIcon::Paste},
                {"Delete", "edit-delete", platform::ui::DrawnIcon::Delete},
                {"Font", "preferences-desktop-font", platform::ui::DrawnIcon::Font}};
    for (const auto& k : keys) {
        const QString key = QString::fromLatin1(k.key);
        QAction* action = tlbEdit->addAction(platform::ui::themeIcon(QString::fromLatin1(k.theme), k.drawn), key);
        action->setObjectName(key);
        action->setData(key);
        action->setToolTip(key);
        // The key is captured by value because the loop's variable is gone by the time the action
        // fires.
        connect(action, &QAction::triggered, this, [this, key] { mToolbarClick(key); });
    }

    txtGEWA = new QPlainTextEdit(this);
    txtGEWA->setObjectName(QStringLiteral("txtGEWA"));
    txtGEWA->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QFont boxFont = formFont(12);
    txtGEWA->setFont(boxFont);

    cmdDone = new QPushButton(QStringLiteral("&Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setAutoDefault(false);
    cmdDone->setEnabled(false);
    placeTwips(cmdDone, 1575, 3390, kButtonWidth, kButtonHeight);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    placeTwips(cmdCancel, 2940, 3390, kButtonWidth, kButtonHeight);
    // Done sets no flag: mbGEWA_Canceled keeps the false it is given further down.
    connect(cmdDone, &QPushButton::clicked, this, &QWidget::hide);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        mbGEWA_Canceled = true;
        hide();
    });

    setClientTwips(5520, 3885);
    mbGEWA_Canceled = false;
    // The laid-out size is the smallest the window may take.
    setMinimumSize(size());
    // Runs after the minimum size is set, so that Qt raises a smaller stored size to that minimum
    // when mReadSettings resizes the window.
    mReadSettings();
    // Comes last because centring needs the restored size. With a parent, this also overrides the
    // stored Top and Left.
    if (parent)
        move(parent->geometry().center() - rect().center());
}

// Each value stands alone: one that is missing or unusable leaves that part of the font or
// placement as it was.
void frmGEWA::mReadSettings()
{
    CRegistry registry;
    const QString key = gsGEWA_OptionsKey();
    // A result other than 0 becomes an empty optional, which makes the checks below skip the
    // value.
    auto read = [&](const char* name) -> std::optional<QVariant> {
        QVariant value;
        if (registry.QueryValueEx(HKEY_LOCAL_MACHINE, key, QString::fromLatin1(name), value, nullptr, false) != 0)
            return std::nullopt;
        return value;
    };
    QFont font = txtGEWA->font();
    if (const auto v = read("FontName"); v && !v->toString().isEmpty())
        font.setFamily(v->toString());
    // Qt accepts only point sizes above zero, so a negative number is passed over here although
    // storedNumber lets it through.
    if (const auto v = read("FontSize"))
        if (const auto n = storedNumber(*v); n && *n > 0)
            font.setPointSizeF(*n);
    if (const auto v = read("FontBold"))
        if (const auto f = storedFlag(*v))
            font.setBold(*f);
    if (const auto v = read("FontItalic"))
        if (const auto f = storedFlag(*v))
            font.setItalic(*f);
    txtGEWA->setFont(font);
    // The present geometry is the fallback for each part. Stored parts are in twips: at 15 twips a
    // pixel, a Width of 6000 becomes 400 pixels.
    int top = y(), left = x(), h = height(), w = width();
    const std::pair<const char*, int*> placement[] = {{"Top", &top}, {"Left", &left}, {"Height", &h}, {"Width", &w}};
    for (const auto& [name, pixels] : placement)
        if (const auto v = read(name))
            if (const auto n = storedNumber(*v))
                *pixels = twipsToPixels(static_cast<int>(*n));
    move(left, top);
    resize(w, h);
}

// Saves as text the same eight values that mReadSettings looks for, so a name or unit changed in
// one has to change in the other. Placement goes back into twips, while the font size stays in
// points.
void frmGEWA::mWriteSettings()
{
    if (!gbRegistry_Writable) {
        platform::ui::msgBox(QStringLiteral("Any changes made that are to be written to the registry have been "
                                            "ignored. You do not have permission to write to it. Please notify "
                                            "your Zefra administrator."),
                             platform::ui::OKOnly, QStringLiteral("Zefra"));
        return;
    }
    CRegistry registry;
    const QString key = gsGEWA_OptionsKey();
    const QFont font = txtGEWA->font();
    const std::pair<const char*, QString> values[] = {
        {"FontSize", QString::number(font.pointSizeF())},
        {"FontName", font.family()},
        {"FontBold", flagText(font.bold())},
        {"FontItalic", flagText(font.italic())},
        {"Top", QString::number(twipsOf(y()))},
        {"Left", QString::number(twipsOf(x()))},
        {"Height", QString::number(twipsOf(height()))},
        {"Width", QString::number(twipsOf(width()))},
    };
    for (const auto& [name, text] : values)
        registry.SetValueEX(HKEY_LOCAL_MACHINE, key, QString::fromLatin1(name), text, REG_SZ, false);
}

// Nothing here looks at mbGEWA_Canceled, so font and placement are saved after Cancel as well as
// after Done.
void frmGEWA::unloading() { mWriteSettings(); }

// Belongs after the text has been put in the box, since End means the end of the text at that
// moment.
void frmGEWA::mCaretToEnd()
{
    // textCursor() returns a copy, so the move shows only once setTextCursor hands it back.
    QTextCursor cursor = txtGEWA->textCursor();
    cursor.movePosition(QTextCursor::End);
    txtGEWA->setTextCursor(cursor);
    platform::ui::setWindowHourglass(this, false);
}

void frmGEWA::resizeEvent(QResizeEvent* event)
{
    ShellDialog::resizeEvent(event);
    // A minimised window has no useful size to lay out, so the controls keep their last places.
    if (isMinimized())
        return;
    const int buttonW = twipsToPixels(kButtonWidth);
    const int buttonH = twipsToPixels(kButtonHeight);
    const int top = twipsToPixels(kToolbarHeight);
    tlbEdit->setGeometry(0, 0, width(), top);
    // Two button heights stay free below the box, and the limit of 0 stops a very low window from
    // giving a negative height.
    txtGEWA->setGeometry(0, top, width(), std::max(0, height() - top - 2 * buttonH));
    // The button row has half a button height above and below it, and half a button width between
    // the two. At 15 twips a pixel, a window of 368 by 259 gives buttons of 60 by 22: the top is
    // 259 - 33 = 226, Done starts at (368 - 150) / 2 = 109 and Cancel at 109 + 90 = 199.
    const int doneTop = height() - buttonH * 3 / 2;
    const int doneLeft = (width() - buttonW * 5 / 2) / 2;
    cmdDone->move(doneLeft, doneTop);
    cmdCancel->move(doneLeft + buttonW * 3 / 2, doneTop);
}

void frmGEWA::mToolbarClick(const QString& key)
{
    QClipboard* clipboard = QApplication::clipboard();
    QTextCursor cursor = txtGEWA->textCursor();
    // The clipboard is filled before the removal, because selectedPlainText reads the selection
    // that is about to go. With nothing selected, Cut, Copy and Delete change neither text nor
    // clipboard.
    if (key == u"Cut" && cursor.hasSelection()) {
        clipboard->clear();
        clipboard->setText(selectedPlainText(txtGEWA));
        cursor.removeSelectedText();
    } else if (key == u"Copy" && cursor.hasSelection()) {
        clipboard->clear();
        clipboard->setText(selectedPlainText(txtGEWA));
    } else if (key == u"Paste") {
        // A clipboard without text, such as one holding only an image, pastes nothing. insertText
        // replaces the selection if there is one.
        const QMimeData* mime = clipboard->mimeData();
        if (mime && mime->hasText())
            cursor.insertText(clipboard->text());
    } else if (key == u"Delete" && cursor.hasSelection()) {
        cursor.removeSelectedText();
    } else if (key == u"Font") {
        mSelectFont();
        return;
    }
    // The edits were made through a copy of the cursor; handing it back puts the box's caret where
    // the edit ended.
    txtGEWA->setTextCursor(cursor);
}

void frmGEWA::mSelectFont()
{
    gsTitle = QStringLiteral("Select Font");
    const QFont current = txtGEWA->font();
    platform::ui::FontRequest request;
    request.title = gsTitle;
    request.initial = {current.family(), current.pointSizeF(), current.bold(), current.italic()};
    request.flags = kFontDialogFlags;
    // Makes a cancelled dialog come back as kCancelError, which is left silently below, while
    // other errors are reported.
    request.cancelError = true;
    const platform::ui::FontDialogResult result = platform::ui::showFont(request);
    if (result.error == platform::ui::kCancelError)
        return;
    if (result.error != 0) {
        gSound_Beep(1);
        platform::ui::msgBox(QString::number(result.error) + QStringLiteral(" -- ") + QStringLiteral("Font dialog error"),
                             platform::ui::OKOnly | platform::ui::Exclamation, gsTitle + QStringLiteral(" -- Error"));
        return;
    }
    if (!result.font || result.font->name.isEmpty())
        return;
    // Starting from the current font keeps attributes the dialog does not return. A size of 0 or
    // less keeps the current size.
    QFont font = current;
    font.setFamily(result.font->name);
    if (result.font->size > 0)
        font.setPointSizeF(result.font->size);
    font.setBold(result.font->bold);
    font.setItalic(result.font->italic);
    // Applies to the whole box, not just the selection, and is what mWriteSettings later saves.
    txtGEWA->setFont(font);
}

// Goes through the button so that mbGEWA_Canceled is set before the window hides.
void frmGEWA::cancelRequested() { cmdCancel->click(); }

} // namespace zefra
