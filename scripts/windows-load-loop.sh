#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs `vok.exe summary` on one file N times in a row under Wine, each under a time limit, and
# counts the runs that hung (hit the limit), failed, or printed other bytes than the first run.
# Usage: scripts/windows-load-loop.sh VOK_EXE FILE [N=1000] [LIMIT_SECONDS=60]
# Needs WINEPREFIX set (and best a `wineserver -p` running for it).
set -euo pipefail
exe=$1 file=$2 runs=${3:-1000} limit=${4:-60}
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader="$(command -v wine64 || command -v wine)"
export WINEDEBUG=-all
expected="$("$loader" "$exe" summary "$file" --all-dates --all 2>/dev/null | sha256sum)"
hung=0 failed=0 differed=0
times=()
for ((i = 1; i <= runs; i++)); do
  start=$(date +%s%N)
  status=0
  out="$(timeout "$limit" "$loader" "$exe" summary "$file" --all-dates --all 2>/dev/null |
    sha256sum)" ||
    status=$?
  times+=($(( ($(date +%s%N) - start) / 1000000 )))
  echo "run $i: exit $status, ${times[-1]} ms" >&2
  if [ "$status" = 124 ]; then
    hung=$((hung + 1))
  elif [ "$status" != 0 ]; then
    failed=$((failed + 1))
  elif [ "$out" != "$expected" ]; then
    differed=$((differed + 1))
  fi
done
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
slowest=$(printf '%s\n' "${times[@]}" | sort -n | tail -n1)
echo "runs=$runs hung=$hung failed=$failed differed=$differed median_ms=$median slowest_ms=$slowest"
[ "$hung" = 0 ] && [ "$failed" = 0 ] && [ "$differed" = 0 ]
