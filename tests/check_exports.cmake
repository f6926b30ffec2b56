# Lists the dynamic symbols a module defines and compares them with the
# expected list, a file of one name a line as the loader sees it ("#" starts
# a comment): only the entry points and the plugin base's members may leave
# the plugin module.
#
#   cmake -DTOOL=<nm, objdump or llvm-readobj> -DMODULE=<file> -DEXPECTED=<file> -P check_exports.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/list_file.cmake)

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

read_list_file("${EXPECTED}" expected)

set(unexpected ${names})
set(missing ${expected})
if(expected)
  list(REMOVE_ITEM unexpected ${expected})
endif()
if(names)
  list(REMOVE_ITEM missing ${names})
endif()
if(unexpected OR missing)
  list(JOIN unexpected "\n  " unexpected)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "${MODULE}'s exports differ from ${EXPECTED}:\n"
                      "exported, not in the list:\n  ${unexpected}\n"
                      "in the list, not exported:\n  ${missing}")
endif()
list(LENGTH names count)
message(STATUS "${MODULE} exports exactly the ${count} names of ${EXPECTED}")
