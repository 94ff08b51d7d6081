// Steps on installations and databases, done as another workstation would: through an engine of
// their own, so the program's engine, its open databases and its error collection stay untouched.
#include "scenario_runner/RunnerContext.h"

#include "foundation/Configuration.h"
#include "foundation/Installation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FieldTypes.h"
#include "platform/registry/Registry.h"
#include "platform/security/Workgroup.h"
#include "support/PreparedInstallation.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace zefra::scenario {

namespace eng = platform::engine;
namespace reg = platform::registry;
namespace sec = platform::security;

// Kept in the runner's data pointer, so its engines and the held database outlive the step that
// first used them. Members are destroyed in reverse order of declaration, so held goes before the
// engine that opened it; keep engine declared above held.
struct DataState {
    DataState() { whileAsked.setBusyTimeoutMs(300); }
    eng::DBEngine engine; // another workstation
    eng::Database held;
    // Another workstation saving while a box of the program is open: it waits for a write lock
    // briefly, so a lock held across the question fails it at once (3260).
    eng::DBEngine whileAsked;
};

namespace {

// Creates the state on first use, so a scenario without data steps starts no extra engine. Later
// calls return the same object, which is how a database held by one step is still open in the
// next.
DataState& state(Runner& r)
{
    if (!r.data)
        r.data = std::make_shared<DataState>();
    return *r.data;
}

// The application database the configuration names (a scenario may have changed it).
QString applicationMdb()
{
    // Read afresh on each call, so a step follows an install or a configuration change made just
    // before it. A missing value and an empty one both end the step here.
    QString path;
    reg::readStringValue(reg::HKEY_LOCAL_MACHINE, zefra::gsRegistry_DatabasesKey, QStringLiteral("ApplicationMdb"), &path);
    if (path.isEmpty())
        Runner::fail(QStringLiteral("an application database (run install first)"),
                     QStringLiteral("the configuration names none"));
    return path;
}

// Reads from the current row to the end, leaving the recordset there. Columns are joined by a bar
// and rows by a semicolon: rows (1, null) and (2, a) give "1|;2|a". Null and empty text look
// alike, and no rows give the same empty text as one row holding a single null.
QString rowsOf(eng::Recordset& rs)
{
    QStringList rows;
    while (!rs.eof()) {
        QStringList columns;
        for (int i = 0; i < rs.fieldCount(); ++i) {
            const QVariant v = rs.value(i);
            // A date-time reads in the form it is stored in, not Qt's ISO form with its "T".
            if (v.typeId() == QMetaType::QDateTime)
                columns << eng::toIsoDateTime(v.toDateTime());
            else
                columns << (v.isNull() ? QString() : v.toString());
        }
        rows << columns.join(u'|');
        rs.moveNext();
    }
    return rows.join(u';');
}

QString queryRows(Runner& r, const QString& file, const QString& query)
{
    // Checked before opening, so that a wrong path is reported as an absent file and not as an
    // engine error.
    if (!QFileInfo::exists(file))
        Runner::fail(QStringLiteral("the database file ") + file, QStringLiteral("absent"));
    try {
        eng::Database db = state(r).engine.openDatabase(file, false, true);
        eng::Recordset rs = db.openRecordset(eng::SqlFragment(query), eng::dbOpenForwardOnly);
        const QString rows = rowsOf(rs);
        rs.close();
        db.close();
        return rows;
    } catch (const eng::RaisedError& e) {
        // Runner::fail must not return: no value is returned after it.
        Runner::fail(QStringLiteral("the query to run"), QStringLiteral("error %1: %2").arg(e.number()).arg(e.description()));
    }
}

// The comparison is of exact text, including case and row order, so a query giving several rows
// needs an ORDER BY to be dependable. Empty wanted text expects no rows.
void expectRows(Runner& r, const QString& file, const QString& query, const QString& wanted)
{
    const QString seen = queryRows(r, file, query);
    if (seen != wanted)
        Runner::fail(u'"' + wanted + u'"', u'"' + seen + u'"');
}

void sql(Runner& r, const Step& s)
{
    const QString file = applicationMdb();
    try {
        eng::Database db = state(r).engine.openDatabase(file);
        db.execute(eng::SqlFragment(r.text(s, 0)));
        db.close();
    } catch (const eng::RaisedError& e) {
        Runner::fail(QStringLiteral("the statement to run"), QStringLiteral("error %1: %2").arg(e.number()).arg(e.description()));
    }
}

// Only registers the statement; it runs later, when the next box is open. The file is looked up
// now, so a configuration change in between does not redirect it.
void sqlWhileAsked(Runner& r, const Step& s)
{
    const QString file = applicationMdb();
    const QString statement = r.text(s, 0);
    // Called for its effect: it makes sure r.data is set before the pointer is copied, else the
    // callback could hold a null one.
    state(r);
    const std::shared_ptr<DataState> st = r.data;
    // The callback outlives this function, so it captures copies and shares ownership of the state
    // instead of referring to the step. It reports failure as returned text, empty meaning
    // success, and does not call Runner::fail.
    r.recorder().whileNextBoxOpen([st, file, statement]() -> QString {
        try {
            eng::Database db = st->whileAsked.openDatabase(file);
            db.execute(eng::SqlFragment(statement));
            db.close();
            return QString();
        } catch (const eng::RaisedError& e) {
            return QStringLiteral("another workstation's \"%1\" failed with error %2: %3")
                .arg(statement)
                .arg(e.number())
                .arg(e.description());
        }
    });
}

void expectSql(Runner& r, const Step& s) { expectRows(r, applicationMdb(), r.text(s, 0), r.text(s, 1)); }
void expectFileSql(Runner& r, const Step& s) { expectRows(r, r.text(s, 0), r.text(s, 1), r.text(s, 2)); }

void holdDatabase(Runner& r, const Step& s)
{
    DataState& st = state(r);
    // The earlier hold is released before the word is examined, so going from shared to exclusive
    // does not collide with this step's own hold. "off" with nothing held does nothing, and an
    // unknown word leaves nothing held.
    if (st.held.isOpen())
        st.held.close();
    if (r.isWord(s, 0, "off"))
        return;
    const bool exclusive = r.isWord(s, 0, "exclusive");
    if (!exclusive && !r.isWord(s, 0, "shared"))
        Runner::fail(QStringLiteral("shared, exclusive or off"), r.text(s, 0));
    try {
        // Stored in the state and not in a local, so the database stays open after the step
        // returns, until the next hold-database step or the end of the state.
        st.held = st.engine.openDatabase(applicationMdb(), exclusive);
    } catch (const eng::RaisedError& e) {
        Runner::fail(QStringLiteral("the database held"), QStringLiteral("error %1: %2").arg(e.number()).arg(e.description()));
    }
}

// The program the installation names for the reports: the zefra beside the runner or in the build
// tree, else the runner itself, so that the path names an existing program.
QString programPath()
{
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {here + QStringLiteral("/zefra"), here + QStringLiteral("/../src/zefra")})
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).absoluteFilePath();
    return QCoreApplication::applicationFilePath();
}

// The configuration is switched only after the installation succeeds, so a failed one leaves the
// previous configuration in use. Steps that look up the application database or the workgroup file
// then find the new ones.
void install(Runner& r, const Step& s)
{
    if (!s.args.isEmpty() && !r.isWord(s, 0, "demo"))
        Runner::fail(QStringLiteral("install [demo]"), r.text(s, 0));
    zefra::InstallOptions options;
    options.dir = r.newFolder(QStringLiteral("install"));
    options.demo = !s.args.isEmpty();
    options.programPath = programPath();
    const zefra::InstallResult result = testsupport::preparedInstallation(options);
    if (!result.ok)
        Runner::fail(QStringLiteral("a fresh installation"), result.message);
    // The configuration points at it, as CORVANTIS_REGISTRY would.
    reg::setStorePath(result.registryPath);
    r.setInstallDir(options.dir);
}

QString workGroupMdw()
{
    QString path;
    reg::readStringValue(reg::HKEY_LOCAL_MACHINE, zefra::gsRegistry_DatabasesKey, QStringLiteral("WorkGroupMdw"), &path);
    if (path.isEmpty())
        Runner::fail(QStringLiteral("a workgroup file (run install first)"), QStringLiteral("the configuration names none"));
    return path;
}

void user(Runner& r, const Step& s)
{
    const QString name = r.text(s, 0);
    try {
        // An administrator at another workstation: every operation allowed.
        const sec::ScopedAuthorizer allowAll(sec::allowEverything);
        sec::Workgroup wg(state(r).engine, workGroupMdw());
        // All groups are checked before the user is created, so a misspelt group leaves no user
        // with half the memberships. Groups start at argument 2: with four arguments, i takes 2
        // and 3; with two, both loops are skipped.
        for (int i = 2; i < s.args.size(); ++i)
            if (!wg.hasGroup(r.text(s, i)))
                Runner::fail(QStringLiteral("a group %1").arg(r.text(s, i)),
                             QStringLiteral("groups: ") + wg.groups().join(QStringLiteral(", ")));
        // The user has to be appended before the loop below, which adds members by name.
        wg.append(wg.createUser(name, zefra::gSecurity_Settings().newUserPid, r.text(s, 1)));
        for (int i = 2; i < s.args.size(); ++i)
            wg.addMember(r.text(s, i), name);
    } catch (const eng::RaisedError& e) {
        Runner::fail(QStringLiteral("the user %1 added").arg(name), QStringLiteral("error %1: %2").arg(e.number()).arg(e.description()));
    }
}

} // namespace

void addDataSteps(QList<StepDef>& steps)
{
    // The two numbers are the fewest and most arguments, -1 meaning no upper limit. The functions
    // read their fixed arguments by index without checking, so the minimum must cover them:
    // expect-file-sql reads 0 to 2 and needs 3.
    steps << StepDef{"install", 0, 1, install, "install [demo]"}
          << StepDef{"user", 2, -1, user, "user NAME PASSWORD GROUP..."}
          << StepDef{"sql", 1, 1, sql, "sql \"STATEMENT\""}
          << StepDef{"sql-while-asked", 1, 1, sqlWhileAsked, "sql-while-asked \"STATEMENT\""}
          << StepDef{"hold-database", 1, 1, holdDatabase, "hold-database shared|exclusive|off"}
          << StepDef{"expect-sql", 2, 2, expectSql, "expect-sql \"QUERY\" \"ROWS\""}
          << StepDef{"expect-file-sql", 3, 3, expectFileSql, "expect-file-sql \"PATH\" \"QUERY\" \"ROWS\""};
}

} // namespace zefra::scenario
