#include "platform/ui/CaptionBar.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>

#include <algorithm>

namespace platform::ui {

namespace {

QWidget* captionBarRoom(const QTableView* grid)
{
    return grid->findChild<QWidget*>(QStringLiteral("CaptionBarRoom"));
}

} // namespace

QLabel* gridCaptionBar(QTableView* grid, QLabel* bar, const QString& caption)
{
    if (!bar) {
        bar = new QLabel(grid);
        bar->setObjectName(QStringLiteral("CaptionBar"));
        bar->setAlignment(Qt::AlignCenter);
        bar->setAutoFillBackground(true);
        bar->setBackgroundRole(QPalette::Button);
        bar->setFrameShape(QFrame::Panel);
        bar->setFrameShadow(QFrame::Raised);
        // The bar runs across the whole grid, as the grid control drew it; the vertical scroll bar
        // starts under it, so that its up arrow stays in sight and takes its clicks.
        auto* room = new QWidget;
        room->setObjectName(QStringLiteral("CaptionBarRoom"));
        grid->addScrollBarWidget(room, Qt::AlignTop);
    }
    bar->setText(caption);
    bar->setVisible(!caption.isEmpty());
    if (QWidget* room = captionBarRoom(grid))
        room->setVisible(!caption.isEmpty());
    return bar;
}

void placeGridCaptionBar(QTableView* grid, QLabel* bar, const std::function<void(int top)>& setTopMargin)
{
    if (!bar || bar->isHidden())
        return;
    const int height = bar->sizeHint().height();
    // The base leaves the margins as they were when it is re-entered (a scroll bar shown or hidden
    // during its own pass): the top is set from the headings and the bar, never added to.
    QHeaderView* h = grid->horizontalHeader();
    const int heads = h->isHidden() ? 0 : std::min(std::max(h->minimumHeight(), h->sizeHint().height()), h->maximumHeight());
    setTopMargin(heads + height);
    const QRect vg = grid->viewport()->geometry();
    QHeaderView* v = grid->verticalHeader();
    v->setGeometry(v->x(), vg.top(), v->width(), vg.height());
    h->setGeometry(h->x(), vg.top() - h->height(), h->width(), h->height());
    for (QAbstractButton* corner : grid->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (corner->geometry().bottom() < vg.top() + 1 && !corner->isHidden())
            corner->move(corner->x(), vg.top() - h->height());
    const int fw = grid->frameWidth();
    bar->setGeometry(fw, fw, grid->width() - 2 * fw, height);
    bar->raise();
    if (QWidget* room = captionBarRoom(grid); room && (room->minimumHeight() != height || room->maximumHeight() != height))
        room->setFixedHeight(height);
}

void CaptionedTable::setCaption(const QString& caption)
{
    mCaption = caption;
    mCaptionBar = gridCaptionBar(this, mCaptionBar, caption);
    updateGeometries();
}

void CaptionedTable::updateGeometries()
{
    QTableWidget::updateGeometries();
    placeGridCaptionBar(this, mCaptionBar, [this](int top) {
        if (const QMargins m = viewportMargins(); m.top() != top)
            setViewportMargins(m.left(), top, m.right(), m.bottom());
    });
}

} // namespace platform::ui
