#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Hostile inputs against `vok summary`: each must load or be refused in time proportional to its
# size, within the model's memory bound. Prints wall time, peak resident memory and the first
# bytes of what vok said.
#   bash bench/hostile_inputs.sh [DIR]     (DIR: where the files go, default /work/bigdata/hostile)
set -euo pipefail
cd "$(dirname "$0")/.."
vok="${VOK:-build/release/cli/vok}"
gen="${VOK_GEN:-build-bench/bench/vok-gen}"
dir="${1:-/work/bigdata/hostile}"
mkdir -p "$dir"

make_inputs() {
  [ -f "$dir/one_line_1g" ] || head -c 1073741824 /dev/zero | tr '\0' 'x' > "$dir/one_line_1g"
  [ -f "$dir/blank_50m" ] || yes '' | head -n 50000000 > "$dir/blank_50m"
  if [ ! -f "$dir/distinct_1m" ] && [ -x "$gen" ]; then
    "$gen" "$dir/distinct_1m" --records 10000000 --distinct 1000000 >/dev/null
  fi
  [ -f "$dir/code_100k" ] || python3 - "$dir/code_100k" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    for i in range(1000):
        f.write(b"%d\t2024-03-01 08:00:00\t1001\tTRUE\tFALSE\tAxis1\tok\r\n" % i)
    f.write(b"1000\t2024-03-01 08:00:00\t" + b"1" * 100000 + b"\tTRUE\tFALSE\tAxis1\thuge code\r\n")
PY
  [ -f "$dir/binary_desc" ] || python3 - "$dir/binary_desc" <<'PY'
import random, sys
random.seed(1)
bad = bytes(b for b in range(256) if b not in (9, 10, 13, 26))
with open(sys.argv[1], "wb") as f:
    for i in range(1000000):
        desc = bytes(random.choice(bad) for _ in range(random.randint(0, 60)))
        desc = desc.replace(b"\x00", b"\x00\x00")  # plenty of NULs
        f.write(b"%d\t2024-03-%02d 08:00:00\t%d\tTRUE\tFALSE\tS\x00rc\t" % (i, 1 + i % 28, i % 997)
                + desc + b"\xff\xfe\xc3(\n")
PY
}

make_inputs
printf '%-14s %12s %9s %12s  %s\n' input bytes seconds peak_MiB "exit, first bytes said"
for f in one_line_1g blank_50m distinct_1m code_100k binary_desc; do
  [ -f "$dir/$f" ] || continue
  size=$(stat -c %s "$dir/$f")
  cat "$dir/$f" > /dev/null
  set +e
  /usr/bin/time -f '%e %M' -o "$dir/$f.time" "$vok" summary "$dir/$f" --all-dates --top 3 \
    > "$dir/$f.out" 2> "$dir/$f.err"
  code=$?
  set -e
  read -r secs kb < <(tail -n 1 "$dir/$f.time")
  said=$(head -c 70 "$dir/$f.err" | tr '\r\n\t' '   ' | tr -c '[:print:]' '?')
  printf '%-14s %12s %9s %12s  %s\n' "$f" "$size" "$secs" "$((kb / 1024))" "$code, $said"
done
