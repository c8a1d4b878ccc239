#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak resident memory of a process that loads an ERRORS file, next to the file's size.
#
# Usage: bench/peak_memory.sh FILE
# Environment: VOK_BUILD, the build tree with bench/vok-loadonly and cli/vok
#              (default: build-bench next to this folder).
# Measures with /usr/bin/time (GNU time, maximum resident set size) two processes:
#   vok-loadonly FILE                 the load alone
#   vok summary FILE --all-dates      the whole command line, load, summary and output
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 FILE" >&2
    exit 2
fi
file=$1
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${VOK_BUILD:-$here/../build-bench}")
size=$(stat -c %s "$file")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The page cache holds the file, so that the figures do not depend on the disk.
cat "$file" >/dev/null

measure() {
    local label=$1
    shift
    if [[ ! -x $1 ]]; then
        printf '%-34s not built (%s)\n' "$label" "$1"
        return
    fi
    /usr/bin/time -f '%M %e' -o "$scratch/time" "$@" >/dev/null 2>"$scratch/stderr" || {
        echo "$label failed:" >&2
        cat "$scratch/stderr" >&2
        return 1
    }
    read -r kib seconds <"$scratch/time"
    awk -v label="$label" -v kib="$kib" -v size="$size" -v s="$seconds" 'BEGIN {
        rss = kib * 1024
        printf "%-34s peak RSS %8.1f MiB   file %8.1f MiB   peak/file %.3f (goal <= 1.5: %s)   %.2f s\n",
            label, rss / 1048576, size / 1048576, rss / size, rss / size <= 1.5 ? "met" : "MISSED", s
    }'
}

echo "file $file ($size bytes, $(nproc) cores)"
measure "vok-loadonly FILE" "$build/bench/vok-loadonly" "$file"
measure "vok summary FILE --all-dates" "$build/cli/vok" summary "$file" --all-dates
