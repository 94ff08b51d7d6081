#include "platform/ui/PathLabel.h"

#include <QPainter>
#include <QStyle>

namespace platform::ui {

PathLabel::PathLabel(QWidget* parent) : QLabel(parent)
{
    // The layout check leaves it be: a long path is shortened on purpose, never cut.
    setProperty("elidesInMiddle", true);
}

void PathLabel::setPath(const QString& path)
{
    setText(path);
    setToolTip(path);
}

QString PathLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width() - 2 * margin());
}

void PathLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

} // namespace platform::ui
