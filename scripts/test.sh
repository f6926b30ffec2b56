#!/usr/bin/env bash
# The whole test suite, from a fresh clone: installs what is missing, builds
# and runs the tests, the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the suite once more built as the host builds
# Dear ImGui (when its tree is at hand), the fuzzers for a bounded time, and
# the Windows build under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/scripts/setup.sh"
jobs=$(nproc)

step() { printf '\n=== %s\n' "$*"; }
# A folder configured before keeps its generator (a plain `cmake -S . -B
# build` makes Unix Makefiles); a new one gets Ninja.
generator() { [ -f "$1/CMakeCache.txt" ] || echo "-G Ninja"; }

step "build and test (build/)"
cmake -S . -B build $(generator build) >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

step "sanitizers (build-asan/)"
cmake -S . -B build-asan $(generator build-asan) -DCMAKE_BUILD_TYPE=Debug -DKESTRUNE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The host's own Dear ImGui (a 1.7x tree), configured as the host builds it.
host_imgui=${KESTRUNE_HOST_IMGUI_DIR:-$root/../shared/deps/imgui-1.75}
if [ -f "$host_imgui/imgui.cpp" ]; then
  step "built as the host: Dear ImGui from $host_imgui, host colour table (build-host/)"
  started=$SECONDS
  cmake -S . -B build-host $(generator build-host) -DKESTRUNE_BENCH=OFF \
    -DKESTRUNE_IMGUI_DIR="$(cd "$host_imgui" && pwd)" -DKESTRUNE_IMGUI_HOST_COLOURS=ON >/dev/null
  cmake --build build-host -j "$jobs"
  ctest --test-dir build-host --output-on-failure -j "$jobs"
  echo "built as the host: $((SECONDS - started)) s"
else
  step "built as the host: SKIPPED, no Dear ImGui tree at $host_imgui (set KESTRUNE_HOST_IMGUI_DIR)"
fi

for extra in fuzz test-windows; do
  if [ -x "$root/scripts/$extra.sh" ]; then
    step "$extra"
    "$root/scripts/$extra.sh"
  fi
done

step "all tests passed"
