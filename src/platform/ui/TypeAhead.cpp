#include "platform/ui/TypeAhead.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>

namespace platform::ui {

namespace {

// The combo sets its list's current entry before it shows the list; the list's Show comes after.
class OpenAtTypedText : public QObject {
public:
    explicit OpenAtTypedText(QComboBox* combo) : QObject(combo), mCombo(combo) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && mCombo->isEditable()) {
            const QString typed = mCombo->currentText();
            const int row = typed.isEmpty() ? -1 : mCombo->findText(typed, Qt::MatchStartsWith);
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

void openListAtTypedText(QComboBox* combo) { combo->view()->installEventFilter(new OpenAtTypedText(combo)); }

} // namespace platform::ui
