/*
 * Keeps unit codes and the rows that use them in step, driven by two fixed lists: the unit tables,
 * and the tables that hold a code of each. From these lists it builds the triggers that guard a
 * code in use and finds codes that rows name but their table lacks. The upgrade checks that all
 * tables exist, restores missing codes and adds absent triggers in one transaction, then reports
 * what was restored so that a message can be made of it. Restoring can also be called by itself
 * and then passes over absent tables.
 */
#include "foundation/UnitCodes.h"

#include "foundation/TextHelpers.h"
#include "platform/engine/Engine.h"

#include <QMap>

#include <algorithm>
#include <array>

namespace zefra {

namespace eng = platform::engine;

namespace {

// One unit table: its name, its code and name columns, and the caption used when a restored code
// is reported.
struct UnitTable {
    QString table;
    QString code;
    QString name;
    QString caption;
    QStringList systemCodes; // its system rows, each named as its code except "*"
};

// The position in this list is the index k used throughout, and UnitUser::columns follows the same
// order. Moving an entry here without moving the columns of every user would check codes against
// the wrong table.
const std::array<UnitTable, 5>& unitTables()
{
    static const std::array<UnitTable, 5> tables = {{
        {QStringLiteral("tbl_zefra_nwcgs"), QStringLiteral("state_nwcg"), QStringLiteral("state_nwcg_name"),
         QStringLiteral("State-NWCG"), {QStringLiteral("*")}},
        {QStringLiteral("tbl_zefra_orgs_level1"), QStringLiteral("org_level1_abbrev"), QStringLiteral("org_level1_name"),
         QStringLiteral("Org Level 1"), {QStringLiteral("(Wildcard)"), QStringLiteral("(Placeholder)")}},
        {QStringLiteral("tbl_zefra_orgs_level2"), QStringLiteral("org_level2_abbrev"), QStringLiteral("org_level2_name"),
         QStringLiteral("Org Level 2"), {QStringLiteral("(Wildcard)"), QStringLiteral("(Placeholder)")}},
        {QStringLiteral("tbl_zefra_orgs_level3"), QStringLiteral("org_level3_abbrev"), QStringLiteral("org_level3_name"),
         QStringLiteral("Org Level 3"), {QStringLiteral("(Wildcard)"), QStringLiteral("(Placeholder)")}},
        {QStringLiteral("tbl_zefra_orgs_level4"), QStringLiteral("org_level4_abbrev"), QStringLiteral("org_level4_name"),
         QStringLiteral("Org Level 4"), {QStringLiteral("(Wildcard)"), QStringLiteral("(Placeholder)")}},
    }};
    return tables;
}

// A table whose rows carry a whole unit: its five unit columns in the order of the unit tables.
struct UnitUser {
    QString table;
    std::array<QString, 5> columns;
};

// A table added here is covered by the triggers and the restoring at once, but the upgrade then
// also requires it to exist. Triggers a database already has are found by name and are not
// rebuilt.
const std::array<UnitUser, 4>& unitUsers()
{
    static const std::array<UnitUser, 4> users = {{
        {QStringLiteral("tbl_zefra_persons"),
         {QStringLiteral("p_state_nwcg"), QStringLiteral("p_org_level1"), QStringLiteral("p_org_level2"),
          QStringLiteral("p_org_level3"), QStringLiteral("p_org_level4")}},
        {QStringLiteral("tbl_zefra_uac_ola_user_org"),
         {QStringLiteral("olauo_state_nwcg"), QStringLiteral("olauo_org_level1"), QStringLiteral("olauo_org_level2"),
          QStringLiteral("olauo_org_level3"), QStringLiteral("olauo_org_level4")}},
        {QStringLiteral("tbl_zefra_orgs_stations"),
         {QStringLiteral("os_state_nwcg"), QStringLiteral("os_org_level1_abbrev"), QStringLiteral("os_org_level2_abbrev"),
          QStringLiteral("os_org_level3_abbrev"), QStringLiteral("os_org_level4_abbrev")}},
        {QStringLiteral("tbl_zefra_training_needs"),
         {QStringLiteral("tn_state_nwcg"), QStringLiteral("tn_org_level1"), QStringLiteral("tn_org_level2"),
          QStringLiteral("tn_org_level3"), QStringLiteral("tn_org_level4")}},
    }};
    return users;
}

// Must be the same character as the char(31) in the SQL of gaUnitCodes_RestoreMissing. As a
// control character it is not expected in a code, which a comma could be.
const QChar kSep(31);

// Runs a query that joins many values into one text and splits it again, so a single lookup brings
// a whole list. group_concat over no rows gives NULL, which becomes an empty list here; splitting
// it as text would give one empty code.
QStringList texts(eng::Database& db, const eng::SqlFragment& groupConcat)
{
    const QVariant joined = db.lookup(groupConcat);
    return joined.isNull() ? QStringList() : joined.toString().split(kSep);
}

// The name is compared without case, as SQLite itself resolves table names.
bool hasTable(eng::Database& db, const QString& table)
{
    return !db.lookup(eng::SqlFragment("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE",
                                       {table}))
                .isNull();
}

// The code as a new database spells it when it is one of the table's system rows, else empty.
QString systemCode(const UnitTable& unit, const QString& code)
{
    for (const QString& system : unit.systemCodes)
        if (system.compare(code, Qt::CaseInsensitive) == 0)
            return system;
    return {};
}

// The name is what the upgrade looks for in the schema; the SQL is run when it is not there.
struct Trigger {
    QString name;
    QString sql;
};

// The unit table's two triggers, word for word as a new database's schema has them: one refuses to
// delete a code that rows hold, as a foreign key would; the other carries a changed code into them.
std::array<Trigger, 2> unitTriggers(std::size_t k)
{
    const UnitTable& unit = unitTables()[k];
    // "tbl_zefra_nwcgs" gives the prefix "trg_nwcgs", and so the triggers "trg_nwcgs_in_use" and
    // "trg_nwcgs_renamed".
    const QString prefix = QStringLiteral("trg_") + unit.table.mid(QStringLiteral("tbl_zefra_").size());
    QStringList held;
    QString carried;
    for (const UnitUser& user : unitUsers()) {
        // One test for each using table, joined with OR below: a single row holding the code in
        // any of them is enough to refuse the delete.
        held.append(QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = OLD.%3)").arg(user.table, user.columns[k], unit.code));
        // One UPDATE for each using table; together they form the body of the renaming trigger.
        carried += QStringLiteral("    UPDATE %1 SET %2 = NEW.%3 WHERE %2 = OLD.%3;\n").arg(user.table, user.columns[k], unit.code);
    }
    // The renaming trigger compares with COLLATE BINARY so that a change of case alone, "zqlake"
    // to "ZQLAKE", is carried too; by a comparison without case the two would be equal and the
    // rows would keep the old spelling. The deleting trigger runs before the delete, and its
    // RAISE(ABORT) undoes the statement.
    return {{{prefix + QStringLiteral("_in_use"),
              QStringLiteral("CREATE TRIGGER %1_in_use BEFORE DELETE ON %2\nFOR EACH ROW WHEN %3\nBEGIN\n"
                             "    SELECT RAISE(ABORT, 'FOREIGN KEY constraint failed');\nEND")
                  .arg(prefix, unit.table, held.join(QStringLiteral("\n    OR ")))},
             {prefix + QStringLiteral("_renamed"),
              QStringLiteral("CREATE TRIGGER %1_renamed AFTER UPDATE OF %2 ON %3\nFOR EACH ROW WHEN NEW.%2 IS NOT OLD.%2 "
                             "COLLATE BINARY\nBEGIN\n%4END")
                  .arg(prefix, unit.code, unit.table, carried)}}};
}

// Compared exactly, unlike table names, since the names come from unitTriggers itself.
bool hasTrigger(eng::Database& db, const QString& name)
{
    return !db.lookup(eng::SqlFragment("SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND name = ?", {name})).isNull();
}

} // namespace

// Works table by table: collects the codes that the using tables name and the unit table lacks,
// merges their spellings, then inserts them. It opens no transaction, so a caller that wants all
// or nothing must hold one, as the upgrade does.
QStringList gaUnitCodes_RestoreMissing(eng::Database& db)
{
    QStringList restored;
    QList<const UnitUser*> users;
    // Using tables the database lacks are left out once, before the loop, as a query on them would
    // raise an error.
    for (const UnitUser& user : unitUsers())
        if (hasTable(db, user.table))
            users.append(&user);
    for (std::size_t k = 0; k < unitTables().size(); ++k) {
        const UnitTable& unit = unitTables()[k];
        if (!hasTable(db, unit.table))
            continue;
        // By the table's own comparison (without case): one row for "zqlake" and "ZQLAKE".
        QMap<QString, QString> missing;
        for (const UnitUser* user : users) {
            const QString column = eng::quoteIdentifier(user->columns[k]);
            // The unit table's column stands on the left of the comparison, so its collation
            // decides what counts as present. NULL is no code and is passed over.
            const QStringList codes = texts(
                db, eng::SqlFragment(QStringLiteral("SELECT group_concat(code, char(31)) FROM (SELECT DISTINCT u.%1 AS code "
                                                    "FROM %2 AS u WHERE u.%1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %3 "
                                                    "AS t WHERE t.%4 = u.%1))")
                                         .arg(column, eng::quoteIdentifier(user->table), eng::quoteIdentifier(unit.table),
                                              eng::quoteIdentifier(unit.code))));
            for (const QString& code : codes) {
                // A system code is put back in its fixed spelling, whatever the row has:
                // "(wildcard)" becomes "(Wildcard)".
                const QString system = systemCode(unit, code);
                const QString kept = system.isEmpty() ? code : system;
                // The folded key merges spellings across all using tables. When persons hold
                // "zqlake" and stations "ZQLAKE", the later one replaces the earlier and one row
                // is inserted, where two would be the same code to the table.
                missing.insert(kept.toCaseFolded(), kept);
            }
        }
        QStringList codes = missing.values();
        std::sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        for (const QString& code : codes) {
            const QString system = systemCode(unit, code);
            // Three cases: an ordinary code gets the restored name, "*" is named "wildcard", and
            // the other system codes are named as themselves.
            const QString name = system.isEmpty() ? gsUnitCode_RestoredName : system == u"*" ? QStringLiteral("wildcard") : system;
            // Table and column names cannot be bound and are quoted into the text; the code and
            // its name are bound.
            db.execute(eng::SqlFragment(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                            .arg(eng::quoteIdentifier(unit.table), eng::quoteIdentifier(unit.code),
                                                 eng::quoteIdentifier(unit.name)),
                                        {code, name}));
            restored.append(unit.caption + u' ' + code);
        }
    }
    return restored;
}

// Whether there is work is decided by reading alone; the transaction begins only when a trigger is
// missing. The result stays at its defaults, not upgraded and nothing restored, on every early
// return.
UnitCodesUpgrade gApplicationDb_UpgradeUnitCodes(eng::Database& db)
{
    UnitCodesUpgrade result;
    try {
        // Inside a caller's open transaction the upgrade does not run, so its commit is not tied
        // to work it did not begin.
        if (db.readOnly() || db.workspace().transactionLevel() > 0)
            return result;
        // A trigger naming a table the database lacks would refuse every change of a code.
        for (const UnitTable& unit : unitTables())
            if (!hasTable(db, unit.table))
                return result;
        for (const UnitUser& user : unitUsers())
            if (!hasTable(db, user.table))
                return result;
        // Just the absent triggers are collected, so a database that has some of the ten gets the
        // rest; creating one that exists would raise an error.
        QList<Trigger> missing;
        for (std::size_t k = 0; k < unitTables().size(); ++k)
            for (const Trigger& trigger : unitTriggers(k))
                if (!hasTrigger(db, trigger.name))
                    missing.append(trigger);
        // With all triggers present the codes are not searched either, so a later opening costs
        // only the schema lookups.
        if (missing.isEmpty())
            return result;
        eng::Transaction tx(db.workspace());
        // Restoring comes first, so when the triggers take effect the codes named by rows have a
        // row in their unit table.
        const QStringList restored = gaUnitCodes_RestoreMissing(db);
        for (const Trigger& trigger : missing)
            db.executeScript(trigger.sql);
        tx.commit();
        // Set only after the commit, so codes are never reported as put back when the commit
        // raised an error.
        result.upgraded = true;
        result.restored = restored;
    } catch (const eng::RaisedError&) {
        return {};
    }
    return result;
}

// Lists at most 20 codes and counts the rest: for 23 codes, 20 lines and then "... and 3 more."
QString gsUnitCodes_RestoredMessage(const QStringList& restored)
{
    constexpr qsizetype kListed = 20;
    QStringList lines = restored.mid(0, kListed);
    for (QString& line : lines)
        line.prepend(QStringLiteral("   "));
    if (restored.size() > kListed)
        lines.append(QStringLiteral("   ... and %1 more.").arg(restored.size() - kListed));
    return QStringLiteral("Records of this database name unit codes that were missing from their tables. These codes "
                          "have been put back:") +
           gsCrLf(2) + lines.join(gsCrLf(1)) + gsCrLf(2) + QStringLiteral("Each unit code put back, other than the system rows, is named '") +
           gsUnitCode_RestoredName + QStringLiteral("'; please give it its name under Reference Data.");
}

} // namespace zefra
