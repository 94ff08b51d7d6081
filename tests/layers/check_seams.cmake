# Fails when code outside platform/ reads the clock or opens a dialog itself instead of going
# through the seams (docs/seams.md): the clock (platform/runtime/Clock.h) and the prompts, modal
# shows and popup menus (platform/ui/); or finds a menu or a menu item by its object name instead of
# keeping the handle it got when it was made (a renamed item would escape the lookup, or crash it).
# Comments are not read.
#   cmake -DSRC=<src folder> -P check_seams.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<src folder> -P check_seams.cmake")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)

set(clock "QDateTime::current|QDate::currentDate|QTime::currentTime|system_clock|CLOCK_REALTIME|gettimeofday|localtime|(^|[^A-Za-z_.>])(std::|::)?time\\((nullptr|NULL|0)\\)|'now'")
set(dialog "(^|[^\"A-Za-z_])(QMessageBox|QInputDialog|QFileDialog|QFontDialog|QColorDialog|QProgressDialog|QErrorMessage|QPrintDialog|QPageSetupDialog|QPrintPreviewDialog)([^A-Za-z_]|$)|(\\.|->|::)exec\\(")
# What may run an event loop outside the seams: the program's own loop, and the single-instance
# check, which waits for the running instance's answer (no window) in an event loop so that an
# instance in the same process can answer.
set(loops "Q(Core|Gui)?Application::exec\\(")
set(loopsIn_foundation/SingleInstance.cpp "loop\\.exec\\(")
# A lookup of a menu or a menu item by name, directly or through a function that does it (the
# popup seam's findMenuItem, a window's item("name")); listing every menu or action of a window (no
# argument) is not one.
set(menuLookup "findChild[ \t]*<[ \t]*(QAction|QMenu)[ \t]*\\*[ \t]*>|findChildren[ \t]*<[ \t]*(QAction|QMenu)[ \t]*\\*[ \t]*>[ \t]*\\([ \t]*[^) \t]|(^|[^A-Za-z_])findMenuItem[ \t]*\\(|(^|[^A-Za-z_])item[ \t]*\\([ \t]*(QStringLiteral|QLatin1String|QString|u?\")")

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(faults 0)
foreach(f IN LISTS files)
  if(f MATCHES "^platform/")
    continue()
  endif()
  file(STRINGS ${SRC}/${f} lines REGEX "${clock}|${dialog}|findChild|findMenuItem|item[ \t]*\\(")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "//.*$" "" code "${line}")
    string(STRIP "${code}" code)
    if(code MATCHES "${clock}")
      message(NOTICE "seams: ${f}: reads the clock outside the clock seam: ${code}")
      math(EXPR faults "${faults} + 1")
    elseif(code MATCHES "${dialog}" AND NOT code MATCHES "${loops}"
           AND NOT (DEFINED loopsIn_${f} AND code MATCHES "${loopsIn_${f}}"))
      message(NOTICE "seams: ${f}: opens a dialog or modal loop outside the UI seams: ${code}")
      math(EXPR faults "${faults} + 1")
    elseif(code MATCHES "${menuLookup}")
      message(NOTICE "seams: ${f}: finds a menu or menu item by name instead of keeping its handle: ${code}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files count)
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} line(s) past the seams in ${count} files")
endif()
message(STATUS "seams: ${count} files, the clock and the dialogs only through the seams, menus and their items by their handles")
