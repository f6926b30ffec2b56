#!/usr/bin/env bash
# The whole test suite, from a fresh clone: installs what is missing, then
# runs six stages, each building only what it runs (docs/testing.md):
#   1. the unit tests and scenarios, the unit tests again as one shuffled
#      process, and a short run of the quick benchmarks (build/)
#   2. the same tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
#   3. the same tests built as the host builds Dear ImGui, when its tree is at hand (build-host/)
#   4. the fuzzers, for a bounded time (scripts/fuzz.sh, build-fuzz/)
#   5. the Windows build under Wine (scripts/test-windows.sh, build-win/)
#   6. the player's build: the same in the MSVC ABI of the game's host with
#      the host's Dear ImGui, when Microsoft's STL and the host's tree are at
#      hand (scripts/test-windows.sh msvc, build-msvc/)
# The last line says how many stages passed and which were skipped, and why,
# and how many tests each stage that ran tests reported skipped; "all tests
# passed" only when no stage was skipped. Nothing is left behind in
# the system's temporary folder.
set -euo pipefail
. "$(dirname "$0")/common.sh"
root=$kestrune_root
cd "$root"

# ---- The stages ------------------------------------------------------------------

# The host's own Dear ImGui (a 1.7x tree), when it is here: stage 3 builds
# with it as the host does, and every other stage builds a host program of
# it, to show that a module meeting a host of another release costs the page
# and not the game.
host_imgui=$kestrune_host_imgui_dir
host_imgui_arg=()
if [ -f "$host_imgui/imgui.cpp" ]; then
  host_imgui=$(cd "$host_imgui" && pwd)
  export KESTRUNE_HOST_IMGUI_DIR=$host_imgui
  host_imgui_arg=(-DKESTRUNE_HOST_IMGUI_DIR="$host_imgui")
fi

build_and_test() {
  configure build ${host_imgui_arg[@]+"${host_imgui_arg[@]}"}
  build_in build
  ctest_in build
  # CTest runs each unit test in a process of its own; run them once more as
  # one process, in an order of chance, so that what one test leaves behind
  # cannot decide another. The seed is printed: the same order comes back
  # with --gtest_shuffle --gtest_random_seed=SEED. Of its "RUN", "OK" and
  # suite lines, one shows in 10 seconds; a failure shows whole.
  local seed=$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))
  echo "unit tests as one process, shuffled with seed $seed"
  (cd build/tests && timeout 600 ../kestrune_tests --gtest_shuffle --gtest_random_seed="$seed" 2>&1) |
    { grep --line-buffered -v '^$' || true; } | paced "unit tests" --steps '^\[( +(RUN|OK) +|-{10}|={10})\] ' --count '^\[ +RUN +\] ([^ ]+)'
  # The benchmarks are built here so that one that no longer builds is
  # caught, and the quick ones run once, briefly, their figures not looked
  # at (nor shown: Debian's Google Benchmark is a debug build and warns so,
  # as if the figures were absolute; they are ratios within one run,
  # docs/performance.md). The scan's benchmark is only built: making its
  # trees of 110,000 entries takes minutes on a small machine.
  local bench
  for bench in files_bench settings_page_bench; do
    echo "benchmark: $bench, one short run"
    (cd build && "./$bench" --benchmark_min_time=0.01 --benchmark_repetitions=1 >"$bench.log" 2>&1) || {
      tail -n 20 "build/$bench.log"
      echo "benchmark: $bench failed (log: build/$bench.log)"
      return 1
    }
  done
  echo "benchmarks: both ran (Debian's Google Benchmark, a debug build: the figures are ratios within one run)"
}

sanitizers() {
  configure build-asan -DCMAKE_BUILD_TYPE=Debug -DKESTRUNE_BENCH=OFF ${host_imgui_arg[@]+"${host_imgui_arg[@]}"} \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"
  build_in build-asan
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest_in build-asan
}

# Built as the host builds Dear ImGui, from its tree; the project's own tree
# stays at hand for a host of another release.
built_as_the_host() {
  configure build-host -DKESTRUNE_BENCH=OFF "${host_imgui_arg[@]}" -DKESTRUNE_IMGUI_HOST_COLOURS=ON \
    -DKESTRUNE_IMGUI_DIR="$kestrune_imgui_dir"
  build_in build-host
  ctest_in build-host
}

# ---- Running them, and the last line -------------------------------------------

total=6
number=0
passed=0
current=""
skipped=()
skipped_tests=()  # "DIR/ N" for each stage that ran tests

# stage TITLE DIR COMMAND...: DIR is the build folder whose tests the stage
# runs, "-" for none; its skipped tests are counted for the last line.
stage() {
  local title=$1 dir=$2
  shift 2
  number=$((number + 1))
  current=$title
  printf '\n=== %d/%d %s\n' "$number" "$total" "$title"
  local started=$SECONDS
  [ "$dir" = - ] || rm -f "$dir/ctest.log"
  "$@"
  passed=$((passed + 1))
  current=""
  local skips=""
  if [ "$dir" != - ]; then
    local count
    count=$(skipped_in "$dir")
    skipped_tests+=("$dir/ ${count:-0}")
    skips=", tests skipped: ${count:-0}"
  fi
  printf '=== %d/%d %s: passed in %d s%s\n' "$number" "$total" "$title" $((SECONDS - started)) "$skips"
}

skip() {
  number=$((number + 1))
  printf '\n=== %d/%d %s: SKIPPED, %s\n' "$number" "$total" "$1" "$2"
  skipped+=("$1 ($2)")
}

plural() { [ "$1" = 1 ] && echo "1 stage" || echo "$1 stages"; }

summary() {
  local status=$?
  [ -z "$scratch" ] || rm -rf "$scratch"
  local line
  if [ "$number" = 0 ] && [ "$status" -ne 0 ]; then
    line="setup failed (scripts/setup.sh): no stage ran"
  elif [ -n "$current" ]; then
    line="stage $number/$total failed: $current; $(plural "$passed") passed before it"
  elif [ "$status" -ne 0 ]; then
    line="stopped before the stages were done (exit $status); $(plural "$passed") passed"
  elif [ "${#skipped[@]}" -eq 0 ]; then
    line="all tests passed ($(plural "$passed"))"
  else
    line="$(plural "$passed") passed"
  fi
  if [ "${#skipped[@]}" -gt 0 ]; then
    local joined
    joined=$(printf '%s; ' "${skipped[@]}")
    line+="; skipped: ${joined%; }"
  fi
  if [ "${#skipped_tests[@]}" -gt 0 ]; then
    local counts
    counts=$(printf '%s, ' "${skipped_tests[@]}")
    line+="; tests skipped by stage: ${counts%, }"
  fi
  printf '\n%s\n' "$line"
}

scratch=""
trap summary EXIT
"$root/scripts/setup.sh"
# What the tests put in the system's temporary folder goes into a folder of
# this run's, removed at the end however the run went. Others may enter it,
# as they may enter the system's: a test run as root drops to an ordinary
# user to meet folders it may not list.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-test.XXXXXX")
chmod 755 "$scratch"
export TMPDIR=$scratch

stage "build and test (build/)" build build_and_test
stage "sanitizers (build-asan/)" build-asan sanitizers
if [ "${#host_imgui_arg[@]}" -gt 0 ]; then
  stage "built as the host: Dear ImGui from $host_imgui, host colour table (build-host/)" build-host built_as_the_host
else
  skip "the host's Dear ImGui build" "$(kestrune_host_imgui_missing)"
fi
stage "fuzzing (build-fuzz/)" - "$root/scripts/fuzz.sh"
stage "the Windows build under Wine (build-win/)" build-win "$root/scripts/test-windows.sh"
# The player's build: Microsoft's STL (its stl/ folder at the tag
# msvc-build-tools-14.50) and the host's Dear ImGui.
msvc_missing=$(kestrune_msvc_missing)
if [ -z "$msvc_missing" ]; then
  stage "the Windows build in the MSVC ABI under Wine, with the host's Dear ImGui (build-msvc/)" \
    build-msvc "$root/scripts/test-windows.sh" msvc
else
  skip "the Windows build in the MSVC ABI" "$msvc_missing"
fi
