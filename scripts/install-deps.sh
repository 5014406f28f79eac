#!/usr/bin/env bash
# scripts/install-deps.sh [run|all]
# Installs the Debian packages that are missing, with sudo when not root: "run", what building
# and running the IDE and vornic-run needs (./run.sh); "all" (the default), that and what the
# tests, the sanitizer builds, the fuzzers and the benchmarks use (./test.sh).
# scripts/install-deps.sh --check [run|all] installs nothing and exits 1 when any is missing.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools
  libglfw3-dev libglew-dev libpng-dev libjpeg62-turbo-dev libglm-dev
  # the sound module loads SDL2 and SDL2_mixer with the first sound
  libsdl2-mixer-dev
  # the window-manager check on the X display
  libx11-dev
  # the OpenGL drivers the output window draws with
  libgl1-mesa-dri
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # the sanitizer builds and the fuzzers
  clang libclang-rt-14-dev
  # the X server of the window tests, and the real input they send
  xvfb xauth libxtst-dev libxrandr-dev
  # the benchmarks' reference interpreter
  lua5.4
  # the key tool and Java's properties reader
  openjdk-17-jdk-headless
  # the Windows builder's tests: stand-in player images and PE readers of their own
  gcc-mingw-w64-i686 binutils-mingw-w64-i686 python3 python3-pefile icoutils
  # makensis, which compiles the installer script the Windows builder prepares
  nsis
)

check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
case ${1:-all} in
  run) packages=("${run_packages[@]}") ;;
  all) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: scripts/install-deps.sh [--check] [run|all]" >&2
    exit 64
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
$check && exit 1

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
