#include "scenario_runner/Procedures.h"

#include "certifications/frmPlanTraining.h"
#include "foundation/ScreenFactories.h"

// Opens the certifications workspace on a tab as another screen does (the needs analysis opens it
// on Target Positions), past the opener's own permission test: what the workspace itself refuses.
ZEFRA_SCENARIO_PROCEDURE(frmCertifications_OpenOnTab, "INITIAL-TAB", [](const QVariantList& a) {
    const int tab = zefra::scenario::arg(a, 0).toInt();
    return QVariant(zefra::openScreen({QStringLiteral("frmCertifications"), {{QStringLiteral("InitialTab"), tab}}, QString(),
                                       QStringLiteral("Certifications"), nullptr, true, false}));
}, 1, 1);

// The plan-training dialog as the target positions tab opens it: True when training was planned.
ZEFRA_SCENARIO_PROCEDURE(frmPlanTraining_Open, "PERSON-ID JOB-CODE RISK-TYPE", [](const QVariantList& a) {
    return QVariant(zefra::gbPlanTraining_Open(nullptr, zefra::scenario::arg(a, 0), zefra::scenario::arg(a, 1).toString(),
                                               zefra::scenario::arg(a, 2).toString()));
}, 3, 3);
