/*
 * Flattens a title to one line, replacing CR LF first so that a pair gives one blank.
 */
#include "platform/ui/TitleBar.h"

namespace platform::ui {

QString titleBarText(const QString& title)
{
    QString shown = title;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    shown.replace(u'\r', u' ');
    shown.replace(u'\n', u' ');
    return shown;
}

} // namespace platform::ui
