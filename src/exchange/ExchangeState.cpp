/*
 * Turns the data filter found for a screen object's name into an SQL condition; the export looks
 * up frmImpExp.
 */
#include "exchange/ExchangeState.h"

#include "foundation/Permissions.h"

namespace zefra {

platform::engine::SqlFragment gExport_UserDataFilter() { return gExchange_UserDataFilter(QStringLiteral("frmImpExp")); }

platform::engine::SqlFragment gExchange_UserDataFilter(const QString& objectName)
{
    return gAGO_DataFilter_Persons(gsAGO_ObtainDataFilter(objectName)).sClause;
}

} // namespace zefra
