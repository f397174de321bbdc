#!/usr/bin/env bash
# Runs a Windows program under Wine for ctest. Uses the prefix in WINEPREFIX (tools/wine-prefix.sh
# makes one); without it, makes a private one on first use.
set -euo pipefail
export WINEDEBUG=-all TZ="${TZ:-UTC}" WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="${TMPDIR:-/tmp}/korvane-wine-$(id -u)"
  [ -f "$WINEPREFIX/system.reg" ] || "$(dirname "$0")/wine-prefix.sh" "$WINEPREFIX" >/dev/null
fi
exec "$(dirname "$0")/wine-loader.sh" "$@"
