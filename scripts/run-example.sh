#!/usr/bin/env bash
# Sets up, builds, and plays the example evening of matches with the plugin
# loaded in the stand-in host. Nothing goes quiet for long: setup prints what
# it installs, the build shows its progress and every compiler warning, and
# the evening itself is printed with --echo: each script line, as "> LINE",
# before what it causes. Only the host program and the plugin are built;
# scripts/test.sh builds the rest into the same folder.
#
#   scripts/run-example.sh [BUILD_DIR]   (default: build)
set -euo pipefail
. "$(dirname "$0")/common.sh"
root=$kestrune_root
build=${1:-build}
cd "$root"

log=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$work" "$log"' EXIT

fail() {
  echo "example: failed while $1" >&2
  exit 1
}

# The build's output when it goes to a file or a pipe, where Ninja prints one
# "[n/N] ..." line per finished step (make: "[ n%] ..."). Every other line, a
# warning or an error, passes at once; a step line at most every 15 seconds
# (the last one always), the latest one held back showing when its time
# comes; and when no step has finished meanwhile, a line with the count so
# far, so that a long compile does not look like a hang.
paced() {
  local chunk line partial="" held="" count="" shown=-15 wait status
  while :; do
    wait=$((15 - (SECONDS - shown)))
    [ "$wait" -ge 1 ] || wait=1
    status=0
    IFS= read -r -t "$wait" chunk || status=$?
    if [ "$status" -gt 128 ]; then  # a time-out
      partial+=$chunk
      if [ -n "$held" ]; then
        printf '%s\n' "$held"
        held=""
      else
        echo "example: still building, ${count:-nothing finished yet} ($((SECONDS - started)) s)"
      fi
      shown=$SECONDS
      continue
    fi
    line=$partial$chunk
    partial=""
    if [ "$status" -ne 0 ]; then  # the end of the output
      [ -z "$line" ] || printf '%s\n' "$line"
      return 0
    fi
    if [[ $line =~ ^\[\ *([0-9]+)(/([0-9]+)|%)\] ]]; then
      count=${BASH_REMATCH[0]}
      if [ $((SECONDS - shown)) -lt 15 ] && [ "${BASH_REMATCH[1]}" != "${BASH_REMATCH[3]:-100}" ]; then
        held=$line
        continue
      fi
      held=""
      shown=$SECONDS
    fi
    printf '%s\n' "$line"
  done
}

echo "example: checking what the build needs (scripts/setup.sh; installs with apt-get when something is missing)"
"$root/scripts/setup.sh" || fail "setting up"

echo "example: configuring $build/"
configure "$build" >"$log" 2>&1 || { cat "$log" >&2; fail "configuring $build/"; }
# CMake's own warnings, without its "-- " progress lines.
if grep -q '^CMake Warning' "$log"; then
  grep -v '^-- ' "$log"
fi

echo "example: building the host program and the plugin in $build/"
started=$SECONDS
if [ -t 1 ]; then
  # Ninja's own status line, redrawn in place.
  cmake --build "$build" --target kestrune-host -j "$(nproc)" || fail "building $build/"
else
  cmake --build "$build" --target kestrune-host -j "$(nproc)" 2>&1 | paced || fail "building $build/"
fi
echo "example: built in $((SECONDS - started)) s"

# The host's working directory: a fresh copy of the example's, with a mods folder.
cp -r examples/evening/home/. "$work/"
echo "example: playing examples/evening/script in a copy of examples/evening/home"
echo
"$build/kestrune-host" --echo --dir "$work" examples/evening/script
