/*
 * Stores the add permission and the write lock, then tells the grid, which setWriteLocked skips
 * when nothing changed.
 */
#include "platform/ui/GridPermissions.h"

namespace platform::ui {

void GridPermissions::setAllowAddNew(bool allow)
{
    mAddNew = allow;
    if (mRowsChanged)
        mRowsChanged();
}

void GridPermissions::setWriteLocked(bool locked)
{
    if (mLocked == locked)
        return;
    mLocked = locked;
    if (mRowsChanged)
        mRowsChanged();
}

} // namespace platform::ui
