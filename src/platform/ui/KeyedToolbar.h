#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QToolBar>

class QAction;
class QMenu;
class QToolButton;

namespace platform::ui {

// The record toolbar's tooltip sets: A ("Update Current Record", "Undo Changes"), B ("Update
// Changes", "Duplicate Selected Record", "Undo All Pending Changes"), C (the toolbar mirrored by the
// T&oolbar menu: "Update Record Now", "Delete Current Record", "Undo All Pending Changes").
enum class RecordTooltips { A, B, C };

// A toolbar whose buttons carry keys ("Add", "Update", ...), tooltips and descriptions, and are
// found by key or by 1-based index (separators count, as in the original's collection). Each button
// (a QToolButton) and its action have the key as their objectName. A click raises ButtonClick with
// the key.
class KeyedToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit KeyedToolbar(QWidget* parent = nullptr);

    QAction* addButton(const QString& key, const QString& tooltip, const QString& description = QString(),
                       const QIcon& icon = QIcon());
    void addSeparatorButton();
    // The five record buttons, separated, with a tooltip set.
    void addRecordButtons(RecordTooltips set);

    int buttonCount() const { return static_cast<int>(mItems.size()); }
    QAction* button(const QString& key) const;
    QAction* button(int index) const; // 1-based; separators are items too
    QToolButton* toolButton(const QString& key) const;
    QString description(const QString& key) const;
    void setButtonEnabled(const QString& key, bool enabled);
    bool buttonEnabled(const QString& key) const;
    // Clicks a button as a person would: nothing when it is disabled or hidden.
    bool click(const QString& key);

signals:
    void buttonClick(const QString& key);
    // A double-click on the bar itself, not on a button.
    void doubleClicked();

protected:
    void actionEvent(QActionEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QList<QAction*> mItems;
};

// The T&oolbar menu of the record screens (mnuTB): "&Record Position" (First, Previous, Next, Last)
// and the five verbs; without Duplicate on the screens that have none. Items carry the original's
// objectNames (mnuTB_Add, mnuTB_DataControl_First, ...).
struct RecordToolbarMenu {
    QMenu* menu = nullptr;
    QMenu* recordPosition = nullptr;
    QAction* first = nullptr;
    QAction* previous = nullptr;
    QAction* next = nullptr;
    QAction* last = nullptr;
    QAction* add = nullptr;
    QAction* update = nullptr;
    QAction* remove = nullptr;
    QAction* duplicate = nullptr; // nullptr without Duplicate
    QAction* undo = nullptr;
    // The five verb items (Record Position stays enabled for read-only users).
    QList<QAction*> verbs() const;
};
RecordToolbarMenu makeRecordToolbarMenu(QWidget* parent, bool withDuplicate = true);

} // namespace platform::ui
