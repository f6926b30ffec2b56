#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian machine, then
# fetches the pinned Dear ImGui source tree. Safe to run again: when all is in
# place it only checks and returns.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)

# Dear ImGui release the plugin is built against (Debian's source package).
IMGUI_VERSION=1.86+ds-1
IMGUI_DIR="$root/.deps/imgui"

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev ccache
  clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev libfmt-dev
  libsdl2-dev libgl-dev libgl1-mesa-dri libstb-dev xvfb xauth
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
  clang-19 lld-19 llvm-19 libwine-dev wine64-tools
)

sudo_() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done

# Source entries, derived from the machine's own binary entries, so that
# `apt-get source` works without naming any mirror here.
src_list=/etc/apt/sources.list.d/kestrune-deb-src.sources
need_src=0
[ -f "$IMGUI_DIR/imgui.cpp" ] || need_src=1
if [ "$need_src" = 1 ] && [ ! -f "$src_list" ]; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | sudo_ tee "$src_list" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' |
      sudo_ tee /etc/apt/sources.list.d/kestrune-deb-src.list >/dev/null
  fi
fi

# apt's own lines, so that a long install shows what it fetches, unpacks and
# sets up, and how much disk it takes; dpkg's bookkeeping lines stay out.
apt_lines() {
  local line
  while IFS= read -r line; do
    case $line in
      "Selecting previously unselected package"* | "Preparing to unpack"* | "(Reading database"*) ;;
      *) printf 'setup: %s\n' "$line" ;;
    esac
  done
}

if [ "${#missing[@]}" -gt 0 ] || [ "$need_src" = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  echo "setup: updating apt's package lists"
  sudo_ apt-get update -q 2>&1 | apt_lines
fi
if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_ apt-get install -y -q --no-install-recommends "${missing[@]}" 2>&1 | apt_lines
fi

if [ "$need_src" = 1 ]; then
  echo "setup: fetching Dear ImGui source $IMGUI_VERSION"
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source -qq --download-only "imgui=$IMGUI_VERSION" >/dev/null &&
     dpkg-source --no-check -x imgui_*.dsc tree >/dev/null)
  rm -rf "$IMGUI_DIR"
  mkdir -p "$(dirname "$IMGUI_DIR")"
  mv "$tmp/tree" "$IMGUI_DIR"
  rm -rf "$tmp"
fi
echo "setup: ok"
