#!/usr/bin/python3
"""Compares the rows korvane lists from real System, Application and Security logs with rows
worked out independently from libevtx's reading of the same files (pyevtx).

usage: event_rows_with_libevtx.py KORVANE FILE.evtx...

Each file whose first event names the System, Application or Security channel is put alone in
an otherwise empty installation (as winevt\\Logs\\<channel>.evtx) and exported with /scomma. The
expected rows come from pyevtx's XML of every record and the listed-event table written out here
(log, source, event identifier, event type): time created to the second (UTC, the image has no
SYSTEM hive), description, and for logons and logoffs the account "domain\\user". Prints per file
the rows that agree and the differences; exit status 1 when any file differs.

Needs Debian's python3-libevtx (run with /usr/bin/python3).
"""

import collections
import csv
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import pyevtx

NS = "{http://schemas.microsoft.com/win/2004/08/events/event}"
INFORMATION = 4
ANY = None
# log, source (case ignored), event identifier, event type, description, how the account is made
RULES = [
    ("Security", "microsoft-windows-security-auditing", 4648, ANY, "User Logon", (2, 5)),
    ("Security", "microsoft-windows-security-auditing", 4647, ANY, "User Logoff", (2, 1)),
    ("Application", "system restore", 8194, ANY, "Restore Point Created", None),
    ("Application", "msiinstaller", 1040, ANY, "Windows Installer Started", None),
    ("Application", "msiinstaller", 1042, ANY, "Windows Installer Ended", None),
    ("Application", "application hang", 1002, ANY, "Software stopped responding (hang)", None),
    ("Application", "application error", 1000, ANY, "Software Crash", None),
    ("System", "eventlog", 6005, INFORMATION, "System Started", None),
    ("System", "eventlog", 6006, INFORMATION, "System Shutdown", None),
    ("System", "microsoft-windows-power-troubleshooter", 1, INFORMATION, "Resumed from sleep", None),
    ("System", "microsoft-windows-kernel-power", 42, INFORMATION, "Sleep", None),
    ("System", "tcpip", 4201, INFORMATION, "Network Connected", None),
    ("System", "tcpip", 4202, INFORMATION, "Network Disconnected", None),
]


def event_type(system):
    keywords = int(system.findtext(NS + "Keywords") or "0", 16)
    if keywords & 0x0020000000000000:
        return 8
    if keywords & 0x0010000000000000:
        return 16
    level = int(system.findtext(NS + "Level") or "0")
    return 1 if level in (1, 2) else 2 if level == 3 else 4


def expected_rows(path):
    channel, rows = None, []
    try:
        log = pyevtx.file()
        log.open(path)
    except (IOError, OSError, ValueError):
        return channel, rows  # libevtx cannot open it: nothing to compare with
    for i in range(log.number_of_records):
        try:
            record = log.get_record(i)
            text = record.xml_string.replace("\x00", "")
            root = ET.fromstring(text[text.find("<Event"):] if text.startswith("<?") else text)
        except Exception:
            continue
        system = root.find(NS + "System")
        if system is None:
            continue
        channel = channel or system.findtext(NS + "Channel")
        provider = system.find(NS + "Provider")
        source = provider.get("EventSourceName") or provider.get("Name") or ""
        event_id = int(system.findtext(NS + "EventID") or "0") & 0xFFFF
        created = system.find(NS + "TimeCreated").get("SystemTime", "")
        for log_name, rule_source, rule_id, rule_type, description, account in RULES:
            if (log_name != channel or rule_id != event_id or source.lower() != rule_source
                    or (rule_type is not None and rule_type != event_type(system))):
                continue
            more = ""
            if account:
                strings = [record.get_string(k) or "" for k in range(record.number_of_strings)]
                domain = strings[account[0]] if account[0] < len(strings) else ""
                user = strings[account[1]] if account[1] < len(strings) else ""
                if description == "User Logoff" and len(strings) < 3:
                    domain = user = ""
                more = f"{domain}\\{user}" if user else ""
            rows.append((created[:10] + " " + created[11:19], description, more))
            break
    return channel, rows


def korvane_rows(korvane, path, channel):
    with tempfile.TemporaryDirectory() as work:
        logs = os.path.join(work, "tree", "Windows", "System32", "winevt", "Logs")
        os.makedirs(logs)
        os.makedirs(os.path.join(work, "tree", "Users"))
        os.symlink(os.path.abspath(path), os.path.join(logs, channel + ".evtx"))
        cfg = os.path.join(work, "korvane.cfg")
        with open(cfg, "w", newline="") as f:
            f.write("[General]\r\nReadArchiveFiles=1\r\n")
        out = os.path.join(work, "out.csv")
        subprocess.run([korvane, "/source", os.path.join(work, "tree"), "/cfg", cfg, "/scomma", out],
                       check=True, stderr=subprocess.DEVNULL)
        with open(out, encoding="utf-8", newline="") as f:
            table = list(csv.DictReader(f))
    account_rows = ("User Logon", "User Logoff")
    return [(r["Action Time"], r["Description"], r["More Information"] if r["Description"] in account_rows else "")
            for r in table]


def main():
    korvane, files = sys.argv[1], sys.argv[2:]
    status, agree, total = 0, 0, 0
    for path in files:
        channel, expected = expected_rows(path)
        if channel not in ("System", "Application", "Security"):
            continue
        got = korvane_rows(korvane, path, channel)
        want, have = collections.Counter(expected), collections.Counter(got)
        same = sum((want & have).values())
        agree += same
        total += max(len(expected), len(got))
        line = f"{path}: {channel}, {same} of {len(expected)} rows agree"
        if want != have:
            status = 1
            line += f"; only korvane: {list((have - want).elements())[:3]}; only libevtx: {list((want - have).elements())[:3]}"
        print(line)
    print(f"all: {agree} of {total} rows agree")
    return status


sys.exit(main())
