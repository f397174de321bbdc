#!/usr/bin/env bash
# Builds the Xpress Huffman benchmark optimised and prints decoded MB/s over the corpus's
# compressed prefetch files and over a large buffer from the test encoder.
#   bench/xpress/run.sh [PREFETCH_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-xpress"
folder=${1:-$root/../shared/corpus/prefetch}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BENCH=ON -DKORVANE_TESTS=OFF >/dev/null
cmake --build "$build" --target bench_xpress >/dev/null
"$build/bench/xpress/bench_xpress" "$folder"
