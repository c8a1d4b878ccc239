#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then builds and runs every test: a release build with warnings as
# errors, a second build under AddressSanitizer and UndefinedBehaviorSanitizer, a third under
# ThreadSanitizer, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(bash scripts/build-jobs.sh)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOK_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j2
# A fleet's csv and jsonl rows read by DuckDB (skipped, and says so, when npm cannot reach its
# registry).
bash tests/fleet/duckdb_test.sh build/release/cli/vok

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOK_WERROR=ON -DVOK_SANITIZE=ON \
  >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j2

# Every thread of VOK's own under ThreadSanitizer: the first report fails the run; races wholly
# inside Qt's libraries would be suppressed in tests/tsan.supp, VOK's own never are. The window's
# tests are left out: Debian's Qt is not built with TSan, its thread pool and wait conditions
# synchronize through futexes TSan cannot see, and every window test gives reports inside Qt Core
# and Qt Gui that no precise suppression covers (tests/tsan.supp says more).
tsan_skipped=(
  '^ui\.'
  # A thousand loads of a 2 MB file in a row under a 300 s watchdog, which TSan's slowdown
  # exceeds; the same hand-over is checked under TSan by ManySmallReadsNeverLeaveTheParserWaiting.
  '^LoaderHandover\.AFileLoadedManyTimesInARowNeverHangs$'
  # The slowest cases under TSan (minutes each): they repeat the threaded search over many
  # generated files; ParallelSearch.KeepsExactlyTheFirstHundredThousand and
  # MatchesBesideEveryCutAreKept run the same threads under TSan.
  '^SearchDetails\.AgreesWithThePlainDefinitionAcrossChunks$'
  '^ParallelSearch\.KeywordGivesWhatTheDefinitionGives$'
  '^ParallelSearch\.PatternGivesWhatMatchingEveryRecordGives$'
)
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOK_WERROR=ON -DVOK_TSAN=ON >/dev/null
cmake --build build/tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build/tsan --output-on-failure -j2 -E "$(IFS='|'; echo "${tsan_skipped[*]}")"

bash scripts/fuzz.sh "${VOK_FUZZ_SECONDS:-10}"
