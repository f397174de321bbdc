#!/bin/sh
# Processor time (user + system) of `korvane-inspect evtx FILE --xml` beside `evtxexport -f xml`
# (libevtx) in the same run, over the corpus's largest log (StolenSzechuan System.evtx, 16.8 MB,
# 60,189 records), both writing to /dev/null: the whole tool, reading the file, rendering and
# writing JSON Lines, against the peer's whole run. korvane-inspect is short, so the best of
# RUNS runs counts; evtxexport's best of three (its time moves a good deal from run to run on
# a shared machine, and the ratio is against its quickest). Aim: 40 times evtxexport. The
# classic-view JSON (without --xml) is timed too.
#
# usage: bench/inspect/run.sh [RUNS]   (default 10)
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench-evtx}
CORPUS=${KORVANE_CORPUS:-$ROOT/../shared/corpus}
RUNS=${1:-10}
LOGS=$CORPUS/evtx/AndrewRathbun__DFIRArtifactMuseum/Win2012R2/StolenSzechuan
command -v evtxexport >/dev/null || { echo "evtxexport is missing (tools/bootstrap.sh installs it)"; exit 1; }

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT INT TERM

SOURCE=$LOGS/System.evtx
if [ ! -f "$SOURCE" ]; then
  7zz e -y -bso0 -bsp0 -o"$TMP" "$LOGS/StolenSzechuanEventLogs.7z" System.evtx >/dev/null
  SOURCE=$TMP/System.evtx
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BENCH=ON -DKORVANE_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target korvane-inspect >/dev/null
INSPECT=$BUILD/tools/inspect/korvane-inspect

# The least processor time (user + system, in seconds, to the microsecond) of N runs of a
# command, its output thrown away.   usage: best N COMMAND...
best() {
  /usr/bin/python3 - "$@" <<'PY'
import resource, subprocess, sys
runs, command = int(sys.argv[1]), sys.argv[2:]
least = None
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.call(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    spent = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    least = spent if least is None else min(least, spent)
print(f"{least:.4f}")
PY
}

records=$("$INSPECT" evtx "$SOURCE" | wc -l)
bytes=$("$INSPECT" evtx "$SOURCE" --xml | wc -c)
xml=$(best "$RUNS" "$INSPECT" evtx "$SOURCE" --xml)
classic=$(best "$RUNS" "$INSPECT" evtx "$SOURCE")
peer=$(best 3 evtxexport -f xml "$SOURCE")

echo "== $(basename "$SOURCE"): $records records, $((bytes / 1000000)) MB of JSON Lines with --xml =="
awk -v x="$xml" -v c="$classic" -v p="$peer" -v n="$records" 'BEGIN {
  if (x <= 0) x = 0.001
  if (c <= 0) c = 0.001
  printf "korvane-inspect evtx --xml: %6.3f s of processor time  (%9.0f records/s)\n", x, n / x
  printf "korvane-inspect evtx:       %6.3f s of processor time  (%9.0f records/s)\n", c, n / c
  printf "evtxexport -f xml:          %6.3f s of processor time  (%9.0f records/s)\n", p, n / (p > 0 ? p : 0.001)
  printf "ratio: --xml %.1fx evtxexport (aim 40x), classic JSON %.1fx\n", p / x, p / c
}'
