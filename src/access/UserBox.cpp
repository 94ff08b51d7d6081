/*
 * Watches a combo box and its text box with one event filter that turns Enter into the choice of
 * the first entry matching the typed text.
 */
#include "access/UserBox.h"

#include "foundation/FormHelpers.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <utility>

namespace zefra {

namespace {

class EnterChooses final : public QObject {
public:
    // The box is also the filter's parent, so the filter lives exactly as long as the box it
    // points to.
    EnterChooses(QComboBox* box, std::function<void(int)> choose) : QObject(box), mBox(box), mChoose(std::move(choose)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        const int index = giComboBox_FindItem(mBox, mBox->currentText(), false, 0, QStringLiteral("Left"));
        if (index >= 0)
            mChoose(index);
        // Consumed even when nothing matched, so that Enter does not go on to press a dialog's
        // default button.
        return true;
    }

private:
    QComboBox* mBox;
    std::function<void(int)> mChoose;
};

} // namespace

void gUserBox_ChooseOnEnter(QComboBox* box, std::function<void(int index)> choose)
{
    auto* filter = new EnterChooses(box, std::move(choose));
    box->installEventFilter(filter);
    if (QLineEdit* text = box->lineEdit())
        text->installEventFilter(filter);
}

} // namespace zefra
