#!/usr/bin/env bash
# Starts Wine with the loader that matches the program: 64-bit programs with wine64, 32-bit ones
# with wine, or, where the kernel cannot execute 32-bit code, with the 32-bit loader under
# qemu-i386 (tools/wine32/run.sh).
set -euo pipefail
here=$(dirname "$0")
program="$1"
if [ -f "$program" ] && od -An -tx1 -j "$(( $(od -An -tu4 -j60 -N4 "$program") + 4 ))" -N2 "$program" | grep -q '64 86'; then
  exec /usr/lib/wine/wine64 "$@"
fi
if [ ! -f "$program" ] && [ -x /usr/lib/wine/wine64 ]; then
  exec /usr/lib/wine/wine64 "$@"  # a built-in program such as cmd
fi
if "$here/wine32/native.sh"; then
  exec wine "$@"
fi
exec "$here/wine32/run.sh" "$@"
