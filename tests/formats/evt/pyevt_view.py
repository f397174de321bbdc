"""Prints what pyevt (libevt) reads from classic .Evt logs: one line per record, oldest first,
tab-separated: record number, event identifier, event type, time generated (seconds since 1970),
source name, then each insertion string. Backslashes, tabs and line breaks inside a text are
written \\\\, \\t, \\r and \\n. Run with Debian's /usr/bin/python3."""
import sys

import pyevt


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


for path in sys.argv[1:]:
    log = pyevt.file()
    log.open(path)
    for index in range(log.number_of_records):
        r = log.get_record(index)
        fields = [str(r.identifier), str(r.event_identifier), str(r.event_type),
                  str(r.get_creation_time_as_integer()), escaped(r.source_name or "")]
        fields += [escaped(r.get_string(i) or "") for i in range(r.number_of_strings)]
        print("\t".join(fields))
    log.close()
