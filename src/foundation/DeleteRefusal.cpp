/*
 * Tells the user that a person with pending changes cannot be deleted, naming the buttons to press
 * by their toolbar tooltips.
 */
#include "foundation/DeleteRefusal.h"

#include "foundation/Sound.h"
#include "foundation/TextHelpers.h"
#include "platform/ui/KeyedToolbar.h"
#include "platform/ui/Prompts.h"

#include <QAction>

namespace zefra {

void gDelete_RefusePending(const platform::ui::KeyedToolbar* toolbar)
{
    namespace ui = platform::ui;
    // Without a toolbar, or a button under the key, this gives empty text, so the box still
    // appears with that name blank.
    auto tip = [toolbar](const char* key) {
        const QAction* button = toolbar ? toolbar->button(QLatin1String(key)) : nullptr;
        return button ? button->toolTip() : QString();
    };
    gSound_Beep(1);
    ui::msgBox(QStringLiteral("This Person cannot be Deleted while there are pending changes.  ") + gsCrLf(2) +
                   QStringLiteral("Either '") + tip("Undo") + QStringLiteral("' or '") + tip("Update") +
                   QStringLiteral("' and try again."),
               ui::OKOnly | ui::Critical, tip("Delete") + QStringLiteral(" -- Warning"));
}

} // namespace zefra
