# Shared settings for every target of the project.
# A name that hides another, an override not marked so and an overload hidden by an override
# are each a fault waiting to happen: they are warned of too.
set(ZEFRA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wsuggest-override -Woverloaded-virtual)
if(ZEFRA_WARNINGS_AS_ERRORS)
  list(APPEND ZEFRA_WARNINGS -Werror)
endif()
# In a unity batch every file but the first counts as included, so a test fixture in an anonymous
# namespace would be reported as if a header declared it.
if(CMAKE_UNITY_BUILD)
  list(APPEND ZEFRA_WARNINGS -Wno-subobject-linkage)
endif()

# Warnings plus the one precompiled header that the platform library builds.
function(zefra_target_defaults target)
  target_compile_options(${target} PRIVATE ${ZEFRA_WARNINGS})
  # A window's file declares its layout in an anonymous namespace under names every window uses
  # (`S`, `controls()`), so window files stay out of the unity batches.
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "(^|/)frm[^/]*\\.cpp$")
      set_source_files_properties(${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
  if(NOT target STREQUAL "zefra_platform")
    target_precompile_headers(${target} REUSE_FROM zefra_platform)
  endif()
endfunction()

# The sources come from globs, which never touch a CMakeLists, so moc would miss a new header
# until a clean build. When a target's list changes, its moc step is made to run again.
function(zefra_track_sources target)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL "${ARGN}")
    file(WRITE ${list_file} "${ARGN}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
