#include "platform/ui/GridCellStyle.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>

namespace platform::ui {

namespace {

// The item view draws a cell's text PM_FocusFrameHMargin + 1 pixels in from either side.
class GridCellProxyStyle : public QProxyStyle {
public:
    GridCellProxyStyle() : QProxyStyle(QApplication::style()->name()) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_FocusFrameHMargin)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

QStyle* gridCellStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new GridCellProxyStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace platform::ui
