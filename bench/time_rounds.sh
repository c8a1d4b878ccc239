# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the whole-program timings: runs each of "${commands[@]}" (named "${names[@]}") once
# a round for $runs rounds, alternating, and prints each one's median and least wall time, median
# processor time and median peak memory; med[NAME] keeps the median wall time for ratios.
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
minimum() { tr ' ' '\n' | grep -v '^$' | sort -g | head -1; }
time_rounds() {
    local width=$1 r i n e u s m
    declare -gA wall cpu rss med
    for ((r = 1; r <= runs; r++)); do
        for i in "${!names[@]}"; do
            /usr/bin/time -o time.txt -f "%e %U %S %M" sh -c "${commands[$i]} >/dev/null 2>&1"
            read -r e u s m <time.txt
            wall[${names[$i]}]+="$e "
            cpu[${names[$i]}]+="$(echo "$u + $s" | bc) "
            rss[${names[$i]}]+="$m "
        done
    done
    printf "%-${width}s %10s %10s %10s %12s\n" command median_s min_s cpu_s peak_rss_kb
    for n in "${names[@]}"; do
        med[$n]=$(echo "${wall[$n]}" | median)
        printf "%-${width}s %10s %10s %10s %12s\n" "$n" "${med[$n]}" \
            "$(echo "${wall[$n]}" | minimum)" "$(echo "${cpu[$n]}" | median)" \
            "$(echo "${rss[$n]}" | median)"
    done
}
