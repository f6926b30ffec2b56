# Cross-builds the Windows module, host and tests with Debian's MinGW-w64
# (the POSIX-threads variant, which std::thread and friends need):
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# The results run from the build folder alone: the GCC runtime and winpthread
# are linked in statically, so the only DLLs the binaries import beside the
# system's own are the ones this project builds.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KESTRUNE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KESTRUNE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTRUNE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTRUNE_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${KESTRUNE_MINGW_TRIPLE}-objdump CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${KESTRUNE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -static: the GCC runtime, libstdc++ and winpthread (which the POSIX variant
# would otherwise take from libwinpthread-1.dll, found only in the cross
# compiler's folders) go into each binary. System DLLs are still imported
# through their import libraries, and our own DLL through its import library.
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
endforeach()

# The tests run the programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine CACHE STRING "")
