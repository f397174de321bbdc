#!/usr/bin/env bash
# Every test: installs what is missing, then builds and tests natively, with the sanitizers,
# and as Windows programs under Wine. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export TZ=UTC

tools/bootstrap.sh

echo "== native =="
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

echo "== native with sanitizers =="
cmake --preset native-asan >/dev/null
cmake --build --preset native-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset native-asan -j "$jobs"

echo "== Windows under Wine =="
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/korvane-wine.XXXXXX")
export WINEPREFIX
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
tools/wine-prefix.sh "$WINEPREFIX" >/dev/null

# The shipped program is 32-bit. It must build everywhere; its tests run where the machine can
# execute 32-bit code, and otherwise from a 64-bit build of the same code.
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs" --target korvane
if (unset DISPLAY; tools/wine-run.sh build/win32/src/app/korvane.exe /deleteregkey) >/dev/null 2>&1; then
  cmake --build --preset win32 -j "$jobs"
  windows_presets=(win32)
else
  echo "this machine cannot run 32-bit Windows programs under Wine: the Windows tests run as a 64-bit build"
  cmake --preset win64 >/dev/null
  cmake --build --preset win64 -j "$jobs"
  windows_presets=(win64)
fi
for preset in "${windows_presets[@]}"; do
  echo "-- $preset: korvane.exe /deleteregkey without a display"
  (unset DISPLAY; tools/wine-run.sh "build/$preset/src/app/korvane.exe" /deleteregkey)
  # The window tests need a display: a fresh Wine server inside a virtual one. One Wine command
  # before ctest starts Wine's own services outside the tests; started by a test they would hold
  # its output pipe open and ctest would wait for ever.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w || true
  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c \
    "wineserver -p </dev/null >/dev/null 2>&1 && tools/wine-run.sh cmd /c exit 0 </dev/null >/dev/null 2>&1; ctest --preset $preset -j $jobs"
done
echo "== all tests passed =="
