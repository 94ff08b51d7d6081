/*
 * Rewrites old date-time texts and dashed station links in place with SQL, inside a single
 * transaction. The database's user_version is the done mark: the upgrade reads it first, runs both
 * conversions over the same list of table definitions and sets it last before the commit, so the
 * mark is committed together with the rows it speaks for.
 */
#include "foundation/StoredForms.h"

#include "platform/engine/DBEngine.h"
#include "platform/engine/EngineError.h"
#include "platform/engine/SqlFragment.h"

#include <QStringList>

#include <algorithm>

namespace zefra {

namespace eng = platform::engine;

namespace {

// Compared with user_version, which SQLite starts at 0, so an unmarked database counts as not yet
// upgraded.
constexpr int kStoredFormsVersion = 1;

// One pass over each table for all its date columns: a grown installation holds millions of rows, and
// a pass per column read them all again for each. Most values are no old form, which the eleventh
// character tells before the pattern is matched.
void convertDateTimes(eng::Database& db, const QList<eng::TableDef>& tables)
{
    for (const eng::TableDef& table : tables) {
        if (!table.connect.isEmpty())
            continue;
        QStringList sets;
        QStringList olds;
        for (const eng::FieldDef& field : table.fields) {
            if (field.type != eng::dbDate)
                continue;
            const QString c = eng::quoteIdentifier(field.name);
            // substr counts from 1: in "2026-12-14T10:00:00.000" the T is character 11. The
            // closing * of the pattern admits a fraction or any other tail.
            const QString old = QStringLiteral("(substr(%1, 11, 1) = 'T' AND %1 GLOB "
                                               "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]*')")
                                    .arg(c);
            // Characters 1 to 10 are the date and 12 to 19 the time, so a tail such as ".000" is
            // dropped. The ELSE is needed because the WHERE below takes a row when just one of its
            // columns is old; the others must keep their values.
            sets << QStringLiteral("%1 = CASE WHEN %2 THEN substr(%1, 1, 10) || ' ' || substr(%1, 12, 8) ELSE %1 END").arg(c, old);
            olds << old;
        }
        if (sets.isEmpty())
            continue;
        db.execute(eng::SqlFragment(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                        .arg(eng::quoteIdentifier(table.name), sets.join(QStringLiteral(", ")),
                                             olds.join(QStringLiteral(" OR ")))));
    }
}

void undashStationLinks(eng::Database& db, const QList<eng::TableDef>& tables)
{
    auto has = [&](const char* name) {
        return std::any_of(tables.begin(), tables.end(), [&](const eng::TableDef& t) {
            return t.connect.isEmpty() && t.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        });
    };
    // The statements below name both tables, and an error raised here would also stop the date
    // conversion of the same transaction.
    if (!has("tbl_zefra_orgs_stations") || !has("tbl_zefra_nwcgs"))
        return;
    // A dashed code qualifies only when its undashed form is a known code; any other link keeps
    // its dash.
    const QString dashed = QStringLiteral(
        " WHERE os_state_nwcg LIKE '%-%'"
        " AND trim(replace(os_state_nwcg, '-', '')) IN (SELECT state_nwcg FROM tbl_zefra_nwcgs)");
    // OR IGNORE passes over a row whose undashed code would collide with an existing one, so that
    // row still has its dash.
    db.execute(eng::SqlFragment(
        QStringLiteral("UPDATE OR IGNORE tbl_zefra_orgs_stations SET os_state_nwcg = trim(replace(os_state_nwcg, '-', ''))") +
        dashed));
    // Must follow the update: the links that still match are the ones it passed over. Run first,
    // this would delete every convertible link.
    db.execute(eng::SqlFragment(QStringLiteral("DELETE FROM tbl_zefra_orgs_stations") + dashed));
}

} // namespace

void gApplicationDb_MarkStoredForms(eng::Database& db)
{
    db.executeScript(QStringLiteral("PRAGMA user_version = %1").arg(kStoredFormsVersion));
}

bool gbApplicationDb_UpgradeStoredForms(eng::Database& db)
{
    try {
        if (db.readOnly() || db.lookup(eng::SqlFragment("PRAGMA user_version")).toInt() >= kStoredFormsVersion)
            return false;
        eng::Transaction tx(db.workspace());
        const QList<eng::TableDef> tables = db.tableDefs();
        convertDateTimes(db, tables);
        undashStationLinks(db, tables);
        gApplicationDb_MarkStoredForms(db);
        tx.commit();
        return true;
    } catch (const eng::RaisedError&) {
        // False covers an error as well as nothing to do; since the mark was not committed, a
        // later call tries again.
        return false;
    }
}

} // namespace zefra
