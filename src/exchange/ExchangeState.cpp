#include "exchange/ExchangeState.h"

#include "foundation/Permissions.h"

namespace zefra {

platform::engine::SqlFragment gExport_UserDataFilter() { return gExchange_UserDataFilter(QStringLiteral("frmImpExp")); }

platform::engine::SqlFragment gExchange_UserDataFilter(const QString& objectName)
{
    const QString filter = gsAGO_ObtainDataFilter(objectName);
    AGO_DataFilter condition;
    condition.sCol_Person_Id = QStringLiteral("p_person_id");
    condition.sCol_State_nwcg = QStringLiteral("p_state_nwcg");
    condition.sCol_Org_Level1 = QStringLiteral("p_org_level1");
    condition.sCol_Org_Level2 = QStringLiteral("p_org_level2");
    condition.sCol_Org_Level3 = QStringLiteral("p_org_level3");
    condition.sCol_Org_Level4 = QStringLiteral("p_org_level4");
    if (filter.compare(gsAGO_FilterOLA, Qt::CaseInsensitive) == 0)
        gAGO_DataFilter_OLA(condition);
    else if (filter.compare(gsAGO_FilterSelf, Qt::CaseInsensitive) == 0)
        gAGO_DataFilter_AUG(condition);
    else
        return {};
    return condition.sClause;
}

} // namespace zefra
