#!/usr/bin/python3
"""Checks a timeline as Timesketch imports it.

usage: timesketch_check.py FILE [--csv] [--expect-field NAME ...] [--min-rows N]

Every record must carry a non-empty "message", a "datetime" in ISO 8601 UTC ending in "Z",
and a non-empty "timestamp_desc". JSON Lines: one JSON object per line, UTF-8 without a
byte-order mark. --csv: comma-delimited with those names in the title line. --expect-field:
a field that at least one record must hold (user, host). Prints the counts it saw.
"""
import csv
import datetime
import json
import sys


def records(path, as_csv):
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"\xef\xbb\xbf"):
        raise SystemExit(f"{path}: starts with a byte-order mark")
    text = data.decode("utf-8")  # strict: the whole file is UTF-8
    if as_csv:
        return list(csv.DictReader(text.splitlines(keepends=True)))
    rows = []
    for number, line in enumerate(text.split("\n"), 1):
        if line == "":
            continue
        row = json.loads(line)
        if not isinstance(row, dict):
            raise SystemExit(f"{path}:{number}: not a JSON object")
        rows.append(row)
    return rows


def main():
    args = sys.argv[1:]
    path = args.pop(0)
    as_csv = "--csv" in args
    expected = [args[i + 1] for i, a in enumerate(args) if a == "--expect-field"]
    minimum = int(args[args.index("--min-rows") + 1]) if "--min-rows" in args else 1
    rows = records(path, as_csv)
    failures = []
    for number, row in enumerate(rows, 1):
        for field in ("message", "timestamp_desc"):
            if not isinstance(row.get(field), str) or not row[field]:
                failures.append(f"row {number}: no {field}: {row}")
        stamp = row.get("datetime")
        if not isinstance(stamp, str) or not stamp.endswith("Z"):
            failures.append(f"row {number}: datetime not UTC with Z: {stamp!r}")
            continue
        try:
            parsed = datetime.datetime.fromisoformat(stamp[:-1] + "+00:00")
        except ValueError:
            failures.append(f"row {number}: datetime not ISO 8601: {stamp!r}")
            continue
        if parsed.utcoffset() != datetime.timedelta(0):
            failures.append(f"row {number}: datetime not in UTC: {stamp!r}")
    for field in expected:
        if not any(row.get(field) for row in rows):
            failures.append(f"no record has a {field}")
    if len(rows) < minimum:
        failures.append(f"{len(rows)} records, expected at least {minimum}")
    for failure in failures[:20]:
        print(f"FAIL: {path}: {failure}")
    if failures:
        return 1
    descriptions = sorted({row["timestamp_desc"] for row in rows})
    print(f"{path}: {len(rows)} records pass; timestamp_desc: {', '.join(descriptions)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
