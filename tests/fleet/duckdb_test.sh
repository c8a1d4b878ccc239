#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# vok's csv and jsonl rows of a fleet read by DuckDB (its Node package, installed with npm into a
# cache folder outside the repository): its GROUP BY must give vok's counts.
# Usage: tests/fleet/duckdb_test.sh PATH/TO/vok
set -euo pipefail
vok="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
cache="${VOK_DUCKDB_CACHE:-$HOME/.cache/vok-duckdb}"
version="1.5.6-r.1"

if [ ! -f "$cache/node_modules/@duckdb/node-api/package.json" ] ||
   ! grep -q "\"version\": \"$version\"" "$cache/node_modules/@duckdb/node-api/package.json"; then
  if ! command -v npm >/dev/null || ! npm ping >/dev/null 2>&1; then
    echo "SKIPPED the DuckDB fleet test: npm cannot reach its registry to install @duckdb/node-api"
    exit 0
  fi
  mkdir -p "$cache"
  npm install --prefix "$cache" --no-audit --no-fund --silent "@duckdb/node-api@$version"
fi
node "$here/fleet_duckdb.cjs" "$vok" "$cache/node_modules"
