#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How soon `vok search --follow` prints a matching line after another process appended it.
#
# Usage: bench/follow_latency.sh [FILE]              ROUNDS=10 by default
# Environment: VOK_BUILD, the build tree with cli/vok (default: build next to this folder).
# FILE, when given, is copied into a scratch folder first (it is never written to); without it a
# log of 1000 records is made there. Then
#   vok search LOG --all-dates --keyword MARK --follow > OUT     runs in the background;
# once its first list is out, each round appends one matching line (a unique mark in its
# description) from this shell, in one write, and polls OUT every 10 ms until the mark shows up.
# Printed: each round's delay, the median and the largest, and whether every one stayed within
# 2 seconds. vok is then stopped with SIGINT and must exit with 0.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${VOK_BUILD:-$here/../build}")
vok=$build/cli/vok
rounds=${ROUNDS:-10}
scratch=$(mktemp -d)
pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

log=$scratch/ERRORS.txt
if [[ $# -ge 1 ]]; then
    cp -- "$1" "$log"
else
    for ((i = 0; i < 1000; i++)); do
        printf 'WMX\t2024-03-01 08:00:%02d\t%d\tTRUE\tFALSE\tAxis1\tServo alarm %d\n' \
            $((i % 60)) $((100 + i % 7)) "$i"
    done >"$log"
fi
out=$scratch/out.txt
err=$scratch/err.txt
"$vok" search "$log" --all-dates --keyword FOLLOWMARK --follow >"$out" 2>"$err" &
pid=$!
# The status line comes once the first list is out.
for ((i = 0; i < 1000; i++)); do
    [[ -s $err ]] && break
    sleep 0.01
done
[[ -s $err ]] || { echo "vok printed no status line within 10 s" >&2; exit 1; }
echo "log: $(stat -c %s "$log") bytes; first pass: $(head -n 1 "$err")"

now_ns() { date +%s%N; }
delays=()
for ((r = 1; r <= rounds; r++)); do
    mark="FOLLOWMARK-$r-$(now_ns)"
    start=$(now_ns)
    printf 'WMX\t2024-03-02 09:00:00\t4242\tTRUE\tFALSE\tAxis2\t%s\n' "$mark" >>"$log"
    until grep -qF -- "$mark" "$out"; do
        if (($(now_ns) - start > 10000000000)); then
            echo "round $r: not printed within 10 s" >&2
            exit 1
        fi
        sleep 0.01
    done
    ms=$((($(now_ns) - start) / 1000000))
    delays+=("$ms")
    echo "round $r: printed after $ms ms"
    sleep 0.$((RANDOM % 5))
done

sorted=($(printf '%s\n' "${delays[@]}" | sort -n))
median=${sorted[$((${#sorted[@]} / 2))]}
largest=${sorted[-1]}
echo "median $median ms, largest $largest ms over $rounds rounds"
if ((largest <= 2000)); then echo "every line within 2 s: yes"; else echo "every line within 2 s: NO"; fi

kill -INT "$pid"
status=0
wait "$pid" || status=$?
pid=
echo "vok after SIGINT: exit status $status"
[[ $status -eq 0 && $largest -le 2000 ]]
