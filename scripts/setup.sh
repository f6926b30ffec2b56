#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian machine, then
# fetches the pinned Dear ImGui source tree into the user's cache folder,
# where every clone finds it. Safe to run again: when all is in place it only
# checks and returns, with neither the network nor root.
set -euo pipefail
. "$(dirname "$0")/common.sh"

# The Dear ImGui release the plugin is built against (Debian's source
# package), and where it is unpacked: ~/.cache/kestrune/imgui-VERSION.
IMGUI_VERSION=$kestrune_imgui_version
IMGUI_DIR=$kestrune_imgui_dir

packages=(
  build-essential cmake ninja-build pkg-config dpkg-dev ccache
  clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev libfmt-dev libcli11-dev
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
  echo "setup: fetching Dear ImGui source $IMGUI_VERSION into $IMGUI_DIR"
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  # Run as root, apt downloads as its own user _apt, who must be able to
  # write where the files go (else it downloads as root, and says so).
  if [ "$(id -u)" = 0 ] && id _apt >/dev/null 2>&1; then
    chown _apt "$tmp"
  fi
  (cd "$tmp" && apt-get source -qq --download-only "imgui=$IMGUI_VERSION" >/dev/null &&
     dpkg-source --no-check -x imgui_*.dsc tree >/dev/null)
  # Unpacked beside its final name, then renamed: a clone that looks at the
  # same time sees either no tree or the whole one.
  cache=$(dirname "$IMGUI_DIR")
  mkdir -p "$cache"
  rm -rf "$IMGUI_DIR"
  partial=$(mktemp -d "$cache/.imgui.XXXXXX")
  mv "$tmp/tree" "$partial/tree"
  mv -T "$partial/tree" "$IMGUI_DIR" 2>/dev/null || [ -f "$IMGUI_DIR/imgui.cpp" ]
  rm -rf "$partial"
fi
echo "setup: ok"
