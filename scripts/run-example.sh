#!/usr/bin/env bash
# Sets up, builds, and plays the example evening of matches with the plugin
# loaded in the stand-in host.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh" >/dev/null
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The host's working directory: a copy of the example's, with a mods folder.
cp -r examples/evening/home/. "$work/"
./build/kestrune-host --dir "$work" examples/evening/script
