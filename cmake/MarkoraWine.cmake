# Test programs of the 32-bit Windows cross build, run under wine.
#
# Each test binary is one CTest test (every wine start costs seconds). All of them share one
# wine prefix inside the build tree and one wine server, started by setup fixtures and stopped
# by a cleanup fixture, so that no wine process outlives the run.

# The environment of every wine start of the build. A function, so that the tests of any
# directory get it, not only of the one that includes this file.
function(markora_wine_environment out)
  set(${out}
    "WINEPREFIX=${PROJECT_BINARY_DIR}/wine-prefix"
    "WINEARCH=win32"
    "WINEDEBUG=-all"
    # No prompt to install Mono or Gecko, which no test needs.
    "WINEDLLOVERRIDES=mscoree,mshtml="
    PARENT_SCOPE)
endfunction()
markora_wine_environment(MARKORA_WINE_ENVIRONMENT)

# The compiler's runtime DLLs, which every program of the cross build loads.
function(markora_mingw_runtime_dlls out)
  set(dlls)
  foreach(name libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(
      COMMAND "${CMAKE_CXX_COMPILER}" "-print-file-name=${name}"
      OUTPUT_VARIABLE path
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${name} is")
    endif()
    file(REAL_PATH "${path}" path)
    list(APPEND dlls "${path}")
  endforeach()
  set(${out} "${dlls}" PARENT_SCOPE)
endfunction()

# Boots the prefix before the first test and keeps its wine server, with wine's own services,
# running until a cleanup fixture stops it after the last test. A server left to end by itself
# once idle could be ending just as a later test's program connects, which then fails with
# "Connection reset by peer". The persistent server and the services it starts get no standard
# stream of the test, or CTest would wait for them to close it.
#
# A run that was interrupted never reached the cleanup, and left its persistent server behind,
# which the wait after booting would wait for for ever; so the boot first ends the server of
# this prefix (wineserver addresses the one of WINEPREFIX alone), with whatever still runs in
# it, and waits until it has gone.
function(markora_add_wine_fixture)
  find_program(MARKORA_WINEBOOT wineboot REQUIRED)
  find_program(MARKORA_WINESERVER wineserver REQUIRED)
  find_program(MARKORA_SH sh REQUIRED)
  markora_wine_environment(environment)
  add_test(NAME wine_boot COMMAND "${MARKORA_SH}" -c [[
    { "$2" --kill; "$2" --wait; } </dev/null >/dev/null 2>&1
    "$1" -i && "$2" --wait &&
    "$2" --persistent </dev/null >/dev/null 2>&1 && "$1" </dev/null >/dev/null 2>&1
    ]] sh "${MARKORA_WINEBOOT}" "${MARKORA_WINESERVER}")
  add_test(NAME wine_shutdown COMMAND "${MARKORA_WINESERVER}" --kill)
  set_tests_properties(wine_boot PROPERTIES
    FIXTURES_SETUP markora_wine ENVIRONMENT "${environment}")
  set_tests_properties(wine_shutdown PROPERTIES
    FIXTURES_CLEANUP markora_wine ENVIRONMENT "${environment}")
endfunction()

# Copies the DLLs the program target loads beside it once it is built, so that its directory
# runs as it is: the project's own and the compiler's runtime.
function(markora_copy_runtime_dlls target)
  markora_mingw_runtime_dlls(runtime_dlls)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different
      $<TARGET_RUNTIME_DLLS:${target}> ${runtime_dlls} $<TARGET_FILE_DIR:${target}>
    COMMAND_EXPAND_LISTS
    VERBATIM)
endfunction()

# Registers the program target, with the arguments that follow it, as one test run under wine
# (the crossing emulator, which CTest puts before the program), with the DLLs it loads copied
# beside it.
function(markora_add_wine_test target)
  markora_copy_runtime_dlls(${target})
  markora_wine_environment(environment)
  add_test(NAME ${target} COMMAND ${target} ${ARGN})
  set_tests_properties(${target} PROPERTIES
    FIXTURES_REQUIRED markora_wine ENVIRONMENT "${environment}")
endfunction()
