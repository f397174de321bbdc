#!/usr/bin/env bash
# Makes a fresh Wine prefix for the tests: no crash dialog, no Mono or Gecko prompts, window
# captions without a window manager. Leaves no Wine server running. A 64-bit prefix: 32-bit
# programs run in it under WOW64, as on 64-bit Windows.
set -euo pipefail
prefix="$1"
here=$(dirname "$0")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader=wine
if [ -x /usr/lib/wine/wine64 ] && ! "$here/wine32/native.sh" && command -v qemu-i386 >/dev/null; then
  # The 32-bit half of the prefix (syswow64) is set up by 32-bit processes: through qemu here.
  loader="$("$here/wine32/setup.sh")/root/usr/lib/wine/wine64"
fi
mkdir -p "$prefix"
"$loader" wineboot -i >/dev/null 2>&1 || true
"$loader" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
"$loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1 || true
"$loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1 || true
wineserver -k >/dev/null 2>&1 || true
wineserver -w || true
echo "$prefix"
