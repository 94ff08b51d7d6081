#include "persons/PersonsScreens.h"

#include "persons/frmPersonOrgInfo.h"

namespace zefra {

ScreenTable personsScreens()
{
    return {
        {QStringLiteral("frmPersonOrgInfo"), [](const ScreenArgs&) -> QWidget* { return new frmPersonOrgInfo; }},
    };
}

} // namespace zefra
