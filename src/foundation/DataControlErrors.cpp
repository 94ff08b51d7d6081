#include "foundation/DataControlErrors.h"

#include "foundation/ErrorReporting.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/frmDBEngineErrors.h"
#include "foundation/modGridHelpers.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/RecordGrid.h"

#include <functional>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

eng::Errors& engineErrors() { return eng::DBEngine::instance().errors(); }

void clearAndRefresh()
{
    eng::clearCurrentError();
    engineErrors().refresh();
}

QString windowCaptionOf(const QWidget* control) { return control && control->window() ? control->window()->windowTitle() : QString(); }
QString windowNameOf(const QWidget* control) { return control && control->window() ? control->window()->objectName() : QString(); }

// 3022 and 3197 anywhere in the collection win over the number reported. True when handled.
bool knownConflict(const QString& source, ui::DataControl* dat, ui::RecordGrid* grdt, const ErrorRouting& routing)
{
    const bool showCurrent = routing.showCurrentOnConflict;
    const QString conflictSource = routing.conflictTitleSource.isEmpty() ? source : routing.conflictTitleSource;
    if (engineErrors().contains(eng::err::DuplicateKey)) {
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("This record already exists."), ui::OKOnly | ui::Exclamation,
                   source + QStringLiteral(" -- Duplicate Key"));
        clearAndRefresh();
        return true;
    }
    if (engineErrors().contains(eng::err::WriteConflict)) {
        gSound_Beep(1);
        ui::msgBox(gsMsg_MultiUserConflict(), ui::OKOnly | ui::Exclamation,
                   conflictSource + QStringLiteral(" -- Multi-User Data Conflict"));
        clearAndRefresh();
        // After the message, the user sees the rows as they now stand (what was saved elsewhere
        // while it was open too); a refresh that fails is reported on its own rather than thrown out
        // of an error event.
        // The row acted on stays current (and alone selected where rows were), so that the next
        // delete or save acts on it, not on a row the user never chose.
        if (dat) {
            try {
                if (showCurrent) {
                    dat->showStoredRecord();
                } else {
                    const bool selected = grdt && grdt->dataControl() == dat && !grdt->selection().bookmarks().isEmpty();
                    dat->refreshKeepingRecord();
                    if (selected && dat->position() >= 0)
                        grdt->selection().selectRows({grdt->row()});
                }
            } catch (const eng::RaisedError& e) {
                gError_Handler(e.number(), conflictSource + QStringLiteral(".Refresh"));
            }
        }
        return true;
    }
    return false;
}

// A record another workstation deleted, reported: the data control shows its rows as stored, on the
// same place, rather than a blank row no write can store. A re-read that fails is reported on its own.
void showStoredRows(ui::DataControl* dat, const QString& source)
{
    if (!dat)
        return;
    try {
        dat->refreshIfDeleted();
    } catch (const eng::RaisedError& e) {
        gError_Handler(e.number(), source + QStringLiteral(".Refresh"));
    }
}

QString dataMismatchText(const QString& caption, const QString& why)
{
    return QStringLiteral("There is a data mismatch in the field labelled '") + caption + QStringLiteral("'. ") +
           QLatin1Char('\n') + why;
}

// The 3421 message, with the column that holds the value of the wrong type, or the character no
// text field stores, when one is found.
void showTypeMismatch(ui::RecordGrid* grdt, ui::DataControl* dat)
{
    QString typeWord;
    QString named;
    QString text;
    if (const QString caption = gsGrid_FindTypeMismatch(grdt, dat, typeWord); !caption.isEmpty()) {
        text = dataMismatchText(caption, QStringLiteral("The field requires a '") + typeWord + QStringLiteral("' type."));
    } else {
        QString refused = gsGrid_FindRefusedCharacter(grdt, dat, named);
        // A record's own boxes, named by their labels as the grid's columns are by their captions.
        if (refused.isEmpty())
            refused = gsBound_FindRefusedCharacter(dat, named);
        text = refused.isEmpty() ? QStringLiteral("There is a data mismatch in one of the fields. Please check your inputs.")
                                 : gsMsg_RefusedCharacter(refused, named);
    }
    ui::msgBox(text, ui::OKOnly | ui::Critical, QStringLiteral("Zefra"));
}

QString offer(const QString& text)
{
    return text + gsCrLf(2) + QStringLiteral("Would you like to see the Data Access Errors Collection?");
}

// The refused delete of a row with dependants. True when handled.
bool dependentRows(int number)
{
    if (number != eng::err::DependentRows)
        return false;
    ui::msgBox(gsMsg_DependentRows(), ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
    clearAndRefresh();
    return true;
}

// The standard error text: an OK box when the engine recorded nothing, else the offer of the
// database errors window (onYes opens it).
void genericReport(int number, const QString& description, const QString& okTitle, const QString& askTitle,
                   const std::function<void()>& onYes)
{
    const QString text = gsError_Text(number, description);
    gSound_Beep(1);
    if (engineErrors().isEmpty()) {
        ui::msgBox(text, ui::OKOnly | ui::Exclamation, okTitle);
        eng::clearCurrentError();
        return;
    }
    if (ui::msgBox(offer(text), ui::YesNo | ui::Exclamation, askTitle) == ui::Yes)
        onYes();
    clearAndRefresh();
}

} // namespace

ReportedError::ReportedError(const eng::RaisedError& trapped) : mNumber(trapped.number()), mTrapped(&trapped) {}

eng::CurrentError ReportedError::failure() const
{
    if (mTrapped)
        return {mTrapped->number(), mTrapped->source(), mTrapped->description()};
    return eng::currentError();
}

bool ReportedError::engineFailure() const { return dynamic_cast<const eng::EngineError*>(mTrapped) != nullptr; }

QString gsMsg_MultiUserConflict()
{
    return QStringLiteral("The data you are attempting to update (or delete) has changed since you initially got it.  ") +
           gsCrLf(2) + QStringLiteral("The update(s) you are attempting will NOT be applied.  ") + gsCrLf(2) +
           QStringLiteral("The record you are trying to update will be refreshed with the current data in the database.") +
           gsCrLf(2) + QStringLiteral("After reviewing the current data, you may try your update(s) again.");
}

QString gsMsg_DependentRows()
{
    return QStringLiteral("You cannot delete this record. Other records in the database are dependent\n"
                          "upon it. You would first have to remove all the connecting relationships\n"
                          "before you could delete it.");
}

QString gsMsg_RefusedCharacter(const QString& caption, const QString& named)
{
    return dataMismatchText(caption, QStringLiteral("The field cannot hold the character ") + named + QLatin1Char('.'));
}

void gError_ByControl(const ReportedError& error, SkipOnce& mError_IgnoreNext, ui::DataControl* dat, ui::RecordGrid* grdt,
                      QString& label, const ErrorRouting& routing)
{
    const int vlErr_Number = error.number();
    const QString source = !routing.titleSource.isEmpty()
                               ? routing.titleSource
                               : windowCaptionOf(dat) + QLatin1Char('.') + (dat ? dat->objectName() : QString());
    if (mError_IgnoreNext.consume()) {
        clearAndRefresh();
        return;
    }
    if (knownConflict(source, dat, grdt, routing))
        return;
    const bool deleted = engineErrors().contains(eng::err::RecordDeleted);
    if ((vlErr_Number == ui::kDataErrDataControl && error.failure().isSet()) || error.engineFailure()) {
        const int first = engineErrors().isEmpty() ? 0 : engineErrors().at(0).number;
        bool shown = false;
        if (!label.isEmpty() && first == eng::err::RequiredField) {
            ui::msgBox(QStringLiteral("The field labeled '") + label + QStringLiteral("' requires input."),
                       ui::OKOnly | ui::Information, QStringLiteral("Zefra"));
            shown = true;
        } else if (first == eng::err::DataTypeConversion) {
            showTypeMismatch(grdt, dat);
            shown = true;
        }
        label.clear();
        // A label handed in without a message of its own does not silence the failure: it goes on
        // to the generic report below.
        if (shown) {
            clearAndRefresh();
            return;
        }
    }
    if (dependentRows(vlErr_Number))
        return;
    const QString description = eng::standardDescription(vlErr_Number);
    genericReport(vlErr_Number, description, source + QStringLiteral(" -- Error"), source + QStringLiteral(" -- vlErr_Number"),
                  [&] { gDBEngineErrors_Show(vlErr_Number, source, description, QString()); });
    if (deleted)
        showStoredRows(dat, source);
}

void gError_ByControl(const ReportedError& error, SkipOnce& mError_IgnoreNext, ui::DataControl* dat, ui::RecordGrid* grdt,
                      const ErrorRouting& routing)
{
    QString label;
    gError_ByControl(error, mError_IgnoreNext, dat, grdt, label, routing);
}

void gError_ByControl_Grid(const ReportedError& error, SkipOnce& mError_IgnoreNext, SkipOnce& mGrid_LostFocus_Skip,
                           ui::DataControl* dat, ui::RecordGrid* grdt, const QString* errorText, const ErrorRouting& routing)
{
    const int vlErr_Number = error.number();
    const QString gridName = grdt ? grdt->objectName() : QString();
    const QString titleSource = routing.titleSource.isEmpty() ? gridName : routing.titleSource;
    if (mError_IgnoreNext.consume()) {
        clearAndRefresh();
        return;
    }
    if (knownConflict(titleSource, dat, grdt, routing))
        return;
    const bool deleted = engineErrors().contains(eng::err::RecordDeleted);
    if (vlErr_Number == ui::kDataErrGrid && !engineErrors().isEmpty() &&
        engineErrors().at(0).number == eng::err::DataTypeConversion) {
        showTypeMismatch(grdt, dat);
        clearAndRefresh();
        return;
    }
    if (dependentRows(vlErr_Number))
        return;
    // The grid's error text: its own last error's, or, for a write the screen ran from code, the
    // failure's own.
    const QString description = errorText       ? *errorText
                                : error.trapped() ? error.failure().description
                                : grdt          ? grdt->errorText()
                                                : QString();
    const QString title = titleSource + QStringLiteral(" -- DataError");
    genericReport(vlErr_Number, description, title, title, [&] {
        SkipOnce::Hold hold(mGrid_LostFocus_Skip);
        gDBEngineErrors_Show(vlErr_Number, windowNameOf(dat ? static_cast<QWidget*>(dat) : grdt) + QLatin1Char('.') + gridName,
                             description, QString());
    });
    if (deleted)
        showStoredRows(dat, titleSource);
}

void gError_ByRecordControl(const ReportedError& error, SkipOnce& mError_IgnoreNext, ui::DataControl* dat, const QString& source)
{
    const int vlErr_Number = error.number();
    eng::Errors& errors = eng::DBEngine::instance().errors();
    auto done = [&] {
        eng::clearCurrentError();
        errors.refresh();
    };
    if (mError_IgnoreNext.consume()) {
        done();
        return;
    }
    if (errors.contains(eng::err::DuplicateKey)) {
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("This record already exists."), ui::OKOnly | ui::Exclamation, source + QStringLiteral(" -- Duplicate Key"));
        done();
        return;
    }
    if (errors.contains(eng::err::WriteConflict)) {
        gSound_Beep(1);
        ui::msgBox(gsMsg_MultiUserConflict(), ui::OKOnly | ui::Exclamation, source + QStringLiteral(" -- Multi-User Data Conflict"));
        done();
        // After the message: what was saved elsewhere while it was open shows too.
        try {
            dat->showStoredRecord();
        } catch (const eng::RaisedError& e) {
            gError_Handler(e.number(), source + QStringLiteral(".Refresh"));
        }
        return;
    }
    const bool deleted = errors.contains(eng::err::RecordDeleted);
    const eng::CurrentError failure = error.failure();
    QString description = failure.isSet() ? failure.description : eng::standardDescription(vlErr_Number);
    // A character a box cannot store is named with the box as the user knows it, not its column.
    QString named;
    if (errors.contains(eng::err::DataTypeConversion))
        if (const QString caption = gsBound_FindRefusedCharacter(dat, named); !caption.isEmpty())
            description = eng::refusedCharacterDescription(caption, named);
    QString text = QStringLiteral("The following Error has occurred: ") + gsCrLf(2) + QStringLiteral("Number:      ") +
                   QString::number(vlErr_Number) + gsCrLf() + QStringLiteral("Description: ") + description;
    gSound_Beep(1);
    if (errors.isEmpty()) {
        ui::msgBox(text, ui::OKOnly | ui::Exclamation, source + QStringLiteral(" -- Error"));
        eng::clearCurrentError();
        return;
    }
    text += gsCrLf(2) + QStringLiteral("Would you like to see the Data Access Errors Collection?");
    if (ui::msgBox(text, ui::YesNo | ui::Exclamation, source + QStringLiteral(" -- DataError")) == ui::Yes)
        gDBEngineErrors_Show(vlErr_Number, source, description, QString());
    done();
    if (deleted)
        showStoredRows(dat, source);
}

} // namespace zefra
