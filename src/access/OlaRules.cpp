/*
 * Decides whether a user's row of state and four organization levels may be stored, and words the
 * refusal if not. A row check runs from the cheapest test to the dearest: codes present and known,
 * then the rule that a special code repeats down the later levels, then counts against the stored
 * rows. The first failure ends the check and comes back as a verdict with a column and a message.
 * Lookups, the database and the row's stored levels all come from the caller's context, so nothing
 * is kept here between calls.
 */
#include "access/OlaRules.h"

#include "foundation/Lookups.h"
#include "foundation/RecordValidation.h"
#include "foundation/TextHelpers.h"
#include "foundation/UnitCodes.h"

namespace zefra {

namespace eng = platform::engine;

namespace {

// The level goes into the column name as text, since SQL cannot bind a name as a parameter;
// callers pass only 1 to 4.
QString levelColumn(int level) { return QStringLiteral("olauo_org_level%1").arg(level); }

// Either of these two codes, once set at a level, must be repeated at the later ones.
bool isSpecial(const QString& text) { return text == gsUnitCode_Wildcard || text == gsUnitCode_Placeholder; }

OlaVerdict refuse(int column, const QString& message) { return OlaVerdict{false, column, message}; }

// A level's code: present, and a row of its level table.
OlaVerdict checkLevel(const OlaRow& row, int level, const OlaContext& ctx)
{
    const int position = kOlaLevel1 + level - 1;
    const QString text = row.cell(position);
    const QString caption = gaOLA_Captions().at(position);
    if (text.isEmpty())
        return refuse(position, gsMsg_MustEnter(caption));
    // A context without a lookup refuses every code instead of letting it through unchecked.
    if (!ctx.levelExists || !ctx.levelExists(level, text))
        return refuse(position, gsMsg_MustSelectExisting(caption));
    return {};
}

} // namespace

const QStringList& gaOLA_Captions()
{
    // The order matters: positions such as kOlaLevel1 index straight into this list, so a caption
    // moved here would name the wrong column in messages.
    static const QStringList captions = {
        QStringLiteral("User ID"),            QStringLiteral("Default"),            QStringLiteral("State-NWCG"),
        QStringLiteral("Org Level 1 Abbrev"), QStringLiteral("Org Level 2 Abbrev"), QStringLiteral("Org Level 3 Abbrev"),
        QStringLiteral("Org Level 4 Abbrev"), QStringLiteral("Comment"),
    };
    return captions;
}

// Only the state and the four levels are held by position; any other position reads as empty.
QString OlaRow::cell(int position) const
{
    if (position == kOlaStateNwcg)
        return state;
    if (position >= kOlaLevel1 && position <= kOlaLevel4)
        return levels[static_cast<size_t>(position - kOlaLevel1)];
    return QString();
}

QString gsOLA_CascadeMessage(const QString& laterCaption, const QString& earlierCaption, const QString& value)
{
    return QLatin1Char('\'') + laterCaption + QStringLiteral("' MUST be a '") + value + QStringLiteral("' value because '") +
           earlierCaption + QStringLiteral("' has already been established as a '") + value + QStringLiteral("'. ") +
           gsCrLf(2) + QStringLiteral("Once an 'Org Level' is established as a '") + value +
           QStringLiteral("', on a given row, ALL subsequent 'Org Level' entries on that row must also be established as '") +
           value + QStringLiteral("' entries. ");
}

QString gsOLA_WildcardConflictMessage(const QString& caption)
{
    return QStringLiteral("This OLA entry '") + caption +
           QStringLiteral("' has a '(Wildcard)' conflict with another OLA entry.") + gsCrLf(2) +
           QStringLiteral("Given the same Hierarchial parents (i.e. user_id, state-nwcg, org levels...), a '(Wildcard)' "
                          "'Org Level' entry value is mutually exclusive with any other value at the same 'Org Level'.");
}

// Counts stored rows of the same user and state, under matching earlier levels, that clash at this
// level. With levels A and wildcard, level 2 counts rows under A whose level 2 is not the
// wildcard; with A and B, it counts those whose level 2 is.
eng::SqlFragment gOLA_WildcardCountSql(const OlaRow& row, int level, const OlaContext& ctx)
{
    QList<eng::SqlFragment> terms;
    terms << eng::SqlFragment("olauo_user_id = ?", {ctx.user}) << eng::SqlFragment("olauo_state_nwcg = ?", {row.state});
    for (int x = 1; x < level; ++x) {
        const QString earlier = row.levels[static_cast<size_t>(x - 1)];
        // The stored code of an earlier level keeps its meaning as a pattern, as the engine's
        // LIKE reads it.
        terms << eng::jetLike(levelColumn(x), earlier == gsUnitCode_Wildcard ? QStringLiteral("*") : earlier);
    }
    const bool wildcard = row.levels[static_cast<size_t>(level - 1)] == gsUnitCode_Wildcard;
    terms << eng::SqlFragment(levelColumn(level) + (wildcard ? QStringLiteral(" <> ?") : QStringLiteral(" = ?")), {gsUnitCode_Wildcard});
    // An edited row is still stored with its old levels, so it is left out or it could clash with
    // itself.
    if (!ctx.adding) {
        terms << eng::SqlFragment(QStringLiteral("NOT (olauo_org_level1 = ? AND olauo_org_level2 = ? AND olauo_org_level3 = ? "
                                                 "AND olauo_org_level4 = ?)"),
                                  {ctx.storedLevels[0], ctx.storedLevels[1], ctx.storedLevels[2], ctx.storedLevels[3]});
    }
    return eng::SqlFragment("SELECT COUNT(*) AS xGenVal FROM tbl_zefra_uac_ola_user_org WHERE ") + eng::SqlFragment::allOf(terms);
}

OlaVerdict gOLA_CheckWildcards(const OlaRow& row, const OlaContext& ctx)
{
    // Goes from the broadest level down, so the refusal names the highest level in conflict.
    for (int level = 1; level <= 4; ++level) {
        const QVariant count = gsSQL_Obtain_xGenVal(gOLA_WildcardCountSql(row, level, ctx), LookupDatabase(ctx.db), false);
        if (count.toLongLong() > 0) {
            const int position = kOlaLevel1 + level - 1;
            return refuse(position, gsOLA_WildcardConflictMessage(gaOLA_Captions().at(position)));
        }
    }
    return {};
}

// A sel of 0 checks the whole row; another value is the position of the one column being
// committed.
OlaVerdict gOLA_CheckRow(const OlaRow& row, int sel, const OlaContext& ctx)
{
    if (sel == 0 || sel == kOlaStateNwcg) {
        if (row.state.isEmpty())
            return refuse(kOlaStateNwcg, gsMsg_MustEnter(QStringLiteral("State-NWCG")));
        // Column -1 ties this refusal to no cell, unlike the one for an empty state.
        if (!ctx.nwcgExists || !ctx.nwcgExists(row.state))
            return refuse(-1, gsMsg_MustSelectValid(QStringLiteral("State-NWCG")));
    }
    if (sel == 0) {
        for (int level = 1; level <= 4; ++level) {
            if (OlaVerdict v = checkLevel(row, level, ctx); !v.ok)
                return v;
        }
    } else if (sel >= kOlaLevel1 && sel <= kOlaLevel4) {
        if (OlaVerdict v = checkLevel(row, sel - kOlaLevel1 + 1, ctx); !v.ok)
            return v;
    }
    // A column check looks only at the levels up to the column being committed.
    const int last = sel == 0 ? kOlaLevel4 : sel;
    for (int j = kOlaLevel1; j <= last; ++j) {
        const QString value = row.cell(j);
        if (!isSpecial(value))
            continue;
        if (j == kOlaLevel4)
            break;
        // With A, wildcard, B, the wildcard at level 2 refuses level 3, the first that differs.
        for (int k = j + 1; k <= last; ++k) {
            if (row.cell(k) != value)
                return refuse(k, gsOLA_CascadeMessage(gaOLA_Captions().at(k), gaOLA_Captions().at(j), value));
        }
    }
    return gOLA_CheckWildcards(row, ctx);
}

} // namespace zefra
