#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; apt-get update runs only when one is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev libbullet-dev
  libsdl2-dev libgl-dev libopengl-dev libegl-dev libegl1 libgl1-mesa-dri libegl-mesa0 libimgui-dev fonts-dejavu-core
  libopenal-dev libopenal1 libvorbis-dev libogg-dev zlib1g-dev libminizip-dev libstb-dev libjpeg62-turbo-dev libpng-dev libssl-dev
  binutils xdg-utils xvfb xauth libglx-mesa0 libx11-dev xdotool iproute2 gdb
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
