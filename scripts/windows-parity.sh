#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compares, byte for byte, what vok.exe under Wine and the Linux vok print for summary, search and
# report on one file, naming the file under Wine from the drive's root with slashes and with
# backslashes, with a drive letter, and (through a copy) with letters outside ASCII. The report's
# time stamp is set aside, and its "File:" line where the file is spelled differently.
# Usage: scripts/windows-parity.sh LINUX_VOK VOK_EXE FILE   (WINEPREFIX set; run from a folder on
# the drive Z:, which Wine maps to /)
set -euo pipefail
vok=$1 exe=$2 file="$(realpath "$3")"
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader="$(command -v wine64 || command -v wine)"
export WINEDEBUG=-all
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
unicode="$scratch/Fehlerprotokoll Ä été 日本.txt"
cp "$file" "$unicode"

commands=("summary|--all-dates --all" "search|--all-dates --code 1105" "search|--all-dates --keyword limit"
  "report|--all-dates --all -o -")
same=0 differ=0
normalize() { sed -E 's/^Generated: .*\r$/Generated: <time>\r/; s/^File: .*\r$/File: <file>\r/'; }
for entry in "${commands[@]}"; do
  command=${entry%%|*}
  read -r -a options <<<"${entry#*|}"
  for source in "$file" "$unicode"; do
    "$vok" "$command" "$source" "${options[@]}" >"$scratch/linux.out" 2>"$scratch/linux.err" || true
    windows_path="${source//\//\\}"
    for spelling in "$source" "$windows_path" "Z:$windows_path"; do
      "$loader" "$exe" "$command" "$spelling" "${options[@]}" >"$scratch/wine.out" \
        2>"$scratch/wine.err" || true
      if cmp -s <(normalize <"$scratch/linux.out") <(normalize <"$scratch/wine.out") &&
        cmp -s "$scratch/linux.err" "$scratch/wine.err"; then
        same=$((same + 1))
        result=same
      else
        differ=$((differ + 1))
        result=DIFFERENT
      fi
      printf '%-9s %-8s %s  %s (%s bytes)\n' "$result" "$command" "${options[*]}" "$spelling" \
        "$(wc -c <"$scratch/wine.out")"
    done
  done
done
echo "same=$same different=$differ"
[ "$differ" = 0 ]
