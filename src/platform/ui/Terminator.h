#pragma once

#include <functional>

namespace platform::ui {

// Ends the program at once, as the original "End" did. In the program the process exits; a test
// installs its own handler, which records the end and returns, so a caller returns right after calling.
void endProgram(int exitCode = 0);

// Replaces what endProgram does (an empty function restores the real exit).
void setTerminator(std::function<void(int)> terminator);

// True once endProgram has been called and until resetProgramEnded(); callers that run on after
// a nested call check it to stop.
bool programEnded();
void resetProgramEnded();

} // namespace platform::ui
