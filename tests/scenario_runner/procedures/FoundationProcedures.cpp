// The shared procedures of the foundation that scenarios may call, and the test aids that set up
// what a scenario cannot reach through the program (the engine's errors, the sounds switch).
#include "scenario_runner/Procedures.h"

#include "foundation/CommonDialog.h"
#include "foundation/DateValidation.h"
#include "foundation/ErrorReporting.h"
#include "foundation/FormHelpers.h"
#include "foundation/Globals.h"
#include "foundation/Lookups.h"
#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "foundation/frmDBEngineErrors.h"
#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"

namespace {

using zefra::scenario::arg;
namespace eng = platform::engine;

// These three convert an argument to the type a procedure takes. Where the procedure takes a
// variant, arg is used instead, and the value goes through unconverted.
int number(const QVariantList& a, int i) { return zefra::scenario::argNumber(a, i); }
QString text(const QVariantList& a, int i) { return zefra::scenario::argText(a, i); }
bool flag(const QVariantList& a, int i) { return zefra::scenario::argFlag(a, i); }

} // namespace

ZEFRA_SCENARIO_PROCEDURE(gsPersonId_Validate, "ID", [](const QVariantList& a) {
    return QVariant(zefra::gsPersonId_Validate(arg(a, 0)));
}, 1, 1);

ZEFRA_SCENARIO_PROCEDURE(gsDate_Validate, "TEXT NOT-AFTER-TODAY", [](const QVariantList& a) {
    // NOT-AFTER-TODAY is a required argument here, as both counts after the lambda are 2.
    return QVariant(zefra::gsDate_Validate(text(a, 0), flag(a, 1)));
}, 2, 2);

ZEFRA_SCENARIO_PROCEDURE(gsMaskDate_CompleteCentury, "MASKED-TEXT", [](const QVariantList& a) {
    return QVariant(zefra::gsMaskDate_CompleteCentury(text(a, 0)));
}, 1, 1);

ZEFRA_SCENARIO_PROCEDURE(gError_Handler, "NUMBER SOURCE", [](const QVariantList& a) {
    zefra::gError_Handler(number(a, 0), text(a, 1));
    // The procedure called yields no value, so the scenario gets an empty variant. The other
    // wrappers around such procedures do the same.
    return QVariant();
}, 2, 2);

ZEFRA_SCENARIO_PROCEDURE(gError_DataAccess, "TITLE", [](const QVariantList& a) {
    zefra::gError_DataAccess(text(a, 0));
    return QVariant();
}, 1, 1);

ZEFRA_SCENARIO_PROCEDURE(gbDBEngineErrors_Contains, "NUMBER", [](const QVariantList& a) {
    return QVariant(zefra::gbDBEngineErrors_Contains(number(a, 0)));
}, 1, 1);

ZEFRA_SCENARIO_PROCEDURE(gFeatureNotAvailable, "TITLE", [](const QVariantList& a) {
    zefra::gFeatureNotAvailable(text(a, 0));
    return QVariant();
}, 1, 1);

ZEFRA_SCENARIO_PROCEDURE(gDBEngineErrors_Show, "NUMBER SOURCE DESCRIPTION TITLE-PREFIX", [](const QVariantList& a) {
    zefra::gDBEngineErrors_Show(number(a, 0), text(a, 1), text(a, 2), text(a, 3));
    return QVariant();
}, 4, 4);

ZEFRA_SCENARIO_PROCEDURE(gSound_Beep, "COUNT", [](const QVariantList& a) {
    zefra::gSound_Beep(number(a, 0));
    return QVariant();
}, 1, 1);

ZEFRA_SCENARIO_PROCEDURE(gsCommonDialog_ShowOpen, "INITIAL-DIR FILTER TITLE [FLAGS]", [](const QVariantList& a) {
    // FLAGS may be left out. Index 3 is then past the end of the list, and argNumber decides which
    // number is passed.
    return QVariant(zefra::gsCommonDialog_ShowOpen(text(a, 0), text(a, 1), text(a, 2), number(a, 3)));
}, 3, 4);

ZEFRA_SCENARIO_PROCEDURE(gbFolderExists, "PATH", [](const QVariantList& a) {
    return QVariant(zefra::gbFolderExists(arg(a, 0)));
}, 1, 1);

ZEFRA_SCENARIO_PROCEDURE(gUnloadAllForms, "", [](const QVariantList&) {
    zefra::gUnloadAllForms();
    return QVariant();
}, 0, 0);

ZEFRA_SCENARIO_PROCEDURE(gsCrLf, "COUNT", [](const QVariantList& a) { return QVariant(zefra::gsCrLf(number(a, 0))); }, 1, 1);

ZEFRA_SCENARIO_PROCEDURE(gsStr_RemoveEach, "TEXT PIECE...", [](const QVariantList& a) {
    // Argument 0 is the text to work on, so the pieces start at 1 and keep their order. With TEXT
    // alone the list is empty. There is no upper count, as any number of pieces may follow.
    QStringList pieces;
    for (int i = 1; i < a.size(); ++i)
        pieces << text(a, i);
    return QVariant(zefra::gsStr_RemoveEach(text(a, 0), pieces));
}, 1);

ZEFRA_SCENARIO_PROCEDURE(gsSQL_DoubleApostrophes, "TEXT", [](const QVariantList& a) {
    return QVariant(zefra::gsSQL_DoubleApostrophes(text(a, 0)));
}, 1, 1);

ZEFRA_SCENARIO_PROCEDURE(gvTag_Obtain, "TAG KEY", [](const QVariantList& a) {
    return QVariant(zefra::gvTag_Obtain(text(a, 0), text(a, 1)));
}, 2, 2);

ZEFRA_SCENARIO_PROCEDURE(gvTag_Set, "TAG KEY VALUE", [](const QVariantList& a) {
    // The tag is passed as a temporary text, so no control's tag changes; the scenario has to use
    // the returned value. VALUE goes through as a variant, while tag and key are read as text.
    return QVariant(zefra::gvTag_Set(text(a, 0), text(a, 1), arg(a, 2)));
}, 3, 3);

ZEFRA_SCENARIO_PROCEDURE(gvTag_Remove, "TAG KEY", [](const QVariantList& a) {
    return QVariant(zefra::gvTag_Remove(text(a, 0), text(a, 1)));
}, 2, 2);

// The SQL is the scenario's own text; a lookup with values bound comes from the screens.
ZEFRA_SCENARIO_PROCEDURE(gsSQL_Obtain_xGenVal, "SQL [DATABASE-FILE] [TRAP-ERRORS] [TITLE]", [](const QVariantList& a) {
    // The title falls back to the procedure's name only when the fourth argument is absent; an
    // empty title given by the scenario is passed on as empty.
    return zefra::gsSQL_Obtain_xGenVal(eng::SqlFragment(text(a, 0)), zefra::LookupDatabase(text(a, 1)), flag(a, 2),
                                       a.size() > 3 ? text(a, 3) : QStringLiteral("gsSQL_Obtain_xGenVal"));
}, 1, 4);

ZEFRA_SCENARIO_PROCEDURE(glCount_TrainingScheduled, "[DATABASE-FILE]", [](const QVariantList& a) {
    // A missing path and an empty one are treated alike: both mean the application's own database.
    const QString path = text(a, 0).isEmpty() ? zefra::gsApplicationMdb : text(a, 0);
    // This is the shared engine, the same one whose error collection the test aids below fill and
    // count.
    eng::Database db = eng::DBEngine::instance().openDatabase(path);
    // The count is taken into a local so that the database can be closed before the answer is
    // returned.
    const int count = zefra::glCount_TrainingScheduled(db);
    db.close();
    return QVariant(count);
}, 0, 1);

// ---- test aids ----

// The sounds switch, as start-up sets it from the registry.
ZEFRA_SCENARIO_PROCEDURE(test_SetSounds, "true|false", [](const QVariantList& a) {
    // The switch is a global and is not put back here, so it holds for the later steps of the
    // scenario too.
    zefra::gbSounds = flag(a, 0);
    return QVariant();
}, 1, 1);

// The engine's error collection: each argument "NUMBER|DESCRIPTION|SOURCE"; none empties it.
ZEFRA_SCENARIO_PROCEDURE(test_SetEngineErrors, "[\"NUMBER|DESCRIPTION|SOURCE\"...]", [](const QVariantList& a) {
    // The whole list is built first and handed over in one call, so with no arguments an empty
    // list is set.
    QList<eng::ErrorEntry> entries;
    for (const QVariant& v : a) {
        const QStringList parts = v.toString().split(u'|');
        // value() gives an empty text for a part that is not there, so "7" becomes number 7 with
        // no description or source. A number that cannot be read becomes 0. A "|" inside the
        // description would shift the parts: "7|a|b|c" gives description a and source b, and c is
        // dropped.
        entries << eng::ErrorEntry{parts.value(0).toInt(), parts.value(1), parts.value(2)};
    }
    eng::DBEngine::instance().errors().set(entries);
    return QVariant();
});

ZEFRA_SCENARIO_PROCEDURE(test_EngineErrorCount, "", [](const QVariantList&) {
    // Counts the entries of the error collection, which is separate from the current error set and
    // read by the next two procedures.
    return QVariant(eng::DBEngine::instance().errors().count());
}, 0, 0);

// The current error a trap has caught.
ZEFRA_SCENARIO_PROCEDURE(test_SetCurrentError, "NUMBER SOURCE DESCRIPTION", [](const QVariantList& a) {
    // The order here is number, source, description, whereas an entry of test_SetEngineErrors has
    // the description before the source.
    eng::setCurrentError(number(a, 0), text(a, 1), text(a, 2));
    return QVariant();
}, 3, 3);

ZEFRA_SCENARIO_PROCEDURE(test_CurrentError, "", [](const QVariantList&) {
    const eng::CurrentError& e = eng::currentError();
    // With no error set the answer is an empty text, not "0||". Source and description are filled
    // in by a single arg call, so a "%3" within the source stays as it is instead of being
    // replaced by the description. Number 7, source S and description D give "7|S|D".
    return QVariant(e.isSet() ? QStringLiteral("%1|%2|%3").arg(e.number).arg(e.source, e.description) : QString());
}, 0, 0);
