#!/usr/bin/env bash
# Builds the file-reader fuzzers with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, and runs each for a bounded
# time from the seed inputs in tests/fuzz/corpus/. Each input goes through the
# whole load and save path on a real file in a private temporary folder, not
# only through the parsers. A failing input is left in build-fuzz/ and the
# script fails; nothing is left in the system's temporary folder.
#
#   KESTRUNE_FUZZ_SECONDS=N   run each fuzzer for N seconds (default 25)
set -euo pipefail
. "$(dirname "$0")/common.sh"
root=$kestrune_root
cd "$root"

out="$root/build-fuzz"
seconds="${KESTRUNE_FUZZ_SECONDS:-25}"
mkdir -p "$out"

# The fuzzers' real files go into a folder of this run's, removed at the end
# even when a fuzzer dies before it can clean up after itself.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch

# No vptr check: it wants the plugin class's type information, which lives
# with the rest of the module, and the readers make no virtual calls.
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize=vptr
       -fno-sanitize-recover=all -I "$root")
# One source a compile, so that ccache (when installed) can serve each.
compiler=(clang++)
command -v ccache >/dev/null 2>&1 && compiler=(ccache clang++)
declare -A compiled  # a source both fuzzers use is compiled once a run

fuzz() {
  local name=$1
  shift
  echo "fuzz: building $name"
  local objects=() src obj
  for src in "tests/fuzz/${name}_fuzz.cpp" "$@"; do
    obj="$out/obj/${src%.cpp}.o"
    objects+=("$obj")
    [ -z "${compiled[$src]:-}" ] || continue
    mkdir -p "$(dirname "$obj")"
    echo "fuzz: compiling $src"
    "${compiler[@]}" "${flags[@]}" -c "$src" -o "$obj" 2>&1 | paced "fuzz: compiling $src"
    compiled[$src]=1
  done
  clang++ "${flags[@]}" "${objects[@]}" -o "$out/${name}_fuzz" 2>&1 | paced "fuzz: linking ${name}_fuzz"
  # New inputs go to the first folder, so the committed seeds stay as they are.
  mkdir -p "$out/corpus/$name"
  echo "fuzz: running $name for ${seconds}s"
  # libFuzzer's own lines go to the log; of its progress lines ("#RUNS
  # NEW|pulse|REDUCE cov: ..."), one shows every 10 seconds.
  local status=0
  (cd "$out" && "./${name}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
     "corpus/$name" "$root/tests/fuzz/corpus/$name" 2>&1) |
    tee "$out/$name.log" | { grep --line-buffered -E '^#[0-9]+' || true; } | sed -u "s/^/fuzz: $name /" |
    paced "fuzz: $name" --steps '^fuzz: [a-z]+ #' --count '^fuzz: [a-z]+ (#[0-9]+)' || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$out/$name.log"
    echo "fuzz: $name failed (log: $out/$name.log)"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$out/$name.log" | sed "s/^/fuzz: $name /"
}

# The readers and writers as the Linux build has them: the common part of the
# safe write and its POSIX half.
safe_write=(maps/safe_write.cpp maps/safe_write_posix.cpp)
fuzz settings maps/settings_file.cpp "${safe_write[@]}"
fuzz training maps/training_file.cpp maps/map_lists.cpp "${safe_write[@]}"
echo "fuzz: ok"
