#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, then builds and runs every test: a release build with warnings as
# errors, a second build under AddressSanitizer and UndefinedBehaviorSanitizer, a third under
# ThreadSanitizer, and a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOK_WERROR=ON >/dev/null
cmake --build build/release -j2
ctest --test-dir build/release --output-on-failure -j2

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOK_WERROR=ON -DVOK_SANITIZE=ON \
  >/dev/null
cmake --build build/sanitize -j2
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j2

# Every thread of VOK's own under ThreadSanitizer: the first report fails the run. Debian's Qt is
# not built with it, so races wholly inside Qt's libraries are suppressed (tests/tsan.supp says
# why, one by one); VOK's own never are.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOK_WERROR=ON -DVOK_TSAN=ON >/dev/null
cmake --build build/tsan -j2
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build/tsan --output-on-failure -j2

bash scripts/fuzz.sh "${VOK_FUZZ_SECONDS:-10}"
