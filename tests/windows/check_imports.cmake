# The module's imports, as the Windows loader and a linker see them:
#   - from the host's SDK library, every symbol demangled, against EXPECTED:
#     a list a person writes from the host operations the plugin relies on,
#     one demangled line an operation, each with a comment saying which
#     operation it stands for ("#" starts a comment, blank lines are
#     nothing). The test never writes that list: a difference fails, with
#     what each side lacks.
#   - from the system, only the C++ and C runtime DLLs of Microsoft's
#     compiler (all three) and Windows' own DLLs, never a GCC runtime.
#
#   cmake -DREADOBJ=<llvm-readobj> -DUNDNAME=<llvm-undname> -DMODULE=<Kestrune.dll>
#         -DSDK=pluginsdk.dll -DEXPECTED=<file> -P check_imports.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/coff_imports.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../list_file.cmake)

coff_imports(${READOBJ} ${MODULE})

# ---- From the system: Microsoft's runtime and Windows ---------------------------
set(runtime msvcp140.dll vcruntime140.dll ucrtbase.dll)
set(windows kernel32.dll user32.dll imm32.dll advapi32.dll shell32.dll ole32.dll gdi32.dll ntdll.dll version.dll)
foreach(dll IN LISTS runtime)
  if(NOT dll IN_LIST IMPORTED_DLLS)
    message(FATAL_ERROR "${MODULE} does not import ${dll}: it is not built against Microsoft's dynamic runtime")
  endif()
endforeach()
foreach(dll IN LISTS IMPORTED_DLLS)
  if(NOT dll STREQUAL SDK AND NOT dll IN_LIST runtime AND NOT dll IN_LIST windows)
    message(FATAL_ERROR "${MODULE} imports ${dll}, which is neither Microsoft's runtime nor Windows' own")
  endif()
endforeach()

# ---- From the host's SDK: the interface, demangled --------------------------------
set(sdk_symbols ${IMPORTS_${SDK}})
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
set(imported)
foreach(line IN LISTS lines)
  if(NOT line IN_LIST sdk_symbols)
    list(APPEND imported "${line}")
  endif()
endforeach()

# The list: a line an operation (no demangled name has a "#").
read_list_file("${EXPECTED}" listed)

set(unlisted ${imported})
list(REMOVE_ITEM unlisted ${listed})
set(unused ${listed})
list(REMOVE_ITEM unused ${imported})
if(unlisted OR unused)
  list(JOIN unlisted "\n  " unlisted)
  list(JOIN unused "\n  " unused)
  message(FATAL_ERROR "${MODULE}'s imports from ${SDK} differ from ${EXPECTED}:\n"
                      "imported, not in the list:\n  ${unlisted}\n"
                      "in the list, not imported:\n  ${unused}")
endif()
list(LENGTH imported count)
message(STATUS "${MODULE} imports the ${count} operations of ${EXPECTED} from ${SDK}, "
               "and from the system only [${IMPORTED_DLLS}]")
