#pragma once

#include "foundation/CommonDialog.h" // gsCommonDialog_ShowOpen, the fourth entry point

#include <QString>
#include <QVariant>

// The one-call entry points of the reusable dialogs. Each loads its window, shows it modally,
// reads what the user chose and unloads it, so no choice survives from one call to the next.
namespace zefra {

// The text editor: the edited text, or the text handed in when cancelled (or Done not offered).
QString gsGEWA_Edit(const QString& text, const QString& caption, bool doneEnabled);

// The calendar: the chosen date in the result format (empty: "mm/dd/yyyy"), or the value handed in
// as text when cancelled or Done not offered. A value that is not a date opens the calendar on today.
QString gsDatePanel_Show(const QVariant& date, const QString& resultFormat, const QString& caption, bool doneEnabled);

// The time panel: the chosen time ("hhnn" with result24Hours, "hh:nn am/pm" with hoursMinutesOnly,
// otherwise as the panel writes it), or the time handed in when cancelled or Done not offered.
QVariant gvTimePanel_Show(const QString& time, bool hoursMinutesOnly, const QString& caption, bool doneEnabled,
                          bool result24Hours);

} // namespace zefra
