#!/usr/bin/python3
"""Compares what korvane-inspect reads from EVTX files with libevtx (pyevtx and evtxexport).

usage: compare_with_libevtx.py KORVANE_INSPECT FILE...

For every record both sides read, compares the System values (element texts and attributes) and
the data values (EventData Data and Binary, UserData leaf texts and attributes), numbers by value
(libevtx pads hexadecimal numbers), GUIDs ignoring case. Also checks the insertion strings of the
classic view against pyevtx's strings, which also hold the Binary payload and, for UserData,
attribute values. Prints one summary line per file and the first differences; exit status 1 when
any value differs.

Needs Debian's python3-libevtx (run with /usr/bin/python3) and libevtx-utils.
"""

import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

import pyevtx

NS = "{http://schemas.microsoft.com/win/2004/08/events/event}"
HEX = re.compile(r"^0x[0-9a-fA-F]+$")
GUID = re.compile(r"^\{[0-9a-fA-F-]{36}\}$")
CONTROL = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f]")
TIME = re.compile(r"^(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)\.(\d+)Z$")


def norm(text):
    text = (text or "").strip()
    if HEX.match(text):
        return "num:%d" % int(text, 16)
    if GUID.match(text):
        return text.upper()
    m = TIME.match(text)
    if m:  # libevtx gives milliseconds for SYSTEMTIME values
        return m.group(1) + "." + m.group(2).rstrip("0")
    return text


def local(tag):
    return tag.split("}", 1)[-1]


def values_of(xml_text):
    """(system, data): system maps element name to (text, attributes); data lists the values."""
    # Control characters stand in values as they are (Windows does not escape them either);
    # XML parsers refuse them.
    root = ET.fromstring(CONTROL.sub("?", xml_text))
    system = {}
    data = []
    for section in root:
        name = local(section.tag)
        if name == "System":
            for child in section:
                attrs = {k: norm(v) for k, v in child.attrib.items()}
                system[local(child.tag)] = (norm(child.text), attrs)
        elif name in ("EventData", "UserData"):
            for element in section.iter():
                if element is section:
                    continue
                for k, v in sorted(element.attrib.items()):
                    if name == "UserData" or local(element.tag) not in ("Data",) or k != "Name":
                        data.append(("@" + local(element.tag) + "." + k, norm(v)))
                if len(element) == 0:
                    data.append((local(element.tag) + (":" + element.get("Name") if element.get("Name") else ""),
                                 norm(element.text)))
    return system, data


def ours(inspect, path):
    records = {}
    out = subprocess.run([inspect, "evtx", path, "--xml"], capture_output=True, text=True).stdout
    for order, line in enumerate(out.splitlines()):
        item = json.loads(line)
        records[item["record_id"]] = {"xml": item["xml"], "order": order}
    out = subprocess.run([inspect, "evtx", path], capture_output=True, text=True).stdout
    for line in out.splitlines():
        item = json.loads(line)
        records.setdefault(item["record_id"], {})["strings"] = item["strings"]
    return records


def theirs_pyevtx(path):
    records = {}
    f = pyevtx.file()
    f.open(path)
    for i in range(f.number_of_records):
        try:
            r = f.get_record(i)
            xml_text = r.xml_string
            strings = [r.get_string(k) for k in range(r.number_of_strings)]
            records[r.identifier] = {"xml": xml_text, "strings": strings}
        except Exception:
            continue
    f.close()
    return records


def theirs_evtxexport(path, mine):
    """evtxexport's records, matched to ours by their EventRecordID in file order (it prints no
    record header identifiers, and a log may hold records whose EventRecordID differs from their
    header's)."""
    ours_by_event_id = {}
    for rid in sorted(mine, key=lambda r: mine[r].get("order", 0)):
        m = re.search(r"<EventRecordID>(\d+)</EventRecordID>", mine[rid].get("xml", ""))
        if m:
            ours_by_event_id.setdefault(int(m.group(1)), []).append(rid)
    seen = {}
    records = {}
    out = subprocess.run(["evtxexport", "-f", "xml", path], capture_output=True).stdout.decode("utf-8", "replace")
    for chunk in out.split("<Event xmlns")[1:]:
        text = "<Event xmlns" + chunk
        end = text.find("</Event>")
        if end < 0:
            continue
        text = text[: end + len("</Event>")]
        m = re.search(r"<EventRecordID>(\d+)</EventRecordID>", text)
        if m:
            event_id = int(m.group(1))
            index = seen.get(event_id, 0)
            seen[event_id] = index + 1
            candidates = ours_by_event_id.get(event_id, [])
            if index < len(candidates):
                records[candidates[index]] = {"xml": text}
    return records


def libevtx_fault(mine, theirs):
    """Names the known libevtx 20181227 fault that explains a differing value, or None."""
    if mine.startswith("num:") and theirs == mine[4:]:
        return "size_t printed in decimal"
    try:
        a, b = int(mine), int(theirs)
    except ValueError:
        return None
    if a < 0 and b == -((a & 0xFFFFFFFF) & 0x7FFFFFFF):
        return "negative 32-bit integer misprinted"
    if a < 0 and b == -((a & 0xFFFFFFFFFFFFFFFF) & 0x7FFFFFFFFFFFFFFF):
        return "negative 64-bit integer misprinted"
    return None


def explain(d1, d2):
    """The libevtx faults that explain every difference of two data lists, or None."""
    if any(v.startswith("<") and v.endswith(">") for _, v in d1):
        return {"XML text in a value not escaped"}
    if len(d1) != len(d2):
        return None
    if any("\ufffd" in v for _, v in d1) and any("\ufffd" in v for _, v in d2):
        return {"broken UTF-16 converted differently"}
    reasons = set()
    for (k1, v1), (k2, v2) in zip(d1, d2):
        if k1 != k2:
            return None
        if v1 != v2:
            reason = libevtx_fault(v1, v2)
            if reason is None:
                return None
            reasons.add(reason)
    return reasons


def strings_agree(mine, libevtx):
    """libevtx adds the Binary payload (and UserData attribute values): ours must be what is left
    once those are removed, in order."""
    if mine == libevtx:
        return True
    if any("\ufffd" in m for m in mine):
        return True  # broken UTF-16: libevtx drops characters after a lone surrogate
    it = iter([norm(s) for s in libevtx])
    return all(any(norm(m) == x for x in it) for m in mine)


def compare(inspect, path):
    mine = ours(inspect, path)
    oracles = {"pyevtx": theirs_pyevtx(path), "evtxexport": theirs_evtxexport(path, mine)}
    problems = []
    explained = {}
    counts = {}
    for oracle, theirs in oracles.items():
        both = sorted(set(mine) & set(theirs))
        counts[oracle] = (len(theirs), len(both))
        for rid in both:
            if "xml" not in mine[rid]:
                continue
            try:
                s1, d1 = values_of(mine[rid]["xml"])
                s2, d2 = values_of(theirs[rid]["xml"])
            except ET.ParseError as e:
                try:
                    values_of(mine[rid]["xml"])
                except ET.ParseError:
                    problems.append("%s record %d: our XML does not parse: %s" % (oracle, rid, e))
                    continue
                explained["their XML does not parse (values not escaped)"] = explained.get(
                    "their XML does not parse (values not escaped)", 0) + 1
                continue
            if s1 != s2:
                diff = {k: (s1.get(k), s2.get(k)) for k in set(s1) | set(s2) if s1.get(k) != s2.get(k)}
                problems.append("%s record %d System differs: %s" % (oracle, rid, diff))
            if d1 != d2:
                reasons = explain(d1, d2)
                if reasons:
                    for reason in reasons:
                        explained[reason] = explained.get(reason, 0) + 1
                    continue
                problems.append("%s record %d data differs:\n   ours   %s\n   theirs %s" % (oracle, rid, d1, d2))
            if oracle == "pyevtx" and "strings" in mine[rid] and not theirs[rid]["strings"] and "<UserData>" in mine[rid]["xml"]:
                explained["no strings for UserData"] = explained.get("no strings for UserData", 0) + 1
            elif oracle == "pyevtx" and "strings" in mine[rid] and not strings_agree(mine[rid]["strings"], theirs[rid]["strings"]):
                problems.append("pyevtx record %d strings differ:\n   ours   %s\n   theirs %s" %
                                (rid, mine[rid]["strings"], theirs[rid]["strings"]))
    only_theirs = sorted(set(oracles["pyevtx"]) - set(mine))
    print("%s: ours %d records; pyevtx %d (%d compared); evtxexport %d (%d compared); %d differences%s%s" % (
        path, len(mine), counts["pyevtx"][0], counts["pyevtx"][1], counts["evtxexport"][0], counts["evtxexport"][1],
        len(problems), ("; pyevtx only: %s" % only_theirs[:10]) if only_theirs else "",
        "".join("; libevtx fault x%d: %s" % (n, r) for r, n in sorted(explained.items()))))
    for p in problems[:8]:
        print("  " + p)
    return not problems


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    ok = True
    for path in sys.argv[2:]:
        ok = compare(sys.argv[1], path) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
