#!/usr/bin/env bash
# The compiler launcher of the MSVC-ABI build (cmake/clang-cl-msvc.cmake):
# ccache, told the compiler's kind, and handed the source by a path relative
# to the working directory (the build folder).
#
# CMake gives clang-cl the source by its absolute path, after "--" so that
# cl's driver does not read a path that begins with '/' as an option. ccache
# 4.7 reads it as an option all the same, finds no input file, and caches
# nothing ("uncacheable: no input file"). Relative, the same source is found
# and cached, and served again from any build folder at the same place in its
# checkout (CCACHE_BASEDIR, scripts/common.sh).
#
#   ccache_launcher.sh COMPILER ARGS... -- SOURCE...
args=()
sources=0
for arg in "$@"; do
  if [ "$sources" = 1 ] && [[ $arg == /* ]]; then
    arg=$(realpath -s --relative-to=. -- "$arg")
  fi
  [ "$arg" = -- ] && sources=1
  args+=("$arg")
done
CCACHE_COMPILERTYPE=clang-cl exec ccache "${args[@]}"
