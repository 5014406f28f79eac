#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools
  libglfw3-dev libglew-dev libpng-dev libjpeg62-turbo-dev libglm-dev
  libsdl2-mixer-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth libgl1-mesa-dri libx11-dev libxtst-dev libxrandr-dev
  lua5.4
  openjdk-17-jdk-headless
  # the Windows builder's tests: stand-in player images and PE readers of their own
  gcc-mingw-w64-i686 binutils-mingw-w64-i686 python3 python3-pefile icoutils
  # makensis, which compiles the installer script the Windows builder prepares
  nsis
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
