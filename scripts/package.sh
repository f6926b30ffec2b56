#!/usr/bin/env bash
# The player's download: dist/Kestrune-VERSION-windows-x64.zip, from the
# player's build (docs/windows.md): the module in the MSVC ABI, the one a
# host built with Microsoft's compiler can load, drawing with the host's own
# Dear ImGui built as the host builds it. The zip holds the module and a
# short plain-text readme; the module's PDB, for reading a crash report,
# stays beside it: dist/Kestrune-VERSION-windows-x64.pdb.
#
# Needs Microsoft's STL (KESTRUNE_MSVC_STL_DIR, else
# ../shared/deps/msvc-stl-14.50) and the host's Dear ImGui, a 1.7x release
# (KESTRUNE_HOST_IMGUI_DIR, else ../shared/deps/imgui-1.75); refuses, exit
# 1, without them or with a tree that is not the host's.
#
# It builds in a folder of its own, build-package/, configured the same way
# every time: a folder configured otherwise (by hand, or by an older
# package.sh) is not reused but made afresh.
set -euo pipefail
. "$(dirname "$0")/common.sh"
root=$kestrune_root
cd "$root"
build="$root/build-package"

refuse() {
  echo "package: $*" >&2
  exit 1
}

missing=$(kestrune_msvc_missing)
[ -z "$missing" ] || refuse "the player's build needs two trees: $missing"
stl=$(cd "$kestrune_msvc_stl_dir" && pwd)
host_imgui=$(cd "$kestrune_host_imgui_dir" && pwd)
# The one rule of what the host's Dear ImGui is (cmake/imgui_release.cmake).
if ! imgui=$(cmake -DHOST_TREE="$host_imgui" -P cmake/imgui_release.cmake 2>/dev/null); then
  refuse "$imgui; set KESTRUNE_HOST_IMGUI_DIR to the host's own tree, such as the one its SDK ships"
fi
export KESTRUNE_MSVC_STL_DIR=$stl

# The one configuration, whole: anything not given here is CMake's default.
configuration=(
  -DCMAKE_TOOLCHAIN_FILE=cmake/clang-cl-msvc.cmake
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
  -DKESTRUNE_MSVC_STL_DIR="$stl"
  -DKESTRUNE_HOST_IMGUI_DIR="$host_imgui"
  -DKESTRUNE_IMGUI_HOST_COLOURS=ON
  -DKESTRUNE_TESTS=OFF
  -DKESTRUNE_BENCH=OFF
  -DKESTRUNE_GUI=OFF
)
# The folder is taken as it is only when this script made it with these
# values and nothing changed its cache since: the stamp holds both.
stamp="$build/package-configuration"
wanted=$(printf '%s\n' "${configuration[@]}")
if [ -d "$build" ]; then
  reuse=no
  if [ -f "$stamp" ] && [ -f "$build/CMakeCache.txt" ]; then
    [ "$(cat "$stamp")" = "$wanted"$'\n'"$(sha256sum <"$build/CMakeCache.txt")" ] && reuse=yes
  fi
  if [ "$reuse" = no ]; then
    echo "package: $build was configured otherwise: made afresh"
    rm -rf "$build"
  fi
fi
configure "$build" "${configuration[@]}" >/dev/null
build_in "$build" --target Kestrune
printf '%s\n%s\n' "$wanted" "$(sha256sum <"$build/CMakeCache.txt")" >"$stamp"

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

Its settings page is drawn with the host's own Dear ImGui. This module is
built for ${imgui}.
With a host of another Dear ImGui release the page stays empty and the
host's console says so once: "Kestrune: the host's Dear ImGui is not the
release this module was built for; the settings page is off". Everything
else goes on working.

It keeps two files in the host's working folder: kestrune_settings.cfg and
training_maps.txt.
TEXT

mkdir -p "$root/dist"
zip_file="$root/dist/$name.zip"
pdb_file="$root/dist/$name.pdb"
rm -f "$zip_file" "$pdb_file"
# CMake's own archiver, so no zip program is needed; the entries sit in a
# folder named after the package.
(cd "$stage" && cmake -E tar cf "$zip_file" --format=zip "$name/Kestrune.dll" "$name/README.txt")
# The module names its PDB by this name alone (plugin/CMakeLists.txt).
cp "$build/$name.pdb" "$pdb_file"
echo "package: $zip_file"
echo "package: $pdb_file (the module's debug information, for crash reports; not in the zip)"
