#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints how many compile jobs the build scripts run: VOK_JOBS when set, otherwise one a processor,
# as long as each can have 2 GiB of the memory available (a sanitizer build of the larger test
# files or of Qt's sources needs that much), and at least one.
set -euo pipefail
if [ -n "${VOK_JOBS:-}" ]; then
  echo "$VOK_JOBS"
  exit 0
fi
cores=$(nproc)
available_kib=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)
by_memory=$(( available_kib / (2 * 1024 * 1024) ))
jobs=$(( cores < by_memory ? cores : by_memory ))
echo $(( jobs < 1 ? 1 : jobs ))
