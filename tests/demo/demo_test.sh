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
