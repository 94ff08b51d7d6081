#include "scenario_runner/Procedures.h"

#include "foundation/ExchangeModes.h"
#include "foundation/ScreenFactories.h"

// Opens a ROSS export screen as the export routing screen does in ROSS mode.
ZEFRA_SCENARIO_PROCEDURE(frmRoss_Open, "SCREEN", [](const QVariantList& a) {
    zefra::gbROSS_Mode = true;
    return QVariant(zefra::openScreen({zefra::scenario::argText(a, 0), {}, QString(), QStringLiteral("Export for ROSS"),
                                       nullptr, true, true}));
}, 1, 1);
