#pragma once

#include "platform/ui/GridEvents.h"

#include <QRect>
#include <QTabWidget>

namespace platform::ui {

class TabStrip;

// What tabs ask the window that shows them before any change of tab: whether it goes on. One
// answerer (TabStrip::setEvents).
class TabEvents {
public:
    virtual Answer beforeTabChange(TabStrip& tabs, int newTab);

protected:
    ~TabEvents() = default;
};

// Tabs that can refuse a change of tab: BeforeTabChange (cancellable) runs before any change, by
// mouse, keyboard or code; TabChanged follows with the previous tab. A click on another tab, its
// access key or Ctrl+Tab first leaves the control of the current page that has the focus (the bar
// takes it, as a tab bar that takes the focus on a click does), whatever the bar's focus policy:
// what that control runs when it is left (a grid writing its row) runs before the change is asked.
class TabStrip : public QTabWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    int tab() const { return currentIndex(); }
    // Changes the tab as a click would; false when refused.
    bool setTab(int index);
    bool setTab(const QString& caption); // caption without regard to "&"
    QString tabCaption(int index) const { return tabText(index); }

    // Tabs in as many rows as their captions need, each row filling the width, the row of the
    // current tab next to the pages (an index of many tabs); by default one row.
    void setMultiRow(bool multiRow);
    bool multiRow() const;
    // Where a tab shows, in the tab bar's coordinates.
    QRect shownTabRect(int index) const;

    // The window that answers BeforeTabChange (none: every change goes on).
    void setEvents(TabEvents* events) { mEvents = events; }

signals:
    void tabChanged(int previousTab);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What its tab bar (TabStrip.cpp) asks before a change, handed to the bar when it is made.
    void leavePage(Qt::FocusReason reason);
    bool allow(int index);
    TabEvents* mEvents = nullptr;
    int mPrevious = 0;
    bool mChanging = false;
};

} // namespace platform::ui
