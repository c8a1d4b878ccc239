#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How soon `vok-gui FILE` puts its window on the screen: the time from starting the program until
# xdotool sees its window mapped, for each of RUNS runs, then the median. Runs under the X server
# in DISPLAY, or starts Xvfb on a free display when there is none.
#
#   bench/window_startup.sh VOK_GUI FILE [RUNS]
set -euo pipefail
Gui=$1
File=$2
Runs=${3:-5}
Title='VOK - Parse ERRORS Log'

XvfbPid=
cleanup() { [[ -n $XvfbPid ]] && kill "$XvfbPid" 2>/dev/null || true; }
trap cleanup EXIT
if [[ -z ${DISPLAY:-} ]]; then
  for Display in 91 92 93 94 95 96 97 98 99; do
    [[ -e /tmp/.X11-unix/X$Display ]] && continue
    Xvfb ":$Display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XvfbPid=$!
    export DISPLAY=":$Display"
    break
  done
  for _ in $(seq 400); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not come up on $DISPLAY" >&2; exit 1; }
fi

Times=()
for Run in $(seq "$Runs"); do
  Start=$(date +%s%N)
  "$Gui" "$File" >/dev/null 2>&1 &
  Pid=$!
  Mapped=
  for _ in $(seq 3000); do
    kill -0 "$Pid" 2>/dev/null || break
    if xdotool search --onlyvisible --pid "$Pid" --name "$Title" >/dev/null 2>&1; then
      Mapped=$(date +%s%N)
      break
    fi
    sleep 0.005
  done
  # The resident memory when the window was seen, and a moment later: a load that is still
  # going on shows as memory that grows towards the size of the file.
  # Processor time the program had used by then (user + system), against the wall time: on a
  # busy machine the difference is time spent waiting for a processor.
  Cpu=$(awk -v Hz="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / Hz)}' "/proc/$Pid/stat" 2>/dev/null || echo '?')
  Rss=$(awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$Pid/status" 2>/dev/null || echo '?')
  sleep 0.3
  Rss2=$(awk '/^VmRSS/ {print int($2 / 1024)}' "/proc/$Pid/status" 2>/dev/null || echo '?')
  kill "$Pid" 2>/dev/null || true
  wait "$Pid" 2>/dev/null || true
  if [[ -z $Mapped ]]; then
    echo "run $Run: no window seen (the program ended, or took over 15 s)"
    continue
  fi
  Ms=$(((Mapped - Start) / 1000000))
  Times+=("$Ms")
  echo "run $Run: window mapped after $Ms ms, $Cpu ms of processor time (resident $Rss MiB then, $Rss2 MiB 0.3 s later)"
done
if ((${#Times[@]})); then
  Sorted=($(printf '%s\n' "${Times[@]}" | sort -n))
  echo "median $((Sorted[${#Sorted[@]} / 2])) ms over ${#Sorted[@]} runs"
fi
