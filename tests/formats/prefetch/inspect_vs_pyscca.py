"""Runs korvane-inspect prefetch over the corpus and compares every field with pyscca (libscca).
By hand, from the repository root, with Debian's python:
  /usr/bin/python3 tests/formats/prefetch/inspect_vs_pyscca.py [KORVANE_INSPECT] [CORPUS]"""
import json, subprocess, sys, glob, os, datetime
import pyscca
I = sys.argv[1] if len(sys.argv) > 1 else "build/native/tools/inspect/korvane-inspect"
CORPUS = sys.argv[2] if len(sys.argv) > 2 else "../shared/corpus"
files = sorted(glob.glob(CORPUS + "/prefetch/**/*.pf", recursive=True))
ok = bad = skipped = 0
def iso(v):
    if v == 0: return None
    return (datetime.datetime(1601,1,1) + datetime.timedelta(microseconds=v//10)).strftime("%Y-%m-%dT%H:%M:%S.") + "%07dZ" % (v % 10000000)
for path in files:
    r = subprocess.run([I, "prefetch", path], capture_output=True, text=True)
    try:
        f = pyscca.file(); f.open(path)
    except Exception as e:
        skipped += 1; print("pyscca cannot open:", os.path.basename(path), "| ours rc", r.returncode); continue
    if r.returncode != 0:
        bad += 1; print("ours failed:", path, r.stderr); continue
    lines = [json.loads(l) for l in r.stdout.splitlines()]
    h = lines[0]
    times = []
    for i in range(8):
        try: times.append(iso(f.get_last_run_time_as_integer(i)))
        except Exception: break
    vols = [(v["device_path"], int(v["serial"],16), v["creation_time"]) for v in lines if v["record"]=="volume"]
    pv = [(f.get_volume_information(i).device_path, f.get_volume_information(i).serial_number, iso(f.get_volume_information(i).get_creation_time_as_integer())) for i in range(f.number_of_volumes)]
    names = [l["name"] for l in lines if l["record"]=="file"]
    pn = [f.get_filename(i) for i in range(f.number_of_filenames)]
    same = (h["version"]==f.format_version and h["executable"]==f.executable_filename and int(h["hash"],16)==f.prefetch_hash
            and h["run_count"]==f.run_count and h["last_run_times"]==times and vols==pv and names==pn)
    if same: ok += 1
    else: bad += 1; print("DIFF", path)
print("same", ok, "different", bad, "pyscca cannot open", skipped)
