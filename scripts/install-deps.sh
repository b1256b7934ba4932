#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the
# screenshots need and the machine does not have yet.
set -euo pipefail
. "$(dirname "$0")/lib/packages.sh"

packages=(
  g++ cmake make pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev
  xvfb xauth x11-utils xdotool imagemagick
  fonts-dejavu-core
  desktop-file-utils appstream libx11-dev libglib2.0-bin
  clang libclang-rt-14-dev
  at-spi2-core python3-pyatspi dbus-x11
)

install_missing_packages "${packages[@]}"
