"""Prints what pyscca (libscca) reads from prefetch files, one fact per line, for the
comparison in PrefetchTest.cpp. Run with Debian's /usr/bin/python3."""
import sys

import pyscca

for index, path in enumerate(sys.argv[1:]):
    print(f"file\t{index}")
    try:
        f = pyscca.file()
        f.open(path)
    except Exception as error:  # libscca 20200717 rejects version 31
        print(f"error\t{error}".replace("\n", " "))
        continue
    print(f"version\t{f.format_version}")
    print(f"exe\t{f.executable_filename}")
    print(f"hash\t{f.prefetch_hash:08x}")
    print(f"runcount\t{f.run_count}")
    for i in range(8):
        try:
            print(f"runtime\t{i}\t{f.get_last_run_time_as_integer(i)}")
        except Exception:
            break
    for i in range(f.number_of_volumes):
        v = f.get_volume_information(i)
        print(f"volume\t{i}\t{v.serial_number:08x}\t{v.get_creation_time_as_integer()}\t{v.device_path}")
    for i in range(f.number_of_filenames):
        print(f"name\t{i}\t{f.get_filename(i)}")
    f.close()
