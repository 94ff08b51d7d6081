/*
 * Wraps the text editor, calendar and time panel in single calls that return a value. Each builds
 * its window on the stack over the current owner, fills it, waits in showModal, copies the result
 * out of the window's fields and only then unloads it. The value handed in is kept as the fallback
 * for a choice not made or not allowed.
 */
#include "foundation/DialogEntryPoints.h"

#include "platform/runtime/DateParse.h"
#include "platform/runtime/Format.h"
#include "platform/ui/Hourglass.h"
#include "platform/ui/Modal.h"
#include "platform/ui/TitleBar.h"
#include "foundation/frmDatePanel.h"
#include "foundation/frmGEWA.h"
#include "foundation/frmTimePanel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zefra {

namespace {

// The window a dialog opens over: the innermost modal window, else the active one.
QWidget* ownerWindow()
{
    if (QWidget* modal = platform::ui::activeModal())
        return modal;
    return QApplication::activeWindow();
}

} // namespace

QString gsGEWA_Edit(const QString& text, const QString& caption, bool doneEnabled)
{
    frmGEWA window(ownerWindow());
    window.setWindowTitle(platform::ui::titleBarText(caption));
    window.txtGEWA->setPlainText(text);
    // False leaves the button as the window made it rather than disabling it; the result below
    // ignores any edit in that case.
    if (doneEnabled)
        window.cmdDone->setEnabled(true);
    platform::ui::showModal(&window);
    // Without Done the text is only shown: nothing comes back, however the window was left.
    const QString result = window.mbGEWA_Canceled || !doneEnabled ? text : window.txtGEWA->toPlainText();
    window.unload();
    return result;
}

QString gsDatePanel_Show(const QVariant& date, const QString& resultFormat, const QString& caption, bool doneEnabled)
{
    const QString handedIn = platform::runtime::format(date);
    frmDatePanel panel(ownerWindow());
    {
        // Lives only in this block, so it is gone before the panel waits for the user.
        platform::ui::Hourglass hourglass;
        panel.cmdDone->setEnabled(doneEnabled);
        if (const std::optional<QDateTime> start = platform::runtime::toDateTime(date))
            panel.psDate = platform::runtime::format(QVariant(*start));
        panel.psResultFormat = resultFormat;
        panel.setWindowTitle(platform::ui::titleBarText(caption));
    }
    platform::ui::showModal(&panel);
    // What the panel left in psDate counts only if it reads as a date; otherwise the text
    // formatted before the panel opened goes back.
    const QString result = doneEnabled && platform::runtime::isDate(panel.psDate) ? panel.psDate : handedIn;
    panel.unload();
    QCoreApplication::processEvents();
    return result;
}

QVariant gvTimePanel_Show(const QString& time, bool hoursMinutesOnly, const QString& caption, bool doneEnabled,
                          bool result24Hours)
{
    frmTimePanel panel(ownerWindow());
    panel.psTime = time;
    QVariant result = time;
    if (hoursMinutesOnly) {
        panel.lblSeparator_mmss->hide();
        panel.txtTime_SS->hide();
        panel.lblTime_SS->hide();
        panel.lblSeconds->hide();
    }
    panel.cmdDone->setEnabled(doneEnabled);
    panel.setWindowTitle(platform::ui::titleBarText(caption));
    platform::ui::showModal(&panel);
    // The button's state after the panel closes decides here, not the argument.
    if (panel.cmdDone->isEnabled()) {
        // The 24-hour form wins when both flags are set: 2:05 in the afternoon gives 1405, not
        // 02:05 pm.
        if (result24Hours)
            result = platform::runtime::format(QVariant(panel.psTime), QStringLiteral("hhnn"));
        else if (hoursMinutesOnly)
            result = platform::runtime::format(QVariant(panel.psTime), QStringLiteral("hh:nn am/pm"));
        else
            result = panel.psTime;
    }
    panel.unload();
    return result;
}

} // namespace zefra
