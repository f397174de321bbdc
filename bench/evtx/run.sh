#!/bin/sh
# Records per second of the EVTX reader beside `evtxexport -f xml` (libevtx) in the same run,
# over the corpus's largest log (StolenSzechuan System.evtx, 16.8 MB) and over a large file made
# by repeating that log's chunks. Times are processor time (user + system), so that other work
# on the machine does not skew the comparison. Aims: XML rendering at 25 times evtxexport's
# record rate, the classic view at 50 times; heap in use the same for both files.
#
# usage: bench/evtx/run.sh [REPEATS]   (default 4: the large file holds the chunks 4 times)
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${BUILD:-$ROOT/build/bench-evtx}
CORPUS=${KORVANE_CORPUS:-$ROOT/../shared/corpus}
REPEATS=${1:-4}
LOGS=$CORPUS/evtx/AndrewRathbun__DFIRArtifactMuseum/Win2012R2/StolenSzechuan

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT INT TERM

SOURCE=$LOGS/System.evtx
if [ ! -f "$SOURCE" ]; then
  7zz e -y -bso0 -bsp0 -o"$TMP" "$LOGS/StolenSzechuanEventLogs.7z" System.evtx >/dev/null
  SOURCE=$TMP/System.evtx
fi

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BENCH=ON -DKORVANE_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target bench_evtx >/dev/null
BENCH=$BUILD/bench/evtx/bench_evtx

# The large file: the header, then the chunks of the log REPEATS times.
LARGE=$TMP/System-x$REPEATS.evtx
head -c 4096 "$SOURCE" >"$LARGE"
i=0
while [ "$i" -lt "$REPEATS" ]; do
  tail -c +4097 "$SOURCE" >>"$LARGE"
  i=$((i + 1))
done

run() {
  file=$1
  "$BENCH" "$file" 3 | tee "$TMP/ours.txt"
  records=$(sed -n 's/^file .*, \([0-9]*\) records$/\1/p' "$TMP/ours.txt")
  xml=$(sed -n 's/^korvane xml: *\([0-9]*\) records.*/\1/p' "$TMP/ours.txt")
  classic=$(sed -n 's/^korvane classic: *\([0-9]*\) records.*/\1/p' "$TMP/ours.txt")
  /usr/bin/time -f "%U %S %M" -o "$TMP/time.txt" evtxexport -f xml "$file" >/dev/null 2>&1 || true
  read -r user system rss <"$TMP/time.txt"
  awk -v n="$records" -v u="$user" -v s="$system" -v x="$xml" -v c="$classic" -v rss="$rss" 'BEGIN {
    t = u + s; if (t <= 0) t = 0.001
    rate = n / t
    printf "evtxexport -f xml: %10.0f records/s  (%.2f s of processor time, peak memory %d KB)\n", rate, t, rss
    printf "ratio: xml %.1fx (aim 25x), classic %.1fx (aim 50x)\n\n", x / rate, c / rate
  }'
}

echo "== $(basename "$SOURCE") =="
run "$SOURCE"
echo "== its chunks $REPEATS times =="
run "$LARGE"
