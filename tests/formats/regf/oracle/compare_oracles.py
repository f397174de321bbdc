#!/usr/bin/python3
"""Compares what korvane-inspect reads from registry hives with reglookup and pyregf.

Run with Debian's /usr/bin/python3 (pyregf belongs to it):
  tests/formats/regf/oracle/compare_oracles.py build/native/tools/inspect/korvane-inspect [HIVE...]
Without hives it takes the undamaged hives of the corpus (unpacking the .xz ones into a
temporary folder). Logs are not replayed (--no-logs): the other tools read hives as they are.

For each hive it prints the counts and every disagreement, sorted into kinds, with the
opinion of the third tool where it has one, so that the side in error can be told:
  key-missing / key-extra      a key path one side has and the other lacks
  time                         a different last-write time (reglookup: to the second only)
  value-missing / value-extra  a value one side has and the other lacks
  type / data                  same value, different type or data
Value data is compared in korvane-inspect's form (text for strings, numbers for DWORD and
QWORD, hex for the rest), cut to the size the value declares.
"""

import datetime
import json
import os
import re
import subprocess
import sys
import tempfile

import pyregf

CORPUS = os.environ.get("KORVANE_CORPUS", os.path.join(os.path.dirname(__file__), "../../../../../shared/corpus"))

UNDAMAGED = [
    "log2timeline__plaso/NTUSER-CCLEANER.DAT", "log2timeline__plaso/NTUSER-RunTests.DAT",
    "log2timeline__plaso/NTUSER-WIN7.DAT", "log2timeline__plaso/NTUSER.DAT",
    "log2timeline__plaso/regf/100_sub_keys.hiv", "log2timeline__plaso/regf/NTUSER.DAT",
    "log2timeline__plaso/regf/SAM", "log2timeline__plaso/regf/UsrClass.dat",
    "log2timeline__plaso/winreg/win10-Amcache.hve",
    "mkorman90__regipy/BCD", "mkorman90__regipy/NTUSER-WSL.DAT", "mkorman90__regipy/NTUSER.DAT",
    "mkorman90__regipy/SAM", "mkorman90__regipy/ntuser_software_partial", "mkorman90__regipy/SYSTEM.xz",
    "msuhanov__yarp/hives_for_tests/EmptyHive", "msuhanov__yarp/hives_for_tests/BigDataHive",
    "msuhanov__yarp/hives_for_tests/UnicodeHive", "msuhanov__yarp/hives_for_tests/StringValuesHive",
    "msuhanov__yarp/hives_for_tests/MultiSzHive", "msuhanov__yarp/hives_for_tests/ExtendedASCIIHive",
    "msuhanov__yarp/hives_for_tests/ManySubkeysHive", "msuhanov__yarp/hives_for_tests/NewFlagsHive",
    "msuhanov__yarp/hives_for_tests/OffHive", "msuhanov__yarp/hives_for_tests/NewDirtyHive1/RecoveredHive_Windows10",
    "msuhanov__yarp/hives_for_tests/OldDirtyHive/RecoveredHive_Windows7",
]


def iso(filetime):
    seconds, ticks = divmod(filetime, 10_000_000)
    moment = datetime.datetime(1601, 1, 1) + datetime.timedelta(seconds=seconds)
    return moment.strftime("%Y-%m-%dT%H:%M:%S") + ".%07dZ" % ticks


def utf16(data):
    return data[: len(data) // 2 * 2].decode("utf-16-le", errors="replace")


def render(value_type, data):
    """Value data in korvane-inspect's JSON form."""
    if (value_type == 4 and len(data) == 4) or (value_type == 11 and len(data) == 8):
        return int.from_bytes(data, "little")
    if value_type in (1, 2):
        return utf16(data).split("\0")[0]
    if value_type == 7:
        texts = []
        for text in utf16(data).split("\0"):
            if not text:
                break
            texts.append(text)
        return texts
    return data.hex()


def ours(inspect, hive):
    out = subprocess.run([inspect, "regf", hive, "--no-logs"], capture_output=True, check=True).stdout
    keys, values = {}, {}
    for line in out.decode("utf-8").splitlines()[1:]:
        record = json.loads(line)
        if "value" in record:
            values[(record["key"].lower(), record["value"].lower())] = (record["type"], record["data"])
        else:
            keys[record["key"].lower()] = record["last_written"]
    return keys, values


def by_pyregf(hive):
    regf = pyregf.file()
    regf.open(hive)
    keys, values = {}, {}

    def walk(key, path):
        keys[path.lower()] = iso(key.get_last_written_time_as_integer())
        for i in range(key.number_of_values):
            value = key.get_value(i)
            name = value.name or ""
            try:
                data = value.data or b""
                data = data[: value.data_size]  # bytes past the declared size are not the value's
                rendered = render(value.type, data)
            except (IOError, OSError):
                rendered = None
            values[(path.lower(), name.lower())] = (value.type, rendered)
        for i in range(key.number_of_sub_keys):
            sub = key.get_sub_key(i)
            walk(sub, sub.name if not path else path + "\\" + sub.name)

    walk(regf.get_root_key(), "")
    regf.close()
    return keys, values


REGLOOKUP_TYPES = {"NONE": 0, "SZ": 1, "EXPAND_SZ": 2, "BINARY": 3, "DWORD": 4, "DWORD_BE": 5, "LINK": 6,
                   "MULTI_SZ": 7, "RSRC_LIST": 8, "RSRC_DESC": 9, "RSRC_REQ_LIST": 10, "QWORD": 11}


def unquote(text):
    return re.sub(rb"%([0-9A-Fa-f]{2})", lambda m: bytes([int(m.group(1), 16)]), text)


def name_of(raw):
    # reglookup prints names as stored: one byte per character, or UTF-16LE.
    if len(raw) % 2 == 0 and raw and (b"\0" in raw[1::2] or any(b < 0x20 for b in raw[::2] + raw[1::2])):
        try:
            return raw.decode("utf-16-le")
        except UnicodeDecodeError:
            pass
    return raw.decode("latin-1")


def by_reglookup(hive):
    run = subprocess.run(["reglookup", "-i", hive], capture_output=True)
    raw_quoted = set(re.findall(rb"While quoting value for '(.*?)'", run.stderr))
    keys, values = {}, {}
    for line in run.stdout.splitlines()[1:]:
        fields = line.split(b",")
        if len(fields) != 4:
            continue
        path, kind, data, mtime = fields
        parts = [name_of(unquote(p)) for p in path.split(b"/")[1:]]
        if kind == b"KEY":
            key = "\\".join(p for p in parts if p != "" or len(parts) > 1)
            keys[key.lower()] = mtime.decode().replace(" ", "T")
            continue
        key, name = "\\".join(parts[:-1]).lower(), parts[-1].lower()
        value_type = REGLOOKUP_TYPES.get(kind.decode(), None)
        if value_type is None:
            value_type = int(kind.decode().split("-")[-1], 16) if kind.startswith(b"0x") else -1
        raw = b"" if data == b"(null)" else unquote(data)  # reglookup's word for no data
        if value_type in (4, 5) and data.startswith(b"0x"):
            rendered = int(data, 16) if value_type == 4 else data.decode()
        elif value_type == 11 and data.startswith(b"0x"):
            rendered = int(data, 16)
        elif value_type in (1, 2, 7):
            if path in raw_quoted or not raw:
                rendered = render(value_type, raw)
            elif value_type == 7:
                rendered = raw.decode("utf-8", "replace")  # the strings joined with "|"
            else:
                rendered = raw.decode("utf-8", "replace")
        else:
            rendered = raw.hex()
        values[(key, name)] = (value_type, rendered)
    return keys, values


def compare(label, mine, theirs, other, kind_key, limit=8):
    """Disagreements of `mine` with `theirs`; `other` is the third opinion."""
    problems = {}

    def note(kind, what):
        problems.setdefault(kind, []).append(what)

    (my_keys, my_values), (their_keys, their_values) = mine, theirs
    other_keys, other_values = other
    for key in my_keys.keys() - their_keys.keys():
        note("key-extra", key)
    for key in their_keys.keys() - my_keys.keys():
        note("key-missing", key)
    for key in my_keys.keys() & their_keys.keys():
        if not kind_key(my_keys[key], their_keys[key]):
            note("time", f"{key}: ours {my_keys[key]} {label} {their_keys[key]} third {other_keys.get(key)}")
    for value in my_values.keys() - their_values.keys():
        note("value-extra", value)
    for value in their_values.keys() - my_values.keys():
        note("value-missing", value)
    for value in my_values.keys() & their_values.keys():
        (my_type, my_data), (their_type, their_data) = my_values[value], their_values[value]
        if my_type != their_type and their_type != -1:
            note("type", f"{value}: ours {my_type} {label} {their_type}")
        elif my_data != their_data and not (label == "reglookup" and my_type == 7 and isinstance(their_data, str)
                                            and "|".join(my_data) == their_data):
            third = other_values.get(value, (None, "<none>"))[1]
            verdict = "third agrees with ours" if third == my_data else (
                "third agrees with " + label if third == their_data else "third differs")
            mine_text, their_text = str(my_data), str(their_data)
            at = next((i for i, (a, b) in enumerate(zip(mine_text, their_text)) if a != b),
                      min(len(mine_text), len(their_text)))
            start = max(0, at - 20)
            note("data", f"{value}: from character {at}: ours {mine_text[start:at + 40]!r} {label} "
                         f"{their_text[start:at + 40]!r} ({verdict})")
    for kind in sorted(problems):
        print(f"    {label} {kind}: {len(problems[kind])}")
        for what in sorted(map(str, problems[kind]))[:limit]:
            print(f"      {what}")
    return sum(len(v) for v in problems.values())


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    inspect = sys.argv[1]
    temp = tempfile.TemporaryDirectory()
    hives = sys.argv[2:]
    if not hives:
        for relative in UNDAMAGED:
            path = os.path.join(CORPUS, "registry", relative)
            if path.endswith(".xz"):
                target = os.path.join(temp.name, os.path.basename(path)[:-3])
                with open(target, "wb") as out:
                    subprocess.run(["xz", "-dc", path], stdout=out, check=True)
                path = target
            hives.append(path)
    total = 0
    for hive in hives:
        mine = ours(inspect, hive)
        print(f"{hive}: {len(mine[0])} keys, {len(mine[1])} values")
        try:
            py = by_pyregf(hive)
        except (IOError, OSError) as error:
            print(f"    pyregf cannot read it: {error}")
            py = ({}, {})
        rl = by_reglookup(hive)
        total += compare("pyregf", mine, py, rl, lambda a, b: a == b)
        total += compare("reglookup", mine, rl, py, lambda a, b: a[:19] == b[:19])
    print(f"{total} disagreements")
    return 0


if __name__ == "__main__":
    sys.exit(main())
