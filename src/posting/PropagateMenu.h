#pragma once

class QAction;
class QMenu;
class QWidget;

namespace zefra {

// The grids' propagate popup: Cancel, a separator, then Certifier, Effective Date and Both. The
// screens spell the effective date item's name differently, hence the parameter.
struct PropagateMenu {
    QMenu* menu = nullptr;
    QAction* cancel = nullptr;
    QAction* certifier = nullptr;
    QAction* effectiveDate = nullptr;
    QAction* both = nullptr;
};
PropagateMenu gPropagateMenu_Make(QWidget* owner, const char* effectiveDateName);

} // namespace zefra
