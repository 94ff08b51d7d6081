#include "foundation/SearchCombo.h"

#include "platform/ui/DataCombo.h"

#include <QScopeGuard>
#include <QVariant>
#include <QWidget>

namespace zefra {

namespace ui = platform::ui;

namespace {
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == 13; }
bool isEscape(int key) { return key == Qt::Key_Escape || key == 27; }
constexpr const char* kSearchBox = "zefraSearchBox";
} // namespace

void gSearchBox_Declare(QWidget* box) { box->setProperty(kSearchBox, true); }

bool gbSearchBox(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->property(kSearchBox).toBool())
            return true;
    }
    return false;
}

SearchCombo::SearchCombo(ui::DataCombo* combo, Hooks hooks) : QObject(combo), mCombo(combo), mHooks(std::move(hooks))
{
    gSearchBox_Declare(combo);
    mArmed = !mHooks.typingDisarms;
    connect(combo, &ui::DataCombo::gotFocus, this, [this] { mArmed = true; });
    connect(combo, &ui::DataCombo::keyDown, this, [this](int key, int) {
        mArmed = isEnter(key) || !mHooks.typingDisarms;
        // What was typed is given up (the open list then closes on the key itself).
        if (isEscape(key) && mHooks.escape)
            mHooks.escape();
    });
    connect(combo, &ui::DataCombo::keyUp, this, [this](int key, int) {
        if (!isEnter(key) && mHooks.typingDisarms)
            mArmed = false;
    });
    connect(combo, &ui::DataCombo::keyPress, this, [this](int keyAscii) {
        if (isEscape(keyAscii) && mHooks.escape)
            return; // Esc gives the search up; it opens no list
        mCombo->setDroppedDown(true);
        if (keyAscii != 13)
            return;
        if (!mArmed)
            return;
        // Enter acts here, not as a pick of the open list: it closes without a choice or a move.
        mClosingByEnter = true;
        mCombo->setDroppedDown(false);
        mClosingByEnter = false;
        if (mbPending()) {
            if (mCombo->bookmark().valid)
                mRefuse();
            return;
        }
        mMovingByEnter = true;
        const auto done = qScopeGuard([this] { mMovingByEnter = false; });
        mMove();
    });
    connect(combo, &ui::DataCombo::click, this, [this] {
        mMovedByChoice = false;
        mRefusedByChoice = false;
        if (!mArmed) {
            mArmed = true; // the next choice acts
            return;
        }
        if (mbPending()) {
            mCombo->undoPick(); // the screen stays, and so does the combo
            mRefusedByChoice = true;
            mRefuse();
            return;
        }
        mMove();
        mMovedByChoice = true;
    });
    connect(combo, &ui::DataCombo::closeUp, this, [this] {
        if (mClosingByEnter)
            return;
        const bool choice = mCombo->closingOnChoice();
        const bool moved = choice && mMovedByChoice;
        const bool refused = choice && mRefusedByChoice;
        mMovedByChoice = false;
        mRefusedByChoice = false;
        if (moved || refused || mHooks.closeUp == CloseUp::Stays || (mHooks.closeUp == CloseUp::MovesOnChoice && !choice))
            return;
        if (!mbPending()) {
            mMove();
        } else if (choice) {
            mCombo->undoPick();
            mRefuse();
        }
    });
}

void SearchCombo::mMove()
{
    // A typed text that begins no row chose nothing: there is nowhere to move.
    if (mHooks.move && mCombo->bookmark().valid)
        mHooks.move();
}

void SearchCombo::mRefuse()
{
    if (mHooks.refused)
        mHooks.refused();
}

} // namespace zefra
