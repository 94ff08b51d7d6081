#include "platform/ui/TabStrip.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QWheelEvent>

#include <functional>

namespace platform::ui {

// A tab bar that asks its strip before a click, a key or the wheel changes the tab. In rows it
// places and draws the tabs itself (a tab bar's own layout knows one row only).
class GuardedTabBar : public QTabBar {
public:
    // What the bar asks its strip before a change: the strip hands it its own calls, which no other
    // code reaches.
    struct Guard {
        std::function<void(Qt::FocusReason)> leavePage;
        std::function<bool(int)> allow;
    };
    GuardedTabBar(TabStrip* strip, Guard guard) : QTabBar(strip), mStrip(strip), mGuard(std::move(guard)) {}

    bool rows = false;

    struct Place {
        QRect rect;
        QStyleOptionTab::TabPosition position = QStyleOptionTab::Middle;
    };
    // The tabs' places in a bar of the given width: rows filled in order, every row widened to the
    // full width when there are several, the row of the current tab last, next to the pages.
    QList<Place> places(int width) const
    {
        QList<QList<int>> lines{{}};
        int used = 0;
        int height = 0;
        for (int i = 0; i < count(); ++i) {
            const QSize hint = QTabBar::tabSizeHint(i);
            height = std::max(height, hint.height());
            if (!lines.last().isEmpty() && used + hint.width() > width) {
                lines.append(QList<int>());
                used = 0;
            }
            lines.last().append(i);
            used += hint.width();
        }
        for (qsizetype r = 0; r < lines.size(); ++r)
            if (lines[r].contains(currentIndex())) {
                lines.append(lines.takeAt(r));
                break;
            }
        QList<Place> result(count());
        for (qsizetype r = 0; r < lines.size(); ++r) {
            const QList<int>& line = lines[r];
            int natural = 0;
            for (int i : line)
                natural += QTabBar::tabSizeHint(i).width();
            const int extra = lines.size() > 1 ? std::max(0, width - natural) : 0;
            const auto n = static_cast<int>(line.size());
            int x = 0;
            for (int k = 0; k < n; ++k) {
                const int w = QTabBar::tabSizeHint(line[k]).width() + extra / n + (k < extra % n ? 1 : 0);
                Place& p = result[line[k]];
                p.rect = QRect(x, static_cast<int>(r) * height, w, height);
                p.position = n == 1 ? QStyleOptionTab::OnlyOneTab
                             : k == 0 ? QStyleOptionTab::Beginning
                             : k == n - 1 ? QStyleOptionTab::End
                                          : QStyleOptionTab::Middle;
                x += w;
            }
        }
        return result;
    }
    int rowsHeight(int width) const
    {
        int bottom = 0;
        for (const Place& p : places(width))
            bottom = std::max(bottom, p.rect.bottom() + 1);
        return bottom;
    }

    QSize sizeHint() const override
    {
        if (!rows)
            return QTabBar::sizeHint();
        const int width = mStrip->width();
        return {width, rowsHeight(width)};
    }
    QSize minimumSizeHint() const override { return rows ? QSize(0, sizeHint().height()) : QTabBar::minimumSizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (!rows) {
            QTabBar::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        const QList<Place> shown = places(width());
        const auto draw = [&](int i) {
            QStyleOptionTab opt;
            initStyleOption(&opt, i);
            opt.rect = shown[i].rect;
            opt.position = shown[i].position;
            opt.selectedPosition = QStyleOptionTab::NotAdjacent;
            painter.drawControl(QStyle::CE_TabBarTab, opt);
        };
        for (int i = 0; i < count(); ++i)
            if (i != currentIndex())
                draw(i);
        if (currentIndex() >= 0)
            draw(currentIndex()); // over its neighbours
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const QPoint at = event->position().toPoint();
        int index = tabAt(at);
        if (rows) {
            index = -1;
            const QList<Place> shown = places(width());
            for (int i = 0; i < count(); ++i)
                if (shown[i].rect.contains(at))
                    index = i;
        }
        if (event->button() == Qt::LeftButton && index >= 0 && index != currentIndex()) {
            mGuard.leavePage(Qt::MouseFocusReason);
            if (!mGuard.allow(index))
                return;
        }
        if (!rows) {
            QTabBar::mousePressEvent(event);
            return;
        }
        if (event->button() == Qt::LeftButton && index >= 0 && isTabEnabled(index))
            setCurrentIndex(index);
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        int index = -1;
        if (event->key() == Qt::Key_Left)
            index = currentIndex() - 1;
        else if (event->key() == Qt::Key_Right)
            index = currentIndex() + 1;
        if (index >= 0 && index < count() && !mGuard.allow(index))
            return;
        QTabBar::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
    // A tab's access key (Alt and its letter) asks first, as a click on it does.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Shortcut) {
            const QKeySequence& key = static_cast<QShortcutEvent*>(event)->key();
            for (int i = 0; i < count(); ++i) {
                if (i == currentIndex() || !isTabEnabled(i) || QKeySequence::mnemonic(tabText(i)) != key)
                    continue;
                mGuard.leavePage(Qt::ShortcutFocusReason);
                if (!mGuard.allow(i))
                    return true;
                break;
            }
        }
        return QTabBar::event(event);
    }

private:
    TabStrip* mStrip;
    Guard mGuard;
};

TabStrip::TabStrip(QWidget* parent) : QTabWidget(parent)
{
    setTabBar(new GuardedTabBar(this, {[this](Qt::FocusReason reason) { leavePage(reason); },
                                       [this](int index) { return allow(index); }}));
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        const int previous = mPrevious;
        mPrevious = index;
        if (previous != index)
            emit tabChanged(previous);
    });
}

void TabStrip::setMultiRow(bool multiRow)
{
    auto* bar = static_cast<GuardedTabBar*>(tabBar());
    bar->rows = multiRow;
    bar->setUsesScrollButtons(!multiRow);
    if (multiRow)
        bar->setElideMode(Qt::ElideNone);
    bar->updateGeometry(); // the strip lays its bar and pages out again
    bar->update();
}

bool TabStrip::multiRow() const { return static_cast<const GuardedTabBar*>(tabBar())->rows; }

QRect TabStrip::shownTabRect(int index) const
{
    const auto* bar = static_cast<const GuardedTabBar*>(tabBar());
    if (index < 0 || index >= count())
        return {};
    return bar->rows ? bar->places(bar->width()).at(index).rect : bar->tabRect(index);
}

void TabStrip::leavePage(Qt::FocusReason reason)
{
    // The bar takes the focus as a tab that takes it on a click would, so the control being left runs
    // what leaving it runs (a grid writes its row, or keeps the focus) before the change is asked.
    QWidget* page = currentWidget();
    QWidget* focus = QApplication::focusWidget();
    if (!page || !focus || !page->isAncestorOf(focus))
        return;
    tabBar()->setFocus(reason);
}

bool TabStrip::allow(int index)
{
    if (mChanging)
        return true;
    if (!mEvents)
        return true;
    mChanging = true;
    const Answer answer = mEvents->beforeTabChange(*this, index);
    mChanging = false;
    return answer == Answer::GoOn;
}

Answer TabEvents::beforeTabChange(TabStrip&, int) { return Answer::GoOn; }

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
        leavePage(Qt::TabFocusReason);
        setTab((currentIndex() + step + count()) % count());
        return;
    }
    QTabWidget::keyPressEvent(event);
}

} // namespace platform::ui
