#pragma once

#include "foundation/SkipOnce.h"

#include <QString>

#include <utility>

namespace platform::engine {
class RaisedError;
struct CurrentError;
} // namespace platform::engine
namespace platform::ui {
class DataControl;
class RecordGrid;
} // namespace platform::ui

// The shared handlers of database errors raised by the record screens' data controls and grids:
// the known engine failures become fixed messages, anything else the standard error text with the
// offer of the database errors window.
namespace zefra {

// The error a handler reports: the number an error event raised, whose failure the bound control
// left as the current error, or a failure the screen trapped in its own code, handed over whole
// (that one never goes through the current error). Used within the call that reports it.
class ReportedError {
public:
    ReportedError(int eventNumber) : mNumber(eventNumber) {} // NOLINT: an event hands its number
    ReportedError(const platform::engine::RaisedError& trapped); // NOLINT: a trap hands its error
    int number() const { return mNumber; }
    // The failure's number, source and description: the trapped one, or the event's current error
    // (unset when the event left none).
    platform::engine::CurrentError failure() const;
    // A failed engine call the screen trapped (a verb's write): its cause stands in the engine's
    // error collection, as when the bound control reports its own failed write.
    bool engineFailure() const;
    // A failure the screen trapped and handed over whole (no event's number).
    bool trapped() const { return mTrapped != nullptr; }
    // The same failure reported under another number (a trapped engine failure under the number
    // its bound control's error event gives it).
    ReportedError as(int number) const
    {
        ReportedError other = *this;
        other.mNumber = number;
        return other;
    }

private:
    int mNumber = 0;
    const platform::engine::RaisedError* mTrapped = nullptr;
};

// The multi-user conflict message (3197): seven lines joined by CR LF.
QString gsMsg_MultiUserConflict();
// The refused delete of a row with dependants: three lines joined by line feeds.
QString gsMsg_DependentRows();
// The 3421 message for a field, by the caption the user reads, that cannot hold the named character
// ("U+202E at position 4").
QString gsMsg_RefusedCharacter(const QString& caption, const QString& named);

// How a screen's pair wants its errors to read: the titles' source (empty: the handler's own) and,
// on a multi-user conflict, whether the data control shows its current record again from the
// database instead of reading all its rows again.
struct ErrorRouting {
    ErrorRouting(QString title = {}, bool showCurrent = false, QString conflictTitle = {})
        : titleSource(std::move(title)), showCurrentOnConflict(showCurrent), conflictTitleSource(std::move(conflictTitle))
    {
    }
    QString titleSource;
    bool showCurrentOnConflict = false;
    // The multi-user conflict's own title source, where the screen names it apart (empty: as above).
    QString conflictTitleSource;
};

// An error of a data control. The source of the titles is the caption of the data control's window,
// a point and its name. mError_IgnoreNext armed: consumed, nothing shown. The field label is the
// reference editor's (empty elsewhere); it is left empty. Ends with the current error cleared.
void gError_ByControl(const ReportedError& error, SkipOnce& mError_IgnoreNext, platform::ui::DataControl* dat,
                      platform::ui::RecordGrid* grdt, QString& label, const ErrorRouting& routing = {});
void gError_ByControl(const ReportedError& error, SkipOnce& mError_IgnoreNext, platform::ui::DataControl* dat,
                      platform::ui::RecordGrid* grdt, const ErrorRouting& routing = {});

// An error of a grid: titled with the grid's name; the generic text carries the grid's own error
// text. mGrid_LostFocus_Skip is armed while the database errors window is open.
// A commit the screen ran from code hands in the failure's own text (the grid's is from its last
// error of its own).
void gError_ByControl_Grid(const ReportedError& error, SkipOnce& mError_IgnoreNext, SkipOnce& mGrid_LostFocus_Skip,
                           platform::ui::DataControl* dat, platform::ui::RecordGrid* grdt,
                           const QString* errorText = nullptr, const ErrorRouting& routing = {});

// An error of a record screen's own data control, titled with the fixed source the screen names
// ("frmPersonOrgInfo.datPersons"): mError_IgnoreNext armed, consumed and nothing shown; a duplicate key
// and a multi-user conflict (the current record shown again) as fixed messages; anything else the
// standard text, offering the database errors window when the engine holds errors.
void gError_ByRecordControl(const ReportedError& error, SkipOnce& mError_IgnoreNext, platform::ui::DataControl* dat,
                            const QString& source);

} // namespace zefra
