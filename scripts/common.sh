# What the scripts that build have in common. Sourced, not run:
#   . "$(dirname "$0")/common.sh"
#
#   kestrune_root            the checkout's top folder
#   kestrune_imgui_version   the pinned Dear ImGui source (Debian's package version)
#   kestrune_imgui_dir       where setup unpacks it and the build looks for it
#   kestrune_host_imgui_dir  the host's own Dear ImGui tree: KESTRUNE_HOST_IMGUI_DIR,
#                            else ../shared/deps/imgui-1.75 beside the checkout
#   kestrune_msvc_stl_dir    Microsoft's STL (its stl/ folder): KESTRUNE_MSVC_STL_DIR,
#                            else ../shared/deps/msvc-stl-14.50 beside the checkout
#   configure DIR [ARGS...]  cmake -S <root> -B DIR ARGS, with ccache as the
#                            compiler launcher when it is installed; shows
#                            CMake's warnings and errors, not its "-- " lines
#   build_in DIR [ARGS...]   cmake --build DIR ARGS on every core, its progress paced
#   ctest_in DIR [ARGS...]   ctest --test-dir DIR ARGS on every core, paced,
#                            what it said kept in DIR/ctest.log
#   skipped_in DIR           how many tests the last ctest_in in DIR skipped
#   paced LABEL [OPTIONS]    a stream of lines that never goes quiet for long

kestrune_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The unpacked Dear ImGui source lives in the user's cache folder, one tree a
# version, shared by every clone: a fresh clone finds it there and needs
# neither the network nor root. CMake looks in the same place
# (CMakeLists.txt); the version is pinned in one file for both,
# cmake/imgui-version.
kestrune_imgui_version=$(cat "$kestrune_root/cmake/imgui-version")
kestrune_imgui_dir=${XDG_CACHE_HOME:-$HOME/.cache}/kestrune/imgui-$kestrune_imgui_version

# The two trees used where they lie, never copied here (docs/windows.md):
# the host's Dear ImGui, a 1.7x release the host's SDK ships, which the
# player's build draws with; and Microsoft's STL, for the build in the host's
# ABI. CMake has the same defaults (CMakeLists.txt, cmake/clang-cl-msvc.cmake).
kestrune_host_imgui_dir=${KESTRUNE_HOST_IMGUI_DIR:-$kestrune_root/../shared/deps/imgui-1.75}
kestrune_msvc_stl_dir=${KESTRUNE_MSVC_STL_DIR:-$kestrune_root/../shared/deps/msvc-stl-14.50}

# What the build in the MSVC ABI, the player's, lacks of the two: one phrase
# for each tree that is missing, joined by " and "; nothing when both are
# there. test.sh skips its stage for it, test-windows.sh and package.sh stop.
kestrune_msvc_missing() {
  local missing=()
  [ -f "$kestrune_msvc_stl_dir/inc/yvals_core.h" ] ||
    missing+=("no Microsoft STL at $kestrune_msvc_stl_dir: set KESTRUNE_MSVC_STL_DIR to the stl/ folder of https://github.com/microsoft/STL at the tag msvc-build-tools-14.50")
  [ -f "$kestrune_host_imgui_dir/imgui.cpp" ] || missing+=("$(kestrune_host_imgui_missing)")
  [ "${#missing[@]}" -gt 0 ] || return 0
  local joined
  joined=$(printf '%s and ' "${missing[@]}")
  printf '%s\n' "${joined% and }"
}
kestrune_host_imgui_missing() {
  [ -f "$kestrune_host_imgui_dir/imgui.cpp" ] ||
    echo "no Dear ImGui tree at $kestrune_host_imgui_dir: set KESTRUNE_HOST_IMGUI_DIR to a Dear ImGui 1.7x tree, such as the one the host's SDK ships"
}

# ccache, when installed, in front of every compiler. Paths below the
# checkout are hashed relative to it and the build folder's own path is left
# out of the hash, so a second clone (or a folder rebuilt from scratch) is
# served from the same cache. A value already set in the environment wins.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$kestrune_root}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  kestrune_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  # Cleared, so a folder configured while ccache was there still builds.
  kestrune_launcher=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
fi

# A new folder gets Ninja; a folder configured before keeps its generator (a
# plain `cmake -S . -B build` makes Unix Makefiles) and its toolchain file,
# which CMake reads only on the first run (given again, it is "not used").
configure() {
  local dir=$1
  shift
  local generator=(-G Ninja) args=() arg
  for arg in "$@"; do
    [ -f "$dir/CMakeCache.txt" ] && [[ $arg == -DCMAKE_TOOLCHAIN_FILE=* ]] && continue
    args+=("$arg")
  done
  [ -f "$dir/CMakeCache.txt" ] && generator=()
  cmake -S "$kestrune_root" -B "$dir" "${generator[@]}" "${kestrune_launcher[@]}" ${args[@]+"${args[@]}"} 2>&1 |
    { grep --line-buffered -v '^-- ' || true; } | paced configure
  return "${PIPESTATUS[0]}"
}

# ---- Never quiet for long ------------------------------------------------------

# paced LABEL [--steps RE] [--count RE] [--plain RE]
#
# Copies lines from its input to its output so that the output is never
# quiet for longer than 10 seconds, and a fast run of progress lines does not
# flood it. Every line passes at once, but of the progress lines (--steps)
# only one shows in 10 seconds: the latest, held back until its time comes or
# until another line comes after it, and the last one always. When 10 seconds
# pass with nothing shown, it says "LABEL: still running after N s (last:
# COUNT)", COUNT being the first group of the latest line that matched
# --count. --plain: lines that look like progress but are not.
paced() {
  local label=$1 steps="" counted="" plain=""
  shift
  while [ $# -ge 2 ]; do
    case $1 in
      --steps) steps=$2 ;;
      --count) counted=$2 ;;
      --plain) plain=$2 ;;
      *) echo "paced: unknown option $1" >&2; return 2 ;;
    esac
    shift 2
  done
  # shown: when a line last went out; stepShown: when a progress line did.
  local every=10 started=$SECONDS shown=$SECONDS stepShown=$((SECONDS - 10))
  local chunk line partial="" held="" count="" wait status
  while :; do
    wait=$((every - (SECONDS - shown)))
    [ "$wait" -ge 1 ] || wait=1
    status=0
    IFS= read -r -t "$wait" chunk || status=$?
    if [ "$status" -gt 128 ]; then  # quiet for too long
      partial+=$chunk
      if [ -n "$held" ]; then
        printf '%s\n' "$held"
        held=""
        stepShown=$SECONDS
      else
        echo "$label: still running after $((SECONDS - started)) s${count:+ (last: $count)}"
      fi
      shown=$SECONDS
      continue
    fi
    line=$partial$chunk
    partial=""
    if [ "$status" -ne 0 ]; then  # the end of the input
      [ -z "$held" ] || printf '%s\n' "$held"
      [ -z "$line" ] || printf '%s\n' "$line"
      return 0
    fi
    if [ -z "$plain" ] || ! [[ $line =~ $plain ]]; then
      if [ -n "$counted" ] && [[ $line =~ $counted ]]; then
        count=${BASH_REMATCH[1]:-${BASH_REMATCH[0]}}
      fi
      if [ -n "$steps" ] && [[ $line =~ $steps ]]; then
        held=$line
        [ $((SECONDS - stepShown)) -ge "$every" ] || continue
        held=""  # its time has come: it stands for the ones held before it
        stepShown=$SECONDS
      fi
    fi
    # A line that comes after a held step belongs to it (a compiler's
    # warning follows the step that ran the compiler).
    [ -z "$held" ] || printf '%s\n' "$held"
    held=""
    printf '%s\n' "$line"
    shown=$SECONDS
  done
}

# The build's own steps: Ninja's "[n/N] ...", make's "[ n%] ...". CMake's
# check of its globs (and its re-run, when one changed) come first, numbered
# apart ("[0/2] Re-checking globbed directories..."): not the build's steps.
kestrune_build_steps='^\[ *([0-9]+(/[0-9]+|%))\] '
kestrune_cmake_steps='^\[[0-9]+/[0-9]+\] Re-(checking globbed directories|running CMake)'

build_in() {
  local dir=$1
  shift
  if [ -t 1 ]; then
    # Ninja's own status line, redrawn in place.
    cmake --build "$dir" -j "$(nproc)" "$@"
    return
  fi
  cmake --build "$dir" -j "$(nproc)" "$@" 2>&1 |
    paced build --steps "$kestrune_build_steps" --count "$kestrune_build_steps" --plain "$kestrune_cmake_steps"
  return "${PIPESTATUS[0]}"
}

# Every test's own line shows ("12/118 Test #40: NAME ... Passed"); a test
# that takes long is met by paced's "still running" line. What CTest said is
# kept in DIR/ctest.log, from which skipped_in counts the skipped tests.
ctest_in() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "$@" 2>&1 | tee "$dir/ctest.log" |
    paced ctest --count '^ *([0-9]+/[0-9]+) Test +#'
  return "${PIPESTATUS[0]}"
}

# How many tests the last ctest_in in DIR reported skipped: CTest lists
# each at the end of its summary, "  12 - NAME (Skipped)".
skipped_in() {
  grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$1/ctest.log" 2>/dev/null || true
}
