#!/usr/bin/env bash
# The main job, on data the project makes itself: builds korvane, writes the demonstration
# installation (a small offline Windows tree in which every kind of action occurs), reads it
# with korvane into an HTML and a comma-delimited report, and counts the rows of each kind.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

tools/bootstrap.sh
echo "== building korvane =="
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target korvane korvane-demo-image

out="${1:-$top/out/demo}"
rm -rf "$out"
mkdir -p "$out"
image="$out/installation"
echo "== writing the demonstration installation into $image =="
build/native/tests/demo/korvane-demo-image "$image" >/dev/null

echo "== reading it with korvane =="
build/native/src/app/korvane /source "$image" /cfg "$out/korvane.cfg" /shtml "$out/report.html" /sort "~Action Time"
build/native/src/app/korvane /source "$image" /cfg "$out/korvane.cfg" /scomma "$out/report.csv" /sort "~Action Time"

echo
echo "Reports:"
echo "  $out/report.html"
echo "  $out/report.csv"
echo
echo "Rows of each action type:"
/usr/bin/python3 - "$out/report.csv" <<'PY'
import csv, collections, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig', errors='replace') as f:
    rows = list(csv.reader(f))
header, body = rows[0], rows[1:]
column = header.index("Description") if "Description" in header else 1
counts = collections.Counter(row[column] for row in body if len(row) > column)
for description, count in sorted(counts.items()):
    print(f"  {count:5d}  {description}")
print(f"  {len(body):5d}  rows in all, {len(counts)} action types")
PY
