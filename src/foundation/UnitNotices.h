#pragma once

#include <QString>

#include <functional>

namespace zefra {

// What a unit of work has to tell the user is told once the unit has ended, committed or rolled
// back, and its write lock is let go: a box open inside it would keep every other workstation's save
// waiting for a person until it failed. The unit carries it (engine::afterTransaction), so a rule
// that runs inside a screen's write says what it found without knowing where it runs; outside a
// unit it is told at once. In the order given; a unit left by a failure tells it after the failure's
// handler has shown its error box.
void gUnitNotice(std::function<void()> box);
// gError_Handler for the engine or program error being handled (call it in its catch block), told
// after the unit with the engine's errors as the failure left them.
void gUnitNotice_ErrorHandler(const QString& source);

} // namespace zefra
