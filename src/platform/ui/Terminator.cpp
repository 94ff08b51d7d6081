/*
 * Holds one process-wide handler and an ended flag; the flag is set before the handler runs, so
 * code inside the handler already sees the end.
 */
#include "platform/ui/Terminator.h"

#include <cstdlib>

namespace platform::ui {

namespace {
std::function<void(int)> gTerminator;
bool gEnded = false;
} // namespace

void endProgram(int exitCode)
{
    gEnded = true;
    if (gTerminator) {
        gTerminator(exitCode);
        return;
    }
    std::exit(exitCode);
}

void setTerminator(std::function<void(int)> terminator) { gTerminator = std::move(terminator); }
bool programEnded() { return gEnded; }
void resetProgramEnded() { gEnded = false; }

} // namespace platform::ui
