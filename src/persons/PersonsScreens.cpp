#include "persons/PersonsScreens.h"

#include "persons/frmStation_info.h"

namespace zefra {

ScreenTable personsScreens()
{
    return {
        {QStringLiteral("frmStation_info"), [](const ScreenArgs& args) -> QWidget* { return new frmStation_info(args); }},
    };
}

} // namespace zefra
