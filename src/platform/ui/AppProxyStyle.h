#pragma once

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>

namespace platform::ui {

// A style that changes a few metrics of the application's own and draws the rest as it does.
class AppProxyStyle : public QProxyStyle {
public:
    AppProxyStyle() : QProxyStyle(QApplication::style()->name()) {}
};

// One instance of Style for the whole program, owned by the application so it outlives every widget.
template <class Style>
QStyle* gAppProxyStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new Style;
        style->setParent(qApp);
    }
    return style;
}

} // namespace platform::ui
