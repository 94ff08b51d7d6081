/*
 * Pairs two window names with the functions that build them; frmCertifications receives the
 * caller's ScreenArgs, while frmPlanTraining is built without them.
 */
#include "certifications/CertificationsScreens.h"

#include "certifications/frmCertifications.h"
#include "certifications/frmPlanTraining.h"

namespace zefra {

ScreenTable certificationsScreens()
{
    return {
        {QStringLiteral("frmCertifications"), [](const ScreenArgs& args) -> QWidget* { return new frmCertifications(args); }},
        {QStringLiteral("frmPlanTraining"), [](const ScreenArgs&) -> QWidget* { return new frmPlanTraining; }},
    };
}

} // namespace zefra
