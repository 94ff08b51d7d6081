/*
 * Pins down the wildcard language of jetLikeMatch, first on plain strings and then inside SQL. The
 * table tests compare one pattern with one value, the escape test feeds jetLikeEscape output back
 * into the matcher, and the fixture test counts the rows a jetLike fragment selects. The last test
 * covers the fragments themselves, whose placeholders and values must stay in step.
 */
#include "EngineFixture.h"

using namespace platform::engine;

TEST(JetLike, PatternsKeepTheirMeaning)
{
    struct Case {
        const char* pattern;
        const char* value;
        bool match;
    };
    // Matching ignores case and covers the whole value, so "a*c" rejects "abcd". The SQL wildcards
    // % and _ are plain characters here, and an unclosed "[" stands for itself. "*a*a*a*b" has no
    // b to find, which makes a backtracking matcher try many splits before it fails.
    const Case cases[] = {
        {"*", "", true},
        {"*", "anything", true},
        {"ab*", "ABC", true},
        {"*bc", "abc", true},
        {"a*c", "abbbc", true},
        {"a*c", "abcd", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"##-###", "12-345", true},
        {"##-###", "1a-345", false},
        {"[a-c]x", "Bx", true},
        {"[a-c]x", "dx", false},
        {"[!a-c]x", "dx", true},
        {"[!a-c]x", "ax", false},
        {"[*]", "*", true},
        {"[?]a", "xa", false},
        {"100%", "100%", true},
        {"100%", "1000", false},
        {"a_c", "abc", false},
        {"a_c", "a_c", true},
        {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"[", "[", true},
        {"(Wildcard)", "(wildcard)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.value);
        EXPECT_EQ(jetLikeMatch(QString::fromUtf8(c.pattern), QString::fromUtf8(c.value)), c.match);
    }
}

TEST(JetLike, EscapedTextMatchesOnlyItself)
{
    for (const char* text : {"a*b", "x?y", "#1", "[abc]", "50%_off"}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_TRUE(jetLikeMatch(jetLikeEscape(t), t)) << text;
        EXPECT_FALSE(jetLikeMatch(jetLikeEscape(t), t + QLatin1Char('z'))) << text;
    }
    // Unescaped, a*b would match its own text too, so only a value such as "axxb" shows that the
    // star lost its meaning.
    EXPECT_FALSE(jetLikeMatch(jetLikeEscape(QStringLiteral("a*b")), QStringLiteral("axxb")));
}

class JetLikeSql : public EngineFixture {};

TEST_F(JetLikeSql, FunctionFiltersRowsWithBoundPatterns)
{
    Database db = create(QStringLiteral("like.db"), QStringLiteral("CREATE TABLE o (lvl TEXT(20) COLLATE NOCASE);"
                                                                   "INSERT INTO o VALUES ('North'), ('NORTH-2'), ('South'), ('50%'), (NULL);"));
    struct Case {
        const char* pattern;
        int count;
    };
    // "*" counts 4 of the 5 rows because the NULL row never passes the filter. "5#[%]" finds
    // '50%': # takes the 0 and the brackets hold a literal %.
    const Case cases[] = {{"north*", 2}, {"*", 4}, {"?????", 2}, {"%", 0}, {"5#[%]", 1}, {"*-#", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const SqlFragment where = jetLike(QStringLiteral("lvl"), QString::fromUtf8(c.pattern));
        EXPECT_EQ(db.lookup(SqlFragment("SELECT count(*) FROM o WHERE ") + where).toInt(), c.count);
    }
    // The IIF form the organisation filter uses: "(Wildcard)" means any value.
    EXPECT_EQ(db.lookup(SqlFragment("SELECT count(*) FROM o WHERE jetlike(iif(? = '(Wildcard)', '*', ?), lvl)",
                                    {QStringLiteral("(Wildcard)"), QStringLiteral("(Wildcard)")}))
                  .toInt(),
              4);
}

TEST(SqlFragments, JoinKeepsValuesInOrder)
{
    const SqlFragment a("a = ?", {1});
    const SqlFragment b("b = ?", {QStringLiteral("two")});
    // The empty fragment in the middle adds neither "()" nor a second AND.
    const SqlFragment all = SqlFragment::allOf({a, SqlFragment(), b});
    EXPECT_EQ(all.text(), QStringLiteral("(a = ?) AND (b = ?)"));
    EXPECT_EQ(all.values(), (QVariantList{1, QStringLiteral("two")}));
    SqlFragment built("SELECT * FROM t WHERE ");
    built += SqlFragment::anyOf({a, b});
    // The placeholder and its value are added separately, so each bind must follow the text
    // holding its "?".
    built.append(QStringLiteral(" AND c = ")).bind(3);
    EXPECT_EQ(built.text(), QStringLiteral("SELECT * FROM t WHERE (a = ?) OR (b = ?) AND c = ?"));
    EXPECT_EQ(built.values().size(), 3);
    // A double quote inside the name is doubled, or it would end the identifier early.
    EXPECT_EQ(quoteIdentifier(QStringLiteral("we\"ird")), QStringLiteral("\"we\"\"ird\""));
}
