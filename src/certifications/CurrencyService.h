#pragma once

#include "platform/engine/Database.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// Work in a position keeps the person's qualification in it current: after an experience row is
// saved, the qualification of the same type and position gets the experience date plus the
// position's certification period when that is not earlier than its expiration date, and so do the
// qualifications in the positions the currency rules tie to it, each with its own period. A
// qualification that has lapsed (or is missing) is not extended, and neither are the related ones:
// the warning the user then sees says so. The certifications workspace and the posting screen both
// run this one service.
namespace zefra {

// What the rule reads of one saved experience row.
struct ExperienceFacts {
    QString personId;
    QString expType;
    QString jobCode;
    QString jobRiskType;
    QString evaluation;
    QDate experienceDate;
};

// ---- rules without a database ----

// Trainee experience ("TRN") and an unsatisfactory evaluation ("U"), in any case, extend nothing.
bool gbCurrency_Extends(const QString& expType, const QString& evaluation);
// The experience date plus whole calendar years (29 February gives 28 February in a common year).
QDate gdCurrency_NewExpiration(const QDate& experienceDate, int years);
// A qualification has lapsed when its expiration lies before the present moment (one expiring
// today has lapsed once the day has begun); no date is not lapsed.
bool gbCurrency_Lapsed(const QVariant& expiration, const QDateTime& now);
// The new date replaces the stored one when it is the same day or later; no stored date is kept.
bool gbCurrency_Replaces(const QDate& newDate, const QVariant& expiration);
// Current for the check: an expiration day after today.
bool gbCurrency_IsCurrentOn(const QVariant& expiration, const QDate& today);

// ---- on the database (failures go to the caller as engine errors) ----

struct CurrencyUpdateResult {
    int rowsWritten = 0;      // the position's own qualification and the related ones
    bool lapsedWarning = false; // this call found the own qualification lapsed and set the flag
};

// The update. warningShown is the calling screen's flag: while it is set nothing is written; the
// update sets it when the own qualification has lapsed. Related positions are extended only when
// the own qualification was found with an expiration date and the flag is still clear. Each
// qualification is written as it is reached: a failure part-way (a related position without a
// period) leaves those written before it, which is why the user is told "some or all" may not be
// updated. In the saved row's write unit they are committed with the row.
CurrencyUpdateResult gCurrency_Update(platform::engine::Database db, const ExperienceFacts& facts, bool warningShown,
                                      const QString& user, const QDateTime& now);
// The check: whether the person holds a current qualification of the experience's type and position.
bool gbCurrency_HoldsCurrent(platform::engine::Database db, const ExperienceFacts& facts, const QDate& today);

// ---- the screens' pair ----

// The update and then the check on the database of the saved row's write unit, run in it.
// What the user is told goes on the unit (gUnitNotice), told once it has ended (a box open in the
// unit would keep every other workstation's save waiting): the lapse warning (no beep) titled
// "Update Persons' Qualification Currency -- Warning", the check's warning (one beep) titled
// "Qualification Status Check -- Warning", one warning at most and none while the screen's flag
// warningShown is set, which the warning sets when it is shown (the flag must outlive the unit);
// failures through gError_Handler with "<caption>.<procedure>_Error" and their closing messages.
// Returns the rows written.
int gCurrency_UpdateAndCheck(platform::engine::Database db, const QString& caption, const ExperienceFacts& facts, bool& warningShown);

// The warning text both procedures show.
QString gsCurrency_WarningText();

} // namespace zefra
