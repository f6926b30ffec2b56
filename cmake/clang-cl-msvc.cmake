# Cross-builds the Windows module, host and tests in the MSVC C++ ABI, the
# ABI of the game's host and its plugins, from Debian's packages and one tree
# of Microsoft's sources:
#
#   cmake -S . -B build-msvc -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/clang-cl-msvc.cmake
#
# The pieces (docs/windows.md):
#   - clang 19 in cl mode, lld-link and llvm-rc (clang-19, lld-19, llvm-19);
#   - Microsoft's C++ standard library, its headers, from KESTRUNE_MSVC_STL_DIR
#     (Microsoft's STL repository at the tag msvc-build-tools-14.50, its stl/
#     folder; by default ../shared/deps/msvc-stl-14.50 beside the checkout);
#   - Wine's C runtime and Windows headers (libwine-dev);
#   - import libraries for msvcp140.dll, vcruntime140.dll, ucrtbase.dll and
#     the system DLLs, made here from Wine's own DLLs (winedump, llvm-dlltool);
#   - cmake/msvc/: what those lack, the few vcruntime and C runtime headers and
#     the start-up code that Microsoft's runtime links into each module,
#     built here into kestrune_msvcrt.lib.
#
# Dynamic runtime (/MD): every binary imports msvcp140.dll, vcruntime140.dll
# and ucrtbase.dll, as the host's plugins do. The tests run them under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

if(DEFINED ENV{KESTRUNE_MSVC_STL_DIR})
  set(stl_default "$ENV{KESTRUNE_MSVC_STL_DIR}")
else()
  set(stl_default "${CMAKE_CURRENT_LIST_DIR}/../../shared/deps/msvc-stl-14.50")
endif()
set(KESTRUNE_MSVC_STL_DIR "${stl_default}" CACHE PATH
    "Microsoft's STL (the stl/ folder of its repository at msvc-build-tools-14.50): inc/ and src/")
get_filename_component(KESTRUNE_MSVC_STL_DIR "${KESTRUNE_MSVC_STL_DIR}" ABSOLUTE)
if(NOT EXISTS "${KESTRUNE_MSVC_STL_DIR}/inc/yvals_core.h")
  message(FATAL_ERROR "No Microsoft STL at ${KESTRUNE_MSVC_STL_DIR}: set KESTRUNE_MSVC_STL_DIR to the stl/ "
                      "folder of https://github.com/microsoft/STL at the tag msvc-build-tools-14.50")
endif()
set(KESTRUNE_WINE_INCLUDE_DIR /usr/include/wine/wine CACHE PATH "Wine's headers (libwine-dev)")
set(KESTRUNE_WINE_DLL_DIR /usr/lib/x86_64-linux-gnu/wine/x86_64-windows CACHE PATH
    "Wine's 64-bit Windows DLLs, from which the import libraries are made")

set(layer "${CMAKE_CURRENT_LIST_DIR}/msvc")

# ---- The tools -----------------------------------------------------------------
find_program(KESTRUNE_CLANG clang-19 REQUIRED)
find_program(CMAKE_LINKER lld-link-19 REQUIRED)
find_program(CMAKE_AR llvm-lib-19 REQUIRED)
find_program(CMAKE_RC_COMPILER llvm-rc-19 REQUIRED)
find_program(CMAKE_MT llvm-mt-19)
find_program(KESTRUNE_DLLTOOL llvm-dlltool-19 REQUIRED)
find_program(KESTRUNE_WINEDUMP winedump REQUIRED)

# The runtime's pieces are made once per build folder, here; a try_compile
# inside the project finds them through this variable.
if(NOT KESTRUNE_MSVC_RUNTIME_DIR)
  set(KESTRUNE_MSVC_RUNTIME_DIR "${CMAKE_BINARY_DIR}/msvc-runtime")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KESTRUNE_MSVC_RUNTIME_DIR KESTRUNE_MSVC_STL_DIR)
set(runtime "${KESTRUNE_MSVC_RUNTIME_DIR}")
file(MAKE_DIRECTORY "${runtime}/bin")

# clang takes its cl driver from the name it is called by: "clang-cl" is
# clang-19 --driver-mode=cl, under the name CMake knows for an MSVC-like
# compiler.
file(CREATE_LINK "${KESTRUNE_CLANG}" "${runtime}/bin/clang-cl" SYMBOLIC)
set(CMAKE_C_COMPILER "${runtime}/bin/clang-cl")
set(CMAKE_CXX_COMPILER "${runtime}/bin/clang-cl")

# ccache tells the compilers apart by the name they are called by, after
# following links: it sees clang-19 and takes /c for a file to link. And it
# takes the source's absolute path, which begins with '/', for one of cl's
# options. Through cmake/msvc/ccache_launcher.sh it is told the compiler's
# kind and given the source by a relative path, and caches clang-cl's
# compiles as it caches the others'.
foreach(lang C CXX)
  if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "ccache$")
    set(CMAKE_${lang}_COMPILER_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/msvc/ccache_launcher.sh" CACHE STRING "" FORCE)
  endif()
endforeach()

# ---- Compiling -----------------------------------------------------------------
# Headers, in this order: ours, the STL's, Wine's C runtime, Wine's Windows.
# -fms-compatibility-version: the compiler release this STL expects (Visual
# Studio 2022 17.14). WINE_UNICODE_NATIVE: WCHAR is wchar_t, as on Windows.
# The vectorised algorithms are the STL's separately built part
# (vector_algorithms.cpp), which clang 19 does not build: the headers' plain
# loops stand in.
set(flags
  --target=x86_64-pc-windows-msvc -fms-compatibility-version=19.44
  /imsvc "${layer}/include" /imsvc "${KESTRUNE_MSVC_STL_DIR}/inc"
  /imsvc "${KESTRUNE_WINE_INCLUDE_DIR}/msvcrt" /imsvc "${KESTRUNE_WINE_INCLUDE_DIR}/windows"
  -DWINE_UNICODE_NATIVE -D_USE_STD_VECTOR_ALGORITHMS=0)
list(JOIN flags " " flags_string)
set(CMAKE_C_FLAGS_INIT "${flags_string}")
set(CMAKE_CXX_FLAGS_INIT "${flags_string}")
# Debug information inside the objects (/Z7), which ccache can keep. The
# runtime DLLs are the release ones in every configuration (/MD, never the
# debug runtime's /MDd and _DEBUG), and CMake's default configuration for
# this compiler, Debug, gives way to the project's.
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(CMAKE_MSVC_RUNTIME_LIBRARY MultiThreadedDLL)
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "/Z7 /O2 /Ob1 /DNDEBUG" CACHE STRING "")
  set(CMAKE_${lang}_FLAGS_DEBUG "/Z7 /Od" CACHE STRING "")
endforeach()
# Resource scripts include winver.h and friends, from Wine.
set(CMAKE_RC_FLAGS_INIT "/I ${KESTRUNE_WINE_INCLUDE_DIR}/windows")

# ---- The runtime's static part: cmake/msvc/src -> kestrune_msvcrt.lib --------------
# Also the STL's own sources that Microsoft links statically into each module
# (msvcprt.lib): std::filesystem's operations, the system error texts and
# the registration of locale facets.
set(stl_sources filesystem.cpp syserror_import_lib.cpp locale0_implib.cpp)
list(TRANSFORM stl_sources PREPEND "${KESTRUNE_MSVC_STL_DIR}/src/")
file(GLOB layer_sources "${layer}/src/*.cpp")
list(APPEND layer_sources ${stl_sources})
set(runtime_lib "${runtime}/kestrune_msvcrt.lib")
# The sources it was made from are kept beside it: one added or gone makes
# it again, as a changed one does.
set(runtime_list "${runtime}/kestrune_msvcrt.sources")
set(made_from)
if(EXISTS "${runtime_list}")
  file(READ "${runtime_list}" made_from)
endif()
set(stale FALSE)
if(NOT made_from STREQUAL "${layer_sources}")
  set(stale TRUE)
endif()
foreach(source IN LISTS layer_sources ITEMS ${CMAKE_CURRENT_LIST_FILE})
  if(NOT EXISTS "${runtime_lib}" OR "${source}" IS_NEWER_THAN "${runtime_lib}")
    set(stale TRUE)
  endif()
endforeach()
file(GLOB layer_headers "${layer}/include/*.h" "${layer}/src/*.h")
foreach(header IN LISTS layer_headers)
  if(EXISTS "${runtime_lib}" AND "${header}" IS_NEWER_THAN "${runtime_lib}")
    set(stale TRUE)
  endif()
endforeach()
if(stale)
  set(objects)
  foreach(source IN LISTS layer_sources)
    get_filename_component(name "${source}" NAME_WE)
    # type_info.cpp defines type_info's own vftable, without RTTI for it.
    set(extra /W4)
    if(name STREQUAL "type_info")
      list(APPEND extra /GR-)
    endif()
    if(source IN_LIST stl_sources)
      set(extra -w /FI${layer}/src/stl_sources.h)  # not ours to warn about
    endif()
    execute_process(COMMAND "${runtime}/bin/clang-cl" ${flags} /nologo /std:c++20 /EHsc /MD /Zl /O2 ${extra}
                            /c /Fo${runtime}/${name}.obj -- "${source}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cmake/msvc: cannot compile ${source}")
    endif()
    list(APPEND objects "${runtime}/${name}.obj")
  endforeach()
  file(REMOVE "${runtime_lib}")
  execute_process(COMMAND "${CMAKE_AR}" /nologo /out:${runtime_lib} ${objects} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cmake/msvc: cannot make ${runtime_lib}")
  endif()
  file(WRITE "${runtime_list}" "${layer_sources}")
endif()

# ---- Import libraries, from Wine's DLLs ----------------------------------------------
# libwine-dev's own import libraries lack the C++ exports, so each is made
# from the DLL's export table. A name that vcruntime140.dll exports is left
# out of ucrtbase's (Wine's ucrtbase exports the C++ runtime's too), so the
# module imports it from vcruntime140.dll, as one built by Microsoft's tools.
set(KESTRUNE_MSVC_DLLS msvcp140 msvcp140_1 msvcp140_2 msvcp140_atomic_wait vcruntime140 ucrtbase
    kernel32 user32 imm32 advapi32 shell32 ole32 version)
function(kestrune_export_names dll out)
  execute_process(COMMAND "${KESTRUNE_WINEDUMP}" -j export "${KESTRUNE_WINE_DLL_DIR}/${dll}.dll"
                  OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "winedump cannot read ${KESTRUNE_WINE_DLL_DIR}/${dll}.dll")
  endif()
  # "  Entry Pt  Ordn  Name" rows: address, ordinal, name, perhaps "(-> forward)".
  string(REGEX MATCHALL "\n  [0-9A-F]+ +[0-9]+ [^ \n]+" rows "${dump}")
  list(TRANSFORM rows REPLACE "\n  [0-9A-F]+ +[0-9]+ " "")
  set(${out} ${rows} PARENT_SCOPE)
endfunction()
if(NOT EXISTS "${runtime}/ucrtbase.lib" OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${runtime}/ucrtbase.lib")
  kestrune_export_names(vcruntime140 vcruntime_names)
  foreach(dll IN LISTS KESTRUNE_MSVC_DLLS)
    kestrune_export_names(${dll} names)
    if(dll STREQUAL "ucrtbase")
      list(REMOVE_ITEM names ${vcruntime_names})
    endif()
    list(JOIN names "\n" names)
    file(WRITE "${runtime}/${dll}.def" "LIBRARY ${dll}.dll\nEXPORTS\n${names}\n")
    execute_process(COMMAND "${KESTRUNE_DLLTOOL}" -m i386:x86-64 -d "${runtime}/${dll}.def" -l "${runtime}/${dll}.lib"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "llvm-dlltool cannot make ${runtime}/${dll}.lib")
    endif()
  endforeach()
endif()

# ---- Linking -------------------------------------------------------------------
# No default libraries (Microsoft's msvcrt.lib and friends are not here):
# our static part (linked by cmake/msvc/link_runtime.cmake, so that a change
# to it relinks), then the import libraries, vcruntime140 before ucrtbase. A
# DLL the binary does not use is not imported.
set(CMAKE_PROJECT_INCLUDE "${layer}/link_runtime.cmake")
set(libraries msvcp140.lib msvcp140_1.lib msvcp140_2.lib msvcp140_atomic_wait.lib
    vcruntime140.lib ucrtbase.lib kernel32.lib user32.lib imm32.lib advapi32.lib shell32.lib ole32.lib)
list(JOIN libraries " " libraries)
set(CMAKE_C_STANDARD_LIBRARIES "${libraries}" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "${libraries}" CACHE STRING "" FORCE)
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "/nodefaultlib /libpath:${runtime} /manifest:no")
endforeach()

# The tests run the programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "")
