#!/usr/bin/env bash
# Sets up, builds, and plays the example evening of matches with the plugin
# loaded in the stand-in host. Each stage says what it does on one line; a
# stage that fails shows what it printed. The evening itself is printed with
# --echo: each script line, as "> LINE", before what it causes.
#
#   scripts/run-example.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
cd "$root"

log=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$work" "$log"' EXIT

# Runs one stage with its output kept aside, shown only when it fails.
stage() {
  local what=$1
  shift
  echo "example: $what"
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    echo "example: failed while ${what%% (*}" >&2
    exit 1
  fi
}

# A folder configured before keeps its generator (a plain `cmake -S . -B
# build` makes Unix Makefiles); a new one gets Ninja.
[ -f "$build/CMakeCache.txt" ] && generator=() || generator=(-G Ninja)

stage "checking what the build needs (scripts/setup.sh; installs with apt-get when something is missing)" \
  "$root/scripts/setup.sh"
stage "configuring $build/" cmake -S . -B "$build" "${generator[@]}"
stage "building $build/ (a few minutes on a fresh clone)" cmake --build "$build" -j "$(nproc)"
# The host's working directory: a fresh copy of the example's, with a mods folder.
cp -r examples/evening/home/. "$work/"
echo "example: playing examples/evening/script in a copy of examples/evening/home"
echo
"$build/kestrune-host" --echo --dir "$work" examples/evening/script
