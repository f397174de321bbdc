#!/usr/bin/env bash
# Builds the list benchmark optimised and prints, for a million rows of the action table, the
# time and peak memory of the load, of each sort (every column, both directions) and of each
# export, and whether the aims hold (peak memory under 300 MB, every sort under 2 s of
# processor time). No other tool does this; the figures are ours alone.
#   bench/listview/run.sh [ROWS] [--file PATH]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-listview"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_BENCH=ON -DKORVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_listview >/dev/null
"$build/bench/listview/bench_listview" "$@"
