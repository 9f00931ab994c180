# Sourced by scripts/test and scripts/demo: installs the Debian packages the project
# needs (through sudo when not root) and builds into build/.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES=(
  cmake ninja-build g++ clang clang-tidy libclang-rt-14-dev libxml2-utils
  libgtest-dev libgmock-dev libbenchmark-dev libstb-dev
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev libgl-dev libxkbcommon-dev
  fonts-dejavu-core srecord xvfb xauth
  dpkg-dev file lintian desktop-file-utils appstream
)

# The Windows stage's own (scripts/test-windows): the cross compiler, GoogleTest's sources,
# Wine, socat for a line that a test feeds itself, NSIS and zip for the packages
# (scripts/package-windows), which unzip reads back, and for the window's test a window
# manager, xdotool to drive it, and xwd, xprop and netpbm for its screenshots.
WINDOWS_PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix googletest wine wine64 socat nsis zip unzip
  openbox xdotool x11-apps x11-utils netpbm)
# The Windows cross-build's options, for build-windows/.
WINDOWS_CMAKE_OPTIONS=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake"
  -DKELVANE_BUILD_QT=OFF -DKELVANE_BUILD_BENCH=OFF)

# install_packages [PACKAGE...]: the ones named (PACKAGES when none) that are missing.
install_packages() {
  local wanted=("$@")
  [ $# -gt 0 ] || wanted=("${PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
}

jobs() { nproc 2>/dev/null || echo 2; }

# configure_and_build DIR [cmake options...]
configure_and_build() {
  local dir="$1"
  shift
  cmake -S "$ROOT" -B "$ROOT/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$ROOT/$dir" -j "$(jobs)"
}
