#!/usr/bin/env bash
# The demonstration end to end: write the installation, export it, and find every one of the
# 22 action types in the report.
set -euo pipefail
demo_image="$1"
korvane="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$demo_image" "$work/image" >/dev/null
"$korvane" /source "$work/image" /cfg "$work/korvane.cfg" /scomma "$work/report.csv"
"$korvane" /source "$work/image" /cfg "$work/korvane.cfg" /shtml "$work/report.html"
# The HTML page is written in UTF-16 with its byte-order mark.
iconv -f UTF-16 -t UTF-8 "$work/report.html" >"$work/report-utf8.html"
grep -q '<table' "$work/report-utf8.html"
report_rows=$(grep -c '<tr><td' "$work/report-utf8.html" || true)
csv_rows=$(($(wc -l <"$work/report.csv") - 1))
[ "$report_rows" -eq "$csv_rows" ] || { echo "HTML has $report_rows rows, CSV $csv_rows"; exit 1; }
# Every trace of the demonstration has a time.
untimed=$(awk -F, 'NR > 1 && $1 == ""' "$work/report.csv" | wc -l)
[ "$untimed" -eq 0 ] || { echo "$untimed rows without a time"; exit 1; }
# Local time is the imaged system's zone (Central European), whatever the zone of this machine:
# the same report under two TZ settings, and one or two hours ahead of the GMT report.
TZ=Asia/Tokyo "$korvane" /source "$work/image" /cfg "$work/korvane.cfg" /scomma "$work/report-tokyo.csv"
cmp -s "$work/report.csv" "$work/report-tokyo.csv" || { echo "the report depends on TZ"; exit 1; }
printf '[General]\r\nShowTimeInGMT=1\r\n' >"$work/gmt.cfg"
"$korvane" /source "$work/image" /cfg "$work/gmt.cfg" /scomma "$work/report-gmt.csv" 2>/dev/null
/usr/bin/python3 - "$work/report.csv" "$work/report-gmt.csv" <<'PY' || exit 1
import csv, datetime, sys
def times(path):
    with open(path, newline='', encoding='utf-8-sig', errors='replace') as f:
        return [datetime.datetime.strptime(row[0], "%Y-%m-%d %H:%M:%S") for row in list(csv.reader(f))[1:]]
local, gmt = times(sys.argv[1]), times(sys.argv[2])
offsets = {round((l - g).total_seconds() / 3600) for l, g in zip(local, gmt)}
if len(local) != len(gmt) or not offsets or not offsets <= {1, 2}:
    sys.exit(f"local times are not Central European: offsets {sorted(offsets)} hours")
PY
missing=0
for description in "Run .EXE file" "Select file in open/save dialog-box" "Open file or folder" \
    "Software Installation" "System Started" "System Shutdown" "Resumed from sleep" \
    "Network Connected" "Network Disconnected" "Software Crash" "Software stopped responding (hang)" "Blue Screen" \
    "User Logon" "User Logoff" "Restore Point Created" "Windows Installer Started" \
    "Windows Installer Ended" "View Folder in Explorer" "Wireless Network Connected" \
    "Wireless Network Disconnected" "Sleep" "Task Run"; do
  if ! grep -qF ",$description," "$work/report.csv" && ! grep -qF ",\"$description\"," "$work/report.csv"; then
    echo "missing: $description"
    missing=$((missing + 1))
  fi
done
[ "$missing" -eq 0 ] && echo "every action type is in the demonstration report"
exit "$missing"
