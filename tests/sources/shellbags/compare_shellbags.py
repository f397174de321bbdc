#!/usr/bin/python3
"""Folder rows of real user hives: Korvane beside an independent decoding.

For each hive of the corpus that holds ShellBags, the hive is placed in a throw-away
installation (no SOFTWARE or SYSTEM hive, as in a triage copy of one profile) and Korvane's
command line exports its "View Folder in Explorer" rows. The same hive is walked here with
pyregf, its shell items decoded with pyfwsi (libfwsi) and, for the classes pyfwsi does not
know, with the small decoder below, written from the public shell-item format notes. Paths are
joined as the shell joins them. Every disagreement is printed; known and explained ones are
listed in EXPLAINED and do not fail the run.

usage: compare_shellbags.py KORVANE [CORPUS]    (exit 77: skipped)
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

try:
    import pyfwsi
    import pyregf
except ImportError:
    print("skipped: pyregf/pyfwsi not installed (python3-libregf, python3-libfwsi)")
    sys.exit(77)

# (hive under registry/, its kind, the profile's folder in the installation)
HIVES = [
    ("EricZimmerman__Registry/Acronis_0x52_Usrclass.dat", "classes", "Users/a"),
    ("EricZimmerman__Registry/UsrClassDeletedBags.dat", "classes", "Users/u"),
    ("strozfriedberg__notatin/win7_ntuser.dat", "user", "Users/jmroberts"),
    ("williballenthin__shellbags/UsrClass.dat", "classes", "Users/w"),
    ("log2timeline__plaso/NTUSER-WIN7.DAT", "user", "Users/nfury"),
    ("log2timeline__plaso/NTUSER.DAT", "user", "Documents and Settings/joe"),
    ("log2timeline__plaso/regf/UsrClass.dat", "classes", "Users/bperry"),
    ("log2timeline__plaso/regf/NTUSER.DAT", "user", "Users/bperry"),
    ("log2timeline__plaso/NTUSER-CCLEANER.DAT", "user", "Users/CCleaner"),
    ("mkorman90__regipy/NTUSER-WSL.DAT", "user", "Users/admin"),
    ("mkorman90__regipy/NTUSER.DAT", "user", "Users/r"),
    ("strozfriedberg__notatin/NTUSER.DAT", "user", "Users/Patrick"),
]
# A classes hive needs its user's NTUSER.DAT beside it: a Windows 7 one holding only the
# standard "User Shell Folders" values (%USERPROFILE%\Desktop, ...) and no ShellBags.
COMPANION = "log2timeline__plaso/NTUSER-RunTests.DAT"

# Disagreements looked into by hand: (hive, path) -> who is right and why.
SEARCH_RESULTS = ("pyfwsi does not decode the search-results root item (class 0x1F, signature 0x23A3DFD5, "
                  "10383 bytes), so the independent walk stops there; the item below it (class 0x00, "
                  "signature 0x10141981) stores its path in property {1E3EE840-...},8 (read by hand at "
                  "0x123), which is the path the shell gives a search result: Korvane is right")
EXPLAINED = {
    ("strozfriedberg__notatin/win7_ntuser.dat", "\\\\nycelox02\\data\\_Virtual Machines\\Pristine"): SEARCH_RESULTS,
    ("strozfriedberg__notatin/win7_ntuser.dat",
     "\\\\nycelox02\\data\\_Virtual Machines\\Pristine\\Windows 7 x64 Self Study"): SEARCH_RESULTS,
}

ROOTS = {
    "user": ["Software\\Microsoft\\Windows\\ShellNoRoam", "Software\\Microsoft\\Windows\\Shell"],
    "classes": ["Local Settings\\Software\\Microsoft\\Windows\\Shell"],
}
GENERIC_TYPE = "{5c4f28b5-f869-4e84-8e60-f11db97c5cc7}"

# Shell folders by identifier: ("computer" | "network" | value name under Shell Folders with
# its default below the profile | None for places outside the file system).
MY_COMPUTER = "20d04fe0-3aea-1069-a2d8-08002b30309d"
NETWORK = ("208d2c60-3aea-1069-a2d7-08002b30309d", "f02c1a0d-be21-4350-88b0-7367fc96ef3c")
FOLDERS = {
    "59031a47-3f72-44a7-89c5-5595fe6b30ee": (None, ""),  # the profile itself
    "5e6c858f-0e22-4760-9afe-ea3317b67173": (None, ""),
    "b4bfcc3a-db2c-424c-b029-7fe99a87c641": ("Desktop", "Desktop"),
    "450d8fba-ad25-11d0-98a8-0800361b1103": ("Personal", "Documents"),
    "fdd39ad0-238f-46af-adb4-6c85480369c7": ("Personal", "Documents"),
    "d3162b92-9365-467a-956b-92703aca08af": ("Personal", "Documents"),
    "a8cdff1c-4878-43be-b5fd-f8091c1c60d0": ("Personal", "Documents"),
    "374de290-123f-4565-9164-39c4925e467b": ("{374DE290-123F-4565-9164-39C4925E467B}", "Downloads"),
    "088e3905-0323-4b02-9826-5d99428e115f": ("{374DE290-123F-4565-9164-39C4925E467B}", "Downloads"),
    "4bd8d571-6d19-48d3-be97-422220080e43": ("My Music", "Music"),
    "3dfdf296-dbec-4fb4-81d1-6a3438bcf4de": ("My Music", "Music"),
    "1cf1260c-4dd0-4ebb-811f-33c572699fde": ("My Music", "Music"),
    "33e28130-4e1e-4676-835a-98395c3bc3bb": ("My Pictures", "Pictures"),
    "24ad3ad4-a569-4530-98e1-ab02f9417aa8": ("My Pictures", "Pictures"),
    "3add1653-eb32-4cb0-bbd7-dfa0abb5acca": ("My Pictures", "Pictures"),
    "18989b1d-99b5-455b-841c-ab7c74e4ddfc": ("My Video", "Videos"),
    "f86fa3ab-70d2-4fc7-9c99-fcbf05467f3a": ("My Video", "Videos"),
    "a0953c92-50dc-43bf-be83-3742fed03c9c": ("My Video", "Videos"),
    "31c0dd25-9439-4f12-bf41-7ff4eda38722": ("{31C0DD25-9439-4F12-BF41-7FF4EDA38722}", "3D Objects"),
    "0db7e03f-fc29-4dc6-9020-ff41b59e513a": ("{31C0DD25-9439-4F12-BF41-7FF4EDA38722}", "3D Objects"),
    "018d5c66-4533-4307-9b53-224de2ed1fe6": ("onedrive", "OneDrive"),
}


def u16(d, o):
    return struct.unpack_from("<H", d, o)[0] if o + 2 <= len(d) else None


def u32(d, o):
    return struct.unpack_from("<I", d, o)[0] if o + 4 <= len(d) else None


def guid_at(d, o):
    a, b, c = struct.unpack_from("<IHH", d, o)
    rest = d[o + 8:o + 16].hex()
    return "%08x-%04x-%04x-%s-%s" % (a, b, c, rest[:4], rest[4:])


def utf16z(d, o):
    end = o
    while end + 1 < len(d) and d[end:end + 2] != b"\0\0":
        end += 2
    return d[o:end].decode("utf-16-le", "replace")


def ansiz(d, o):
    end = d.find(b"\0", o)
    return d[o:end if end >= 0 else len(d)].decode("cp1252", "replace")


def long_name(d):
    """The long name of the first 0xBEEF0004 block in d, by the block's own version."""
    at = d.find(b"\x04\x00\xef\xbe")
    if at < 4:
        return None
    version = u16(d, at - 2)
    o = at - 4 + 18 + (18 if version >= 7 else 0) + 2 + (4 if version >= 9 else 0) + (4 if version >= 8 else 0)
    return utf16z(d, o) if version >= 3 else None


def stored_path(d):
    """A 0x10141981 item's path: property 8 of storage {1E3EE840-...} (VT_LPWSTR)."""
    fmt = bytes.fromhex("40e83e1e2bbc6c4782372acd1a839b22")
    at = d.find(b"1SPS" + fmt)
    while at >= 0:
        o = at + 20
        while o + 13 <= len(d):
            size = u32(d, o)
            if not size:
                break
            if u32(d, o + 4) == 8 and u16(d, o + 9) == 0x1F:
                return utf16z(d, o + 17)
            o += size
        at = d.find(b"1SPS" + fmt, at + 1)
    return None


def archive_name(d):
    o, texts = 46, []
    for _ in range(2):
        n = u32(d, o)
        if not n:
            return None
        texts.append(d[o + 4:o + 4 + 2 * n].decode("utf-16-le").rstrip("\0"))
        o += 4 + 2 * n
    return texts[1] or texts[0]


def decode(d):
    """(kind, value) of one shell item."""
    if len(d) < 3:
        return ("other", None)
    cls = d[2]
    if cls == 0x1F and u32(d, 6) == 0xF5A6B710:
        return ("volume", ansiz(d, 13))
    if cls == 0x2E and len(d) >= 20:
        return ("computer_folder", guid_at(d, 4))
    if cls in (0x00, 0x74) and u32(d, 6) == 0x23FEBBEE and u16(d, 12) == 16:
        return ("known_folder", guid_at(d, 14))
    if cls in (0x00, 0x01) and u32(d, 6) == 0x10141981:
        return ("stored", stored_path(d))
    if cls == 0x52:
        return ("archive", archive_name(d))
    if cls == 0x74 and d[6:10] == b"CFSF":
        inner = d[12]
        if inner & 0x70 == 0x30:
            return ("entry", long_name(d) or ansiz(d, 24))
        return ("other", None)
    items = pyfwsi.item_list()
    try:
        items.copy_from_byte_stream(d + b"\0\0")
        item = items.get_item(0)
    except (IOError, OSError):
        return ("other", None)
    if isinstance(item, pyfwsi.root_folder):
        return ("root", item.shell_folder_identifier)
    if isinstance(item, pyfwsi.volume):
        return ("volume", item.name) if item.name else ("other", None)
    if isinstance(item, pyfwsi.file_entry):
        for block in item.extension_blocks:
            if isinstance(block, pyfwsi.file_entry_extension) and block.long_name:
                return ("entry", block.long_name)
        return ("entry", item.name)
    if isinstance(item, pyfwsi.network_location):
        return ("network", item.location)
    return ("other", None)


class Folders:
    """The user's shell folders: the hive's own values, else the profile's standard layout."""

    def __init__(self, ntuser, profile):
        self.values = {}
        self.profile = profile
        if ntuser:
            # "Shell Folders" (the expanded copy) wins over "User Shell Folders".
            for key in ("User Shell Folders", "Shell Folders"):
                k = ntuser.get_key_by_path("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\" + key)
                for v in (k.values if k else []):
                    try:
                        self.values[v.name.lower()] = v.get_data_as_string().replace("%USERPROFILE%", profile)
                    except (IOError, OSError):
                        pass
            k = ntuser.get_key_by_path("Software\\Microsoft\\OneDrive")
            v = k.get_value_by_name("UserFolder") if k else None
            if v:
                self.values["onedrive"] = v.get_data_as_string()

    def path(self, guid):
        value, below = FOLDERS[guid]
        if value is None:
            return self.profile + ("\\" + below if below else "")
        return self.values.get(value.lower()) or self.profile + "\\" + below


def step(state, d, folders):
    """The (place, path) after one more item; place None: no path here or below."""
    place, path = state
    if place is None:
        return state
    kind, value = decode(d)
    if kind == "root" and place == "desktop":
        if value == MY_COMPUTER:
            return ("computer", None)
        if value in NETWORK:
            return ("network", None)
        if value in FOLDERS:
            return ("folder", folders.path(value))
        return ("virtual", None)
    if kind == "volume" and place in ("desktop", "computer") and len(value) >= 2 and value[1] == ":":
        return ("folder", value[:2] + "\\")
    if kind == "computer_folder" and place == "computer":
        return ("folder", folders.path(value)) if value in FOLDERS else ("virtual", None)
    if kind == "known_folder" and place not in ("computer", "network"):
        return ("folder", folders.path(value)) if value in FOLDERS else ("virtual", None)
    if kind == "stored" and value and (value[1:3] == ":\\" or value.startswith("\\\\")):
        return ("folder", value)
    if kind == "entry" and value:
        if place == "desktop":
            place, path = "folder", folders.path("b4bfcc3a-db2c-424c-b029-7fe99a87c641")
        if place in ("folder", "archive"):
            return (place, path.rstrip("\\") + "\\" + value)
    if kind == "archive" and value and place in ("folder", "archive"):
        return ("archive", path.rstrip("\\") + "\\" + value)
    if kind == "network" and place in ("network", "desktop"):
        parts = value.split("\\")
        if value.startswith("\\\\") and len(parts) >= 4 and parts[2] and parts[3]:
            return ("folder", value)
        return ("network", None)
    if kind == "other" and place in ("network", "virtual"):
        return state
    return (None, None)


def view_mode(bags, slot):
    shell = bags.get_sub_key_by_path("%d\\Shell" % slot) if bags else None
    if shell is None:
        return None
    def mode(key):
        v = key.get_value_by_name("Mode") if key else None
        return struct.unpack_from("<I", v.data)[0] if v and v.data and len(v.data) >= 4 else 0
    keys = [k for k in shell.sub_keys if k.name.lower() == GENERIC_TYPE] + [shell]
    keys += [k for k in shell.sub_keys if k.name.lower() != GENERIC_TYPE]
    for key in keys:
        if mode(key):
            return mode(key)
    return 0


def oracle_rows(registry, hive_rel, kind, profile):
    hive = pyregf.file()
    hive.open(os.path.join(registry, hive_rel))
    user = hive
    if kind == "classes":
        user = pyregf.file()
        user.open(os.path.join(registry, COMPANION))
    folders = Folders(user, profile)
    rows = []

    def walk(node, state, bags, top):
        if not top and state[0] in ("folder", "archive") and state[1]:
            slot = node.get_value_by_name("NodeSlot")
            number = struct.unpack_from("<i", slot.data)[0] if slot and slot.data else 0
            if view_mode(bags, number):
                rows.append(state[1][:259])
        for value in node.values:
            if not value.name or not value.name.isdigit():
                continue
            child = node.get_sub_key_by_name(value.name)
            if child is not None:
                data = value.data or b""
                size = u16(data, 0)
                if size and 3 <= size <= len(data):
                    data = data[:size]
                walk(child, step(state, data, folders), bags, False)

    for root in ROOTS[kind]:
        bag_mru = hive.get_key_by_path(root + "\\BagMRU")
        bags = hive.get_key_by_path(root + "\\Bags")
        if bag_mru is not None and bags is not None:
            walk(bag_mru, ("desktop", None), bags, True)
    return rows


def oracle_dialog_rows(registry, hive_rel, profile):
    """The newest file of every extension in the Open/Save lists, as the shell names it."""
    hive = pyregf.file()
    hive.open(os.path.join(registry, hive_rel))
    folders = Folders(hive, profile)
    rows = []
    base = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\"
    older = hive.get_key_by_path(base + "OpenSaveMRU")
    for sub in (older.sub_keys if older else []):
        order = sub.get_value_by_name("MRUList")
        letters = order.get_data_as_string() if order else ""
        entry = sub.get_value_by_name(letters[0]) if letters else None
        rows.append(entry.get_data_as_string() if entry else "")
    newer = hive.get_key_by_path(base + "OpenSavePidlMRU")
    for sub in (newer.sub_keys if newer else []):
        order = sub.get_value_by_name("MRUListEx")
        if not order or not order.data or len(order.data) < 4 or u32(order.data, 0) == 0xFFFFFFFF:
            continue
        entry = sub.get_value_by_name(str(u32(order.data, 0)))
        data = entry.data if entry else b""
        state, o = ("desktop", None), 0
        while o + 2 <= len(data) and u16(data, 0 + o):
            size = u16(data, o)
            state = step(state, data[o:o + size], folders)
            o += size
        if state[0] == "desktop":
            state = ("folder", folders.path("b4bfcc3a-db2c-424c-b029-7fe99a87c641"))
        if state[0] == "folder" and state[1] and len(state[1]) < 260:
            rows.append(state[1])
    return rows


def korvane_rows(korvane, registry, hive_rel, kind, profile_dir):
    with tempfile.TemporaryDirectory() as root:
        profile = os.path.join(root, profile_dir)
        os.makedirs(profile)
        os.makedirs(os.path.join(root, "Windows", "System32", "config"))
        if kind == "user":
            shutil.copy(os.path.join(registry, hive_rel), os.path.join(profile, "NTUSER.DAT"))
        else:
            shutil.copy(os.path.join(registry, COMPANION), os.path.join(profile, "NTUSER.DAT"))
            classes = os.path.join(profile, "AppData", "Local", "Microsoft", "Windows")
            os.makedirs(classes)
            shutil.copy(os.path.join(registry, hive_rel), os.path.join(classes, "UsrClass.dat"))
        out = os.path.join(root, "rows.txt")
        subprocess.run([korvane, "/source", root, "/stab", out], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        rows, dialog = [], []
        with open(out, "rb") as f:
            text = f.read().decode("utf-16")
        for line in text.splitlines():
            fields = line.split("\t")
            # Action Time, Description, Filename, Full Path, ...
            if len(fields) >= 4 and fields[1] == "View Folder in Explorer":
                rows.append(fields[3])
            elif len(fields) >= 4 and fields[1] == "Select file in open/save dialog-box":
                dialog.append(fields[3])
        return rows, dialog


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    korvane = sys.argv[1]
    corpus = sys.argv[2] if len(sys.argv) > 2 else os.environ.get(
        "KORVANE_CORPUS", os.path.join(os.path.dirname(__file__), "../../../../shared/corpus"))
    registry = os.path.join(corpus, "registry")
    if not os.path.isdir(registry):
        print("skipped: no corpus at %s" % corpus)
        return 77
    failures = 0
    dialogs = []
    print("%-52s %5s %5s %5s %9s" % ("hive", "rows", "agree", "expl", "disagree"))
    for hive_rel, kind, profile_dir in HIVES:
        hive_path = os.path.join(registry, hive_rel)
        if not os.path.exists(hive_path):
            print("%-52s missing" % hive_rel)
            continue
        profile = "C:\\" + profile_dir.replace("/", "\\")
        expected = oracle_rows(registry, hive_rel, kind, profile)
        got, got_dialog = korvane_rows(korvane, registry, hive_rel, kind, profile_dir)
        if kind == "user":
            dialogs.append((hive_rel, got_dialog, oracle_dialog_rows(registry, hive_rel, profile)))
        only_korvane = sorted(set(got) - set(expected))
        only_oracle = sorted(set(expected) - set(got))
        agree = len([p for p in got if p in expected])
        explained = [p for p in only_korvane + only_oracle if (hive_rel, p) in EXPLAINED]
        bad = [p for p in only_korvane + only_oracle if (hive_rel, p) not in EXPLAINED]
        if sorted(got) != sorted(expected) and not only_korvane and not only_oracle:
            bad.append("(same paths, different counts: %d vs %d)" % (len(got), len(expected)))
        print("%-52s %5d %5d %5d %9d" % (hive_rel, len(got), agree, len(explained), len(bad)))
        for p in only_korvane:
            print("    korvane only: %s%s" % (p, "  [%s]" % EXPLAINED[(hive_rel, p)] if (hive_rel, p) in EXPLAINED else ""))
        for p in only_oracle:
            print("    oracle only:  %s%s" % (p, "  [%s]" % EXPLAINED[(hive_rel, p)] if (hive_rel, p) in EXPLAINED else ""))
        if "-v" in sys.argv:
            for p in got:
                print("    " + p)
        failures += len(bad)
    print()
    print("%-52s %5s %5s %9s" % ("Open/Save history", "rows", "agree", "disagree"))
    for hive_rel, got, expected in dialogs:
        bad = sorted(set(got) ^ set(expected))
        print("%-52s %5d %5d %9d" % (hive_rel, len(got), len([p for p in got if p in expected]), len(bad)))
        for p in sorted(set(got) - set(expected)):
            print("    korvane only: " + p)
        for p in sorted(set(expected) - set(got)):
            print("    oracle only:  " + p)
        if "-v" in sys.argv:
            for p in got:
                print("    " + p)
        failures += len(bad)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
