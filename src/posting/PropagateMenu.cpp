/*
 * Creates the popup and its four actions for the given owner and returns them as plain pointers.
 * The shared builder keeps the texts and their order the same for its callers; no action is
 * connected here, so a screen connects those it uses.
 */
#include "posting/PropagateMenu.h"

#include "foundation/RecordMenus.h"

#include <QMenu>

namespace zefra {

PropagateMenu gPropagateMenu_Make(QWidget* owner, const char* effectiveDateName)
{
    PropagateMenu m;
    m.menu = gMenu_Make(owner, "mnuPropagate", QStringLiteral("Propagate"));
    m.cancel = gAction_Make(owner, "mnuPropagate_Cancel", QStringLiteral("&Cancel"));
    m.certifier = gAction_Make(owner, "mnuPropagate_Certifier", QStringLiteral("Propagate '&Certifier' to all Selected"));
    m.effectiveDate = gAction_Make(owner, effectiveDateName, QStringLiteral("Propagate '&Effective Date' to all Selected"));
    m.both = gAction_Make(owner, "mnuPropagate_Both", QStringLiteral("Propagate '&Both' to all Selected"));
    m.menu->addAction(m.cancel);
    m.menu->addSeparator();
    m.menu->addActions({m.certifier, m.effectiveDate, m.both});
    return m;
}

} // namespace zefra
