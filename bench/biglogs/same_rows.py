#!/usr/bin/python3
"""same_rows.py LINUX.txt WINDOWS.txt: whether two tab-delimited exports hold the same rows. The
Windows program writes times in the machine's date format ("7/8/2016 6:15:51 PM" under Wine's
English locale), the Linux program as "2016-07-08 18:15:51": times are compared as instants."""
import re, sys
from datetime import datetime

WINDOWS_TIME = re.compile(r'\b(\d{1,2})/(\d{1,2})/(\d{4}) (\d{1,2}):(\d{2}):(\d{2}) ([AP]M)\b')

def iso(match):
    month, day, year, hour, minute, second, half = match.groups()
    hour = int(hour) % 12 + (12 if half == 'PM' else 0)
    return datetime(int(year), int(month), int(day), hour, int(minute), int(second)).strftime('%Y-%m-%d %H:%M:%S')

def rows(path):
    text = open(path, 'rb').read().decode('utf-16')
    return [WINDOWS_TIME.sub(iso, line) for line in text.splitlines()]

a, b = rows(sys.argv[1]), rows(sys.argv[2])
if a == b:
    print(f'   same {len(a) - 1} rows')
    sys.exit(0)
first = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
print(f'   DIFFERENT: {len(a) - 1} rows from Linux, {len(b) - 1} from korvane.exe; first difference at line {first + 1}:')
print('   Linux:       ' + (a[first] if first < len(a) else '(none)'))
print('   korvane.exe: ' + (b[first] if first < len(b) else '(none)'))
sys.exit(1)
