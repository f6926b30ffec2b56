# Every name the module imports from a DLL of Windows or of Microsoft's
# runtime is one that DLL exports on Windows itself, not only under Wine:
# the import libraries the cross-build links are made from Wine's DLLs, and
# Wine's export more than Windows' (its kernel32 forwards __chkstk, which
# Windows' does not have). A module importing a name Windows lacks is refused
# by the loader before any of its code runs.
#
#   - kernel32, user32, imm32, advapi32, ucrtbase, vcruntime140: against
#     mingw-w64's import library of that DLL (MINGW_LIB_DIR/lib<dll>.a;
#     libvcruntime140_app.a for vcruntime140), made from Windows' own export
#     lists: its __imp_NAME symbols, as llvm-nm shows them.
#   - msvcp140: against Wine's export table of the DLL (winedump), Wine 8's
#     being modelled on older releases of the DLL; mingw-w64 has no list of
#     it (docs/windows.md says why that is the limit). Its later satellites
#     (msvcp140_1, ...) are not to be imported at all (module_imports).
#   - the host's library (SDK) is module_imports' matter; any other DLL
#     fails, having no list to be checked against.
#
#   cmake -DREADOBJ=<llvm-readobj> -DNM=<llvm-nm> -DWINEDUMP=<winedump> -DMODULE=<Kestrune.dll>
#         -DSDK=pluginsdk.dll -DMINGW_LIB_DIR=<dir> -DWINE_DLL_DIR=<dir> -P check_system_imports.cmake
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/coff_imports.cmake)

# ---- Names a list lacks though Windows exports them ------------------------------
# NAME|DLL|why: each one here is accepted without being in the DLL's list.
# (mingw-w64's libucrtbase.a refers to strnlen undefined: llvm-nm shows "U strnlen".)
set(exceptions
  "strnlen|ucrtbase.dll|mingw-w64's runtime has its own strnlen, so its libucrtbase.a does not list the one Windows' ucrtbase.dll exports")

foreach(tool READOBJ NM WINEDUMP)
  if(NOT EXISTS "${${tool}}")
    message(STATUS "SKIPPED: no ${tool} (${${tool}}) to read the lists with")
    return()
  endif()
endforeach()

coff_imports(${READOBJ} ${MODULE})

# (and the other Windows DLLs module_imports allows, should one come in)
set(mingw_dlls kernel32.dll user32.dll imm32.dll advapi32.dll ucrtbase.dll vcruntime140.dll
    shell32.dll ole32.dll gdi32.dll ntdll.dll version.dll)
set(wine_dlls msvcp140.dll)

# The names a DLL exports, from the list this test trusts for it.
function(exported_names dll out)
  string(REPLACE ".dll" "" base "${dll}")
  if(dll IN_LIST mingw_dlls)
    set(lib "${MINGW_LIB_DIR}/lib${base}.a")
    if(base STREQUAL "vcruntime140")
      set(lib "${MINGW_LIB_DIR}/libvcruntime140_app.a")
    endif()
    if(NOT EXISTS "${lib}")
      message(STATUS "SKIPPED: no mingw-w64 import library ${lib} (the package mingw-w64)")
      set(${out} SKIPPED PARENT_SCOPE)
      return()
    endif()
    execute_process(COMMAND ${NM} "${lib}" OUTPUT_VARIABLE dump ERROR_QUIET RESULT_VARIABLE rc)
    string(REGEX MATCHALL " __imp_[^\n]+" names "${dump}")
    list(TRANSFORM names REPLACE " __imp_" "")
  else()
    execute_process(COMMAND ${WINEDUMP} -j export "${WINE_DLL_DIR}/${dll}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
    # "  Entry Pt  Ordn  Name" rows: address, ordinal, name, perhaps "(-> forward)".
    string(REGEX MATCHALL "\n  [0-9A-F]+ +[0-9]+ [^ \n]+" names "${dump}")
    list(TRANSFORM names REPLACE "\n  [0-9A-F]+ +[0-9]+ " "")
  endif()
  if(NOT rc EQUAL 0 OR NOT names)
    message(FATAL_ERROR "no export list read for ${dll}")
  endif()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

set(failures)
set(excused)
set(checked 0)
foreach(dll IN LISTS IMPORTED_DLLS)
  if(dll STREQUAL SDK)
    continue()
  endif()
  if(NOT dll IN_LIST mingw_dlls AND NOT dll IN_LIST wine_dlls)
    list(APPEND failures "${dll}: no list of its exports to check the module's imports against")
    continue()
  endif()
  exported_names(${dll} exported)
  if(exported STREQUAL "SKIPPED")
    return()
  endif()
  foreach(name IN LISTS IMPORTS_${dll})
    math(EXPR checked "${checked} + 1")
    if(name IN_LIST exported)
      continue()
    endif()
    set(reason)
    foreach(row IN LISTS exceptions)
      string(REPLACE "|" ";" row "${row}")
      list(GET row 0 row_name)
      list(GET row 1 row_dll)
      if(row_name STREQUAL name AND row_dll STREQUAL dll)
        list(GET row 2 reason)
      endif()
    endforeach()
    if(reason)
      list(APPEND excused "${dll} ${name}: ${reason}")
    else()
      list(APPEND failures "${dll} ${name}")
    endif()
  endforeach()
endforeach()

foreach(line IN LISTS excused)
  message(STATUS "accepted, not in the list: ${line}")
endforeach()
if(failures)
  list(JOIN failures "\n  " failures)
  message(FATAL_ERROR "${MODULE} imports names that Windows' own DLLs do not export (the loader would refuse "
                      "the module):\n  ${failures}\nA name the compiler needs goes into cmake/msvc/src, as "
                      "Microsoft's static runtime links it into each module.")
endif()
list(LENGTH excused accepted)
message(STATUS "${MODULE}: of the ${checked} names it imports from the system, every one is in its DLL's list "
               "or accepted above (${accepted})")
