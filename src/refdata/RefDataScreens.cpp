#include "refdata/RefDataScreens.h"

#include "refdata/frmRefData.h"

namespace zefra {

ScreenTable refdataScreens()
{
    return {
        {QStringLiteral("frmRefData"), frmRefData::create},
    };
}

} // namespace zefra
