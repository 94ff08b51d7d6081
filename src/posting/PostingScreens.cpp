/*
 * Maps two form names to functions that ignore the screen arguments and create a new window,
 * without a parent, at each call.
 */
#include "posting/PostingScreens.h"

#include "posting/frmPostExperience.h"
#include "posting/frmPostFitnessResults.h"

namespace zefra {

ScreenTable postingScreens()
{
    return {
        {QStringLiteral("frmPostExperience"), [](const ScreenArgs&) -> QWidget* { return new frmPostExperience; }},
        {QStringLiteral("frmPostFitnessResults"), [](const ScreenArgs&) -> QWidget* { return new frmPostFitnessResults; }},
    };
}

} // namespace zefra
