#pragma once

#include "platform/engine/SqlFragment.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the logged-on user may open and which records each screen shows: the entries of the user's
// application groups, loaded once after log-on, and the two data-filter clause builders.
namespace zefra {

// One object's entry: the group with the lowest membership priority that lists the object decides.
struct AGO {
    QString sObj_Name;
    QString sPermission;
    QString sData_Filter;
    QString sGroup_Id;
    qint16 iMembership_Priority = 0;
};

// The current user's entries, one per object name.
inline QList<AGO> gaAGO;

inline const QString gsAGO_None = QStringLiteral("None");
inline const QString gsAGO_ReadOnly = QStringLiteral("RO");
inline const QString gsAGO_FilterOLA = QStringLiteral("OLA");
inline const QString gsAGO_FilterSelf = QStringLiteral("Self");

// A screen's columns go in; the condition comes out with its values bound. sClause is the condition
// alone, sWhere_Clause " WHERE " and the condition, sClause_Append the form to append (person
// filter: a blank and the condition; organisation filter: the condition).
struct AGO_DataFilter {
    QString sCol_Person_Id;
    QString sCol_State_nwcg;
    QString sCol_Org_Level1;
    QString sCol_Org_Level2;
    QString sCol_Org_Level3;
    QString sCol_Org_Level4;
    platform::engine::SqlFragment sClause;
    platform::engine::SqlFragment sWhere_Clause;
    platform::engine::SqlFragment sClause_Append;
};

// Loads the current user's entries (glAGO_Load).
void gAGO_Establish();

// Loads the entries of gsUser_Id's workgroup groups. False on success; true after an error, which
// it has shown. The previous user's entries and flags are dropped first, so a failed load leaves
// no rights behind.
bool glAGO_Load();

// The same for the given group names (the workgroup's answer for the user).
bool glAGO_LoadGroups(const QStringList& groups);

// The permission or data filter of the object (name compared without case); "None" without entry.
// A data filter of "OLA" or "Self" in any letter case comes back as gsAGO_FilterOLA or
// gsAGO_FilterSelf, so that every caller limits what the group's row limits.
QString gsAGO_ObtainPermission(const QString& objName);
QString gsAGO_ObtainDataFilter(const QString& objName);

// The values as every caller reads them, without regard to case: "None" refuses the object, "RO"
// refuses every write.
bool gbAGO_IsNone(const QString& permission);
bool gbAGO_IsReadOnly(const QString& permission);
bool gbAGO_Allows(const QString& objName);

// The person filter: rows whose person the current user is associated with.
void gAGO_DataFilter_AUG(AGO_DataFilter& filter);
// The same persons as "<person id column> IN (SELECT ...)": a statement can start from them through
// the column's index instead of testing every row.
platform::engine::SqlFragment gsAGO_DataFilter_AUG_In(const QString& personIdColumn);
// The organisation filter: rows of the organisation units open to the current user.
void gAGO_DataFilter_OLA(AGO_DataFilter& filter);
// The filter on the person table's own columns (p_person_id, p_state_nwcg, p_org_level1 ...) for a
// data-filter value: "OLA" by the units, "Self" by the associated persons, anything else none.
AGO_DataFilter gAGO_DataFilter_Persons(const QString& dataFilter);
// The same for the rows of another table that name their person in `personIdColumn` (a row whose
// person is missing passes no filter). Empty without a filter.
platform::engine::SqlFragment gsAGO_DataFilter_PersonRows(const QString& dataFilter, const QString& personIdColumn);

// True when the current user is associated with at least one person. Otherwise, when bShowMsg,
// one beep and the message ("0" stands for the standard text) under the title. Errors: false.
bool gbAUG_UserHasPerson(bool bShowMsg, const QString& sMsg, const QString& sTitle);

} // namespace zefra
