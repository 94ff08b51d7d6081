/*
 * Checks the rules for an access row directly against a database, without a screen. Each table
 * case stores some rows, passes a candidate row to gOLA_CheckRow with the column to check, and
 * compares the verdict's column and message with the expected ones. The context carries the user,
 * the database and two lookups, so the rules see the same tables the fixture fills. Two separate
 * tests cover a row that is already stored and the binding of values in the count query.
 */
#include "access/OlaRules.h"
#include "foundation/AppDatabaseFixture.h"
#include "access/OlaTestNames.h"

namespace {

namespace eng = platform::engine;

// The units ABCDE and FGHIJ, level codes (R# holds a pattern character), and the stored rows given
// per case.
class OlaRulesTest : public AppDatabaseFixture {
protected:
    void SetUp() override
    {
        AppDatabaseFixture::SetUp();
        sql("INSERT INTO tbl_zefra_nwcgs (state_nwcg) VALUES ('ABCDE'), ('FGHIJ')");
        sql("INSERT INTO tbl_zefra_orgs_level1 (org_level1_abbrev) VALUES ('R1'), ('R2'), ('R#')");
        sql("INSERT INTO tbl_zefra_orgs_level2 (org_level2_abbrev) VALUES ('D2'), ('X')");
        sql("INSERT INTO tbl_zefra_orgs_level3 (org_level3_abbrev) VALUES ('C1')");
        sql("INSERT INTO tbl_zefra_orgs_level4 (org_level4_abbrev) VALUES ('S1')");
        ctx.user = QStringLiteral("alice");
        ctx.db = zefra::gdbApplication;
        // Both lookups read the global database when they are called, so codes added later by a
        // test would count as well. A null result means that no row has the code.
        ctx.nwcgExists = [](const QString& code) {
            return !zefra::gdbApplication.lookup(eng::SqlFragment("SELECT 1 FROM tbl_zefra_nwcgs WHERE state_nwcg = ?", {code})).isNull();
        };
        ctx.levelExists = [](int level, const QString& code) {
            // A table or column name cannot be a bound value, so the level number is put into the
            // text, where one arg() fills both %1 marks; level 2 reads org_level2_abbrev. The code
            // itself is bound.
            return !zefra::gdbApplication
                        .lookup(eng::SqlFragment(QStringLiteral("SELECT 1 FROM tbl_zefra_orgs_level%1 WHERE org_level%1_abbrev = ?").arg(level),
                                                 {code}))
                        .isNull();
        };
    }
    void stored(const QString& user, const QString& state, const QStringList& l)
    {
        // The list is indexed directly here, so it must hold at least four levels, unlike the one
        // given to row().
        sql("INSERT INTO tbl_zefra_uac_ola_user_org (olauo_user_id, olauo_state_nwcg, olauo_org_level1, olauo_org_level2,"
            " olauo_org_level3, olauo_org_level4) VALUES (?, ?, ?, ?, ?, ?)",
            {user, state, l[0], l[1], l[2], l[3]});
    }
    static zefra::OlaRow row(const QString& state, const QStringList& l)
    {
        zefra::OlaRow r;
        r.state = state;
        // Missing levels become empty strings, which the rules treat as values not yet entered.
        for (int i = 0; i < 4; ++i)
            r.levels[static_cast<size_t>(i)] = l.value(i);
        return r;
    }
    zefra::OlaContext ctx;
};

// One line of the rule table: what is stored, what is checked, and the first broken rule expected.
// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct RuleCase {
    const char* name;
    // The state is at index 0, the levels at 1 to 4 and the optional user name at index 5.
    QList<QStringList> storedRows; // state, then four levels; all alice's unless a fifth entry names the user
    QStringList row;               // state, then four levels
    // With 0 the whole row is checked, otherwise the check is made for one column. Given R1, a
    // wildcard and C1, column 4 passes because level 2 is in order by itself, while column 5 fails
    // because C1 follows the wildcard.
    int sel;
    // Default is column 1, the state 2 and the levels 3 to 6, so a fault in level 3 is expected as
    // 5. An unknown state is reported with -1, which is why passing needs a different marker.
    int column;      // expected column; -2: passes
    QString message; // expected message (prefix)
};

class OlaRuleTable : public OlaRulesTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(OlaRuleTable, FirstBrokenRule)
{
    const RuleCase& c = GetParam();
    // mid(1, 4) cuts out the levels, so a user name at the end never reaches stored() as a level.
    for (const QStringList& s : c.storedRows)
        stored(s.value(5, QStringLiteral("alice")), s[0], s.mid(1, 4));
    const zefra::OlaVerdict v = zefra::gOLA_CheckRow(row(c.row[0], c.row.mid(1)), c.sel, ctx);
    if (c.column == -2) {
        EXPECT_TRUE(v.ok) << v.message.toStdString();
        return;
    }
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.column, c.column);
    // Comparing the beginning lets a case give just the part of a long message that tells the
    // rules apart.
    EXPECT_TRUE(v.message.startsWith(c.message)) << v.message.toStdString();
}

// The line breaks and the space at the end are part of the expected text.
const QString kCascade2 = QStringLiteral(
    "'Org Level 2 Abbrev' MUST be a '(Wildcard)' value because 'Org Level 1 Abbrev' has already been established as a "
    "'(Wildcard)'. \r\n\r\nOnce an 'Org Level' is established as a '(Wildcard)', on a given row, ALL subsequent 'Org Level' "
    "entries on that row must also be established as '(Wildcard)' entries. ");
// The %1 takes the caption of the level where the two rows clash, not that of the column being
// edited.
const QString kConflict = QStringLiteral("This OLA entry '%1' has a '(Wildcard)' conflict with another OLA entry.\r\n\r\n"
                                         "Given the same Hierarchial parents (i.e. user_id, state-nwcg, org levels...), a "
                                         "'(Wildcard)' 'Org Level' entry value is mutually exclusive with any other value at the "
                                         "same 'Org Level'.");

// The cases also fix the order of the rules: with state and levels all empty, the state is
// reported first. Wildcard conflicts are looked for at the first level where the rows differ in
// kind: a stored R1 followed by wildcards clashes with R1, D2 at level 2 (column 4), but not with
// R2, D2, whose parent is another.
INSTANTIATE_TEST_SUITE_P(
    Rules, OlaRuleTable,
    ::testing::Values(
        RuleCase{"AllPlaceholders", {}, {"ABCDE", P, P, P, P}, 0, -2, {}},
        RuleCase{"AllWildcards", {}, {"ABCDE", W, W, W, W}, 0, -2, {}},
        RuleCase{"AllWildcardsAgainstConcrete", {{"ABCDE", "R1", "D2", P, P}}, {"ABCDE", W, W, W, W}, 0, 3,
                 kConflict.arg("Org Level 1 Abbrev")},
        RuleCase{"PlaceholdersAgainstWildcardLevel1", {{"ABCDE", W, W, W, W}}, {"ABCDE", P, P, P, P}, 0, 3,
                 kConflict.arg("Org Level 1 Abbrev")},
        RuleCase{"EmptyState", {}, {"", "", "", "", ""}, 0, 2, QStringLiteral("You must enter a 'State-NWCG' value.")},
        RuleCase{"UnknownState", {}, {"ZZZZZ", "R1", "D2", "C1", "S1"}, 0, -1,
                 QStringLiteral("You must enter or select a valid 'State-NWCG' value.")},
        RuleCase{"EmptyLevel3", {}, {"ABCDE", "R1", "D2", "", "S1"}, 0, 5, QStringLiteral("You must enter a 'Org Level 3 Abbrev' value.")},
        RuleCase{"UnknownLevel3", {}, {"ABCDE", "R1", "D2", "C9", "S1"}, 0, 5,
                 QStringLiteral("You must enter or select an existing 'Org Level 3 Abbrev' value.")},
        RuleCase{"ApostropheIsJustUnknown", {}, {"ABCDE", "R'1", "D2", "C1", "S1"}, 0, 3,
                 QStringLiteral("You must enter or select an existing 'Org Level 1 Abbrev' value.")},
        RuleCase{"CascadeWildcard", {}, {"ABCDE", W, "X", "C1", "S1"}, 0, 4, kCascade2},
        RuleCase{"CascadePlaceholderThenWildcard", {}, {"ABCDE", P, W, W, W}, 0, 4,
                 QStringLiteral("'Org Level 2 Abbrev' MUST be a '(Placeholder)' value")},
        // A column check looks no further than its own column.
        RuleCase{"ColumnCheckStopsAtItsColumn", {}, {"ABCDE", "R1", W, "C1", "S1"}, 4, -2, {}},
        RuleCase{"ColumnCheckCascadesUpToItsColumn", {}, {"ABCDE", "R1", W, "C1", "S1"}, 5, 5,
                 QStringLiteral("'Org Level 3 Abbrev' MUST be a '(Wildcard)' value because 'Org Level 2 Abbrev'")},
        RuleCase{"SameLevel1ConflictsAtLevel2", {{"ABCDE", "R1", W, W, W}}, {"ABCDE", "R1", "D2", P, P}, 0, 4,
                 kConflict.arg("Org Level 2 Abbrev")},
        RuleCase{"OtherLevel1Passes", {{"ABCDE", "R1", W, W, W}}, {"ABCDE", "R2", "D2", P, P}, 0, -2, {}},
        RuleCase{"OtherUserPasses", {{"ABCDE", W, W, W, W, "bob"}}, {"ABCDE", "R1", "D2", P, P}, 0, -2, {}},
        RuleCase{"OtherStatePasses", {{"FGHIJ", W, W, W, W}}, {"ABCDE", "R1", "D2", P, P}, 0, -2, {}},
        // The Default column runs the exclusivity too; the state is not checked then.
        RuleCase{"DefaultColumnStillChecksWildcards", {{"ABCDE", W, W, W, W}}, {"ABCDE", "R1", "D2", P, P}, 1, 3,
                 kConflict.arg("Org Level 1 Abbrev")},
        // The row's earlier codes are the engine's patterns: "R#" (R and a digit) matches a stored "R1".
        RuleCase{"EarlierLevelIsAPattern", {{"ABCDE", "R1", W, W, W}}, {"ABCDE", "R#", "D2", P, P}, 0, 4,
                 kConflict.arg("Org Level 2 Abbrev")},
        RuleCase{"CaseIsIgnoredByTheEngine", {{"abcde", "r1", W, W, W}}, {"ABCDE", "R1", "D2", P, P}, 0, 4,
                 kConflict.arg("Org Level 2 Abbrev")}),
    [](const ::testing::TestParamInfo<RuleCase>& test) { return std::string(test.param.name); });

TEST_F(OlaRulesTest, AStoredRowIsNotInConflictWithItself)
{
    stored(QStringLiteral("alice"), QStringLiteral("ABCDE"), {W, W, W, W});
    stored(QStringLiteral("alice"), QStringLiteral("ABCDE"), {"R1", "D2", P, P}); // stored by other means
    // The context now describes a row that is already stored, together with the levels it was
    // stored with, so that the row can be told from the others.
    ctx.adding = false;
    ctx.storedLevels = {W, W, W, W};
    // Editing the comment of the all-wildcard row: the concrete row still conflicts with it.
    zefra::OlaVerdict v = zefra::gOLA_CheckRow(row(QStringLiteral("ABCDE"), {W, W, W, W}), 1, ctx);
    EXPECT_FALSE(v.ok);
    // This leaves the checked row as the single one stored; the same call must now pass, which
    // shows that a row does not count against itself.
    sql("DELETE FROM tbl_zefra_uac_ola_user_org WHERE olauo_org_level1 = 'R1'");
    v = zefra::gOLA_CheckRow(row(QStringLiteral("ABCDE"), {W, W, W, W}), 1, ctx);
    EXPECT_TRUE(v.ok) << v.message.toStdString();
}

TEST_F(OlaRulesTest, CountQueryBindsEveryText)
{
    const eng::SqlFragment sql = zefra::gOLA_WildcardCountSql(row(QStringLiteral("AB'C"), {W, "x'y", "C1", "S1"}), 3, ctx);
    // The texts hold apostrophes on purpose: with none in the SQL text, they can have arrived only
    // as bound values. The wildcard pattern is bound too.
    EXPECT_FALSE(sql.text().contains(u'\''));
    EXPECT_TRUE(sql.values().contains(QVariant(QStringLiteral("AB'C"))));
    EXPECT_TRUE(sql.values().contains(QVariant(QStringLiteral("*"))));
    EXPECT_TRUE(sql.values().contains(QVariant(QStringLiteral("x'y"))));
}

} // namespace
