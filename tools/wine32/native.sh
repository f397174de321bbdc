#!/bin/sh
# Succeeds when this machine executes Debian's 32-bit Wine loader itself (no qemu needed).
/usr/lib/wine/wine --version >/dev/null 2>&1
