# Shared settings for every target of the project.
set(ZEFRA_WARNINGS -Wall -Wextra -Wpedantic)

# Warnings plus the one precompiled header that the platform library builds.
function(zefra_target_defaults target)
  target_compile_options(${target} PRIVATE ${ZEFRA_WARNINGS})
  if(NOT target STREQUAL "zefra_platform")
    target_precompile_headers(${target} REUSE_FROM zefra_platform)
  endif()
endfunction()
