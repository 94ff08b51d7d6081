#pragma once

namespace zefra {

// Registers the screens of every subsystem by their window names. A subsystem that builds a screen
// adds it to its own table; this list names the tables.
void gRegisterScreens();

} // namespace zefra
