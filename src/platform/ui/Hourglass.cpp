#include "platform/ui/Hourglass.h"

#include <QApplication>
#include <QCursor>

namespace platform::ui {

namespace {
int gDepth = 0;
} // namespace

void pushHourglass()
{
    ++gDepth;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void popHourglass()
{
    if (gDepth == 0)
        return; // an unmatched pop leaves the pointer as it is
    --gDepth;
    QApplication::restoreOverrideCursor();
}

int hourglassDepth() { return gDepth; }
bool hourglassShown() { return gDepth > 0; }

void setWindowHourglass(QWidget* window, bool on)
{
    if (!window)
        return;
    if (on)
        window->setCursor(Qt::WaitCursor);
    else
        window->unsetCursor();
}

bool windowHourglass(const QWidget* window)
{
    return window && window->testAttribute(Qt::WA_SetCursor) && window->cursor().shape() == Qt::WaitCursor;
}

} // namespace platform::ui
