#!/bin/sh
# run.sh PROGRAM.exe [ARGS...]: runs a 32-bit Windows program with the 32-bit Wine loader under
# qemu-i386 (see setup.sh). WINEPREFIX, WINEDEBUG and DISPLAY as for wine; a 64-bit prefix runs
# the program under WOW64, as 64-bit Windows does. KV_WINE32_DIR: the prepared folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
dir=$("$here/setup.sh" ${KV_WINE32_DIR:+"$KV_WINE32_DIR"})
exec "$dir/root/usr/lib/wine/wine" "$@"
