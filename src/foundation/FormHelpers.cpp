/*
 * Helpers that screens call on their own widgets: searching a combo box, testing a folder, placing
 * a window, measuring captions and toggling the record toolbar. They work on what the caller
 * passes and share no variables; the only state kept between calls is a property that the toolbar
 * toggle leaves on the bar. Where a helper takes a plain widget and casts it, a widget of another
 * type is left as it is.
 */
#include "foundation/FormHelpers.h"

#include "platform/runtime/Format.h"
#include "platform/runtime/Numeric.h"
#include "platform/ui/Forms.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>

namespace zefra {

int giComboBox_FindItem(const QComboBox* combo, const QVariant& search, bool emptyAllowed, int start,
                        const QString& mode)
{
    if (!combo || combo->count() == 0)
        return -1;
    // A valid but empty search stays empty and does not fall back to the box's text. With
    // emptyAllowed it then matches the first entry tried in "Left" and "InStr", but only an empty
    // entry in "Whole".
    const QString text = search.isValid() ? platform::runtime::format(search) : combo->currentText();
    if (text.isEmpty() && !emptyAllowed)
        return -1;
    const double number = platform::runtime::val(text);
    // A negative start counts as 0; one past the end, or an unknown mode, ends in -1.
    for (int i = std::max(start, 0); i < combo->count(); ++i) {
        const QString entry = combo->itemText(i);
        bool match = false;
        if (mode == u"Whole")
            match = entry.compare(text, Qt::CaseInsensitive) == 0;
        else if (mode == u"Left")
            match = entry.left(text.size()).compare(text, Qt::CaseInsensitive) == 0;
        else if (mode == u"InStr")
            match = entry.contains(text, Qt::CaseInsensitive);
        else if (mode == u"ItemData")
            match = static_cast<double>(combo->itemData(i).toLongLong()) == number;
        else if (mode == u"ItemDataLeft") {
            // The leading zeros count: item data 12345678 becomes "012345678", so the text "012"
            // matches (12 = 12) while "12" does not (1 against 12).
            const QString digits = platform::runtime::formatNumber(static_cast<double>(combo->itemData(i).toLongLong()),
                                                                   QStringLiteral("000000000"));
            match = platform::runtime::val(digits.left(text.size())) == number;
        }
        if (match)
            return i;
    }
    return -1;
}

bool gbFolderExists(const QVariant& path)
{
    QString p = path.isValid() ? path.toString() : QString();
    // A lone separator is kept, so that the root folder does not turn into an empty path.
    while (p.size() > 1 && (p.endsWith(u'/') || p.endsWith(u'\\')))
        p.chop(1);
    if (p.isEmpty())
        return false;
    return QFileInfo(p).isDir();
}

void gUnloadAllForms() { platform::ui::unloadAllForms(); }

void gCenterForm(QWidget* window)
{
    if (!window)
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = window->frameGeometry().size();
    // The screen's own origin is added for desktops with several screens: at x 1920 and 1920 wide,
    // an 800 wide frame goes to 1920 + 560 = 2480.
    window->move(area.x() + qRound((area.width() - size.width()) / 2.0),
                 area.y() + qRound((area.height() - size.height()) / 2.0));
}

int giWindow_CaptionNeed(const QWidget* window)
{
    // The window system writes the caption in its own title font, not in the window's: the desktop's
    // general font in bold is a near, safe measure of it (the program's own font is smaller).
    QFont title = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    title.setBold(true);
    constexpr int kTitleBarRoom = 120; // the icon, the three buttons and the margins
    return QFontMetrics(title).horizontalAdvance(window->windowTitle()) + kTitleBarRoom;
}

void gSelectAllText(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        // A combo box that is not editable has no line edit.
        if (combo->lineEdit())
            combo->lineEdit()->selectAll();
    } else if (auto* text = qobject_cast<QTextEdit*>(control))
        text->selectAll();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->selectAll();
}

void gToolbarCaption_Fit(QWidget* caption)
{
    if (auto* box = qobject_cast<QLineEdit*>(caption)) {
        // Its margins and the cursor's room beside the text.
        caption->setFixedWidth(QFontMetrics(box->font()).horizontalAdvance(box->text()) + 6);
    } else if (auto* label = qobject_cast<QLabel*>(caption)) {
        // Set before the size hint is read, since the hint includes the margins.
        label->setContentsMargins(0, 0, 4, 0);
        caption->setFixedWidth(label->sizeHint().width());
    }
}

void gToolbar_TogglePosition(QWidget* toolbar, QWidget* personFrame, QWidget* fitnessFrame, QWidget* tabs)
{
    // Where the bar stood at the bottom, kept on the bar itself for the way back.
    static const char* const kBottomTop = "zefraBottomTop";
    // Read once before the branches below set or clear the property, because the shift also
    // depends on it.
    const bool atTop = toolbar->property(kBottomTop).isValid();
    if (!atTop) {
        toolbar->setProperty(kBottomTop, toolbar->y());
        // The top of the window's client area lies under its menu bar.
        int top = 0;
        // QRect's bottom() is the last row inside: a menu at 0, 24 high, gives 23, so the bar
        // starts at 24.
        if (const QMenuBar* menu = toolbar->parentWidget()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
            top = menu->geometry().bottom() + 1;
        toolbar->move(toolbar->x(), top);
    } else {
        toolbar->move(toolbar->x(), toolbar->property(kBottomTop).toInt());
        toolbar->setProperty(kBottomTop, QVariant());
    }
    // The way back undoes the move only if the bar's height is unchanged: at 40 high, a frame at
    // 10 goes to 50 and returns to 10.
    const int shift = atTop ? -toolbar->height() : toolbar->height();
    personFrame->move(personFrame->x(), personFrame->y() + shift);
    // Takes the top already shifted above, so this must follow the person frame's move.
    fitnessFrame->move(fitnessFrame->x(), personFrame->y());
    tabs->move(tabs->x(), tabs->y() + shift);
}

} // namespace zefra
