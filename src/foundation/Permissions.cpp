/*
 * Turns the logged-on user's groups into global entries and flags, and builds the SQL conditions
 * that limit which persons' rows are read. A load resets gaAGO, gbAGO_DataEntry and gbOLA_Required
 * first, then refills them from one joined query; an engine error resets them again. The lookups
 * only read gaAGO, so they answer "None" until a load has succeeded. The filter builders take
 * column names from the caller and bind gsUser_Id when they are called, so a clause built before a
 * change of user still holds the earlier id.
 */
#include "foundation/Permissions.h"

#include "foundation/AppDatabase.h"
#include "foundation/ErrorReporting.h"
#include "foundation/Globals.h"
#include "foundation/Sound.h"
#include "foundation/modRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Prompts.h"

namespace zefra {

namespace eng = platform::engine;
namespace ui = platform::ui;

namespace {

// No entries and the narrowest flags: what a user has before a load, and after a failed one.
void mNoRights()
{
    gaAGO.clear();
    gbAGO_DataEntry = false;
    gbOLA_Required = true;
}

// Both load functions end their catch blocks here. Returning true lets them pass the result
// straight on, since true means failure to their callers. The rights are dropped before the
// message is shown.
bool mbLoadFailed(const eng::RaisedError& e)
{
    mNoRights();
    gError_ApplicationDatabase(e.number(), e.description());
    return true;
}

// Returns a pointer into gaAGO, so it must not be kept across a load, which clears the list. The
// first entry that matches without regard to case wins; null means no entry.
const AGO* mFind(const QString& objName)
{
    for (const AGO& entry : gaAGO)
        if (entry.sObj_Name.compare(objName, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

// Each of the three forms holds the condition with its bound value, so a caller uses exactly one
// of them in a statement. The append prefix is only a separator and never an AND: the caller
// supplies that.
void mFillClauses(AGO_DataFilter& filter, const eng::SqlFragment& condition, const QString& appendPrefix)
{
    filter.sClause = condition;
    filter.sWhere_Clause = eng::SqlFragment(QStringLiteral(" WHERE ")) + condition;
    filter.sClause_Append = eng::SqlFragment(appendPrefix) + condition;
}

} // namespace

// The result can be dropped because a failure has already been shown and has left the user without
// rights.
void gAGO_Establish() { glAGO_Load(); }

bool glAGO_Load()
{
    QStringList groups;
    try {
        // Only the group lookup is guarded here; glAGO_LoadGroups catches the engine errors of its
        // own query and returns the same true or false.
        gUser_ObtainGroups(gsUser_Id, groups);
    } catch (const eng::RaisedError& e) {
        return mbLoadFailed(e);
    }
    return glAGO_LoadGroups(groups);
}

bool glAGO_LoadGroups(const QStringList& groups)
{
    // Resetting first matters because the loop below only widens: it sets gbAGO_DataEntry to true
    // and gbOLA_Required to false, never back. The order of the groups therefore makes no
    // difference. "Users" with "ZefraDataEntry" gives data entry with the organisation limit still
    // required; adding "ZefraManager" lifts that limit.
    mNoRights();
    try {
        // An empty list would leave "IN ()" with nothing to match. The error is thrown inside the
        // try, so it takes the same path as an engine failure: message, no rights, true.
        if (groups.isEmpty())
            throw eng::RaisedError(eng::err::InvalidArgument, QStringLiteral("The user belongs to no group."));
        eng::SqlFragment groupList;
        for (const QString& group : groups) {
            // The comma goes in before every group but the first, so three groups give three bound
            // values parted by two commas.
            if (!groupList.isEmpty())
                groupList.append(QStringLiteral(", "));
            groupList.bind(group);
            const QString upper = group.toUpper();
            if (upper == u"ZEFRAMANAGER") {
                gbAGO_DataEntry = true;
                gbOLA_Required = false;
            } else if (upper == u"ZEFRADATAENTRY") {
                gbAGO_DataEntry = true;
            } else if (upper != u"ZEFRAVIEW" && upper != u"USERS") {
                gbOLA_Required = false;
            }
        }
        // The loop below depends on both sort keys: the name brings an object's rows together, and
        // the priority puts the deciding group first. The columns are read by position, so the
        // select list must keep its order.
        const eng::SqlFragment sql = eng::SqlFragment(" SELECT "
                                                      "    agogo_obj_name           AS sObj_Name, "
                                                      "    agog_Permission          AS sPermission, "
                                                      "    agog_data_filter         AS sData_Filter, "
                                                      "    agogo_group_id           AS sGroup_Id, "
                                                      "    agog_MemberShip_Priority AS sMembership_Priority "
                                                      " FROM "
                                                      "    tbl_zefra_uac_ago_groups "
                                                      "    INNER JOIN "
                                                      "       tbl_zefra_uac_ago_groups_objects "
                                                      "       ON "
                                                      "          tbl_zefra_uac_ago_groups.agog_Group_Id = "
                                                      "tbl_zefra_uac_ago_groups_objects.agogo_group_id "
                                                      " WHERE "
                                                      "    agog_Group_Id IN "
                                                      " (") +
                                       groupList +
                                       eng::SqlFragment(") "
                                                        " ORDER BY "
                                                        "    agogo_obj_name, "
                                                        "    agog_MemberShip_Priority ");
        eng::Recordset rs = gdbApplication.openRecordset(sql, eng::dbOpenForwardOnly);
        QString previous;
        bool first = true;
        while (!rs.eof()) {
            const QString name = rs.value(0).toString();
            // Only the first row of a run of equal names is kept. Rows (A, 1), (A, 3), (B, 2) give
            // two entries, A with priority 1 and B with priority 2. The flag first is needed
            // because previous starts empty and would otherwise equal an empty object name.
            if (first || name != previous) {
                AGO entry;
                // A null in one of the five columns fails the whole load, and entries already
                // appended are cleared again in the catch. Rows passed over as lower-ranking are
                // not tested.
                for (int i = 0; i < 5; ++i)
                    if (rs.value(i).isNull())
                        throw eng::RaisedError(eng::err::InvalidUseOfNull, eng::standardDescription(eng::err::InvalidUseOfNull));
                entry.sObj_Name = name;
                entry.sPermission = rs.value(1).toString();
                entry.sData_Filter = rs.value(2).toString();
                entry.sGroup_Id = rs.value(3).toString();
                entry.iMembership_Priority = static_cast<qint16>(rs.value(4).toInt());
                gaAGO.append(entry);
                previous = name;
                first = false;
            }
            rs.moveNext();
        }
        rs.close();
    } catch (const eng::RaisedError& e) {
        // Nothing half-loaded stays: a failed load gives no rights at all.
        return mbLoadFailed(e);
    }
    return false;
}

QString gsAGO_ObtainPermission(const QString& objName)
{
    const AGO* entry = mFind(objName);
    return entry ? entry->sPermission : gsAGO_None;
}

QString gsAGO_ObtainDataFilter(const QString& objName)
{
    const AGO* entry = mFind(objName);
    if (!entry)
        return gsAGO_None;
    // gAGO_DataFilter_Persons compares with regard to case, so the spelling is settled here: "ola"
    // comes back as "OLA". Returned as stored, it would match neither branch there and no
    // condition would be built.
    for (const QString& known : {gsAGO_FilterOLA, gsAGO_FilterSelf})
        if (entry->sData_Filter.compare(known, Qt::CaseInsensitive) == 0)
            return known;
    return entry->sData_Filter;
}

bool gbAGO_IsNone(const QString& permission) { return permission.compare(gsAGO_None, Qt::CaseInsensitive) == 0; }

bool gbAGO_IsReadOnly(const QString& permission)
{
    return permission.compare(gsAGO_ReadOnly, Qt::CaseInsensitive) == 0;
}

// Allows opening only: a read-only object passes, and writes need gbAGO_IsReadOnly as well. An
// object without an entry is refused, because its permission reads as "None".
bool gbAGO_Allows(const QString& objName) { return !gbAGO_IsNone(gsAGO_ObtainPermission(objName)); }

void gAGO_DataFilter_AUG(AGO_DataFilter& filter)
{
    // sCol_Person_Id must be set before the call. It goes into the text as a column name of the
    // outer query, which ties the subquery to the row being tested; only the user id is bound.
    eng::SqlFragment condition("       Exists    "
                               "       (SELECT * "
                               "        FROM   tbl_zefra_uac_aug_user_persons "
                               "        WHERE  augup_user_id    = ");
    condition.bind(gsUser_Id);
    condition.append(QStringLiteral(" "
                                    "          AND  augup_person_id  =  ") +
                     filter.sCol_Person_Id + QStringLiteral(" ) "));
    mFillClauses(filter, condition, QStringLiteral(" "));
}

eng::SqlFragment gsAGO_DataFilter_AUG_In(const QString& personIdColumn)
{
    // The single "?" takes the one value in the list that follows; the column name becomes part of
    // the text.
    return eng::SqlFragment(personIdColumn + QStringLiteral(" IN (SELECT augup_person_id FROM tbl_zefra_uac_aug_user_persons "
                                                            "WHERE augup_user_id = ?)"),
                            {gsUser_Id});
}

void gAGO_DataFilter_OLA(AGO_DataFilter& filter)
{
    // A level of "(Wildcard)" matches any value; otherwise the record's level is matched against the
    // access row's level as a Jet LIKE pattern.
    const auto level = [](const QString& column, int n) {
        const QString accessLevel = QStringLiteral("olauo_org_level%1").arg(n);
        // For level 2 of the person table this gives jetlike(IIF(olauo_org_level2 = '(Wildcard)',
        // '*', olauo_org_level2), p_org_level2). The pattern comes first and the record's value
        // second; swapped, the record's text would act as the pattern.
        return QStringLiteral("          AND  jetlike(IIF(%1 = '(Wildcard)', '*', %1), %2) ").arg(accessLevel, column);
    };
    // State and levels are tested inside one EXISTS, so a single access row has to cover the whole
    // unit; two rows that each cover a part do not add up. The state is compared for equality,
    // without wildcards. The caller must have set the state column and the four level columns.
    eng::SqlFragment condition("    EXISTS    "
                               "       (SELECT * "
                               "        FROM   tbl_zefra_uac_ola_user_org "
                               "        WHERE  olauo_user_id     =  ");
    condition.bind(gsUser_Id);
    condition.append(QStringLiteral(" "
                                    "          AND  olauo_state_nwcg  =   ") +
                     filter.sCol_State_nwcg + QStringLiteral(" ") + level(filter.sCol_Org_Level1, 1) +
                     level(filter.sCol_Org_Level2, 2) + level(filter.sCol_Org_Level3, 3) +
                     level(filter.sCol_Org_Level4, 4) + QStringLiteral(")"));
    // No prefix is needed, as the condition itself begins with blanks.
    mFillClauses(filter, condition, QString());
}

bool gbAUG_UserHasPerson(bool bShowMsg, const QString& sMsg, const QString& sTitle)
{
    try {
        eng::SqlFragment sql(" SELECT augup_person_id  AS xGenVal "
                             " FROM   tbl_zefra_uac_aug_user_persons "
                             " WHERE  augup_user_id    = ");
        sql.bind(gsUser_Id);
        const QVariant value = gdbApplication.lookup(sql);
        // A null or an empty person id counts as no association.
        if (!value.isNull() && !value.toString().isEmpty())
            return true;
        if (bShowMsg) {
            const QString text = sMsg == u"0" ? QStringLiteral("You Must be Associated with a Person before you can "
                                                               "utilize this function.")
                                              : sMsg;
            gSound_Beep(1);
            ui::msgBox(text, ui::OKOnly | ui::Information, sTitle);
        }
        return false;
    } catch (const eng::RaisedError&) {
        // An error gives false without a message even when bShowMsg is set, so false does not
        // prove that the user has no person.
        return false;
    }
}

AGO_DataFilter gAGO_DataFilter_Persons(const QString& dataFilter)
{
    AGO_DataFilter filter;
    // The comparison is exact, so pass the value as gsAGO_ObtainDataFilter returns it. For other
    // values the clauses stay empty, which callers test with isEmpty().
    if (dataFilter == gsAGO_FilterOLA) {
        filter.sCol_State_nwcg = QStringLiteral("p_state_nwcg");
        filter.sCol_Org_Level1 = QStringLiteral("p_org_level1");
        filter.sCol_Org_Level2 = QStringLiteral("p_org_level2");
        filter.sCol_Org_Level3 = QStringLiteral("p_org_level3");
        filter.sCol_Org_Level4 = QStringLiteral("p_org_level4");
        gAGO_DataFilter_OLA(filter);
    } else if (dataFilter == gsAGO_FilterSelf) {
        filter.sCol_Person_Id = QStringLiteral("p_person_id");
        gAGO_DataFilter_AUG(filter);
    }
    return filter;
}

eng::SqlFragment gsAGO_DataFilter_PersonRows(const QString& dataFilter, const QString& personIdColumn)
{
    const AGO_DataFilter persons = gAGO_DataFilter_Persons(dataFilter);
    if (persons.sClause.isEmpty())
        return {};
    // The condition's p_ columns belong to tbl_zefra_persons inside the subquery, so the outer
    // table needs only its person id column. sWhere_Clause brings its own leading blank.
    return eng::SqlFragment(personIdColumn + QStringLiteral(" IN (SELECT p_person_id FROM tbl_zefra_persons")) +
           persons.sWhere_Clause + eng::SqlFragment(")");
}

} // namespace zefra
