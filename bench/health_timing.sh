#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `vok health` against `vok summary` on the same file in the same run: elapsed time, CPU time
# (user + system) and peak resident memory, medians of alternating rounds.
#
# Usage: bench/health_timing.sh FILE [ROUNDS]
# Environment: VOK_BUILD, the build tree with cli/vok (default: build next to this folder);
# VOK_BASE, another vok binary (an earlier build, say) measured in the same rounds, alternating.
# A 1 GiB file: build/bench/vok-gen /tmp/errors_1g.txt --size 1G (and delete it afterwards).
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "usage: $0 FILE [ROUNDS]" >&2
    exit 2
fi
file=$1
rounds=${2:-7}
here=$(cd "$(dirname "$0")" && pwd)
vok=$(realpath "${VOK_BUILD:-$here/../build}")/cli/vok
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The page cache holds the file, so that the figures do not depend on the disk.
cat "$file" >/dev/null

builds=("this:$vok")
if [[ -n ${VOK_BASE:-} ]]; then
    builds=("base:$(realpath "$VOK_BASE")" "${builds[@]}")
fi

# Wall time from the shell's clock in microseconds: time's own %e has 10 ms steps, too coarse
# for runs of a fifth of a second.
for ((round = 0; round < rounds; ++round)); do
    for build in "${builds[@]}"; do
        for command in summary health; do
            start=$EPOCHREALTIME
            /usr/bin/time -f "%U %S %M" -o "$scratch/one" \
                "${build#*:}" "$command" "$file" --all-dates >/dev/null 2>"$scratch/stderr"
            end=$EPOCHREALTIME
            echo "${build%%:*} $command $(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') \
$(cat "$scratch/one")" >>"$scratch/times"
        done
    done
done

python3 - "$scratch/times" <<'PY'
import statistics
import sys

rows = [line.split() for line in open(sys.argv[1])]
for build in dict.fromkeys(r[0] for r in rows):
    medians = {}
    for command in ("summary", "health"):
        runs = [r for r in rows if r[0] == build and r[1] == command]
        elapsed = statistics.median(float(r[2]) for r in runs)
        cpu = statistics.median(float(r[3]) + float(r[4]) for r in runs)
        memory = max(int(r[5]) for r in runs) / 1024
        medians[command] = (elapsed, cpu)
        print(f"{build:5} {command:8} {len(runs)} runs: median {elapsed:.3f} s elapsed, "
              f"{cpu:.2f} s CPU, peak {memory:.1f} MiB")
    print(f"{build:5} health / summary: {medians['health'][0] / medians['summary'][0]:.3f}x "
          f"elapsed, {medians['health'][1] / medians['summary'][1]:.2f}x CPU")
PY
