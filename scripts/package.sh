#!/usr/bin/env bash
# The player's download: dist/Kestrune-VERSION-windows-x64.zip, from the
# Windows build in the MSVC ABI (build-msvc/), the one a host built with
# Microsoft's compiler can load (docs/windows.md). It holds the module and a
# short plain-text readme. Builds the module first when needed; needs
# Microsoft's STL as that build does (KESTRUNE_MSVC_STL_DIR, else
# ../shared/deps/msvc-stl-14.50).
set -euo pipefail
. "$(dirname "$0")/common.sh"
root=$kestrune_root
cd "$root"
build="$root/build-msvc"

msvc_stl=${KESTRUNE_MSVC_STL_DIR:-$root/../shared/deps/msvc-stl-14.50}
if [ ! -f "$msvc_stl/inc/yvals_core.h" ]; then
  echo "package: no Microsoft STL at $msvc_stl: set KESTRUNE_MSVC_STL_DIR to the stl/ folder of" \
       "https://github.com/microsoft/STL at the tag msvc-build-tools-14.50" >&2
  exit 1
fi
export KESTRUNE_MSVC_STL_DIR=$(cd "$msvc_stl" && pwd)

configure "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/clang-cl-msvc.cmake -DKESTRUNE_BENCH=OFF >/dev/null
cmake --build "$build" --target Kestrune -j "$(nproc)"

version=$(sed -n 's/^project(Kestrune VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="Kestrune-$version-windows-x64"
stage=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-package.XXXXXX")
trap 'rm -rf "$stage"' EXIT

mkdir "$stage/$name"
cp "$build/Kestrune.dll" "$stage/$name/Kestrune.dll"
# Plain text with CR LF line ends, for Notepad.
sed 's/$/\r/' > "$stage/$name/README.txt" <<TEXT
Kestrune $version for Windows (64-bit)

A plugin for the game's mod host. Between online matches it sends you to the
practice map you chose (a freeplay arena, one of your training packs or a
workshop map) and, if you ask, back into the matchmaking queue. You choose on
its page in the host's settings window.

Files
  Kestrune.dll   the plugin module: put it in the host's plugins folder
  README.txt     this text

It is built in the host's own C++ ABI (Microsoft's compiler and standard
library) and needs the Visual C++ runtime DLLs that the host itself uses:
  msvcp140.dll, vcruntime140.dll   (Microsoft Visual C++ 2015-2022 Redistributable, x64)
  ucrtbase.dll                     (part of Windows 10 and 11)
A machine that runs the host has them already.

Lowest versions: the Visual C++ 2015 Redistributable (14.0) and Windows 8.
The module calls only functions the runtime DLLs have had since their 2015
release and is built not to rely on newer ones; Windows 8 for CreateFile2
(there, and on 8.1, ucrtbase.dll comes with Windows Update). Microsoft
itself supports only the runtime of the build tools, 14.50, or newer: when
in doubt, install the latest.

It keeps two files in the host's working folder: kestrune_settings.cfg and
training_maps.txt.
TEXT

mkdir -p "$root/dist"
zip_file="$root/dist/$name.zip"
rm -f "$zip_file"
# CMake's own archiver, so no zip program is needed; the entries sit in a
# folder named after the package.
(cd "$stage" && cmake -E tar cf "$zip_file" --format=zip "$name/Kestrune.dll" "$name/README.txt")
echo "package: $zip_file"
