#include "certifications/CertificationsScreens.h"

#include "certifications/frmCertifications.h"

namespace zefra {

ScreenTable certificationsScreens()
{
    return {
        {QStringLiteral("frmCertifications"), [](const ScreenArgs& args) -> QWidget* { return new frmCertifications(args); }},
    };
}

} // namespace zefra
