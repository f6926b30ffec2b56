#!/usr/bin/env bash
# Regenerates docs/settings-page.png: the host's window after a short
# session, drawn under a virtual X server with Mesa's software renderer.
#   scripts/screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
cd "$root"
"$root/scripts/setup.sh" >/dev/null
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target kestrune-host >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/session.script" <<'SCRIPT'
kestrune_enabled 1
ui click Reque
ui click Freeplay
ui pick Maps "DFH Stadium"
match_start
stat Win local
match_end
ui type "Training Map Code" A1B2-C3D4-E5F6-0789
ui type "Training Map Name" Air dribbles
ui open Maps
SCRIPT
LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" \
  "$build/kestrune-host" --dir "$work/home" --screenshot "$root/docs/settings-page.png" --frames 3 \
  "$work/session.script" >/dev/null
echo "screenshot: docs/settings-page.png"
