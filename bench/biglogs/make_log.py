#!/usr/bin/python3
"""make_log.py OUT SIZE_MB SOURCE.evtx... : writes an EVTX log of about SIZE_MB megabytes built
from the chunks of real logs, for checking that big logs read in bounded memory.

dense (the default): the source chunks repeated until the size is reached, as a busy server's
log. --sparse: the chunks placed every 256 MiB and last just below the end, the rest left as a
hole (unused chunk slots, zeros on reading), so a log past 4 GiB costs no disk and little time.
--copies N: the source chunks exactly N times over (SIZE_MB is then ignored), so the log's
records are N times the sources'. The header's chunk count, last chunk, next record number and checksum are set to match."""
import argparse, struct, sys, zlib

HEADER, CHUNK = 4096, 65536

def chunks_of(path):
    data = open(path, 'rb').read()
    for offset in range(HEADER, len(data) - CHUNK + 1, CHUNK):
        chunk = data[offset:offset + CHUNK]
        if chunk[:8] == b'ElfChnk\0':
            yield chunk

def header(template, slots, last_record):
    h = bytearray(template[:HEADER])
    struct.pack_into('<QQQ', h, 8, 0, slots - 1, last_record + 1)
    struct.pack_into('<H', h, 42, slots & 0xFFFF)  # the count is 16 bits: stale past 65535 chunks
    struct.pack_into('<I', h, 120, 0)              # flags: clean
    struct.pack_into('<I', h, 124, zlib.crc32(bytes(h[:120])))
    return bytes(h)

def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('out')
    parser.add_argument('size_mb', type=int)
    parser.add_argument('sources', nargs='+')
    parser.add_argument('--sparse', action='store_true')
    parser.add_argument('--copies', type=int, default=0)
    args = parser.parse_args()
    if args.copies and args.sparse:
        sys.exit('--copies makes a dense log')
    chunks = [c for source in args.sources for c in chunks_of(source)]
    if not chunks:
        sys.exit('no whole chunks in the sources')
    template = open(args.sources[0], 'rb').read(HEADER)
    slots = len(chunks) * args.copies if args.copies else (args.size_mb * 2**20 - HEADER) // CHUNK
    last_record = max(struct.unpack_from('<Q', c, 32)[0] for c in chunks)  # each chunk's last record identifier
    with open(args.out, 'wb') as out:
        out.write(header(template, slots, last_record))
        if args.sparse:
            step = (256 * 2**20) // CHUNK
            placed = list(range(0, slots - 1, step)) + [slots - 1]
            for i, slot in enumerate(placed):
                out.seek(HEADER + slot * CHUNK)
                out.write(chunks[i % len(chunks)])
        else:
            for slot in range(slots):
                out.write(chunks[slot % len(chunks)])
        out.truncate(HEADER + slots * CHUNK)

main()
