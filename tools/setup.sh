#!/usr/bin/env bash
# Installs the Debian packages that building, testing and generating the asset pack need.
# Installs only what is missing and prints nothing when everything is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev libpng-dev
  libcurl4-openssl-dev libsqlite3-dev nlohmann-json3-dev libtinyxml2-dev
  libmp3lame-dev fonts-noto-color-emoji fonts-dejavu-core
  googletest libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  xvfb xauth xdotool
  openjdk-17-jdk-headless
  clang libclang-rt-14-dev
  librsvg2-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libopenal-dev libmpg123-dev qemu-user openbox appstream desktop-file-utils
  librsvg2-bin file
)


. "$(dirname "$0")/install-missing.sh"
install_missing setup "${packages[@]}"
