#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# `vok` against what an administrator would type with awk, sort and grep, on the same file.
#
# Usage: bench/peers.sh FILE [CODE [KEYWORD]]
#   CODE     the code to search for (default: the most frequent code of the file)
#   KEYWORD  the keyword to search for (default: timeout)
# Environment: VOK_BUILD, the build tree with cli/vok and bench/vok-loadonly (default: build-bench
#              next to this folder); RUNS, timed runs of each command (default 5).
# Every command runs after one warm-up run with the file in the page cache, under LC_ALL=C (the
# fastest setting for the peers). The tables give the median and the minimum wall time of each
# command and its ratio to the first command of its group, vok (above 1: slower than vok).
set -euo pipefail

if [[ $# -lt 1 || $# -gt 3 ]]; then
    echo "usage: $0 FILE [CODE [KEYWORD]]" >&2
    exit 2
fi
file=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${VOK_BUILD:-$here/../build-bench}")
vok=$build/cli/vok
loadonly=$build/bench/vok-loadonly
runs=${RUNS:-5}
export LC_ALL=C
for tool in "$vok" "$loadonly"; do
    [[ -x $tool ]] || { echo "not built: $tool" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cat "$file" >/dev/null

code=${2:-$("$vok" summary "$file" --all-dates --top 1 2>/dev/null | cut -f1)}
keyword=${3:-timeout}
last_day=$(tail -n 1 "$file" | cut -f2 | cut -c1-10)
first_day=$(date -d "$last_day - 89 days" +%F)

# Each peer command goes into a script of its own, so it reads as it would be typed.
script() {
    local path
    path=$(mktemp "$scratch/cmd.XXXXXX")
    cat >"$path"
    echo "$path"
}

# group TITLE NAME1 SCRIPT1 NAME2 SCRIPT2 ...: times the commands against the first one.
group() {
    local title=$1
    shift
    local args=()
    echo
    echo "== $title"
    while [[ $# -gt 0 ]]; do
        printf '   %-22s %s\n' "$1:" "$(cat "$2")"
        args+=(-n "$1" "bash $2")
        shift 2
    done
    # Output through a pipe: GNU grep stops at the first match when its output is /dev/null.
    hyperfine --warmup 1 --runs "$runs" --output=pipe --style none --export-csv "$scratch/out.csv" \
        "${args[@]}" >/dev/null
    awk -F, 'NR == 1 { next }
        NR == 2 { base = $4; basemin = $7 }
        { printf "   %-22s median %8.3f s   min %8.3f s   ratio to the first %6.2fx (min %6.2fx)\n",
              $1, $4, $7, $4 / base, $7 / basemin }' "$scratch/out.csv"
}

echo "file $file: $(stat -c %s "$file") bytes, $(wc -l <"$file") lines; $(nproc) cores;" \
    "load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "code $code, keyword $keyword, period $first_day .. $last_day; $runs runs each, LC_ALL=C"

# The same answers first: the peers are only worth timing if they count what vok counts.
echo
echo "== check: top 3 codes, all dates (vok, then awk | sort)"
"$vok" summary "$file" --all-dates --top 3 2>/dev/null | cut -f1,2 | sed 's/^/   /'
awk -F'\t' '{ n[$3]++ } END { for (c in n) print c "\t" n[c] }' "$file" | sort -t$'\t' -k2,2nr |
    head -n 3 | sed 's/^/   /'
echo "== check: matches of code $code and of keyword $keyword (vok, then awk)"
"$vok" search "$file" --all-dates --code "$code" 2>&1 >/dev/null | sed 's/^/   /'
awk -F'\t' -v c="$code" '$3 == c { n++ } END { print "   " n }' "$file"
"$vok" search "$file" --all-dates --keyword "$keyword" 2>&1 >/dev/null | sed 's/^/   /'
awk -F'\t' -v k="$keyword" 'BEGIN { k = toupper(k) } index(toupper($7), k) { n++ }
    END { print "   " n }' "$file"

group "summary, all dates, top 20" \
    "vok summary" "$(script <<EOF
"$vok" summary "$file" --all-dates
EOF
)" \
    "awk | sort | head" "$(script <<EOF
awk -F'\t' '{ n[\$3]++ } END { for (c in n) print n[c] "\t" c }' "$file" | sort -k1,1nr | head -n 20
EOF
)" \
    "cut | sort | uniq -c" "$(script <<EOF
cut -f3 "$file" | sort | uniq -c | sort -rn | head -n 20
EOF
)"

group "summary of the last 90 days, top 20" \
    "vok summary --from/--to" "$(script <<EOF
"$vok" summary "$file" --from $first_day --to $last_day
EOF
)" \
    "awk | sort | head" "$(script <<EOF
awk -F'\t' '{ d = substr(\$2, 1, 10) } d >= "$first_day" && d <= "$last_day" { n[\$3]++ } END { for (c in n) print n[c] "\t" c }' "$file" | sort -k1,1nr | head -n 20
EOF
)"

group "search by code $code, first 100000 rows and the count" \
    "vok search --code" "$(script <<EOF
"$vok" search "$file" --all-dates --code "$code"
EOF
)" \
    "grep -c" "$(script <<EOF
grep -c -F "$(printf '\t')$code$(printf '\t')" "$file"
EOF
)" \
    "grep | head" "$(script <<EOF
grep -F "$(printf '\t')$code$(printf '\t')" "$file" | head -n 100000
EOF
)" \
    "awk rows and count" "$(script <<EOF
awk -F'\t' -v c="$code" '\$3 == c { n++; if (n <= 100000) print \$2 "\t" \$3 "\t" \$6 "\t" \$7 } END { print n > "/dev/stderr" }' "$file"
EOF
)"

group "search by keyword $keyword, first 100000 rows and the count" \
    "vok search --keyword" "$(script <<EOF
"$vok" search "$file" --all-dates --keyword "$keyword"
EOF
)" \
    "grep -ci" "$(script <<EOF
grep -ci -F "$keyword" "$file"
EOF
)" \
    "grep -i | head" "$(script <<EOF
grep -i -F "$keyword" "$file" | head -n 100000
EOF
)" \
    "awk rows and count" "$(script <<EOF
awk -F'\t' -v k="$keyword" 'BEGIN { k = toupper(k) } index(toupper(\$7), k) { n++; if (n <= 100000) print \$2 "\t" \$3 "\t" \$6 "\t" \$7 } END { print n > "/dev/stderr" }' "$file"
EOF
)"

group "vok summary end to end against the load alone (goal: within 1.3x)" \
    "vok-loadonly" "$(script <<EOF
"$loadonly" "$file"
EOF
)" \
    "vok summary" "$(script <<EOF
"$vok" summary "$file" --all-dates
EOF
)"
