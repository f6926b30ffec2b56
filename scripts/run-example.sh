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

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "example: failed while $1" >&2
  exit 1
}

echo "example: checking what the build needs (scripts/setup.sh; installs with apt-get when something is missing)"
"$root/scripts/setup.sh" || fail "setting up"

echo "example: configuring $build/"
configure "$build" || fail "configuring $build/"

echo "example: building the host program and the plugin in $build/"
started=$SECONDS
# At a terminal, Ninja's own status line; in a log or a pipe, its "[n/N]"
# count at least every 10 seconds, and every warning at once.
build_in "$build" --target kestrune-host || fail "building $build/"
echo "example: built in $((SECONDS - started)) s"

# The host's working directory: a fresh copy of the example's, with a mods folder.
cp -r examples/evening/home/. "$work/"
echo "example: playing examples/evening/script in a copy of examples/evening/home"
echo
"$build/kestrune-host" --echo --dir "$work" examples/evening/script
