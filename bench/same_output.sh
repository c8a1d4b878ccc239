#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two builds of `vok` must say the same: runs each command of the list below with both on every
# file given and on a set of bad files made here (bad line, binary, empty, lone-CR line ends,
# Ctrl-Z, UTF-16 ...), and compares the md5 of standard output, of standard error and of a saved
# report (its "Generated:" stamp left out) and the exit status. Prints one row a run; exits 1
# when any differs.
#   bash bench/same_output.sh OLD_VOK NEW_VOK [LOG...]
#   e.g. bash bench/same_output.sh /tmp/old/cli/vok build/release/cli/vok /work/bigdata/errors_1g.txt
# The bad files and every output go to a temporary folder, removed at the end.
set -euo pipefail
if [ $# -lt 2 ]; then
  sed -n '3,9p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
old=$(realpath "$1")
new=$(realpath "$2")
shift 2
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vok_same.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The bad files: every way a log can stray from the rules, and lines cut where the readers cut.
mkdir -p "$work/files"
cp "$here"/tests/fixtures/*.txt "$work/files/"
python3 - "$work/files" <<'PY'
import os, random, sys
d = sys.argv[1]
def rec(i, day=1, code=None, desc=None):
    code = str(100 + i % 37) if code is None else code
    desc = "desc %d axis timeout" % i if desc is None else desc
    return b"C\t2024-03-%02d 08:%02d:%02d\t%s\tTRUE\tFALSE\tAxis%d\t%s" % (
        1 + (day + i) % 28, i % 60, (i * 7) % 60, code.encode(), i % 5, desc.encode())
def write(name, data):
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)
recs = [rec(i) for i in range(200)]
write("empty.txt", b"")
write("blank_only.txt", b" \r\n\t\n\r\n  \n")
random.seed(7)
write("binary.bin", bytes(random.randrange(256) for _ in range(65536)))
write("nul_only.bin", b"\0" * 1000)
write("lf.txt", b"\n".join(recs) + b"\n")
write("crlf.txt", b"\r\n".join(recs) + b"\r\n")
write("cr_only.txt", b"\r".join(recs) + b"\r")
write("mixed_ends.txt", b"".join(r + [b"\n", b"\r\n", b"\r", b"\r\r\n"][i % 4]
                                 for i, r in enumerate(recs)))
write("cr_at_end.txt", b"\r\n".join(recs) + b"\r")
write("no_final_end.txt", b"\r\n".join(recs))
write("bad_line.txt", b"\r\n".join(recs[:50] + [b"not a record"] + recs[50:]) + b"\r\n")
write("bad_code.txt", b"\r\n".join(recs[:9] + [rec(9, code="12x")] + recs[9:]) + b"\r\n")
write("control_bytes_bad.txt", b"\r\n".join(recs[:3] + [b"bad\x01\x7f\tline" + b"y" * 300]) + b"\r\n")
write("ctrl_z_between.txt", b"\r\n".join(recs[:100]) + b"\r\n\x1a" + b"garbage\r\nbad line\r\n")
write("ctrl_z_in_line.txt", b"\r\n".join(recs[:100]) + b"\r\n" + recs[100] + b"\x1a" + b"junk\r\n")
write("ctrl_z_first.txt", b"\x1a" + b"\r\n".join(recs))
write("ctrl_z_cuts_a_line.txt", b"\r\n".join(recs[:10]) + b"\r\nC\t2024\x1a\r\n")
write("ctrl_z_after_cr.txt", b"\r\n".join(recs[:10]) + b"\r\x1a")
text = b"\r\n".join(recs) + b"\r\n"
write("utf8_bom.txt", b"\xef\xbb\xbf" + text)
write("utf16le_bom.txt", b"\xff\xfe" + text.decode("latin-1").encode("utf-16-le"))
write("utf16be_bom.txt", b"\xfe\xff" + text.decode("latin-1").encode("utf-16-be"))
write("utf16le_cr_only.txt", b"\xff\xfe" + (b"\r".join(recs) + b"\r").decode("latin-1").encode("utf-16-le"))
write("utf16le_odd_byte.txt", b"\xff\xfe" + text.decode("latin-1").encode("utf-16-le") + b"\x41")
write("utf32_bom.txt", b"\xff\xfe\0\0" + text.decode("latin-1").encode("utf-32-le"))
write("long_line.txt", b"\r\n".join(recs[:5] + [rec(5, desc="x" * (5 << 20))] + recs[5:]) + b"\r\n")
write("long_bad_line.txt", b"\r\n".join(recs[:5] + [b"y" * (3 << 20)]) + b"\r\n")
# Line ends falling on the edges of the readers' pieces (256 KiB into a block, 2 MiB through the
# ring, 2 MiB parts): a CR LF split by the edge, a lone CR just before it, a Ctrl-Z on it.
def fill_to(edge, tail_end):
    out = bytearray()
    i = 0
    while True:
        line = rec(i) + b"\r\n"
        if len(out) + len(line) > edge - 200:
            break
        out += line
        i += 1
    pad = edge - len(out) - len(tail_end) - len(rec(0, desc=""))
    out += rec(0, desc="p" * pad) + tail_end
    assert len(out) == edge, (len(out), edge)
    return bytes(out)
for edge in (1 << 18, 1 << 21, 2 << 21):
    k = edge >> 10
    write("edge%dk_crlf_split.txt" % k, fill_to(edge, b"\r") + b"\n" + text)
    write("edge%dk_cr_after.txt" % k, fill_to(edge + 1, b"\r") + b"\n" + text)
    write("edge%dk_lone_cr.txt" % k, fill_to(edge, b"\r") + text)
    write("edge%dk_cr_then_bad.txt" % k, fill_to(edge, b"\r") + b"bad\r\n" + text)
    write("edge%dk_ctrl_z.txt" % k, fill_to(edge, b"\r\n") + b"\x1a" + b"bad\r\n")
    write("edge%dk_bad_line.txt" % k, fill_to(edge - 3, b"\r\n") + b"bad\r\n" + text)
PY
mkdir -p "$work/files/a_folder"
set -- "$@" "$work"/files/* "$work/files/missing.txt"

# The runs, the same for every file. A summary or a report of a period uses fixed dates.
runs=(
  "summary --all-dates"
  "summary --all-dates --all"
  "summary --all-dates --context"
  "summary --days 90 --today 2025-06-30 --context"
  "summary --from 2024-03-02 --to 2024-03-09 --context --all --format csv"
  "summary --all-dates --non-recoverable"
  "summary --days 90 --today 2025-06-30"
  "summary --from 2024-03-02 --to 2024-03-09 --all --format csv"
  "search --all-dates --code 520"
  "search --all-dates --code 101 --keyword timeout"
  "search --all-dates --keyword timeout"
  "search --all-dates --regex axis.[0-9]+.*(timeout|overload)"
  "search --all-dates --regex e.d --limit 0"
  "search --all-dates --code 520 --regex ^[A-Z] --case-sensitive"
  "search --all-dates --regex (x+x+)+y"
  "search --all-dates --keyword emergency --limit 0"
  "search --all-dates --limit 0"
  "trend --all-dates"
  "trend --all-dates --by week --format jsonl"
  "trend --days 60 --today 2025-06-30"
  "trend --from 2024-03-01 --to 2024-03-31 --by day --code 101 --code 0x30c --code 9999"
  "trend --all-dates --by month --top 3 --format csv"
  "trend --all-dates --by day"
  "report --all-dates"
  "report --all-dates --non-recoverable --all"
  "health --all-dates"
)

# Runs one build: "stdout-md5 stderr-md5 report-md5 status seconds".
run_one() {
  local vok=$1 file=$2 cmd=$3
  local -a words
  read -r -a words <<<"$cmd"
  local report=()
  [ "${words[0]}" = report ] && report=(-o "$work/report.txt")
  rm -f "$work/report.txt"
  local start end status out err rep
  start=$(date +%s.%N)
  out=$({
    set +e
    "$vok" "${words[0]}" "$file" "${words[@]:1}" "${report[@]}" 2>"$work/err" </dev/null
    echo $? >"$work/status"
  } | md5sum)
  end=$(date +%s.%N)
  status=$(cat "$work/status")
  # Standard error names the report's path, which is the same for both.
  err=$(md5sum <"$work/err")
  rep=-
  [ -f "$work/report.txt" ] && rep=$(grep -av '^Generated: ' "$work/report.txt" | md5sum)
  printf '%s %s %s %s %.2f\n' "${out:0:8}" "${err:0:8}" "${rep:0:8}" "$status" \
    "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
}

differ=0
rows=0
printf '%-34s %-52s %-31s %-31s %s\n' file command "old: out err report status s" \
  "new: out err report status s" same
for file in "$@"; do
  for cmd in "${runs[@]}"; do
    read -r o_out o_err o_rep o_status o_s < <(run_one "$old" "$file" "$cmd")
    read -r n_out n_err n_rep n_status n_s < <(run_one "$new" "$file" "$cmd")
    same=yes
    if [ "$o_out $o_err $o_rep $o_status" != "$n_out $n_err $n_rep $n_status" ]; then
      same=DIFFERENT
      differ=$((differ + 1))
    fi
    rows=$((rows + 1))
    printf '%-34s %-52s %s %s %s %3s %6s  %s %s %s %3s %6s  %s\n' "$(basename "$file")" "$cmd" \
      "$o_out" "$o_err" "$o_rep" "$o_status" "$o_s" "$n_out" "$n_err" "$n_rep" "$n_status" "$n_s" \
      "$same"
  done
done
echo "$rows runs, $differ different"
[ "$differ" -eq 0 ]
