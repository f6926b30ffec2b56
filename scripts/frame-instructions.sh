#!/usr/bin/env bash
# Instructions per frame of each settings_page_bench frame benchmark, counted
# with valgrind's callgrind: unlike wall-clock times, the counts do not wander
# with whatever else the machine does. Only the frames themselves are counted
# (Bench::measuredFrame, the frames of each measured loop, without the
# set-up's), and the total is divided by the number of frames drawn.
#   scripts/frame-instructions.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
cd "$root/$build"
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-32s %12s %8s\n' benchmark instructions frames
for name in FrameEmptyWindow FrameSameWidgetsBare FramePageClosed FramePageMapsOpen \
            FrameTrainingOpen100k FrameTrainingOpen100kFiltered FrameTrainingOpen100kShared; do
  out="$work/$name.out"
  # The benchmark's own folder, as when it is run plainly.
  (cd "$work" && valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect='*Bench::measuredFrame*' \
     "$root/$build/settings_page_bench" --benchmark_filter="^$name/" --benchmark_repetitions=1 \
     --benchmark_min_time=0.2 >/dev/null 2>&1)
  # The callers of Bench::measuredFrame with their calls, "IR (PCT)  < CALLER (Nx)":
  # the instructions inside the frames, and how many frames were drawn. The
  # function is named "FILE:NAME", or "???:NAME" in a build without debug
  # information, and an optimising build may make clones of it
  # ("NAME [clone .constprop.0]"), each a block of its own: all are counted.
  read -r total frames < <(callgrind_annotate --tree=caller --threshold=100 "$out" 2>/dev/null |
    awk 'BEGIN { RS = "" }
         /[*]  [^\n]*:[^\n]*Bench::measuredFrame[(]/ {
           n = split($0, lines, "\n")
           for (i = 1; i <= n; i++) {
             if (lines[i] !~ /  < /) continue
             split(lines[i], f, " "); gsub(",", "", f[1]); ir += f[1]
             if (match(lines[i], /[(][0-9,]+x[)]/)) {
               c = substr(lines[i], RSTART + 1, RLENGTH - 3); gsub(",", "", c); calls += c
             }
           }
         }
         END { print ir + 0, calls + 0 }')
  [ "$frames" -gt 0 ] || { echo "$name: no frames counted" >&2; exit 1; }
  printf '%-32s %12d %8d\n' "$name" $((total / frames)) "$frames"
done
