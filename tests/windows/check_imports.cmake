# The module's imports, as the Windows loader and a linker see them: what it
# takes from the host's SDK library, every symbol demangled, one a line,
# sorted, against the file EXPECTED; and from the system only the C++ and C
# runtime DLLs of Microsoft's compiler (all three) and Windows' own DLLs,
# never a GCC runtime.
#
#   cmake -DREADOBJ=<llvm-readobj> -DUNDNAME=<llvm-undname> -DMODULE=<Kestrune.dll>
#         -DSDK=pluginsdk.dll -DEXPECTED=<file> -P check_imports.cmake
#
# KESTRUNE_REGENERATE=1 writes EXPECTED from the module instead.
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND ${READOBJ} --coff-imports ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READOBJ} failed on ${MODULE}")
endif()

# "Import {" blocks: "Name: X.dll", then "Symbol: NAME (HINT)" rows.
string(REGEX MATCHALL "Import {[^}]*}" blocks "${dump}")
set(dlls)
set(sdk_symbols)
foreach(block IN LISTS blocks)
  string(REGEX MATCH "Name: ([^\n]+)" _ "${block}")
  string(TOLOWER "${CMAKE_MATCH_1}" dll)
  list(APPEND dlls ${dll})
  if(dll STREQUAL SDK)
    string(REGEX MATCHALL "Symbol: [^ \n]+" rows "${block}")
    list(TRANSFORM rows REPLACE "Symbol: " "")
    list(APPEND sdk_symbols ${rows})
  endif()
endforeach()

# ---- From the system: Microsoft's runtime and Windows ---------------------------
set(runtime msvcp140.dll vcruntime140.dll ucrtbase.dll)
set(windows kernel32.dll user32.dll imm32.dll advapi32.dll shell32.dll ole32.dll gdi32.dll ntdll.dll version.dll)
foreach(dll IN LISTS runtime)
  if(NOT dll IN_LIST dlls)
    message(FATAL_ERROR "${MODULE} does not import ${dll}: it is not built against Microsoft's dynamic runtime")
  endif()
endforeach()
foreach(dll IN LISTS dlls)
  if(NOT dll STREQUAL SDK AND NOT dll IN_LIST runtime AND NOT dll IN_LIST windows)
    message(FATAL_ERROR "${MODULE} imports ${dll}, which is neither Microsoft's runtime nor Windows' own")
  endif()
endforeach()

# ---- From the host's SDK: the interface, demangled --------------------------------
if(NOT sdk_symbols)
  message(FATAL_ERROR "${MODULE} imports nothing from ${SDK}")
endif()
list(JOIN sdk_symbols "\n" mangled)
string(RANDOM LENGTH 8 tag)
set(names_file "${CMAKE_CURRENT_BINARY_DIR}/imports-${tag}.txt")
file(WRITE "${names_file}" "${mangled}\n")
execute_process(COMMAND ${UNDNAME} INPUT_FILE "${names_file}" OUTPUT_VARIABLE demangled RESULT_VARIABLE rc)
file(REMOVE "${names_file}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${UNDNAME} failed")
endif()
# llvm-undname echoes each name before its demangled form: keep the latter.
string(REGEX MATCHALL "[^\n]+" lines "${demangled}")
set(names)
foreach(line IN LISTS lines)
  if(NOT line IN_LIST sdk_symbols)
    list(APPEND names "${line}")
  endif()
endforeach()
list(SORT names)
list(JOIN names "\n" got)
set(got "${got}\n")

if("$ENV{KESTRUNE_REGENERATE}")
  file(WRITE "${EXPECTED}" "${got}")
  message(STATUS "wrote ${EXPECTED}")
  return()
endif()
file(READ "${EXPECTED}" want)
if(NOT got STREQUAL want)
  set(got_file "${CMAKE_CURRENT_BINARY_DIR}/host-imports-${tag}.txt")
  file(WRITE "${got_file}" "${got}")
  execute_process(COMMAND diff -u "${EXPECTED}" "${got_file}" OUTPUT_VARIABLE difference)
  file(REMOVE "${got_file}")
  message(FATAL_ERROR "${MODULE}'s imports from ${SDK} differ from ${EXPECTED}:\n${difference}")
endif()
list(LENGTH names count)
message(STATUS "${MODULE} imports ${count} symbols from ${SDK}, as listed, and from the system only [${dlls}]")
