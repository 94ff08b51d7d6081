#include "platform/ui/TabStrip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWheelEvent>

namespace platform::ui {

// A tab bar that asks its strip before a click, a key or the wheel changes the tab.
class GuardedTabBar : public QTabBar {
public:
    explicit GuardedTabBar(TabStrip* strip) : QTabBar(strip), mStrip(strip) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        const int index = tabAt(event->position().toPoint());
        if (event->button() == Qt::LeftButton && index >= 0 && index != currentIndex() && !mStrip->allow(index))
            return;
        QTabBar::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        int index = -1;
        if (event->key() == Qt::Key_Left)
            index = currentIndex() - 1;
        else if (event->key() == Qt::Key_Right)
            index = currentIndex() + 1;
        if (index >= 0 && index < count() && !mStrip->allow(index))
            return;
        QTabBar::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    TabStrip* mStrip;
};

TabStrip::TabStrip(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new GuardedTabBar(this));
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = mPrevious;
        mPrevious = index;
        if (previous != index)
            emit tabChanged(previous);
    });
}

bool TabStrip::allow(int index)
{
    if (mChanging)
        return true;
    bool cancel = false;
    mChanging = true;
    emit beforeTabChange(index, cancel);
    mChanging = false;
    return !cancel;
}

bool TabStrip::setTab(int index)
{
    if (index < 0 || index >= count())
        return false;
    if (index == currentIndex())
        return true;
    if (!allow(index))
        return false;
    setCurrentIndex(index);
    return true;
}

bool TabStrip::setTab(const QString& caption)
{
    for (int i = 0; i < count(); ++i) {
        if (QString(tabText(i)).remove(QLatin1Char('&')).compare(QString(caption).remove(QLatin1Char('&')), Qt::CaseInsensitive) == 0)
            return setTab(i);
    }
    return false;
}

void TabStrip::keyPressEvent(QKeyEvent* event)
{
    if ((event->modifiers() & Qt::ControlModifier) && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        const int step = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier) ? -1 : 1;
        setTab((currentIndex() + step + count()) % count());
        return;
    }
    QTabWidget::keyPressEvent(event);
}

} // namespace platform::ui
