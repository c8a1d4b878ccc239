#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the model's fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time, seeded from the test fixtures and the sample log.
#   bash scripts/fuzz.sh [SECONDS_PER_TARGET]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build/fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DVOK_MODEL_ONLY=ON -DVOK_BUILD_TESTS=OFF -DVOK_BUILD_FUZZ=ON -DVOK_SANITIZE=ON -DVOK_WERROR=ON >/dev/null
cmake --build "$build" -j "$(bash scripts/build-jobs.sh)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seeds: whole files for the loader, their lines for the line parser, their fields for the rest.
mkdir -p "$work/loader" "$work/parse_line" "$work/str_to_int" "$work/date_text"
i=0
for f in examples/*.log tests/fixtures/*; do
  [ -f "$f" ] || continue
  head -c 65536 "$f" > "$work/loader/seed$i"
  head -n 20 "$f" | while IFS= read -r line; do
    i=$((i + 1))
    printf '%s' "$line" > "$work/parse_line/seed_${RANDOM}_$i"
    printf '%s' "$line" | cut -f3 | tr -d '\n' > "$work/str_to_int/seed_${RANDOM}_$i"
    printf '%s' "$line" | cut -f2 | tr -d '\n' > "$work/date_text/seed_${RANDOM}_$i"
  done
  i=$((i + 1))
done
for s in ' 42' '-$1F' '0x3E9' '%101' '&17' '2147483648' '-2147483648'; do
  printf '%s' "$s" > "$work/str_to_int/seed_$(echo "$s" | md5sum | cut -c1-8)"
done

status=0
for target in parse_line str_to_int date_text loader; do
  echo "== fuzz_$target for ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 "$work/$target" 2>"$work/$target.log"; then
    status=1
    tail -n 40 "$work/$target.log"
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done)' "$work/$target.log" || true
done
exit $status
