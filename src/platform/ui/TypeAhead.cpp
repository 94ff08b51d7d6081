/*
 * Decides which row Enter takes in an open list, and makes an editable combo's list open on the
 * typed text. The row and its flag are set by opened, typed and movedTo; a text without a match
 * clears only the flag. The event filter applies the same prefix search to the combo's own
 * entries.
 */
#include "platform/ui/TypeAhead.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>

namespace platform::ui {

void TypeAhead::opened(int row)
{
    mRow = row;
    mMeant = true;
}

// With the list on row 4, a text that matches nothing keeps row() at 4 while taken() gives -1;
// clearing the text makes 4 the taken row again.
void TypeAhead::typed(const QString& text, int firstBeginning)
{
    if (text.isEmpty()) {
        mMeant = true;
        return;
    }
    mMeant = firstBeginning >= 0;
    if (mMeant)
        mRow = firstBeginning;
}

void TypeAhead::movedTo(int row)
{
    mRow = row;
    mMeant = true;
}

int TypeAhead::firstBeginning(const QStringList& rows, const QString& text)
{
    if (text.isEmpty())
        return -1;
    for (int row = 0; row < rows.size(); ++row)
        if (rows.at(row).startsWith(text, Qt::CaseInsensitive))
            return row;
    return -1;
}

namespace {

// The combo sets its list's current entry before it shows the list; the list's Show comes after.
class OpenAtTypedText : public QObject {
public:
    explicit OpenAtTypedText(QComboBox* combo) : QObject(combo), mCombo(combo) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && mCombo->isEditable()) {
            QStringList entries;
            for (int i = 0; i < mCombo->count(); ++i)
                entries << mCombo->itemText(i);
            const int row = TypeAhead::firstBeginning(entries, mCombo->currentText());
            if (row >= 0) {
                QAbstractItemView* view = mCombo->view();
                view->selectionModel()->setCurrentIndex(view->model()->index(row, mCombo->modelColumn()),
                                                        QItemSelectionModel::ClearAndSelect);
                view->scrollTo(view->currentIndex());
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox* mCombo;
};

} // namespace

// The combo is the filter's parent and deletes it. The filter sits on the view the combo has now,
// so a view set later would need its own call.
void openListAtTypedText(QComboBox* combo) { combo->view()->installEventFilter(new OpenAtTypedText(combo)); }

} // namespace platform::ui
