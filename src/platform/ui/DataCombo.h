#pragma once

#include "platform/engine/Recordset.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace platform::ui {

class DataControl;
class DropDownGrid;
class GridColumn;

class DataCombo;

// What a data combo asks the window that shows it about a key before it acts on it: the key it goes
// on with (0 swallows it). One answerer a combo (DataCombo::setEvents); the keys as answered then
// go out as the KeyDown, KeyPress and KeyUp notices.
class ComboEvents {
public:
    virtual int comboKeyDown(DataCombo& combo, int keyCode, int shift);
    virtual int comboKeyPress(DataCombo& combo, int keyAscii);

protected:
    ~ComboEvents() = default;
};

// The data combo: a text box with a drop-down list of several columns over the rows of a data
// control. The list always reads them through a read-only mirror of its own, so typing, moving in
// the list and picking never move (nor write) the data control; bookmark() names the chosen row of
// the data control, and moving it there is a step the screen declares (SearchCombo). Typing
// positions the list on the first row whose list field begins with the text; picking a row puts
// its list field into the text (shown through the display format, "@@-@@@", when one is set) and
// keeps its bookmark; a typed text that begins no row leaves no row chosen, and Enter then picks
// nothing. It can be bound to a field of another data control (its text is the bound value).
// Leaving the combo closes its list.
class DataCombo : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)
public:
    explicit DataCombo(QWidget* parent = nullptr);

    // The rows listed are those of the data control; setting the bookmark (the combo following
    // the data control) positions the list on that row.
    void setDataControl(DataControl* dataControl);
    // The list's own mirror (what the list reads and moves), and the data control it mirrors.
    DataControl* dataControl() const;
    DataControl* sourceDataControl() const;
    GridColumn* addColumn(const QString& caption, const QString& dataField, int widthTwips = 1440);
    // The list field whose value becomes the text (the first column's when not set).
    QString listField() const;
    void setListField(const QString& field);
    DropDownGrid* dropDownList() const { return mList; }
    QLineEdit* lineEdit() const { return mEdit; }

    // The text as shown (with the display format applied when it was set by code or a pick).
    QString text() const;
    void setText(const QString& text);
    QString displayFormat() const { return mFormat; }
    // Applies the format to the current text at once (the screens set it on focus and after a pick).
    void setDisplayFormat(const QString& format);
    // A display format that follows the value: while a format is in force, a value assigned or
    // picked is first stripped by bare (a copied text may already carry the format) and shown
    // through rule(bare value), not through the format of the value shown before.
    void setDisplayFormatRule(std::function<QString(const QString&)> rule, std::function<QString(const QString&)> bare = {})
    {
        mFormatRule = std::move(rule);
        mBareValue = std::move(bare);
    }

    // What a typed text is searched as: an id typed as it is shown ("900-00-0002") is searched
    // without its display dashes. None: the text as typed.
    void setSearchRule(std::function<QString(const QString&)> rule) { mSearchRule = std::move(rule); }

    // Whether the text is the list field of a row of the current list (no regard to case).
    bool isItemInList() const;
    engine::Bookmark bookmark() const { return mBookmark; }
    void setBookmark(const engine::Bookmark& bookmark);
    // Takes back the picks made since the text or bookmark was last set or typed: both become what
    // they were before them (a choice the screen refuses leaves the combo as it was).
    void undoPick();

    // The window that answers the keys (none: every key as pressed).
    void setEvents(ComboEvents* events) { mEvents = events; }
    ComboEvents* events() const { return mEvents; }

    bool droppedDown() const;
    // Within CloseUp: whether the list closes on a choice (a pick), rather than Esc or focus moving on.
    // A pick raises Click first, then CloseUp, both with the chosen row's text and bookmark set.
    bool closingOnChoice() const { return mClosingOnChoice; }
    void setDroppedDown(bool down);

    // Drives the combo without a display: types characters (KeyDown, KeyPress, Change and the
    // search run as for keys), picks a row by its first column, gives or takes the focus.
    void typeText(const QString& chars);
    bool choose(const QString& firstColumnText);
    void enter();
    void leave();

signals:
    void textChanged(const QString& text);
    void gotFocus();
    void lostFocus();
    void click();
    void closeUp();
    void change();
    void keyDown(int keyCode, int shift);
    void keyPress(int keyAscii);
    void keyUp(int keyCode, int shift);
    void mouseDown(int button, int shift, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typed(const QString& text);
    void showText(const QString& text);
    void showValue(const QString& value);
    bool listKey(int key);
    QString searchText(const QString& text) const { return mSearchRule ? mSearchRule(text) : text; }
    // The key as the answerer lets it go on, told to the listeners.
    int answerKeyDown(int keyCode, int shift);
    int answerKeyPress(int keyAscii);

    ComboEvents* mEvents = nullptr;

    QLineEdit* mEdit = nullptr;
    QToolButton* mButton = nullptr;
    DropDownGrid* mList = nullptr;
    QString mFormat;
    std::function<QString(const QString&)> mFormatRule;
    std::function<QString(const QString&)> mBareValue;
    std::function<QString(const QString&)> mSearchRule;
    bool mFormatInForce = false;
    engine::Bookmark mBookmark;
    QString mTextBeforePick;
    engine::Bookmark mBookmarkBeforePick;
    bool mPicked = false;
    bool mFilling = false;
    bool mHoldsFocus = false; // entered and not left (a box over the window does not count)
    bool mClosingOnChoice = false;
};

} // namespace platform::ui
