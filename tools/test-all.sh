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

# The shipped program is 32-bit, and its tests run as the 32-bit build: natively where the machine
# executes 32-bit code, else with Wine's 32-bit loader under qemu-i386 (tools/wine32/). Emulated,
# they are slower, so there the 32-bit run takes what only the shipped program can show (the
# window, dialogs, commands, the framework and its fault guard, the program itself, the live
# platform with WOW64) and a 64-bit build of the same code runs the rest (readers, sources, list,
# settings: code that is the same at either width and is tested natively as well). The window
# and dialog programs run in both: their tests that read process memory through the Wine server
# (crash report texts, the program's window texts) skip under qemu, which offsets the addresses.
# KORVANE_I686_TESTS=all runs everything as 32-bit.
i686_tests='^(test_window|test_dialogs|test_commands|test_ui|test_app|test_platform_win32.*)$'
win64_leaves='^(test_commands|test_ui|test_app|test_platform_win32.*)$'
if tools/wine32/native.sh || [ "${KORVANE_I686_TESTS:-}" = all ]; then
  i686_tests='.*'
fi
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
runs=("win32:$i686_tests")
if [ "$i686_tests" != '.*' ]; then
  cmake --preset win64 >/dev/null
  cmake --build --preset win64 -j "$jobs"
  runs+=("win64:-$win64_leaves")
fi
for run in "${runs[@]}"; do
  preset=${run%%:*} selection=${run#*:}
  if [ "${selection#-}" != "$selection" ]; then filter=(-E "${selection#-}"); else filter=(-R "$selection"); fi
  echo "-- $preset: korvane.exe /deleteregkey without a display"
  (unset DISPLAY; tools/wine-run.sh "build/$preset/src/app/korvane.exe" /deleteregkey)
  # The window tests need a display: a fresh Wine server inside a virtual one. One Wine command
  # before ctest starts Wine's own services outside the tests; started by a test they would hold
  # its output pipe open and ctest would wait for ever.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w || true
  started=$(date +%s)
  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c \
    "wineserver -p </dev/null >/dev/null 2>&1 && tools/wine-run.sh cmd /c exit 0 </dev/null >/dev/null 2>&1; ctest --preset $preset -j $jobs ${filter[*]@Q}"
  echo "-- $preset: tests took $(( $(date +%s) - started )) s"
done
echo "== all tests passed =="
