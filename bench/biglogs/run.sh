#!/usr/bin/env bash
# Big event logs in bounded memory: the 32-bit korvane.exe (under Wine, through qemu where the
# machine cannot execute 32-bit code) and the Linux korvane export the same offline installation
# whose Security.evtx is (1) about 600 MB of real chunks and (2) past 4 GiB (sparse: real chunks
# every 256 MiB), and must give the same rows with status 0. Slow, so not part of ctest.
# Needs the native korvane and korvane-demo-image and the win32 korvane.exe built, and the corpus.
# Logs are made in a temporary folder and removed afterwards; nothing is kept.
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$(pwd)
corpus="${KORVANE_CORPUS:-$top/../shared/corpus}"
sources=("$corpus/evtx/AndrewRathbun__DFIRArtifactMuseum/Win2012R2/StolenSzechuan/Security.evtx"
         "$corpus/evtx/omerbenamram__evtx/security.evtx")
for f in "${sources[@]}"; do [ -f "$f" ] || { echo "skipped: corpus log $f is absent"; exit 0; }; done
native=build/native/src/app/korvane exe=build/win32/src/app/korvane.exe
for f in "$native" build/native/tests/demo/korvane-demo-image "$exe"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "build $f first"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-biglogs.XXXXXX")
trap 'rm -rf "$work"' EXIT
export TZ=UTC WINEPREFIX="$work/prefix"
tools/wine-prefix.sh "$WINEPREFIX" >/dev/null

windows_path() { local p="$1"; echo "Z:${p//\//\\}"; }
status=0
for kind in "600 dense" "4200 sparse"; do
  set -- $kind
  image="$work/image-$1"
  build/native/tests/demo/korvane-demo-image "$image" >/dev/null
  logs=$(find "$image" -ipath '*/winevt/logs' -type d | head -1)
  rm -f "$logs"/[Ss]ecurity.evtx
  layout=(); [ "$2" = sparse ] && layout=(--sparse)
  /usr/bin/python3 bench/biglogs/make_log.py "${layout[@]}" "$logs/Security.evtx" "$1" "${sources[@]}"
  echo "== Security.evtx of $(( $(stat -c %s "$logs/Security.evtx") >> 20 )) MiB ($2)"
  start=$(date +%s)
  "$native" /source "$image" /cfg "$work/linux.cfg" /stab "$work/linux-$1.txt" /sort "Action Time"
  middle=$(date +%s)
  set +e
  tools/wine-run.sh "$exe" /source "$(windows_path "$image")" /cfg "$(windows_path "$work/win32.cfg")" \
    /stab "$(windows_path "$work/win32-$1.txt")" /sort "Action Time"
  code=$?
  set -e
  end=$(date +%s)
  echo "   Linux: $((middle - start)) s; 32-bit korvane.exe: $((end - middle)) s, status $code"
  if [ "$code" -ne 0 ] || ! /usr/bin/python3 bench/biglogs/same_rows.py "$work/linux-$1.txt" "$work/win32-$1.txt"; then
    status=1
  fi
done
wineserver -k >/dev/null 2>&1 || true
exit $status
