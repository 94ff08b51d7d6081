#pragma once

#include "platform/ui/DataCombo.h"

// A user's entry in a data combo: the box takes the focus, the text is typed key by key (the list
// may open), the list closes and the focus leaves.
inline void gTest_TypeIntoCombo(platform::ui::DataCombo* combo, const QString& text)
{
    combo->setText(QString());
    combo->enter();
    combo->typeText(text);
    combo->setDroppedDown(false);
    combo->leave();
}
