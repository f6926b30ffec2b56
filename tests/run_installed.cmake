# Runs a scenario with kestrune-host started from a made-up installation of
# the game: the program, the plugin module and the host SDK library in
# <install>/Binaries/Win64, as the game's executable lies there, and the
# case's install/ tree (the mods folder) copied into <install>. Under Wine the
# installation goes onto the prefix's drive C:, so that the program's own
# path is a Windows one.
#
#   cmake [-DEMULATOR=wine] -DPROGRAM=<exe> -DMODULE=<plugin> -DSDK=<pluginsdk>
#         -DCASE=<dir> -DWORK=<dir> -DINSTALL=<dir> -P run_installed.cmake
#
# The output is compared through the common runner (run_scenario.cmake), with
# expected.windows under Wine where it differs; INSTALL shows as @INSTALL@.
cmake_minimum_required(VERSION 3.20)

foreach(var PROGRAM MODULE SDK CASE WORK INSTALL)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_installed.cmake: -D${var}=... is required")
  endif()
endforeach()

file(REMOVE_RECURSE "${INSTALL}")
set(binaries "${INSTALL}/Binaries/Win64")
file(MAKE_DIRECTORY "${binaries}")
file(COPY "${PROGRAM}" "${MODULE}" "${SDK}" DESTINATION "${binaries}")
file(COPY "${CASE}/install/" DESTINATION "${INSTALL}")

get_filename_component(program_name "${PROGRAM}" NAME)
set(EXPECTED "${CASE}/expected")
if(EMULATOR AND (EXISTS "${CASE}/expected.windows" OR "$ENV{KESTRUNE_REGENERATE}"))
  set(EXPECTED "${CASE}/expected.windows")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} "-DHOST=${EMULATOR};${binaries}/${program_name}"
                        "-DCASE=${CASE}" "-DWORK=${WORK}" "-DINSTALL=${INSTALL}"
                        "-DEXPECTED=${EXPECTED}" -P "${CMAKE_CURRENT_LIST_DIR}/run_scenario.cmake"
                RESULT_VARIABLE rc)
file(REMOVE_RECURSE "${INSTALL}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scenario ${CASE} failed when run from ${binaries}")
endif()
