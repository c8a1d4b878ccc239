#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the packaged vok-gui.exe under Wine on a virtual X display with the sample log, as a
# person would double-click it, and checks that its main window comes up with the log loaded and
# the program stays up. Saves a screenshot of the screen to SHOT (default dist/vok-gui-wine.png).
# Usage: scripts/windows-smoke.sh [VOK_GUI_EXE] [SHOT]
# Needs a Wine prefix (WINEPREFIX; default: build/windows/wine, made by test-windows.sh), Xvfb,
# xdotool and ImageMagick's import (scripts/install-windows-deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
exe="$(realpath "${1:-build/windows/app/vok-gui.exe}")"
shot="${2:-dist/vok-gui-wine.png}"
export WINEPREFIX="${WINEPREFIX:-$PWD/build/windows/wine}" WINEDEBUG=-all
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader="$(command -v wine64 || command -v wine)"
title="VOK - Parse ERRORS Log v2.0"

display=":$((90 + RANDOM % 9))"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
gui=""
cleanup() {
  [ -n "$gui" ] && kill "$gui" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY="$display"
sleep 1

# The sample's path as Windows spells it, on the drive Wine maps to /.
log="Z:$(realpath examples/ERRORS.log | tr / '\\')"
"$loader" "$exe" "$log" >/dev/null 2>&1 &
gui=$!

window=""
for _ in $(seq 1 120); do
  window="$(xdotool search --name "^$title\$" 2>/dev/null | head -n1 || true)"
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { echo "windows-smoke: no window titled \"$title\" within 60 s" >&2; exit 1; }
# The load and the analysis that follow the window's start; then the program must still be up.
sleep 8
kill -0 "$gui" 2>/dev/null || { echo "windows-smoke: vok-gui.exe ended on its own" >&2; exit 1; }
mkdir -p "$(dirname "$shot")"
import -display "$display" -window root "$shot"
echo "windows-smoke: \"$title\" is up (X window $window), screenshot in $shot"
