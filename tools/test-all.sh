#!/usr/bin/env bash
# Every test: installs what is missing, then builds and tests natively, with the sanitizers,
# and as 32-bit Windows under Wine. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

tools/bootstrap.sh

echo "== native =="
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== native with sanitizers =="
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset native-asan -j "$jobs"

echo "== 32-bit Windows under Wine =="
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/korvane-wine.XXXXXX")
export WINEPREFIX
trap 'WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
tools/wine-prefix.sh "$WINEPREFIX" >/dev/null
wineserver -p
wine cmd /c exit 0 >/dev/null 2>&1 || true
ctest --preset win32 -j "$jobs"
echo "== all tests passed =="
