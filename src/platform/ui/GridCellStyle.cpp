#include "platform/ui/GridCellStyle.h"

#include "platform/ui/AppProxyStyle.h"

namespace platform::ui {

namespace {

// The item view draws a cell's text PM_FocusFrameHMargin + 1 pixels in from either side.
class GridCellProxyStyle : public AppProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_FocusFrameHMargin)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

QStyle* gridCellStyle() { return gAppProxyStyle<GridCellProxyStyle>(); }

} // namespace platform::ui
