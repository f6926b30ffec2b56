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
cp -r examples/evening-home/. "$work/" 2>/dev/null || true
exec_status=0
./build/kestrune-host --dir "$work" examples/evening.script || exec_status=$?
exit "$exec_status"
