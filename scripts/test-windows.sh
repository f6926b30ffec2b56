#!/usr/bin/env bash
# The Windows build and its tests: cross-builds everything into a folder of
# its own (Kestrune.dll, pluginsdk.dll, kestrune-host.exe, the test programs)
# and runs the tests under Wine, in a Wine prefix of the build's own,
# BUILD/wineprefix, which the first test (wine_prefix) makes or updates.
#
#   scripts/test-windows.sh          MinGW-w64, GCC's ABI (build-win/)
#   scripts/test-windows.sh msvc     clang in cl mode with Microsoft's STL, the
#                                    MSVC ABI of the game's host, and the
#                                    host's Dear ImGui as the host builds it:
#                                    the player's build (build-msvc/; the STL
#                                    tree: KESTRUNE_MSVC_STL_DIR, else
#                                    ../shared/deps/msvc-stl-14.50; the host's
#                                    Dear ImGui: KESTRUNE_HOST_IMGUI_DIR, else
#                                    ../shared/deps/imgui-1.75)
set -euo pipefail
. "$(dirname "$0")/common.sh"
root=$kestrune_root
cd "$root"
imgui=()
if [ "${1:-}" = msvc ]; then
  build="$root/build-msvc"
  toolchain=cmake/clang-cl-msvc.cmake
  missing=$(kestrune_msvc_missing)
  if [ -n "$missing" ]; then
    echo "test-windows: the build in the MSVC ABI needs two trees: $missing" >&2
    exit 1
  fi
  export KESTRUNE_MSVC_STL_DIR=$(cd "$kestrune_msvc_stl_dir" && pwd)
  imgui=(-DKESTRUNE_HOST_IMGUI_DIR="$(cd "$kestrune_host_imgui_dir" && pwd)" -DKESTRUNE_IMGUI_HOST_COLOURS=ON)
else
  build="$root/build-win"
  toolchain=cmake/mingw-w64.cmake
  # Its module drawing on a host of the host's Dear ImGui, when the tree is here.
  if [ -f "$kestrune_host_imgui_dir/imgui.cpp" ]; then
    imgui=(-DKESTRUNE_HOST_IMGUI_DIR="$(cd "$kestrune_host_imgui_dir" && pwd)")
  fi
fi

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all                       # Wine's own diagnostics stay out of the output
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer
export DISPLAY=                             # nothing here opens a window

# The tests start many short Wine processes. Each would start a wineserver
# of its own when none is up, and the server ends a moment after its last
# program: about 2.6 s at every next start. So one server is kept up for the
# whole stage (wineserver -p), and one program is run on it first (without
# that, a kept server once hung the first test until its timeout). What the
# server and the programs it keeps for the prefix (services.exe and the
# like) print goes to a file: handed the stage's own output, they would keep
# whatever reads it waiting for them to end.
#
# At the end, however the run went, the server is stopped with whatever a
# timed-out test left running in this prefix, and its socket folder, named
# after the prefix folder's device and inode, is removed too, with the folder
# above it when no other prefix's server is in it: Wine keeps it in
# /tmp/.wine-UID, Debian's Wine in a wine-XXXXXX of the user's in $TMPDIR
# (else /tmp).
start_wine() {
  local log="$build/wine-start.log"
  mkdir -p "$WINEPREFIX"
  # One already up for this prefix (a run cut short) serves as well.
  wineserver -p </dev/null >"$log" 2>&1 || true
  # The first program in a new prefix also makes it (wineboot, some seconds).
  { timeout 300 wine cmd.exe /c exit </dev/null >>"$log" 2>&1 || echo "wine: the first program failed ($?)"
    cat "$log"; } | paced "wine: the prefix's first program"
}
stop_wine() {
  [ -d "$WINEPREFIX" ] || return 0
  wineserver -k 2>/dev/null || true
  timeout 60 wineserver -w 2>&1 | paced "wine: waiting for the wineserver to end" || true
  local server dir
  server=server-$(printf '%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  for dir in "/tmp/.wine-$(id -u)/$server" "${TMPDIR:-/tmp}"/wine-*/"$server"; do
    [ -d "$dir" ] && [ -O "$dir" ] || continue
    rm -rf "$dir"
    rmdir "$(dirname "$dir")" 2>/dev/null || true
  done
}
trap stop_wine EXIT

# No benchmarks: nothing here runs them (nor are they built for Windows).
configure "$build" -DCMAKE_TOOLCHAIN_FILE=$toolchain -DKESTRUNE_BENCH=OFF ${imgui[@]+"${imgui[@]}"}
build_in "$build"
start_wine
ctest_in "$build"
