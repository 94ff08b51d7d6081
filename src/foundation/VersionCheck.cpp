/*
 * Reads the version stored in the reports and application databases, compares each with the
 * program's, and lets the start go on, ends the program or turns down a chosen database.
 * gInit_CheckVersions takes the reports database first and hands each version text to a function
 * that returns an empty string for a match and otherwise the sentence to show. Errors while
 * reading arrive as exceptions, which gsVersion_ReadRefusal turns into sentences. The paths come
 * from the globals gsReportsMdb and gsApplicationMdb, and a refused choice clears the latter. The
 * relinking functions separately point the reports database's linked tables at the application
 * database.
 */
#include "foundation/VersionCheck.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/ReportsMdbProblem.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Terminator.h"

#include <QFileInfo>

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

const QString kCannotSelect = QStringLiteral("You cannot select this database.");
const QChar kLf = u'\n';

QString mTail(bool bSelection) { return bSelection ? kCannotSelect : gsVersion_SupportLine(); }

void mShow(const QString& text) { ui::msgBox(text, ui::OKOnly | ui::Information, QStringLiteral("Zefra")); }

} // namespace

QString gsVersion_Read(const QString& path, const QString& table)
{
    eng::Workspace ws = gOwnerWorkspace();
    // Declared before the database and the recordset, so it is destroyed after them: when a line
    // below throws, those two go first and the workspace is closed last.
    const WorkspaceCloser closer{ws};
    eng::Database db = ws.openDatabase(path);
    eng::Recordset rs = db.openRecordset(eng::SqlFragment(QStringLiteral("Select * from ") + table), eng::dbOpenForwardOnly);
    // Taken before the recordset is closed; the null test can then wait until both handles are
    // released.
    const QVariant value = rs.value(0);
    rs.close();
    db.close();
    // A null version counts as an engine error, so callers meet one kind of failure. In
    // gsVersion_ReadRefusal it is neither a missing table nor a missing row and falls to the
    // "cannot be read" sentence, unless an earlier case applies.
    if (value.isNull())
        throw eng::RaisedError(eng::err::InvalidUseOfNull, eng::standardDescription(eng::err::InvalidUseOfNull));
    return value.toString();
}

QString gsVersion_SupportLine()
{
    return QStringLiteral("Please contact your Zefra representative or go to https://www.veltmar.com/corvantis/support.");
}

int giApp_VersionNumber()
{
    return QStringLiteral("%1%2%3").arg(appVersionMajor()).arg(appVersionMinor()).arg(appVersionRevision()).toInt();
}

// Skips everything but the characters 0 to 9 and stops at count digits: "V5.0.2" gives "502" for a
// count of 3 and "5" for a count of 1. A text with too few digits gives a shorter result, which
// both refusal functions use as their test for a malformed version.
QString gsVersion_Digits(const QString& text, int count)
{
    QString digits;
    for (const QChar c : text) {
        if (digits.size() == count)
            break;
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

QString gsVersion_ReportsRefusal(const QString& versionText, bool bSelection, int programNumber)
{
    const QString digits = gsVersion_Digits(versionText, 3);
    if (digits.size() < 3)
        return QStringLiteral("There is an error in the Report Version Number: it must consist of 3 numbers. ") +
               mTail(bSelection);
    // An equal or older reports version passes; only a newer one is refused. With a program number
    // of 500, "4.9.9" becomes 499 and passes, while "5.0.1" becomes 501 and does not.
    if (digits.toInt() <= programNumber)
        return QString();
    QString text = gsVersion_ReportsNewer(programNumber, digits);
    if (bSelection)
        text += kCannotSelect;
    return text + gsVersion_SupportLine();
}

QString gsVersion_ReportsNewer(int programNumber, const QString& digits)
{
    return QStringLiteral("There is a compatibility error in your version of Zefra - "
                          "your Reports Database version is newer than your Application version. "
                          "This combination will not work. ") +
           kLf + QStringLiteral("Your current versions are as follows: ") + kLf +
           QStringLiteral("          Application Version Number : ") + QString::number(programNumber) + kLf +
           QStringLiteral("          Reports Database Version   : ") + digits + kLf + kLf;
}

QString gsVersion_ApplicationRefusal(const QString& versionText, bool bSelection, int programMajor, int programNumber)
{
    const QString digit = gsVersion_Digits(versionText, 1);
    if (digit.isEmpty())
        return QStringLiteral("There is an error in the Database Version Number: it must consist of at least 1 number. ") +
               mTail(bSelection);
    // Only the first digit found in the text has to match: for major 5 both "5.0.0" and "V5.2"
    // pass, and "4.9" is refused whatever follows the 4.
    if (digit.toInt() == programMajor)
        return QString();
    // One leading V of either case is dropped for display, so "V4.1" is shown as "4.1" under the
    // plain application number.
    QString shown = versionText;
    if (shown.startsWith(u'V', Qt::CaseInsensitive))
        shown.remove(0, 1);
    return QStringLiteral("There is a compatibility error between your Database version "
                          "and your Application version - the first digit of both version numbers must be the same. "
                          "Unless they are the same the Application will not work properly. ") +
           kLf + kLf + QStringLiteral("Your versions currently are as follows: ") + kLf +
           QStringLiteral("          Application Version Number: ") + QString::number(programNumber) + kLf +
           QStringLiteral("          Database Version Number  : ") + shown + kLf + kLf + mTail(bSelection);
}

namespace {

// True when the file holds any of Zefra's tables; a file that cannot be opened holds none.
bool mbHoldsZefraTables(const QString& path)
{
    try {
        eng::DBEngine engine;
        eng::Database db = engine.openDatabase(path, false, true);
        // The count query returns one row even when nothing matches, so a database without such
        // tables yields 0 and not a missing row.
        return db.lookup(eng::SqlFragment("SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                                          "AND (name LIKE 'tbl_zefra_%' OR name = 'engine_links')")).toInt() > 0;
    } catch (const eng::RaisedError&) {
        return false;
    }
}

} // namespace

// Works as a chain in which the order of the cases matters: the account error comes first, then
// what gsReportsMdb_Problem finds, then an empty version table. The two tests on TableNotFound
// after that leave only a database that has Zefra tables but no version table, and this is what is
// called an old version.
QString gsVersion_ReadRefusal(const eng::RaisedError& error, const QString& file, bool bReports, bool bSelection,
                              bool* rbEndsAlways)
{
    // Kept in a local because the caller may pass no pointer; it is copied out once at the end.
    bool endsAlways = false;
    QString text;
    const QString versionTable = bReports ? QStringLiteral("tbl_zefra_version_rpts") : QStringLiteral("tbl_zefra_version_info");
    // Asked for the reports database only; for the application database it stays empty, so the
    // case that tests it can never be chosen there.
    const QString unusable = bReports ? gsReportsMdb_Problem(file, QStringLiteral("ReportsMdb")) : QString();
    // The owner account, not the database, is what is wrong: its sentence names the account and
    // the workgroup file.
    if (error.number() == eng::err::InvalidAccountOrPassword) {
        endsAlways = true;
        text = error.description();
    } else if (!unusable.isEmpty()) {
        // Said as --check-start says it, with what to do, not in the engine's words.
        endsAlways = true;
        text = unusable;
    } else if (error.number() == eng::err::NoCurrentRecord) {
        text = QStringLiteral("The database '%1' holds no version number (its table %2 is empty).").arg(file, versionTable);
    } else if (error.number() == eng::err::TableNotFound && !mbHoldsZefraTables(file)) {
        // An empty, damaged or foreign file is no old version: it is named with what is wrong.
        text = QStringLiteral("The file '%1' is not a Zefra database: it holds none of Zefra's tables (it may be empty or "
                              "damaged).")
                   .arg(file);
    } else if (error.number() != eng::err::TableNotFound) {
        // Every error except a missing table ends here. The branches below can therefore take
        // TableNotFound for granted.
        endsAlways = true;
        text = QStringLiteral("The database '%1' cannot be read: %2").arg(file, error.description());
    } else if (!bReports) {
        text = QStringLiteral("The Zefra database is an old version. ") + mTail(bSelection);
    } else {
        text = bSelection ? QStringLiteral("This Reports Database is an old version. ") + kCannotSelect
                          : QStringLiteral("The Reports Database is an old version. ") + gsVersion_SupportLine();
    }
    if (rbEndsAlways)
        *rbEndsAlways = endsAlways;
    return text;
}

void gInit_CheckVersions(bool& rbSelectionMode)
{
    // Copied because refuse clears rbSelectionMode, while the texts and the choice between ending
    // and returning depend on the mode at entry.
    const bool selection = rbSelectionMode;
    const auto refuse = [&](const QString& text) {
        // A start that ends says why on the error output too.
        if (!selection)
            gExplain_OnStandardError(text);
        mShow(text);
        if (!selection) {
            ui::endProgram(1);
            return;
        }
        // The cleared flag and the empty path are how the caller learns that the choice was turned
        // down, as nothing is returned.
        rbSelectionMode = false;
        gsApplicationMdb.clear();
    };
    // Tells the catch block which database was being read when the error came, and so which file
    // and version table the message names.
    bool reportsHalf = false;
    try {
        // Without a reports path that half is skipped and only the application database is
        // checked.
        if (!gsReportsMdb.isEmpty()) {
            reportsHalf = true;
            const QString refusal = gsVersion_ReportsRefusal(gsVersion_Read(gsReportsMdb, QStringLiteral("tbl_zefra_version_rpts")), selection);
            // Returning here keeps the application database from being checked too, so one refusal
            // shows one box.
            if (!refusal.isEmpty())
                return refuse(refusal);
        }
        reportsHalf = false;
        const QString refusal =
            gsVersion_ApplicationRefusal(gsVersion_Read(gsApplicationMdb, QStringLiteral("tbl_zefra_version_info")), selection);
        if (!refusal.isEmpty())
            return refuse(refusal);
    } catch (const eng::RaisedError& e) {
        bool endsAlways = false;
        const QString text = gsVersion_ReadRefusal(e, reportsHalf ? gsReportsMdb : gsApplicationMdb, reportsHalf, selection,
                                                   &endsAlways);
        // A reason that does not always end the program takes the same route as a version
        // mismatch: in selection mode the user may choose again, at start-up the program ends.
        if (!endsAlways)
            return refuse(text);
        // Written in selection mode too, unlike in refuse, because here the program ends in both
        // modes.
        gExplain_OnStandardError(text);
        mShow(text);
        ui::endProgram(1);
    }
}

bool gbConnect_NamesFile(const QString& sConnect, const QString& sPath)
{
    const QString named = eng::connectPath(sConnect);
    if (named.isEmpty())
        return false;
    // Plain equality comes first because it also holds for a file that does not exist, for which
    // the canonical form below is empty.
    if (named == sPath)
        return true;
    const QString canonical = QFileInfo(named).canonicalFilePath();
    // canonicalFilePath resolves symbolic links and returns an empty string for a missing file.
    // Without the emptiness test, two different missing files would compare equal.
    return !canonical.isEmpty() && canonical == QFileInfo(sPath).canonicalFilePath();
}

void gRelinkReportTables(const QString& sApplicationMdb, const QString& sReportsMdb)
{
    eng::Workspace ws = gOwnerWorkspace();
    const WorkspaceCloser closer{ws};
    eng::Database reports = ws.openDatabase(sReportsMdb);
    // Not used by name below, but opening it makes an unusable application database raise its
    // error before the first link is changed.
    eng::Database application = ws.openDatabase(sApplicationMdb);
    for (const eng::TableDef& def : reports.tableDefs()) {
        // An empty connection text marks a table stored in the reports database itself, which has
        // no link to refresh.
        if (def.connect.isEmpty() || gbConnect_NamesFile(def.connect, sApplicationMdb))
            continue;
        reports.refreshLink(def.name, eng::connectText(sApplicationMdb));
    }
}

bool gbRelinkReportTables(const QString& sApplicationMdb, const QString& sReportsMdb)
{
    try {
        gRelinkReportTables(sApplicationMdb, sReportsMdb);
        return true;
    } catch (const eng::RaisedError&) {
        // A database that could not be opened leaves the links as they were; a link that could not
        // be refreshed leaves those before it refreshed.
        ui::msgBox(QStringLiteral("A problem was encountered establising report links to database. "
                                  "Please exit and restart the application."),
                   ui::OKOnly | ui::Critical, QStringLiteral("Zefra"));
        return false;
    }
}

} // namespace zefra
