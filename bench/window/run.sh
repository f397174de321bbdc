#!/usr/bin/env bash
# Builds the window benchmark for 64-bit Windows and runs it under Wine inside a virtual
# display: a million rows through the main window (first paint, sorts, scrolling, the quick
# filter from the last keystroke to the repainted list).
#   bench/window/run.sh [ROWS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/bench-window"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BENCH=ON -DKORVANE_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" >/dev/null
cmake --build "$build" --target bench_window | grep -v "^\[" || true
[ -x "$build/bench/window/bench_window.exe" ] || { echo "bench_window did not build" >&2; exit 1; }
export WINEPREFIX="${WINEPREFIX:-$(mktemp -d "${TMPDIR:-/tmp}/korvane-bench-wine.XXXXXX")}"
[ -f "$WINEPREFIX/system.reg" ] || "$root/tools/wine-prefix.sh" "$WINEPREFIX" >/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" "$root/tools/wine-run.sh" "$build/bench/window/bench_window.exe" "$@"
