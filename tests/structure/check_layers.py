#!/usr/bin/env python3
"""Fails on an #include that points up: a file of src/ including a header of a module in a
higher layer. The layers and each module's folder come from the build (module-layers.txt,
written at configure time from cmake/KorvaneModules.cmake), so the layering is stated once.

usage: check_layers.py <module-layers.txt> <src folder>
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_layers(path):
    layers, folders, part = [], {}, None
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if line in ("[layers]", "[folders]"):
            part = line
        elif line and part == "[layers]":
            layers.append(line)
        elif line and part == "[folders]":
            folder, layer = line.split("=", 1)
            folders[folder] = layer
    return {name: rank for rank, name in enumerate(layers)}, folders


def module_of(relative, folders):
    """The folder of the module that holds `relative` (a path under src/): the longest one."""
    parts = pathlib.PurePosixPath(relative).parent.parts
    for n in range(len(parts), 0, -1):
        folder = "/".join(parts[:n])
        if folder in folders:
            return folder
    return None


def check(src, ranks, folders):
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        own = module_of(relative, folders)
        if own is None:
            faults.append(f"src/{relative}: its folder belongs to no module with a layer")
            continue
        own_rank = ranks[folders[own]]
        lines = path.read_text(encoding="utf-8", errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = module_of(match.group(1), folders)
            if target is None:
                if (path.parent / match.group(1)).exists() or "/" not in match.group(1):
                    continue  # a header beside the file, or one outside src/ (resources)
                faults.append(f"src/{relative}:{number}: includes \"{match.group(1)}\", "
                              "which belongs to no module")
                continue
            if ranks[folders[target]] > own_rank:
                faults.append(f"src/{relative}:{number}: {own} (layer {folders[own]}) includes "
                              f"\"{match.group(1)}\" of {target} (layer {folders[target]}, higher)")
    return faults


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    ranks, folders = read_layers(argv[1])
    src = pathlib.Path(argv[2])
    faults = check(src, ranks, folders)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layering (cmake/KorvaneModules.cmake)")
        return 1
    print(f"{len(folders)} modules, every include points to its own layer or a lower one")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
