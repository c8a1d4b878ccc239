#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows stage: installs what is missing, builds the Windows libraries once (cached outside
# the clone, see build-windows-deps.sh), cross-builds vok.exe, vok-gui.exe and every test with
# MinGW-w64 and warnings as errors, and runs every test under Wine through ctest (the window's
# Qt Tests on the offscreen platform).
#
# Environment: VOK_JOBS (compile jobs, default as scripts/build-jobs.sh says), VOK_TEST_JOBS (tests
# run at once under Wine, default 2), VOK_TEST_TIMEOUT (seconds a test may take under
# Wine before it counts as hung, default 600), VOK_WINDOWS_CACHE (see build-windows-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-windows-deps.sh
prefix="$(bash scripts/build-windows-deps.sh | tail -n1)"
jobs="$(bash scripts/build-jobs.sh)"
build=build/windows

# Wine keeps its prefix inside the build folder. It is set before the build, since discovering
# the tests runs the test programs.
mkdir -p "$build"
export WINEPREFIX="$PWD/$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export QT_QPA_PLATFORM=offscreen
wine64_loader=/usr/lib/wine/wine64
[ -x "$wine64_loader" ] || wine64_loader="$(command -v wine64 || command -v wine)"
# One Wine server serves the whole run instead of one per program (it needs the prefix's folder
# to exist); it is stopped for this prefix only.
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
"$wine64_loader" wineboot --init >/dev/null 2>&1 || true

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DVOK_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DVOK_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "${VOK_TEST_JOBS:-2}" --timeout "${VOK_TEST_TIMEOUT:-600}"
