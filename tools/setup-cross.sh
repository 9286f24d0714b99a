#!/usr/bin/env bash
# Installs what `make cross-check` needs beyond tools/setup.sh: Debian's cross compiler for
# aarch64 and the arm64 builds of the libraries the game links (multiarch), so the phone's
# configuration builds and runs under qemu-user. The phone plays its sound with OpenAL
# Soft, so SDL2_mixer is not among them. Prints nothing when everything is there.
set -euo pipefail

libraries=(
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libpng-dev
  libcurl4-openssl-dev libsqlite3-dev libtinyxml2-dev libopenal-dev libmpg123-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
)
# python3 compares the traces of the two builds (tools/cross/compare.py).
packages=(g++-aarch64-linux-gnu qemu-user python3)
for l in "${libraries[@]}"; do packages+=("$l:arm64"); done


. "$(dirname "$0")/install-missing.sh"
install_missing setup-cross --arch arm64 "${packages[@]}"
