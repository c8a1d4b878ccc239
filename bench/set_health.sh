#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# vok health over a set of logs beside the same records in one file, in the same run.
#
# Usage: bench/set_health.sh [FOLDER]    FOLDER for the generated files (default
#                                        /tmp/vok-set-health-bench), removed at the end
# Environment: VOK_BUILD   the build tree with cli/vok (default build-bench next to this folder)
#              VOK_GEN     the generator (default $VOK_BUILD/bench/vok-gen)
#              RUNS        rounds (default 3); SIZE the one file (default 200M); FILES the files
#                          the set splits it into, side by side (default 20)
# Each round runs, in turn:
#   one        vok health ONE.log --all-dates
#   set        vok health PARTS/ --all-dates
#   bymachine  vok health PARTS/ --all-dates --by machine     (each file its own machine)
#   dealt      vok health DEALT/ --all-dates                  (the lines dealt round the files,
#                                                             so that the files interleave in time)
#   summary    vok summary PARTS/ --all-dates                 (the set's streamed answer)
# and prints per command the median and minimum wall time, the median processor time and peak
# resident set size (GNU time), and whether set and one printed the same tables.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${VOK_BUILD:-$here/../build-bench}")
vok=$build/cli/vok
gen=${VOK_GEN:-$build/bench/vok-gen}
work=${1:-/tmp/vok-set-health-bench}
runs=${RUNS:-3}
size=${SIZE:-200M}
files=${FILES:-20}
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "Generating $size in one file, split into $files files..."
"$gen" one.log --size "$size" --quiet
mkdir -p parts
split -n "l/$files" -d -a 4 --additional-suffix=.log one.log parts/cell
mkdir -p dealt
split -n "r/$files" -d -a 4 --additional-suffix=.log one.log dealt/cell
"$vok" health one.log --all-dates >one.out 2>/dev/null
"$vok" health parts --all-dates >set.out 2>/dev/null
if cmp -s one.out set.out; then echo "set and one: the same tables"; else echo "set and one DIFFER"; fi
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

names=(one set bymachine dealt summary)
commands=(
    "$vok health one.log --all-dates"
    "$vok health parts --all-dates"
    "$vok health parts --all-dates --by machine"
    "$vok health dealt --all-dates"
    "$vok summary parts --all-dates"
)
source "$here/time_rounds.sh"
time_rounds 10
echo "set/one: $(echo "scale=3; ${med[set]} / ${med[one]}" | bc)   dealt/one: $(echo "scale=3; ${med[dealt]} / ${med[one]}" | bc)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
