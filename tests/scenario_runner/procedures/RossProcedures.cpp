#include "scenario_runner/Procedures.h"

#include "exchange/ExchangeState.h"
#include "foundation/ExchangeModes.h"
#include "foundation/ScreenFactories.h"

// Opens a ROSS export screen as the export routing screen does in ROSS mode.
ZEFRA_SCENARIO_PROCEDURE(frmRoss_Open, "SCREEN", [](const QVariantList& a) {
    zefra::gbROSS_Mode = true;
    return QVariant(zefra::openScreen({zefra::scenario::argText(a, 0), {}, QString(), QStringLiteral("Export for ROSS"),
                                       nullptr, true, true}));
}, 1, 1);

// The Dispatch and Providing Organizations the ROSS screens keep for the session, as "DO|PO".
ZEFRA_SCENARIO_PROCEDURE(gsROSS_Organizations, "", [](const QVariantList&) {
    return QVariant(zefra::gsROSS_DispatchOrg + u'|' + zefra::gsROSS_ProvidingOrg);
}, 0, 0);
