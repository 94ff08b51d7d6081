# Fails when a signal or a virtual function of platform/ or foundation/ answers through a parameter:
# a non-const reference or pointer to a value (bool, a whole number, a floating number, an enum,
# QString, QStringList, QVariant, a date or a time). What a control or a screen's framework asks is
# answered by what the function returns (GridEvents, DataEvents, RecordScreen::dat_Validate ...),
# never through a parameter that whichever handler runs last writes. An object passed to act on
# (GridPair&, a widget) is no answer; an override answers as its base does (Qt's own virtuals, and
# ours, whose base is checked where it is declared).
#   cmake -DSRC=<src folder> -P check_signals.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<src folder> -P check_signals.cmake")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)
file(GLOB_RECURSE headers RELATIVE ${SRC} ${SRC}/platform/*.h ${SRC}/foundation/*.h)
list(SORT headers)

set(values bool char short int long unsigned signed float double qreal uint ulong ushort qint8 qint16 qint32 qint64
  quint8 quint16 quint32 quint64 qsizetype qlonglong qulonglong size_t ssize_t ptrdiff_t int8_t int16_t int32_t
  int64_t uint8_t uint16_t uint32_t uint64_t QString QStringList QVariant QDate QDateTime QTime)

# The texts, their comments and line breaks gone; the enums they declare are values too.
set(texts "")
foreach(header IN LISTS headers)
  file(READ ${SRC}/${header} text)
  # A semicolon would split the text as a CMake list: it stands as a word of its own until the
  # declarations are cut at it.
  string(REPLACE ";" " <;> " text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REPLACE "\n" " " text "${text}")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " text "${text}")
  string(REGEX MATCHALL "enum[ \t]+(class[ \t]+|struct[ \t]+)?[A-Za-z_][A-Za-z0-9_]*" enums "${text}")
  foreach(e IN LISTS enums)
    string(REGEX REPLACE "^.*[ \t]" "" e "${e}")
    list(APPEND values ${e})
  endforeach()
  set(text_${header} "${text}")
endforeach()

set(faults 0)
set(signals 0)
set(virtuals 0)
# The parameter of a function that answers through it, as the fault names it; empty when none does.
function(answer_parameter parameter out)
  set(${out} "" PARENT_SCOPE)
  string(STRIP "${parameter}" parameter)
  string(REGEX REPLACE "[ \t]+" " " parameter "${parameter}")
  string(REGEX REPLACE "[ ]*=.*$" "" parameter "${parameter}")
  if(NOT parameter MATCHES "[&*]" OR parameter MATCHES "&&" OR parameter MATCHES "(^|[^A-Za-z0-9_])const([^A-Za-z0-9_]|$)")
    return()
  endif()
  # The type: the words before the last (its name), or every word when it is unnamed.
  string(REGEX REPLACE "[&*]" " " words "${parameter}")
  string(STRIP "${words}" words)
  string(REGEX REPLACE " +" ";" words "${words}")
  list(LENGTH words count)
  if(count GREATER 1 AND NOT parameter MATCHES "[&*][ ]*$")
    list(REMOVE_AT words -1)
  endif()
  foreach(word IN LISTS words)
    string(REGEX REPLACE "^.*::" "" word "${word}")
    string(REGEX REPLACE "<.*$" "" word "${word}")
    if(word IN_LIST values OR parameter MATCHES "(^|[^A-Za-z0-9_])Qt::[A-Z]")
      set(${out} "${parameter}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The name and the parameters of the function a declaration declares: one level of parentheses in
# a parameter (a default, a function type) is read through.
macro(check_declaration header declaration what)
  if(declaration MATCHES "([A-Za-z_~][A-Za-z0-9_]*)[ \t]*\\((([^()]|\\([^()]*\\))*)\\)")
    set(name "${CMAKE_MATCH_1}")
    string(REPLACE "," ";" parameters "${CMAKE_MATCH_2}")
    foreach(parameter IN LISTS parameters)
      answer_parameter("${parameter}" answer)
      if(answer)
        message(NOTICE "signals: ${header}: the ${what} ${name} answers through its parameter \"${answer}\"; it returns its answer")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endif()
endmacro()

foreach(header IN LISTS headers)
  set(text "${text_${header}}")
  # Virtual functions: each declaration that says virtual and overrides nothing.
  string(REPLACE "<;>" ";" declarations "${text}")
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCH "(^|[^A-Za-z0-9_])virtual[^A-Za-z0-9_].*" found "${declaration}")
    if(NOT found OR found MATCHES "[)][^(]*(override|final)([^A-Za-z0-9_]|$)")
      continue()
    endif()
    math(EXPR virtuals "${virtuals} + 1")
    check_declaration("${header}" "${found}" "virtual function")
  endforeach()
  # Signals: a section of signals ends at the next access label or at the end of its class.
  string(REGEX REPLACE "(public|protected|private)[ \t]*(slots|Q_SLOTS)?[ \t]*:[^:]" " <end> " text "${text}")
  string(REGEX REPLACE "} <;>" " <end> " text "${text}")
  while(TRUE)
    string(REGEX MATCH "(^|[^A-Za-z0-9_])(signals|Q_SIGNALS)[ \t]*:[^:]" found "${text}")
    if(NOT found)
      break()
    endif()
    string(FIND "${text}" "${found}" at)
    string(LENGTH "${found}" length)
    math(EXPR from "${at} + ${length}")
    string(SUBSTRING "${text}" ${from} -1 text)
    string(FIND "${text}" "<end>" stop)
    string(SUBSTRING "${text}" 0 ${stop} section)
    string(REPLACE "<;>" ";" declarations "${section}")
    foreach(declaration IN LISTS declarations)
      if(declaration MATCHES "\\(")
        math(EXPR signals "${signals} + 1")
        check_declaration("${header}" "${declaration}" "signal")
      endif()
    endforeach()
  endwhile()
endforeach()
if(signals EQUAL 0 OR virtuals EQUAL 0)
  message(FATAL_ERROR "signals: ${signals} signals and ${virtuals} virtual functions found under ${SRC}/platform and ${SRC}/foundation: the check reads nothing")
endif()
if(faults GREATER 0)
  message(FATAL_ERROR "signals: ${faults} answer parameter(s) in ${signals} signals and ${virtuals} virtual functions")
endif()
message(STATUS "signals: ${signals} signals and ${virtuals} virtual functions, none answering through a parameter")
