#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds VOK and opens the bundled sample log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(bash scripts/build-jobs.sh)"
if [ -x build/release/app/vok-gui ]; then
  exec build/release/app/vok-gui examples/ERRORS.log
fi
exec build/release/cli/vok summary examples/ERRORS.log --all-dates
