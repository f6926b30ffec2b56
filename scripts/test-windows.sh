#!/usr/bin/env bash
# The Windows build and its tests: cross-builds everything with MinGW-w64 into
# build-win/ (Kestrune.dll, hostsdk.dll, kestrune-host.exe, the test programs)
# and runs the tests under Wine, in a Wine prefix of the build's own,
# build-win/wineprefix, which the first test (wine_prefix) makes or updates.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build="$root/build-win"
jobs=$(nproc)

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all                       # Wine's own diagnostics stay out of the output
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installer
export DISPLAY=                             # nothing here opens a window

# A folder configured before keeps its generator; a new one gets Ninja.
[ -f "$build/CMakeCache.txt" ] && generator=() || generator=(-G Ninja)
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DKESTRUNE_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

# The tests start many short Wine processes; the one wineserver stays up
# between them by itself, and is waited for at the end so that nothing of
# Wine outlives the run. Whatever a timed-out test left running in this
# prefix is stopped with it.
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" || status=$?
timeout 60 wineserver -w || wineserver -k || true
exit "$status"
