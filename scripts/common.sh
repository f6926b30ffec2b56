# What the scripts that build have in common. Sourced, not run:
#   . "$(dirname "$0")/common.sh"
#
#   kestrune_root            the checkout's top folder
#   configure DIR [ARGS...]  cmake -S <root> -B DIR ARGS, with ccache as the
#                            compiler launcher when it is installed

kestrune_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# ccache, when installed, in front of every compiler. Paths below the
# checkout are hashed relative to it and the build folder's own path is left
# out of the hash, so a second clone (or a folder rebuilt from scratch) is
# served from the same cache. A value already set in the environment wins.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$kestrune_root}
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  kestrune_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  # Cleared, so a folder configured while ccache was there still builds.
  kestrune_launcher=(-DCMAKE_C_COMPILER_LAUNCHER= -DCMAKE_CXX_COMPILER_LAUNCHER=)
fi

# A new folder gets Ninja; a folder configured before keeps its generator (a
# plain `cmake -S . -B build` makes Unix Makefiles).
configure() {
  local dir=$1
  shift
  local generator=(-G Ninja)
  [ -f "$dir/CMakeCache.txt" ] && generator=()
  cmake -S "$kestrune_root" -B "$dir" "${generator[@]}" "${kestrune_launcher[@]}" "$@"
}
