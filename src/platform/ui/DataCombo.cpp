#include "platform/ui/DataCombo.h"

#include "platform/runtime/Format.h"
#include "platform/ui/BoxText.h"
#include "platform/ui/DataControl.h"
#include "platform/ui/DropDownGrid.h"
#include "platform/ui/FocusLeave.h"
#include "platform/ui/RecordGrid.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QMouseEvent>
#include <QToolButton>

namespace platform::ui {

namespace eng = platform::engine;

DataCombo::DataCombo(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mEdit = new QLineEdit(this);
    mEdit->setObjectName(QStringLiteral("text"));
    showSetTextFromStart(mEdit);
    mButton = new QToolButton(this);
    mButton->setObjectName(QStringLiteral("dropDown"));
    mButton->setArrowType(Qt::DownArrow);
    mButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(mEdit, 1);
    layout->addWidget(mButton);
    setFocusProxy(mEdit);
    // Takes the focus itself (for its edit) so that its label's access key reaches it.
    setFocusPolicy(Qt::StrongFocus);
    mList = new DropDownGrid(this);
    mList->setFailuresAreTheSources(true);
    mEdit->installEventFilter(this);
    connect(mEdit, &QLineEdit::textEdited, this, &DataCombo::typed);
    connect(mButton, &QToolButton::clicked, this, [this] { setDroppedDown(!droppedDown()); });
    // A pick: the text and bookmark are the chosen row's before Click, and CloseUp follows it.
    connect(mList, &DropDownGrid::valuePicked, this, [this](const QString& text, const eng::Bookmark& b) {
        // Picks in a row (one that only armed, then one refused) go back to what showed before the first.
        if (!mPicked) {
            mTextBeforePick = mEdit->text();
            mBookmarkBeforePick = mBookmark;
        }
        mBookmark = b;
        showValue(text);
        mPicked = true;
        emit click();
        if (mClosingOnChoice) {
            emit closeUp();
            mClosingOnChoice = false;
        }
    });
    connect(mList, &DropDownGrid::dropDownClose, this, [this] {
        if (mList->closingOnPick())
            mClosingOnChoice = true; // raised after the pick's Click
        else
            emit closeUp();
    });
}

void DataCombo::setDataControl(DataControl* dataControl) { mList->setDataControl(dataControl); }

void DataCombo::setBookmark(const eng::Bookmark& bookmark)
{
    mPicked = false;
    mBookmark = bookmark;
    DataControl* mirror = mList->dataControl();
    if (!bookmark.valid || !mirror->hasRecordset())
        return;
    try {
        mirror->moveToBookmark(bookmark);
    } catch (const eng::RaisedError&) {
        // A row the list no longer holds: the list stays where it is.
    }
}

void DataCombo::undoPick()
{
    if (!mPicked)
        return;
    setBookmark(mBookmarkBeforePick);
    showText(mTextBeforePick);
}

DataControl* DataCombo::dataControl() const { return mList->dataControl(); }
DataControl* DataCombo::sourceDataControl() const { return mList->sourceDataControl(); }

GridColumn* DataCombo::addColumn(const QString& caption, const QString& dataField, int widthTwips)
{
    return mList->addColumn(caption, dataField, widthTwips);
}

QString DataCombo::listField() const { return mList->listField(); }
void DataCombo::setListField(const QString& field) { mList->setListField(field); }

QString DataCombo::text() const { return mEdit->text(); }

void DataCombo::showText(const QString& text)
{
    if (mEdit->text() == text)
        return;
    mFilling = true;
    mEdit->setText(text);
    mFilling = false;
    emit textChanged(text);
}

void DataCombo::setText(const QString& text)
{
    mPicked = false;
    showValue(text);
}

void DataCombo::showValue(const QString& value)
{
    if (mFormatRule && mFormatInForce && !value.isEmpty()) {
        const QString bare = mBareValue ? mBareValue(value) : value;
        mFormat = mFormatRule(bare);
        showText(mFormat.isEmpty() ? bare : runtime::format(bare, mFormat));
        return;
    }
    showText(mFormat.isEmpty() || value.isEmpty() ? value : runtime::format(value, mFormat));
}

void DataCombo::setDisplayFormat(const QString& format)
{
    mFormat = format;
    mFormatInForce = !format.isEmpty();
    if (!format.isEmpty() && !mEdit->text().isEmpty())
        showText(runtime::format(mEdit->text(), format));
}

bool DataCombo::isItemInList() const
{
    return mList->findRow(listField(), text()) >= 0;
}

bool DataCombo::droppedDown() const { return mList->isOpen(); }

void DataCombo::setDroppedDown(bool down)
{
    if (down == droppedDown())
        return;
    if (down) {
        mList->openUnder(this);
        // The list opens on the value shown: the row it follows while that row still reads as the
        // value, else the first row holding it (DropDownGrid::standOn). The value is the text
        // without the marks its display format adds ("ZQ-SOU" is listed as "ZQSOU").
        const QString value = searchText(mBareValue ? mBareValue(text()) : text());
        DataControl* mirror = mList->dataControl();
        if (mBookmark.valid && mirror->hasRecordset()) {
            try {
                eng::ReadRecordset rs = mirror->cloneRecordset();
                rs.setBookmark(mBookmark);
                if (rs.value(listField()).toString().compare(value, Qt::CaseInsensitive) == 0) {
                    mirror->moveToBookmark(mBookmark);
                    return;
                }
            } catch (const eng::RaisedError&) {
                // Not a row of the list any more: the text decides.
            }
        }
        mList->standOn(value);
    } else {
        mList->close();
    }
}

void DataCombo::typed(const QString& text)
{
    if (mFilling)
        return;
    mPicked = false;
    emit textChanged(text);
    emit change();
    mBookmark = mList->search(searchText(text)) ? mList->list()->bookmark() : eng::Bookmark();
}

// The keys that act on the open list: moving in it, closing it (Esc, or Tab on the way out).
bool DataCombo::listKey(int key)
{
    int rows = 0;
    switch (key) {
    case Qt::Key_Escape: mList->close(); return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: mList->close(); return false;
    case Qt::Key_Up: rows = -1; break;
    case Qt::Key_Down: rows = 1; break;
    case Qt::Key_PageUp: rows = -10; break;
    case Qt::Key_PageDown: rows = 10; break;
    default: return false;
    }
    if (mList->moveBy(rows))
        mBookmark = mList->list()->bookmark();
    return true;
}

void DataCombo::typeText(const QString& chars)
{
    // Typed as into the box given the focus by code: after the program's text.
    if (!mEdit->hasFocus() && !mEdit->isModified() && !mEdit->hasSelectedText()) {
        const QSignalBlocker quiet(mEdit); // not taken back to the start as a caret moved by code
        mEdit->end(false);
    }
    for (const QChar c : chars) {
        const bool enterOnList = c == QLatin1Char('\r') && droppedDown();
        const int code = answerKeyDown(c.toUpper().unicode(), 0);
        if (code == 0) {
            if (enterOnList && droppedDown())
                mList->pickOnEnter();
            continue;
        }
        const int ascii = answerKeyPress(c.unicode());
        if (ascii != 0) {
            if (ascii == 13) {
                if (droppedDown())
                    mList->pickOnEnter();
            } else {
                mEdit->insert(QString(QChar(ascii))); // raises textEdited, hence Change and the search
            }
        }
        emit keyUp(c.toUpper().unicode(), 0);
    }
}

int ComboEvents::comboKeyDown(DataCombo&, int keyCode, int) { return keyCode; }
int ComboEvents::comboKeyPress(DataCombo&, int keyAscii) { return keyAscii; }

int DataCombo::answerKeyDown(int keyCode, int shift)
{
    const int code = mEvents ? mEvents->comboKeyDown(*this, keyCode, shift) : keyCode;
    emit keyDown(code, shift);
    return code;
}

int DataCombo::answerKeyPress(int keyAscii)
{
    const int ascii = mEvents ? mEvents->comboKeyPress(*this, keyAscii) : keyAscii;
    emit keyPress(ascii);
    return ascii;
}

bool DataCombo::choose(const QString& firstColumnText)
{
    return mList->chooseByFirstColumn(firstColumnText);
}

void DataCombo::enter() { emit gotFocus(); }
void DataCombo::leave()
{
    setDroppedDown(false);
    emit lostFocus();
}

bool DataCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != mEdit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        const bool enterOnList = enter && droppedDown();
        const int code = answerKeyDown(k->key(), (k->modifiers() & Qt::ShiftModifier ? 1 : 0) | (k->modifiers() & Qt::ControlModifier ? 2 : 0) |
                                                     (k->modifiers() & Qt::AltModifier ? 4 : 0));
        if (code == 0) {
            // A screen's own use of Enter (a look-up that ends the key) leaves the open list its pick.
            if (enterOnList && droppedDown())
                mList->pickOnEnter();
            return true;
        }
        if (k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) {
            setDroppedDown(true);
            return true;
        }
        if (droppedDown() && listKey(k->key()))
            return true;
        // Tab moves the focus on: no KeyPress, which would open the list again on the way out.
        const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
        if ((k->text().size() == 1 && !tab) || enter) {
            const int ascii = answerKeyPress(enter ? 13 : k->text().at(0).unicode());
            if (ascii == 0)
                return true;
            if (ascii == 13 && droppedDown()) {
                mList->pickOnEnter();
                return true;
            }
        }
        return false;
    }
    case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(event);
        emit keyUp(k->key(), 0);
        return false;
    }
    // Its own list, a message box or another window taking the focus for a while is no leaving, and
    // the focus coming back from it no entering; the window's first activation enters the combo.
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (focusCrossesWindows(mEdit, reason) && (reason != Qt::ActiveWindowFocusReason || mHoldsFocus))
            return false;
        mHoldsFocus = true;
        emit gotFocus();
        return false;
    }
    case QEvent::FocusOut:
        if (!focusCrossesWindows(mEdit, static_cast<QFocusEvent*>(event)->reason())) {
            mHoldsFocus = false;
            // Leaving the combo closes its list, which would otherwise take the next keys.
            setDroppedDown(false);
            emit lostFocus();
        }
        return false;
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        emit mouseDown(m->button() == Qt::LeftButton ? 1 : 2, 0, m->position().toPoint().x() * 15,
                       m->position().toPoint().y() * 15);
        return false;
    }
    default: return false;
    }
}

} // namespace platform::ui
