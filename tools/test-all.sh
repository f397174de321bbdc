#!/usr/bin/env bash
# Every test: installs what is missing, then builds and tests natively, with the sanitizers,
# and as Windows programs under Wine. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
export TZ=UTC
all_started=$(date +%s)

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

# The shipped program is 32-bit, and every Windows test runs as the 32-bit build: natively where
# the machine executes 32-bit code, else with Wine's 32-bit loader under qemu-i386 (tools/wine32/).
# Under qemu the Wine server reads a process's memory at offset addresses, so the few window and
# dialog tests that read process memory (crash report texts, the program's window texts) skip
# there; a 64-bit build of those two test programs runs them as well.
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
runs=("win32:.*")
if ! tools/wine32/native.sh; then
  cmake --preset win64 >/dev/null
  cmake --build --preset win64 -j "$jobs" --target korvane test_window test_dialogs
  runs+=("win64:^(test_window|test_dialogs)$")
fi
for run in "${runs[@]}"; do
  preset=${run%%:*} selection=${run#*:}
  echo "-- $preset: korvane.exe /deleteregkey without a display"
  (unset DISPLAY; tools/wine-run.sh "build/$preset/src/app/korvane.exe" /deleteregkey)
  # The window tests need a display: a fresh Wine server inside a virtual one. One Wine command
  # before ctest starts Wine's own services outside the tests; started by a test they would hold
  # its output pipe open and ctest would wait for ever.
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w || true
  started=$(date +%s)
  xvfb-run -a -s "-screen 0 1280x1024x24" sh -c \
    "wineserver -p </dev/null >/dev/null 2>&1 && tools/wine-run.sh cmd /c exit 0 </dev/null >/dev/null 2>&1; ctest --preset $preset -j $jobs -R '$selection'"
  echo "-- $preset: tests took $(( $(date +%s) - started )) s"
done
echo "== all tests passed in $(( $(date +%s) - all_started )) s =="
