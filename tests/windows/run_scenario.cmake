# Runs one scenario with the Windows host under Wine, through the common
# runner (tests/run_scenario.cmake), which also reads the scenario's `args`.
#
#   cmake -DHOST=<wine;kestrune-host.exe> -DCASE=<dir> -DWORK=<dir> -DDRIVE_C=<dir> -P run_scenario.cmake
#
# The mods folder: on Windows the plugin looks for it at its absolute path on
# drive C:, which under Wine is DRIVE_C, the drive_c folder of the tests' own
# prefix. A scenario keeps its mods folder in home/C:/..., where the Linux host
# finds it relative to --dir; here that tree is copied into DRIVE_C for the
# run and removed afterwards. The scenarios share the one drive, so they must
# not run at the same time (the tests hold the lock "wine_drive_c").
#
# Expected output: expected.windows where Windows must differ (backslashes in
# workshop paths, CR LF in the files the plugin writes), else the common
# expected. KESTRUNE_REGENERATE=1 writes expected.windows, and drops it again
# when it comes out the same as expected.
cmake_minimum_required(VERSION 3.20)

foreach(var HOST CASE WORK DRIVE_C)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_scenario.cmake (Windows): -D${var}=... is required")
  endif()
endforeach()

# Only the tree a scenario can create is ever removed.
set(game_root "${DRIVE_C}/Program Files/Epic Games")
file(REMOVE_RECURSE "${game_root}")
if(EXISTS "${CASE}/home/C:/")
  file(COPY "${CASE}/home/C:/" DESTINATION "${DRIVE_C}")
endif()

set(common "${CASE}/expected")
set(windows "${CASE}/expected.windows")
if("$ENV{KESTRUNE_REGENERATE}" OR EXISTS "${windows}")
  set(EXPECTED "${windows}")
else()
  set(EXPECTED "${common}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} "-DHOST=${HOST}" "-DCASE=${CASE}" "-DWORK=${WORK}"
                        "-DEXPECTED=${EXPECTED}" -DUNDER_WINE=1 -P "${CMAKE_CURRENT_LIST_DIR}/../run_scenario.cmake"
                RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${game_root}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scenario ${CASE} failed under Wine")
endif()

if("$ENV{KESTRUNE_REGENERATE}" AND EXISTS "${common}")
  file(READ "${common}" want_common)
  file(READ "${windows}" got)
  if(got STREQUAL want_common)
    file(REMOVE "${windows}")
    message(STATUS "same as ${common}: no expected.windows needed")
  endif()
endif()
