/*
 * Checks how gPrepWhereCondition() builds one condition out of several by adding each fragment to
 * a running WhereCondition. The SQL text with its bound values and the readable text are built
 * side by side and must stay in step.
 */
#include <gtest/gtest.h>

#include "reports/ReportProgram.h"

#include "support/QtPrinters.h"

using platform::engine::SqlFragment;
using zefra::WhereCondition;

// Fragments join with " AND " in both forms; the values stay bound, in order; an empty fragment adds nothing.
TEST(WhereCondition, JoinsTheBoundAndTheShownFormsAlike)
{
    const WhereCondition state{SqlFragment("p_state_nwcg = ?", {QStringLiteral("ZQABC")}), QStringLiteral(" p_state_nwcg = 'ZQABC' ")};
    const WhereCondition person{SqlFragment("p_person_id IN (?, ?)", {QStringLiteral("900000001"), QStringLiteral("O'Hara")}),
                                QStringLiteral(" p_person_id IN ('900000001', 'O'Hara') ")};
    // One run: the fragments to add in order, then the expected SQL, values and readable text.
    struct Case {
        QList<WhereCondition> fragments;
        QString sql;
        QVariantList values;
        QString shown;
    };
    const QList<Case> cases{
        {{}, QString(), {}, QString()},
        {{WhereCondition{}, WhereCondition{}}, QString(), {}, QString()},
        {{WhereCondition{}, state}, QStringLiteral("p_state_nwcg = ?"), {QStringLiteral("ZQABC")}, state.jetText},
        {{state, WhereCondition{}, person},
         QStringLiteral("p_state_nwcg = ? AND p_person_id IN (?, ?)"),
         {QStringLiteral("ZQABC"), QStringLiteral("900000001"), QStringLiteral("O'Hara")},
         state.jetText + QStringLiteral(" AND ") + person.jetText},
    };
    for (const Case& c : cases) {
        WhereCondition where;
        // Starting from an empty condition, a leading empty fragment must not leave a stray " AND
        // " in front of the next one.
        for (const WhereCondition& f : c.fragments)
            zefra::gPrepWhereCondition(where, f);
        EXPECT_EQ(where.sql.text(), c.sql);
        // Order matters, since each ? takes its value by position.
        EXPECT_EQ(where.sql.values(), c.values);
        EXPECT_EQ(where.jetText, c.shown);
    }
}
