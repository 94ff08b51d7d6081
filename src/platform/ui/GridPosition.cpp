/*
 * Starts and ends holds on the grid's sideways place. The outermost hold records scroll and
 * column, and a hold ends once: by moved, by endOn or in its destructor.
 */
#include "platform/ui/GridPosition.h"

#include <utility>

namespace platform::ui {

GridPosition::Hold::Hold(GridPosition* position) : mPosition(position), mOuter(!position->mHeld)
{
    if (!mOuter)
        return;
    mPosition->mHeld = true;
    mPosition->mAcross = mPosition->mView.across();
    mPosition->mHeldCol = mPosition->mCol;
}

// The source loses its position, so its destructor does nothing and the place is given back once.
GridPosition::Hold::Hold(Hold&& other) noexcept
    : mPosition(std::exchange(other.mPosition, nullptr)), mOuter(other.mOuter), mEnded(other.mEnded)
{
}

GridPosition::Hold::~Hold()
{
    if (!mPosition || mEnded)
        return;
    giveBack();
    mPosition->mView.showCurrent();
}

void GridPosition::Hold::giveBack()
{
    mEnded = true;
    if (!mOuter)
        return;
    mPosition->mHeld = false;
    mPosition->mView.setAcross(mPosition->mAcross);
}

void GridPosition::Hold::moved()
{
    if (!mPosition || mEnded)
        return;
    // Shown before giveBack, so the outermost hold's setAcross has the last word on the scroll.
    if (mPosition->mView.hasColumn(mPosition->mHeldCol)) {
        mPosition->mCol = mPosition->mHeldCol;
        mPosition->mView.showCurrent();
    }
    giveBack();
}

void GridPosition::Hold::endOn(int col)
{
    if (!mPosition || mEnded)
        return;
    giveBack();
    mPosition->mCol = col;
    mPosition->mView.showCurrent();
}

} // namespace platform::ui
