# Lists the dynamic symbols a module defines and compares them with the
# expected list: only the entry points may leave the plugin module.
#
#   cmake -DTOOL=<nm, objdump or llvm-readobj> -DMODULE=<file> -DEXPECTED="a;b;c" -P check_exports.cmake
cmake_minimum_required(VERSION 3.20)

if(TOOL MATCHES "readobj")
  # llvm-readobj --coff-exports: a "Name: X" row in each "Export {" block.
  execute_process(COMMAND ${TOOL} --coff-exports ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  string(REGEX MATCHALL "\n  Name: [^\n]*" names "${dump}")
  list(TRANSFORM names REPLACE "\n  Name: " "")
elseif(TOOL MATCHES "objdump")
  # PE export table: "[Ordinal] name" lines after "[Ordinal/Name Pointer] Table".
  execute_process(COMMAND ${TOOL} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\][^\n]*\n)*)" table "${dump}")
  string(REGEX MATCHALL "\\][ \t]+[^ \t\n]+" names "${CMAKE_MATCH_1}")
  # No "^" here: CMake 3.25 anchors it to the first element of the list only.
  list(TRANSFORM names REPLACE "\\][ \t]+" "")
else()
  execute_process(COMMAND ${TOOL} -D --defined-only ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  string(REGEX MATCHALL "[^\n]+" lines "${dump}")
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[0-9a-fA-F]+ [A-Za-z] " "" name "${line}")
    list(APPEND names ${name})
  endforeach()
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed on ${MODULE}")
endif()
list(SORT names)
list(SORT EXPECTED)
if(NOT names STREQUAL EXPECTED)
  message(FATAL_ERROR "${MODULE} exports [${names}], expected [${EXPECTED}]")
endif()
message(STATUS "${MODULE} exports exactly [${names}]")
