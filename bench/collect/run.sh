#!/usr/bin/env bash
# A large server's whole timeline: an offline tree whose event logs are about 1.1 GB of real
# chunks (the corpus's StolenSzechuan System log 20 times, its Security log 90 times, and an
# archived Security log of 30 times, read with ReadArchiveFiles=1), exported by the Linux korvane
# with /scomma. Prints rows, processor time, wall time and peak resident memory beside
# evtxexport -f xml on the original System log in the same run, and the bytes per second of
# processor time of both. Then a log past 4 GiB (the System log's chunks 262 times over, 4.4 GB)
# read alone: its rows must be 262 times the original log's, in the same bounded memory.
# Needs the native build and the corpus; the trees are made in a temporary folder and removed
# afterwards (the big log needs 4.4 GB of free disk there; --no-big leaves it out).
set -euo pipefail
cd "$(dirname "$0")/../.."
big=1
[ "${1:-}" = --no-big ] && big=0
corpus="${KORVANE_CORPUS:-$(pwd)/../shared/corpus}"
logs_in="$corpus/evtx/AndrewRathbun__DFIRArtifactMuseum/Win2012R2/StolenSzechuan"
for f in "$logs_in/System.evtx" "$logs_in/Security.evtx"; do
  [ -f "$f" ] || { echo "skipped: corpus log $f is absent"; exit 0; }
done
korvane=build/native/src/app/korvane
[ -x "$korvane" ] || { echo "build $korvane first (cmake --build --preset native)"; exit 1; }
command -v evtxexport >/dev/null || { echo "evtxexport is missing (tools/bootstrap.sh installs it)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-collect.XXXXXX")
trap 'rm -rf "$work"' EXIT
logs="$work/tree/Windows/System32/winevt/Logs"
mkdir -p "$logs" "$work/tree/Users"
make_log() { /usr/bin/python3 bench/biglogs/make_log.py "$1" "$2" "$3"; }
make_log "$logs/System.evtx" 322 "$logs_in/System.evtx"                              # 257 chunks x 20
make_log "$logs/Security.evtx" 546 "$logs_in/Security.evtx"                          # 97 chunks x 90
make_log "$logs/Archive-Security-2020-09-19-00-00-00-000.evtx" 182 "$logs_in/Security.evtx"  # x 30
printf '[General]\r\nReadArchiveFiles=1\r\n' > "$work/korvane.cfg"
tree_bytes=$(du -cb "$logs"/*.evtx | tail -1 | cut -f1)
system_bytes=$(stat -c %s "$logs_in/System.evtx")

# Runs a command with its output to a file; prints "processor wall peak-kB" of it and its children.
measure() {
  /usr/bin/python3 - "$@" <<'PY'
import resource, subprocess, sys, time
out = open(sys.argv[1], 'wb')
start = time.monotonic()
code = subprocess.call(sys.argv[2:], stdout=out, stderr=subprocess.DEVNULL)
wall = time.monotonic() - start
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{usage.ru_utime + usage.ru_stime:.2f} {wall:.2f} {usage.ru_maxrss} {code}")
PY
}

read -r k_cpu k_wall k_peak k_code < <(measure "$work/out.log" "$korvane" /source "$work/tree" /cfg "$work/korvane.cfg" /scomma "$work/out.csv")
[ "$k_code" = 0 ] || { echo "korvane failed with status $k_code"; exit 1; }
read -r e_cpu e_wall e_peak e_code < <(measure "$work/evtxexport.xml" evtxexport -f xml "$logs_in/System.evtx")
rm -f "$work/evtxexport.xml"

count_rows() {
  /usr/bin/python3 -c 'import csv, sys; print(sum(1 for _ in csv.reader(open(sys.argv[1], encoding="utf-8", errors="replace", newline=""))) - 1)' "$1"
}
rows=$(count_rows "$work/out.csv")
big_line=""
if [ "$big" = 1 ]; then
  rm -rf "$work/tree" "$work/out.csv"
  one="$work/one/Windows/System32/winevt/Logs"
  mkdir -p "$one" "$work/one/Users"
  cp "$logs_in/System.evtx" "$one/System.evtx"
  "$korvane" /source "$work/one" /cfg "$work/korvane.cfg" /scomma "$work/one.csv" 2>/dev/null
  one_rows=$(count_rows "$work/one.csv")
  rm -f "$one/System.evtx"
  /usr/bin/python3 bench/biglogs/make_log.py --copies 262 "$one/System.evtx" 0 "$logs_in/System.evtx"
  big_bytes=$(stat -c %s "$one/System.evtx")
  read -r b_cpu b_wall b_peak b_code < <(measure "$work/big.log" "$korvane" /source "$work/one" /cfg "$work/korvane.cfg" /scomma "$work/big.csv")
  [ "$b_code" = 0 ] || { echo "korvane failed on the big log with status $b_code"; exit 1; }
  big_rows=$(count_rows "$work/big.csv")
  big_line="$big_bytes $big_rows $b_cpu $b_wall $b_peak $((one_rows * 262))"
fi

/usr/bin/python3 - "$tree_bytes" "$rows" "$k_cpu" "$k_wall" "$k_peak" "$system_bytes" "$e_cpu" "$e_wall" "$e_peak" $big_line <<'PY'
import sys
tree, rows, kc, kw, kp, sysb, ec, ew, ep = sys.argv[1:10]
tree, sysb = int(tree), int(sysb)
kc, kw, ec, ew = float(kc), float(kw), float(ec), float(ew)
k_rate = tree / max(kc, 1e-3)
e_rate = sysb / max(ec, 1e-3)
print(f"{'':28}{'input MB':>10}{'rows':>8}{'cpu s':>9}{'wall s':>9}{'peak MB':>9}{'MB/cpu s':>10}")
print(f"{'korvane /scomma (tree)':28}{tree / 1e6:>10.0f}{rows:>8}{kc:>9.2f}{kw:>9.2f}{int(kp) / 1024:>9.0f}{k_rate / 1e6:>10.1f}")
if len(sys.argv) > 10:
    bb, br, bc, bw, bp, expected = sys.argv[10:16]
    bb, bc = int(bb), float(bc)
    print(f"{'korvane /scomma (big log)':28}{bb / 1e6:>10.0f}{br:>8}{bc:>9.2f}{float(bw):>9.2f}{int(bp) / 1024:>9.0f}{bb / max(bc, 1e-3) / 1e6:>10.1f}")
print(f"{'evtxexport -f xml (System)':28}{sysb / 1e6:>10.1f}{'':>8}{ec:>9.2f}{ew:>9.2f}{int(ep) / 1024:>9.0f}{e_rate / 1e6:>10.1f}")
print(f"korvane reads {k_rate / e_rate:.0f} times evtxexport's bytes per second of processor time; "
      f"wall time is {100 * kw / max(kc, 1e-3):.0f}% of processor time")
status = 0
if len(sys.argv) > 10:
    same = int(br) == int(expected)
    print(f"big log: {br} rows, {'as expected' if same else 'expected ' + expected} (262 times the original log's)")
    status = 0 if same else 1
sys.exit(status)
PY
