#!/usr/bin/env bash
# Builds the file-reader fuzzers with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz/, and runs each for a bounded
# time from the seed inputs in tests/fuzz/corpus/. Each input goes through the
# whole load and save path on a real file in a private temporary folder, not
# only through the parsers. A failing input is left in build-fuzz/ and the
# script fails.
#
#   KESTRUNE_FUZZ_SECONDS=N   run each fuzzer for N seconds (default 25)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

out="$root/build-fuzz"
seconds="${KESTRUNE_FUZZ_SECONDS:-25}"
mkdir -p "$out"

# No vptr check: it wants the plugin class's type information, which lives
# with the rest of the module, and the readers make no virtual calls.
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize=vptr
       -fno-sanitize-recover=all -I "$root")

fuzz() {
  local name=$1
  shift
  echo "fuzz: building $name"
  clang++ "${flags[@]}" "tests/fuzz/${name}_fuzz.cpp" "$@" -o "$out/${name}_fuzz"
  # New inputs go to the first folder, so the committed seeds stay as they are.
  mkdir -p "$out/corpus/$name"
  echo "fuzz: running $name for ${seconds}s"
  (cd "$out" && "./${name}_fuzz" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
     "corpus/$name" "$root/tests/fuzz/corpus/$name" 2>"$out/$name.log") || {
    tail -n 40 "$out/$name.log"
    echo "fuzz: $name failed (log: $out/$name.log)"
    exit 1
  }
  grep -E '^stat::number_of_executed_units' "$out/$name.log" | sed "s/^/fuzz: $name /"
}

fuzz settings maps/settings_file.cpp maps/settings_save_check.cpp maps/safe_write.cpp
fuzz training maps/training_file.cpp maps/choices_file.cpp maps/safe_write.cpp
echo "fuzz: ok"
