#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The command line's streamed answers and the window's load, each beside the plain read-and-count
# of the same file in the same run.
#
# Usage: bench/streaming.sh FILE [KEYWORD]          RUNS=7 by default
# Environment: VOK_BUILD, the build tree with cli/vok, bench/vok-readcount and bench/vok-loadonly
#              (default: build-bench next to this folder).
#              VOK_BASELINE_BUILD, another build tree (an earlier commit, say) whose summary,
#              search and 2-thread load run in the same rounds, as base-summary, base-search and
#              base-load2, so that old and new are compared on the same state of the machine.
# The commands run in turn, RUNS rounds, so that every one sees the same state of the machine:
#   vok-readcount FILE                         the floor: read every byte, count the LFs
#   vok summary FILE --all-dates               streamed, constant memory
#   vok search FILE --all-dates --keyword K    streamed, default limit (100000 rows kept)
#   vok-loadonly FILE --threads 1 / 2          the window's load, parsed on one / two threads
# and print, per command, the median and minimum wall time, the median processor time (user +
# system), the median peak resident set size (GNU time), and the ratio of the medians to the
# plain read's. The load average before and after tells how busy the machine was.
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "usage: $0 FILE [KEYWORD]" >&2
    exit 2
fi
file=$1
keyword=${2:-timeout}
runs=${RUNS:-7}
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${VOK_BUILD:-$here/../build-bench}")
size=$(stat -c %s "$file")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

names=(readcount summary search load1 load2)
base=""
if [[ -n ${VOK_BASELINE_BUILD:-} ]]; then
    base=$(realpath "$VOK_BASELINE_BUILD")
    names+=(base-summary base-search base-load2)
fi
run() {
    case $1 in
    base-summary) "$base/cli/vok" summary "$file" --all-dates ;;
    base-search) "$base/cli/vok" search "$file" --all-dates --keyword "$keyword" ;;
    base-load2) "$base/bench/vok-loadonly" "$file" --threads 2 ;;
    readcount) "$build/bench/vok-readcount" "$file" ;;
    summary) "$build/cli/vok" summary "$file" --all-dates ;;
    search) "$build/cli/vok" search "$file" --all-dates --keyword "$keyword" ;;
    load1) "$build/bench/vok-loadonly" "$file" --threads 1 ;;
    load2) "$build/bench/vok-loadonly" "$file" --threads 2 ;;
    esac
}

cat "$file" >/dev/null # page cache warm
echo "file $file ($size bytes), $(nproc) cores, $runs rounds; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 0; r < runs; r++)); do
    for name in "${names[@]}"; do
        /usr/bin/time -f '%e %U %S %M' -o "$scratch/t" bash -c "$(declare -f run); file='$file' keyword='$keyword' build='$build' base='$base' run $name" \
            >/dev/null 2>"$scratch/err" || { echo "$name failed:" >&2; cat "$scratch/err" >&2; exit 1; }
        echo "$name $(cat "$scratch/t")" >>"$scratch/all"
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v size="$size" '
function median(a, n,    i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
{ n[$1]++; w[$1, n[$1]] = $2; c[$1, n[$1]] = $3 + $4; m[$1, n[$1]] = $5 }
END {
    count = split("readcount summary search load1 load2 base-summary base-search base-load2", order, " ")
    for (k = 1; k <= count; k++) {
        name = order[k]; cnt = n[name]
        if (cnt == 0) continue
        for (i = 1; i <= cnt; i++) { ww[i] = w[name, i]; cc[i] = c[name, i]; mm[i] = m[name, i] }
        mw[name] = median(ww, cnt); minw = ww[1]; mc[name] = median(cc, cnt); mr[name] = median(mm, cnt)
        printf "%-12s wall median %6.3f s  min %6.3f s   cpu median %6.3f s   peak RSS %8.1f MiB (%.3f of the file)   wall/read %.2f  cpu/read %.2f\n",
            name, mw[name], minw, mc[name], mr[name] / 1024, mr[name] * 1024 / size, mw[name] / mw["readcount"], mc[name] / mc["readcount"]
    }
    printf "load on 1 thread / on 2 threads: %.2fx (wall medians); load on 2 threads: %.2f GB/s of file\n",
        mw["load1"] / mw["load2"], size / mw["load2"] / 1e9
    if (n["base-summary"] > 0)
        printf "new / baseline (wall medians): summary %.2f, search %.2f, load on 2 threads %.2f\n",
            mw["summary"] / mw["base-summary"], mw["search"] / mw["base-search"], mw["load2"] / mw["base-load2"]
}' "$scratch/all"
