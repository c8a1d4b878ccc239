#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs, with apt, the Debian 12 packages that the Windows build, its tests under Wine and its
# package need and that are not installed yet. Does nothing when all are there.
set -euo pipefail

packages=(
  cmake ninja-build dpkg-dev
  g++-mingw-w64-x86-64-posix mingw-w64-tools
  qt6-base-dev qt6-base-dev-tools
  googletest libcli11-dev libz-mingw-w64-dev
  wine wine64 fonts-wine xvfb xdotool imagemagick
)

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
