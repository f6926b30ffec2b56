#!/usr/bin/env bash
# Regenerates docs/settings-page.png: the host's window after a short
# session, drawn off screen (no display needed) with Mesa's software renderer.
#   scripts/screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
. "$(dirname "$0")/common.sh"
root=$kestrune_root
build=${1:-build}
cd "$root"
"$root/scripts/setup.sh" >/dev/null
configure "$build" >/dev/null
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
LIBGL_ALWAYS_SOFTWARE=1 SDL_VIDEODRIVER=offscreen \
  "$build/kestrune-host" --dir "$work/home" --screenshot "$root/docs/settings-page.png" --frames 3 \
  "$work/session.script" >/dev/null
echo "screenshot: docs/settings-page.png"
