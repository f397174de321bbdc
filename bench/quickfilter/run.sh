#!/usr/bin/env bash
# Builds the quick filter's benchmark optimised and prints the time of one filter application
# (filterRows and the view update) for a typical text in each mode over a million action rows,
# and of a full sort. No other tool does this; the figures are ours alone.
#   bench/quickfilter/run.sh [ROWS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-quickfilter"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BENCH=ON -DKORVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_quickfilter >/dev/null
"$build/bench/quickfilter/bench_quickfilter" "$@"
