/*
 * Shows failures as a beep followed by a box, and opens the database errors window when the user
 * asks for it. gError_Report sorts an exception by type and passes engine failures through the
 * RaisedError overload to the number-based handler, which words them from the standard
 * description. gError_DataAccess instead words the current error from its own description and
 * leaves it in place. The engine's error collection is shared state that decides which box
 * gError_Handler shows.
 */
#include "foundation/ErrorReporting.h"

#include "foundation/Globals.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/frmDBEngineErrors.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/ui/Prompts.h"

#include <cstdio>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

QString offerText(const QString& text)
{
    return text + gsCrLf(2) + QStringLiteral("Would you like to see the Data Access Errors Collection?");
}

} // namespace

QString gsError_Text(int number, const QString& description)
{
    return QStringLiteral("The following Error has occurred: ") + gsCrLf(2) + QStringLiteral("Number:      ") +
           QString::number(number) + gsCrLf(1) + QStringLiteral("Description: ") + description;
}

void gError_Handler(int number, const QString& source)
{
    // The trailing space here and the leading one in the suffix give the double space in the
    // default title, which gError_Report spells out itself.
    const QString shownSource = source.isEmpty() ? QLatin1String(kErrorHandlerApplication) + QStringLiteral(" Error Handler ")
                                                 : source;
    const QString title = shownSource + QStringLiteral(" -- Error");
    const QString description = eng::standardDescription(number);
    const QString text = gsError_Text(number, description);
    eng::Errors& errors = eng::DBEngine::instance().errors();
    // With nothing recorded there is nothing to offer, so the box has only OK and the collection
    // is not refreshed.
    if (errors.isEmpty()) {
        gSound_Beep(1);
        ui::msgBox(text, ui::OKOnly | ui::Exclamation, title);
        eng::clearCurrentError();
        return;
    }
    gSound_Beep(1);
    if (ui::msgBox(offerText(text), ui::YesNo | ui::Exclamation, title) == ui::Yes)
        gDBEngineErrors_Show(number, shownSource, description, QString());
    eng::clearCurrentError();
    errors.refresh();
}

void gError_Handler(const eng::RaisedError& error, const QString& source) { gError_Handler(error.number(), source); }

void gError_Report(std::exception_ptr failure)
{
    // Rethrowing is the way to get at the type behind the pointer; failure must hold an exception,
    // as rethrowing a null pointer is undefined.
    try {
        std::rethrow_exception(failure);
    } catch (const eng::RaisedError& e) {
        gError_Handler(e, e.source());
    } catch (const std::exception& e) {
        gSound_Beep(1);
        ui::msgBox(QStringLiteral("The following Error has occurred: ") + gsCrLf(2) + QStringLiteral("Description: ") +
                       QString::fromLocal8Bit(e.what()),
                   ui::OKOnly | ui::Exclamation,
                   QLatin1String(kErrorHandlerApplication) + QStringLiteral(" Error Handler  -- Error"));
    }
}

void gError_DataAccess(const QString& title)
{
    // Copied before the box opens, so the message and the errors window describe the same error.
    const eng::CurrentError current = eng::currentError();
    gSound_Beep(1);
    if (ui::msgBox(offerText(gsError_Text(current.number, current.description)), ui::YesNo | ui::Exclamation, title) ==
        ui::Yes)
        gDBEngineErrors_Show(current.number, current.source, current.description, title);
}

bool gbDBEngineErrors_Contains(int number) { return eng::DBEngine::instance().errors().contains(number); }

void gExplain_OnStandardError(const QString& text)
{
    std::fputs(qPrintable(QStringLiteral("zefra: ") + text + u'\n'), stderr);
    // Pushes the line out at once, so it is not lost in a buffer if the process ends next.
    std::fflush(stderr);
}

void gFeatureNotAvailable(const QString& title)
{
    gsMsg = QStringLiteral("Sorry, this feature is not available yet -- it is still under development.");
    gSound_Beep(1);
    ui::msgBox(gsMsg, ui::OKOnly | ui::Information, title);
}

void gError_ApplicationDatabase(int number, const QString& description)
{
    gSound_Beep(1);
    // Only these literals go through arg, so a percent sign in the description is left as it is.
    const QString where = number == platform::engine::err::TableNotFound
                              ? QStringLiteral("\n\nA table is missing from the application database '%1'.").arg(gsApplicationMdb)
                              : QStringLiteral("\n\nApplication database: %1").arg(gsApplicationMdb);
    platform::ui::msgBox(QString::number(number) + QStringLiteral(" -- ") + description + where,
                         platform::ui::OKOnly | platform::ui::Exclamation,
                         (gsTitle.isEmpty() ? platform::ui::applicationTitle() : gsTitle) + QStringLiteral(" -- Error"));
}

} // namespace zefra
