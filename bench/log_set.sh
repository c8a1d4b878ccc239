#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A set of logs beside the same records in one file, and a gzip log beside zcat, in the same run.
#
# Usage: bench/log_set.sh [FOLDER]       FOLDER for the generated files (default
#                                        /tmp/vok-log-set-bench), removed at the end
# Environment: VOK_BUILD   the build tree with cli/vok and bench/vok-gen (default build-bench
#                          next to this folder; configure it with -DVOK_BUILD_BENCH=ON)
#              RUNS        rounds (default 3); SIZE the one file (default 1G); FILES the files
#                          the set splits it into (default 200); BIG_GIB a folder of that many
#                          GiB (1 GiB files, real bytes) for the peak memory of a set (default 5;
#                          0 to leave it out; left out when the disk lacks room)
# Each round runs, in turn:
#   one    vok summary ONE.log --all-dates          the records in one file
#   set    vok summary PARTS/ --all-dates           the same records in FILES files of a folder
#   gz     vok summary ONE.log.gz --all-dates       the one file compressed (gzip -6)
#   zcat   zcat ONE.log.gz | wc -l                  inflating alone, the floor for gz
# and prints per command the median and minimum wall time, the median processor time and peak
# resident set size (GNU time), and the ratios set/one and gz/zcat of the medians.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${VOK_BUILD:-$here/../build-bench}")
vok=$build/cli/vok
gen=$build/bench/vok-gen
work=${1:-/tmp/vok-log-set-bench}
runs=${RUNS:-3}
size=${SIZE:-1G}
files=${FILES:-200}
big=${BIG_GIB:-5}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "Generating $size in one file, split into $files files, and compressed..."
"$gen" one.log --size "$size" --quiet
mkdir -p parts
split -n "l/$files" -d -a 4 --additional-suffix=.log one.log parts/cell
gzip -k -6 one.log
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

names=(one set gz zcat)
commands=(
    "$vok summary one.log --all-dates"
    "$vok summary parts --all-dates"
    "$vok summary one.log.gz --all-dates"
    "zcat one.log.gz | wc -l"
)
source "$here/time_rounds.sh"
time_rounds 6
echo "set/one: $(echo "scale=3; ${med[set]} / ${med[one]}" | bc)   (goal: at most 1.15)"
echo "gz/zcat: $(echo "scale=3; ${med[gz]} / ${med[zcat]}" | bc)   (goal: at most 1)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf parts one.log one.log.gz

if [[ $big -gt 0 ]]; then
    avail=$(df --output=avail -k . | tail -1)
    if ((avail < (big + 1) * 1024 * 1024)); then
        echo "Peak memory over $big GiB left out: $((avail / 1024 / 1024)) GiB free here"
        exit 0
    fi
    echo "Generating $big GiB in $big folders (1 GiB each, real bytes)..."
    for ((k = 1; k <= big; k++)); do
        mkdir -p "big/site$k"
        "$gen" "big/site$k/ERRORS.log" --size 1G --seed "$k" --quiet
    done
    /usr/bin/time -o time.txt -f "%e %M" "$vok" summary big --all-dates >/dev/null 2>&1
    read -r e m < time.txt
    echo "summary of $(du -sh big | cut -f1) in $big files: ${e} s, peak RSS $((m / 1024)) MiB (goal: under 64 MiB)"
fi
