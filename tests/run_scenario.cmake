# Runs kestrune-host on one scenario and compares what it printed with the
# scenario's expected output.
#
#   cmake -DHOST=<program;args> -DCASE=<scenario dir> -DWORK=<scratch dir> -P run_scenario.cmake
#
# A scenario folder holds:
#   script     host console lines
#   expected   stdout and stderr as printed, then "exit: N", then every file
#              the run left at the top of the working directory
#   home/      optional: copied as the host's working directory before the run
#   args       optional: more arguments for the host, one a line (e.g. --echo)
#   posix_only optional: not run on Windows, for the reason it gives
#   ordinary_user optional: run as an ordinary user (65534) when run as root,
#              who may write a read-only file; the file says why. Not under
#              Wine (-DUNDER_WINE=1), which refuses the read-only attribute
#              for root itself
#
# A script may write the working directory's absolute path as @WORK@ (to give
# the plugin an absolute folder); the output shows that path as @WORK@ again,
# and the path given with -DINSTALL=<dir> (if any) as @INSTALL@.
#
# Set KESTRUNE_REGENERATE=1 in the environment to rewrite `expected` from the
# actual output instead of comparing. -DEXPECTED=<file> compares with (or
# rewrites) another file instead.
cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED EXPECTED)
  set(EXPECTED "${CASE}/expected")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
if(EXISTS "${CASE}/home")
  file(COPY "${CASE}/home/" DESTINATION "${WORK}")
endif()

set(args "")
if(EXISTS "${CASE}/args")
  file(STRINGS "${CASE}/args" args)
endif()
set(script "${CASE}/script")
file(READ "${script}" script_text)
if(script_text MATCHES "@WORK@")
  string(REPLACE "@WORK@" "${WORK}" script_text "${script_text}")
  set(script "${WORK}.script")
  file(WRITE "${script}" "${script_text}")
endif()

set(as_user "")
if(EXISTS "${CASE}/ordinary_user" AND NOT UNDER_WINE)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    execute_process(COMMAND chown -R 65534:65534 "${WORK}")
    set(as_user setpriv --reuid=65534 --regid=65534 --clear-groups --)
  endif()
endif()

execute_process(COMMAND ${as_user} ${HOST} --dir "${WORK}" ${args} "${script}"
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(INSTALL)
  string(REPLACE "${INSTALL}" "@INSTALL@" out "${out}")
endif()
string(REPLACE "${WORK}" "@WORK@" out "${out}")
string(APPEND out "exit: ${rc}\n")

# The files the plugin keeps, with carriage returns made visible.
file(GLOB files LIST_DIRECTORIES false RELATIVE "${WORK}" "${WORK}/*")
list(SORT files)
foreach(f IN LISTS files)
  file(READ "${WORK}/${f}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\1;" bytes "${hex}")
  set(text "")
  foreach(b IN LISTS bytes)
    if(b STREQUAL "0d")
      string(APPEND text "\\r")
    elseif(NOT b STREQUAL "")
      string(APPEND text "%${b}")
    endif()
  endforeach()
  string(REGEX REPLACE "%0a" "\n" text "${text}")
  # Printable ASCII back to itself; anything else stays as %xx.
  foreach(code RANGE 32 126)
    math(EXPR hi "${code} / 16")
    math(EXPR lo "${code} % 16")
    string(SUBSTRING "0123456789abcdef" ${hi} 1 h)
    string(SUBSTRING "0123456789abcdef" ${lo} 1 l)
    string(ASCII ${code} ch)
    if(ch STREQUAL "%")
      continue()
    endif()
    string(REPLACE "%${h}${l}" "${ch}" text "${text}")
  endforeach()
  string(APPEND out "--- ${f}\n${text}")
  if(NOT text MATCHES "\n$")
    string(APPEND out "\n(no line end)\n")
  endif()
endforeach()

if("$ENV{KESTRUNE_REGENERATE}")
  file(WRITE "${EXPECTED}" "${out}")
  message(STATUS "regenerated ${EXPECTED}")
  return()
endif()

file(READ "${EXPECTED}" want)
if(NOT out STREQUAL want)
  file(WRITE "${WORK}.actual" "${out}")
  execute_process(COMMAND diff -u "${EXPECTED}" "${WORK}.actual")
  message(FATAL_ERROR "scenario ${CASE}: output differs (actual in ${WORK}.actual; "
                      "KESTRUNE_REGENERATE=1 rewrites expected)")
endif()
