/*
 * Tests the request for the Self data filter and empties what the filter steps contributed.
 */
#include "reports/RptRequest.h"

#include "foundation/Permissions.h"

namespace zefra {

bool RptRequest::self() const { return dataFilter == gsAGO_FilterSelf; }

void RptRequest::forgetFilters()
{
    filters = RptFragments();
    personsStateOrgs = {};
    qualificationLevel = {};
}

} // namespace zefra
