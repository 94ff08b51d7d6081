#pragma once

#include <QTabWidget>

namespace platform::ui {

// Tabs that can refuse a change of tab: BeforeTabChange (cancellable) runs before any change, by
// mouse, keyboard or code; TabChanged follows with the previous tab.
class TabStrip : public QTabWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    int tab() const { return currentIndex(); }
    // Changes the tab as a click would; false when refused.
    bool setTab(int index);
    bool setTab(const QString& caption); // caption without regard to "&"
    QString tabCaption(int index) const { return tabText(index); }

signals:
    void beforeTabChange(int newTab, bool& cancel);
    void tabChanged(int previousTab);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class GuardedTabBar;
    bool allow(int index);
    int mPrevious = 0;
    bool mChanging = false;
};

} // namespace platform::ui
